// The GL side of textures: a GL texture per Texture and context, filled from the CPU levels
// on first use and refreshed level by level when a lock changed them.
#pragma once

#include "platform/gfx/Texture.h"
#include "platform/gfx/gl/GLObjects.h"

namespace gl {

// Binds the texture to `unit` in the current device context, creating and uploading as needed.
// The active texture unit is left at `unit`.
void BindTextureToUnit(Texture& texture, unsigned unit);

}  // namespace gl
