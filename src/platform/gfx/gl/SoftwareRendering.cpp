// Sets LIBGL_ALWAYS_SOFTWARE for the lifetime of the guard and puts the old value back.
#include "platform/gfx/gl/SoftwareRendering.h"

#include <cstdlib>

namespace gl {

namespace {

constexpr const char* kVariable = "LIBGL_ALWAYS_SOFTWARE";

}  // namespace

ScopedSoftwareRendering::ScopedSoftwareRendering(bool wanted) : active(wanted)
{
    if (!active)
        return;
    if (const char* value = std::getenv(kVariable))
        previous = value;
    setenv(kVariable, "1", 1);
}

ScopedSoftwareRendering::~ScopedSoftwareRendering()
{
    if (!active)
        return;
    if (previous)
        setenv(kVariable, previous->c_str(), 1);
    else
        unsetenv(kVariable);
}

}  // namespace gl
