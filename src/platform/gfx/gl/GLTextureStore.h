// The GL side of textures: a GL texture per Texture and context, filled from the CPU levels
// on first use and refreshed level by level when a lock changed them. A render target's levels
// are made empty and filled by drawing; its lower levels are filtered from the first when its
// mip revision moved since they last were.
#pragma once

#include "platform/gfx/Texture.h"
#include "platform/gfx/gl/GLObjects.h"

namespace gl {

// Binds the texture to `unit` in the current device context, creating and uploading as needed.
// The active texture unit is left at `unit`.
void BindTextureToUnit(Texture& texture, unsigned unit);

// The GL texture of a render target in the current context, made (empty) when it has none.
// The binding of the active texture unit is left as it was.
GLuint RenderTargetName(Texture& texture);

}  // namespace gl
