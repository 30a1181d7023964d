// ImGui's GL backend lays its picture and its clip rectangles out for a framebuffer whose first
// row is the bottom one. A back buffer that keeps its top row first (see GLDevice.h) gets the
// frame mirrored top to bottom and drawn with the lower-left origin, which lands it upright.
#include "platform/gfx/gl/GuiDrawing.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

namespace gl {
namespace {

bool RowsTopDown()
{
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))
        return false;
    GLint origin = GL_LOWER_LEFT;
    glGetIntegerv(GL_CLIP_ORIGIN, &origin);
    return origin == GL_UPPER_LEFT;
}

void MirrorVertically(ImDrawData& data)
{
    const float sum = 2.0f * data.DisplayPos.y + data.DisplaySize.y;
    for (int list = 0; list < data.CmdListsCount; ++list) {
        ImDrawList& drawList = *data.CmdLists[list];
        for (ImDrawVert& vertex : drawList.VtxBuffer)
            vertex.pos.y = sum - vertex.pos.y;
        for (ImDrawCmd& command : drawList.CmdBuffer) {
            const float top = command.ClipRect.y;
            command.ClipRect.y = sum - command.ClipRect.w;
            command.ClipRect.w = sum - top;
        }
    }
}

}  // namespace

void RenderGuiDrawData(ImDrawData* data)
{
    if (!data || !RowsTopDown()) {
        ImGui_ImplOpenGL3_RenderDrawData(data);
        return;
    }
    GLint depthMode = GL_ZERO_TO_ONE;
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &depthMode);
    MirrorVertically(*data);
    glClipControl(GL_LOWER_LEFT, static_cast<GLenum>(depthMode));
    ImGui_ImplOpenGL3_RenderDrawData(data);
    glClipControl(GL_UPPER_LEFT, static_cast<GLenum>(depthMode));
}

}  // namespace gl
