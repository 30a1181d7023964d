// Colours and shapes of the framework's controls. One accent (a clear sky blue) marks
// state: checked, pressed, the filled part of a slider.
#include "platform/framework/GuiPainter.h"

#include <imgui.h>

#include <algorithm>

#include "platform/system/WideText.h"

namespace {

const ImU32 kPanelBorder = IM_COL32(255, 255, 255, 26);
const ImU32 kFace = IM_COL32(48, 58, 72, 225);
const ImU32 kFaceHover = IM_COL32(66, 82, 102, 235);
const ImU32 kFacePressed = IM_COL32(38, 108, 158, 245);
const ImU32 kFaceDisabled = IM_COL32(40, 44, 50, 160);
const ImU32 kEdge = IM_COL32(255, 255, 255, 30);
const ImU32 kText = IM_COL32(232, 236, 241, 255);
const ImU32 kTextShadow = IM_COL32(0, 0, 0, 150);
const ImU32 kTextDisabled = IM_COL32(140, 146, 154, 255);
const ImU32 kAccent = IM_COL32(110, 190, 255, 255);
const ImU32 kTrack = IM_COL32(255, 255, 255, 50);
// Labels shrink to no less than this share of the font size, so a very long one stays readable and
// runs over instead.
constexpr float kSmallestLabelShrink = 0.7f;
constexpr float kPanelRounding = 8.0f;
// How far inside its edge a shape's smoothing can still leave a pixel part-covered.
constexpr LONG kSmoothedEdge = 2;

ImVec2 TopLeft(const RECT& rc) { return ImVec2(static_cast<float>(rc.left), static_cast<float>(rc.top)); }
ImVec2 BottomRight(const RECT& rc) { return ImVec2(static_cast<float>(rc.right), static_cast<float>(rc.bottom)); }

ImU32 FaceColour(ControlLook look)
{
    switch (look) {
    case ControlLook::Hovered: return kFaceHover;
    case ControlLook::Pressed: return kFacePressed;
    case ControlLook::Disabled: return kFaceDisabled;
    default: return kFace;
    }
}

// The device's 0xAARRGGBB as ImGui's packed colour.
ImU32 FromArgb(DWORD argb)
{
    // ImGui's macro takes red, green, blue, alpha, so each byte is shifted out by itself:
    // 0x80FF4000 becomes red 255, green 64, blue 0, alpha 128.
    return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

}  // namespace

// Scales the font by room over width, down to the smallest shrink. At size 14, a text 200 wide
// with room for 160 gets 11.2; with room for 100 the ratio 0.5 is raised to 0.7, giving 9.8, and
// the text still overruns. Without positive room the size stays as it is, since the ratio would
// mean nothing.
float LabelSizeToFit(float fontSize, float textWidth, float room)
{
    if (textWidth <= room || room <= 0.0f)
        return fontSize;
    return fontSize * std::max(kSmallestLabelShrink, room / textWidth);
}

void PanelInterior(const RECT& panel, RECT inside[2])
{
    // A corner's arc lies within the rounding of both its edges, so these stay off every arc.
    const LONG rounding = static_cast<LONG>(kPanelRounding);
    // The two rectangles overlap as a cross that leaves out the four corners. A panel from (0, 0)
    // to (100, 50) gives (8, 2, 92, 48) and (2, 8, 98, 42).
    inside[0] = {panel.left + rounding, panel.top + kSmoothedEdge, panel.right - rounding, panel.bottom - kSmoothedEdge};
    inside[1] = {panel.left + kSmoothedEdge, panel.top + rounding, panel.right - kSmoothedEdge, panel.bottom - rounding};
}

void GuiPainter::Panel(const RECT& rc, DWORD argb)
{
    list->AddRectFilled(TopLeft(rc), BottomRight(rc), FromArgb(argb), kPanelRounding);
    list->AddRect(TopLeft(rc), BottomRight(rc), kPanelBorder, kPanelRounding);
}

// Fits the text to textRightLimit rather than to the rectangle's right edge and sets no clip, so a
// label may run past its own rectangle.
void GuiPainter::Label(const RECT& rc, const std::wstring& text, bool enabled)
{
    const std::string utf8 = WideToUtf8(text);
    const ImVec2 extent = font->CalcTextSizeA(font->FontSize, 1e9f, 0.0f, utf8.c_str());
    const float size = LabelSizeToFit(font->FontSize, extent.x, textRightLimit - static_cast<float>(rc.left));
    // Lines broken with '\n' stand as a block, centred as one line is.
    const float blockHeight = extent.y * size / font->FontSize;
    const ImVec2 pos(static_cast<float>(rc.left), static_cast<float>(rc.top + rc.bottom) * 0.5f - blockHeight * 0.5f);
    // The shadow goes in first, one pixel right and down, so the text itself lies on top of it.
    list->AddText(font, size, ImVec2(pos.x + 1.0f, pos.y + 1.0f), kTextShadow, utf8.c_str());
    list->AddText(font, size, pos, enabled ? kText : kTextDisabled, utf8.c_str());
}

// Unlike Label, this keeps the font size: a caption wider than the button stays centred and is
// clipped equally at both ends.
void GuiPainter::Button(const RECT& rc, const std::wstring& text, ControlLook look)
{
    list->AddRectFilled(TopLeft(rc), BottomRight(rc), FaceColour(look), 4.0f);
    list->AddRect(TopLeft(rc), BottomRight(rc), kEdge, 4.0f);
    const std::string utf8 = WideToUtf8(text);
    const float size = font->FontSize;
    const ImVec2 extent = font->CalcTextSizeA(size, 10000.0f, 0.0f, utf8.c_str());
    const ImVec2 pos(static_cast<float>(rc.left + rc.right) * 0.5f - extent.x * 0.5f,
                     static_cast<float>(rc.top + rc.bottom) * 0.5f - extent.y * 0.5f);
    list->PushClipRect(TopLeft(rc), BottomRight(rc), true);
    list->AddText(font, size, pos, look == ControlLook::Disabled ? kTextDisabled : kText, utf8.c_str());
    list->PopClipRect();
}

void GuiPainter::CheckBox(const RECT& rc, const std::wstring& text, bool checked, ControlLook look)
{
    const float height = static_cast<float>(rc.bottom - rc.top);
    // The box is 14 pixels at most and centred in the row: a row 20 high puts it 3 below the top,
    // while a row 10 high gets a box of 10.
    const float box = height < 14.0f ? height : 14.0f;
    const float top = static_cast<float>(rc.top) + (height - box) * 0.5f;
    const ImVec2 a(static_cast<float>(rc.left), top);
    const ImVec2 b(a.x + box, a.y + box);
    // A checked box shows the accent face whatever its look, so hovering over it shows only in the
    // edge.
    list->AddRectFilled(a, b, checked ? kFacePressed : FaceColour(look), 3.0f);
    list->AddRect(a, b, look == ControlLook::Hovered ? kAccent : kEdge, 3.0f);
    if (checked) {
        // The tick's three points are shares of the box size, so it keeps its shape when a low row
        // shrinks the box.
        const ImVec2 p1(a.x + box * 0.22f, a.y + box * 0.52f);
        const ImVec2 p2(a.x + box * 0.42f, a.y + box * 0.72f);
        const ImVec2 p3(a.x + box * 0.78f, a.y + box * 0.28f);
        list->AddLine(p1, p2, kText, 2.0f);
        list->AddLine(p2, p3, kText, 2.0f);
    }
    RECT label = rc;
    label.left = static_cast<LONG>(b.x + 5.0f);
    Label(label, text, look != ControlLook::Disabled);
}

// The track is inset by the knob's radius, so the knob stays within the rectangle's sides at both
// ends. For a rectangle from 0 to 114 the track runs from 7 to 107, and a fraction of 0.25 puts
// the knob at 32.
void GuiPainter::Slider(const RECT& rc, float fraction, ControlLook look)
{
    const float clamped = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    const float radius = 7.0f;
    const float y = static_cast<float>(rc.top + rc.bottom) * 0.5f;
    const float left = static_cast<float>(rc.left) + radius;
    const float right = static_cast<float>(rc.right) - radius;
    const float x = left + (right - left) * clamped;
    list->AddRectFilled(ImVec2(left, y - 2.0f), ImVec2(right, y + 2.0f), kTrack, 2.0f);
    // The filled part is drawn over the full track and the knob after both, so each covers the one
    // before.
    list->AddRectFilled(ImVec2(left, y - 2.0f), ImVec2(x, y + 2.0f), kAccent, 2.0f);
    list->AddCircleFilled(ImVec2(x, y), radius, look == ControlLook::Normal ? kText : kAccent, 20);
    list->AddCircle(ImVec2(x, y), radius, kTextShadow, 20);
}

// The new clip is intersected with the one in force, so nested areas can only narrow it. Each call
// needs its own EndClip, or later drawing in the frame stays clipped.
void GuiPainter::BeginClip(const RECT& rc)
{
    list->PushClipRect(TopLeft(rc), BottomRight(rc), true);
}

void GuiPainter::EndClip()
{
    list->PopClipRect();
}

// Takes fractional pixel positions and leaves the corners square, unlike Panel, which rounds them
// and adds a border.
void GuiPainter::FilledRect(float left, float top, float right, float bottom, DWORD argb)
{
    list->AddRectFilled(ImVec2(left, top), ImVec2(right, bottom), FromArgb(argb));
}

void GuiPainter::Line(float x0, float y0, float x1, float y1, DWORD argb)
{
    list->AddLine(ImVec2(x0, y0), ImVec2(x1, y1), FromArgb(argb), 1.5f);
}

void GuiPainter::Dot(float x, float y, float radius, DWORD argb)
{
    list->AddCircleFilled(ImVec2(x, y), radius, FromArgb(argb), 16);
}
