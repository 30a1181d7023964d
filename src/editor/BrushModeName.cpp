// The names the lab and the log give the brush modes.
#include "editor/BrushSettings.h"

const char* BrushModeName(BrushMode mode)
{
    switch (mode) {
    case BrushMode::Raise: return "Raise/lower";
    case BrushMode::Smooth: return "Smooth";
    case BrushMode::Flatten: return "Flatten";
    case BrushMode::Roughen: return "Roughen";
    case BrushMode::Paint: return "Paint ground";
    }
    return "?";
}
