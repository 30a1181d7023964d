// The look of the framework's controls: a dark panel, translucent unless told otherwise, flat
// buttons, check boxes and sliders with one accent colour, drawn with ImGui's draw lists in
// screen pixels.
#pragma once

#include <string>

#include "platform/system/Win32Types.h"

struct ImDrawList;
struct ImFont;

enum class ControlLook { Normal, Hovered, Pressed, Disabled };

// The size to draw a label of textWidth pixels at fontSize so that it fits in room pixels; it
// never shrinks below seven tenths, where it would be hard to read, nor grows.
float LabelSizeToFit(float fontSize, float textWidth, float room);

// The panel behind a dialog's controls unless the dialog asks for another colour.
constexpr DWORD kPanelColour = 0xB210141A;

// Two rectangles that together hold every pixel a panel drawn at `panel` covers whole: inside its
// rounded corners and clear of its smoothed edge. Either may be empty for a small panel.
void PanelInterior(const RECT& panel, RECT inside[2]);

class GuiPainter {
public:
    GuiPainter(ImDrawList* drawList, ImFont* font) : list(drawList), font(font) {}

    // `argb` in the device's 0xAARRGGBB form.
    void Panel(const RECT& rc, DWORD argb = kPanelColour);
    // Labels that would run past this x are drawn smaller (LabelSizeToFit), so that text keeps
    // clear of the panel's edge even where a control reaches beyond it.
    void SetTextRightLimit(float x) { textRightLimit = x; }
    void Label(const RECT& rc, const std::wstring& text, bool enabled);
    void Button(const RECT& rc, const std::wstring& text, ControlLook look);
    void CheckBox(const RECT& rc, const std::wstring& text, bool checked, ControlLook look);
    // fraction: where the thumb sits along the track, 0..1.
    void Slider(const RECT& rc, float fraction, ControlLook look);
    // Shapes in screen pixels with a colour in the device's 0xAARRGGBB form; between BeginClip
    // and EndClip nothing lands outside the rectangle.
    void BeginClip(const RECT& rc);
    void EndClip();
    void FilledRect(float left, float top, float right, float bottom, DWORD argb);
    void Line(float x0, float y0, float x1, float y1, DWORD argb);
    void Dot(float x, float y, float radius, DWORD argb);

private:
    ImDrawList* list;
    ImFont* font;
    float textRightLimit = 1e9f;
};
