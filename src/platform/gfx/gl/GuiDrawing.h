// Drawing Dear ImGui's frame into the current back buffer, whichever way up the back buffer
// stores its rows.
#pragma once

struct ImDrawData;

namespace gl {

void RenderGuiDrawData(ImDrawData* data);

}  // namespace gl
