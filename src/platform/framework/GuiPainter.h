// The look of the framework's controls: a translucent dark panel, flat buttons, check boxes
// and sliders with one accent colour, drawn with ImGui's draw lists in screen pixels.
#pragma once

#include <string>

#include "platform/system/Win32Types.h"

struct ImDrawList;
struct ImFont;

enum class ControlLook { Normal, Hovered, Pressed, Disabled };

class GuiPainter {
public:
    GuiPainter(ImDrawList* drawList, ImFont* font) : list(drawList), font(font) {}

    void Panel(const RECT& rc);
    void Label(const RECT& rc, const std::wstring& text, bool enabled);
    void Button(const RECT& rc, const std::wstring& text, ControlLook look);
    void CheckBox(const RECT& rc, const std::wstring& text, bool checked, ControlLook look);
    // fraction: where the thumb sits along the track, 0..1.
    void Slider(const RECT& rc, float fraction, ControlLook look);

private:
    ImDrawList* list;
    ImFont* font;
};
