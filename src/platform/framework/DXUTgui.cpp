// Dialog and control behaviour: hit tests in dialog coordinates, presses that become clicks
// when released over the control, slider drags, hot keys, and GUI events to the callback.
// Drawing goes through the resource manager's GUI context and never affects behaviour.
#include "platform/framework/DXUTgui.h"

#include <algorithm>
#include <cmath>

#include "platform/framework/GuiContext.h"
#include "platform/framework/GuiPainter.h"
#include "platform/system/Win32Messages.h"
#include "platform/system/WideText.h"

namespace {

// The slider's thumb radius: the track ends this far inside the control on both sides.
constexpr int kSliderInset = 7;
// Room between the panel's edge and the controls it holds.
constexpr LONG kPanelPadding = 10;

// The order of the tests is the rule: disabled wins over pressed, and pressed over hovered. A
// button disabled in mid-press therefore draws as disabled, and one held under the pointer draws
// as pressed.
ControlLook LookOf(bool enabled, bool pressed, bool hovered)
{
    if (!enabled)
        return ControlLook::Disabled;
    if (pressed)
        return ControlLook::Pressed;
    return hovered ? ControlLook::Hovered : ControlLook::Normal;
}

}  // namespace

// ---- Resource manager ----------------------------------------------------------------------

CDXUTDialogResourceManager::CDXUTDialogResourceManager() = default;

CDXUTDialogResourceManager::~CDXUTDialogResourceManager()
{
    // Each registered dialog holds a raw pointer back to this manager. Clearing it here keeps a
    // dialog that lives longer from calling UnregisterDialog on a dead manager in its own
    // destructor.
    for (CDXUTDialog* dialog : m_Dialogs)
        dialog->DetachManager();
}

HRESULT CDXUTDialogResourceManager::OnD3D9CreateDevice(IDirect3DDevice9* pd3dDevice)
{
    m_pd3d9Device = pd3dDevice;
    m_pGui = std::make_unique<GuiContext>();
    // Without a picture (the null device, a failed renderer) dialogs keep working undrawn.
    if (!m_pGui->Create(pd3dDevice))
        m_pGui.reset();
    // A failed context still counts as success. GetGuiContext then gives null, so OnRender returns
    // E_FAIL, GetTextWidth returns -1 and GetOpaqueRects returns 0, while MsgProc of the dialogs
    // goes on working.
    return S_OK;
}

HRESULT CDXUTDialogResourceManager::OnD3D9ResetDevice() { return S_OK; }

void CDXUTDialogResourceManager::OnD3D9LostDevice() {}

void CDXUTDialogResourceManager::OnD3D9DestroyDevice()
{
    // The context was created on this device, so it goes first. The device pointer is only
    // borrowed: it is forgotten here, not released.
    m_pGui.reset();
    m_pd3d9Device = nullptr;
}

bool CDXUTDialogResourceManager::MsgProc(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_pGui)
        m_pGui->HandleMessage(uMsg, wParam, lParam);
    return false;
}

void CDXUTDialogResourceManager::RegisterDialog(CDXUTDialog* pDialog)
{
    // Null and repeated registrations are ignored, so a dialog appears in the list at most once.
    if (pDialog && std::find(m_Dialogs.begin(), m_Dialogs.end(), pDialog) == m_Dialogs.end())
        m_Dialogs.push_back(pDialog);
}

void CDXUTDialogResourceManager::UnregisterDialog(CDXUTDialog* pDialog)
{
    // Does nothing for a dialog that is not in the list, so Init and the dialog's destructor can
    // call it without knowing whether the dialog was ever registered.
    m_Dialogs.erase(std::remove(m_Dialogs.begin(), m_Dialogs.end(), pDialog), m_Dialogs.end());
}

// ---- Controls ------------------------------------------------------------------------------

CDXUTControl::CDXUTControl(CDXUTDialog* pDialog) : m_pDialog(pDialog) {}

bool CDXUTControl::HandleKeyboard(UINT, WPARAM, LPARAM) { return false; }

bool CDXUTControl::HandleMouse(UINT, POINT, WPARAM, LPARAM) { return false; }

bool CDXUTControl::ContainsPoint(POINT pt) const
{
    // The left and top edges belong to the control, the right and bottom ones do not. With m_x =
    // 10 and m_width = 20 the hit columns are 10 to 29, so a neighbour starting at 30 shares no
    // pixel, and a control of zero size is never hit.
    return pt.x >= m_x && pt.x < m_x + m_width && pt.y >= m_y && pt.y < m_y + m_height;
}

RECT CDXUTControl::GetScreenRect() const
{
    POINT origin{0, 0};
    // Without a dialog the origin stays at 0, 0 and the control's own position counts as window
    // pixels.
    if (m_pDialog)
        m_pDialog->GetLocation(origin);
    return RECT{origin.x + m_x, origin.y + m_y, origin.x + m_x + m_width, origin.y + m_y + m_height};
}

CDXUTStatic::CDXUTStatic(CDXUTDialog* pDialog) : CDXUTControl(pDialog) { m_Type = DXUT_CONTROL_STATIC; }

void CDXUTStatic::Render(GuiPainter& painter, float)
{
    painter.Label(GetScreenRect(), m_strText, m_bEnabled);
}

HRESULT CDXUTStatic::SetText(LPCWSTR strText)
{
    // Null becomes an empty text, because a std::wstring must not be assigned from a null pointer.
    m_strText = strText ? strText : L"";
    return S_OK;
}

CDXUTButton::CDXUTButton(CDXUTDialog* pDialog) : CDXUTStatic(pDialog) { m_Type = DXUT_CONTROL_BUTTON; }

// The press takes the dialog's focus, and the dialog offers mouse messages to the focused control
// first. That is how the release gets here even when the pointer has left the button.
bool CDXUTButton::HandleMouse(UINT uMsg, POINT pt, WPARAM, LPARAM)
{
    switch (uMsg) {
    case WM_LBUTTONDOWN:
    // Windows can send a double-click message in place of the second press. Handling it as a press
    // keeps the second of two quick clicks.
    case WM_LBUTTONDBLCLK:
        if (!ContainsPoint(pt))
            return false;
        m_bPressed = true;
        if (m_pDialog)
            m_pDialog->RequestFocus(this);
        return true;
    case WM_LBUTTONUP:
        // A release whose press began elsewhere is not this button's and is left for others.
        if (!m_bPressed)
            return false;
        m_bPressed = false;
        // The press and the focus are given up before OnClicked, so the event callback finds the
        // button at rest. No member is touched after OnClicked returns.
        if (m_pDialog)
            m_pDialog->ClearFocus();
        if (ContainsPoint(pt))
            OnClicked();
        // A release outside the button cancels the click but is still consumed, since it ends a
        // press that this button took.
        return true;
    default:
        return false;
    }
}

void CDXUTButton::OnFocusOut()
{
    CDXUTControl::OnFocusOut();
    // Losing the focus in mid-press, for example when the mouse capture changes, cancels the
    // press, so a later release does not click.
    m_bPressed = false;
}

// Goes through the virtual OnClicked, so the hot key of a check box toggles it just as a mouse
// click does.
void CDXUTButton::OnHotkey() { OnClicked(); }

void CDXUTButton::OnClicked()
{
    if (m_pDialog)
        m_pDialog->SendEvent(EVENT_BUTTON_CLICKED, true, this);
}

void CDXUTButton::Render(GuiPainter& painter, float)
{
    painter.Button(GetScreenRect(), m_strText, LookOf(m_bEnabled, m_bPressed, m_bMouseOver));
}

CDXUTCheckBox::CDXUTCheckBox(CDXUTDialog* pDialog) : CDXUTButton(pDialog) { m_Type = DXUT_CONTROL_CHECKBOX; }

void CDXUTCheckBox::OnClicked()
{
    // Toggled before the event is sent, so the callback reads the new state from GetChecked. This
    // override replaces the button's event: a check box does not send EVENT_BUTTON_CLICKED.
    m_bChecked = !m_bChecked;
    if (m_pDialog)
        m_pDialog->SendEvent(EVENT_CHECKBOX_CHANGED, true, this);
}

void CDXUTCheckBox::Render(GuiPainter& painter, float)
{
    painter.CheckBox(GetScreenRect(), m_strText, m_bChecked, LookOf(m_bEnabled, m_bPressed, m_bMouseOver));
}

CDXUTSlider::CDXUTSlider(CDXUTDialog* pDialog) : CDXUTControl(pDialog) { m_Type = DXUT_CONTROL_SLIDER; }

// Maps a dialog-relative x to the nearest value on the track. With m_x = 100, m_width = 114 and a
// range of 0 to 100, the track starts at 107 and spans 100 pixels, so x = 157 gives 50, and
// anything left of 107 gives 0.
int CDXUTSlider::ValueFromPosition(int x) const
{
    const int left = m_x + kSliderInset;
    const int span = m_width - 2 * kSliderInset;
    // A control too narrow for a track, or a range of a single value, would leave nothing to
    // divide or scale, so the minimum is returned.
    if (span <= 0 || m_nMax <= m_nMin)
        return m_nMin;
    const double fraction = std::clamp(static_cast<double>(x - left) / span, 0.0, 1.0);
    // The range is taken in double, so that the difference of two far-apart ints cannot overflow.
    // Rounding goes to the nearest step: half of a range of 0 to 3 is 1.5 and gives 2.
    return m_nMin + static_cast<int>(std::lround(fraction * (static_cast<double>(m_nMax) - m_nMin)));
}

bool CDXUTSlider::HandleMouse(UINT uMsg, POINT pt, WPARAM wParam, LPARAM)
{
    switch (uMsg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!ContainsPoint(pt))
            return false;
        m_bDragging = true;
        if (m_pDialog)
            m_pDialog->RequestFocus(this);
        // The press itself already moves the value to the pointer; no drag is needed.
        SetValueInternal(ValueFromPosition(pt.x), true);
        return true;
    case WM_MOUSEMOVE:
        // Moves count only while a press on this slider is held. They arrive through the focus, so
        // the drag goes on when the pointer leaves the control, with the value clamped at the
        // ends.
        if (!m_bDragging)
            return false;
        SetValueInternal(ValueFromPosition(pt.x), true);
        return true;
    case WM_LBUTTONUP:
        if (!m_bDragging)
            return false;
        m_bDragging = false;
        if (m_pDialog)
            m_pDialog->ClearFocus();
        return true;
    case WM_MOUSEWHEEL:
        if (!ContainsPoint(pt))
            return false;
        // One full notch is one step: a delta of 240 adds 2 and a delta of -120 subtracts 1. The
        // integer division turns anything less than a notch into 0, which changes nothing.
        SetValueInternal(m_nValue + GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA, true);
        return true;
    default:
        return false;
    }
}

void CDXUTSlider::OnFocusOut()
{
    CDXUTControl::OnFocusOut();
    // The drag ends but the value stays where the last move put it.
    m_bDragging = false;
}

void CDXUTSlider::SetRange(int nMin, int nMax)
{
    m_nMin = std::min(nMin, nMax);
    m_nMax = std::max(nMin, nMax);
    // The old value may lie outside the new range: 50 becomes 10 when the range becomes 0 to 10.
    // No event is raised, as the change came from code.
    SetValueInternal(m_nValue, false);
}

void CDXUTSlider::SetValueInternal(int nValue, bool bFromInput)
{
    const int clamped = std::clamp(nValue, m_nMin, m_nMax);
    // A value that stays the same after clamping raises no event, so small moves within one step,
    // or wheel turns at the end of the range, stay silent.
    if (clamped == m_nValue)
        return;
    // Stored before the event, so the callback reads the new value from GetValue.
    m_nValue = clamped;
    if (bFromInput && m_pDialog)
        m_pDialog->SendEvent(EVENT_SLIDER_VALUE_CHANGED, true, this);
}

void CDXUTSlider::Render(GuiPainter& painter, float)
{
    // The value's place in the range, from 0 to 1. A range of a single value would divide by zero
    // and draws the thumb at the start.
    const float fraction =
        m_nMax > m_nMin ? static_cast<float>(m_nValue - m_nMin) / static_cast<float>(m_nMax - m_nMin) : 0.0f;
    painter.Slider(GetScreenRect(), fraction, LookOf(m_bEnabled, m_bDragging, m_bMouseOver));
}

CDXUTCanvas::CDXUTCanvas(CDXUTDialog* pDialog) : CDXUTControl(pDialog) { m_Type = DXUT_CONTROL_CANVAS; }

void CDXUTCanvas::AddRect(const RECT& rc, D3DCOLOR color)
{
    m_Shapes.push_back({ShapeKind::Rect, static_cast<float>(rc.left), static_cast<float>(rc.top),
                        static_cast<float>(rc.right), static_cast<float>(rc.bottom), color});
}

void CDXUTCanvas::AddLine(float x0, float y0, float x1, float y1, D3DCOLOR color)
{
    m_Shapes.push_back({ShapeKind::Line, x0, y0, x1, y1, color});
}

void CDXUTCanvas::AddDot(float x, float y, float radius, D3DCOLOR color)
{
    // A dot keeps its radius in the third number, and the fourth is unused.
    m_Shapes.push_back({ShapeKind::Dot, x, y, radius, 0.0f, color});
}

void CDXUTCanvas::Render(GuiPainter& painter, float)
{
    // Shapes are stored relative to the control, so its window position is added at each drawing.
    // They follow a moved dialog without being added again.
    const RECT rc = GetScreenRect();
    const float x = static_cast<float>(rc.left);
    const float y = static_cast<float>(rc.top);
    painter.BeginClip(rc);
    for (const Shape& shape : m_Shapes) {
        switch (shape.kind) {
        case ShapeKind::Rect: painter.FilledRect(x + shape.a, y + shape.b, x + shape.c, y + shape.d, shape.color); break;
        case ShapeKind::Line: painter.Line(x + shape.a, y + shape.b, x + shape.c, y + shape.d, shape.color); break;
        // Only the centre is shifted; the radius is a length, not a position.
        case ShapeKind::Dot: painter.Dot(x + shape.a, y + shape.b, shape.c, shape.color); break;
        }
    }
    painter.EndClip();
}

// ---- Dialog --------------------------------------------------------------------------------

CDXUTDialog::CDXUTDialog() = default;

CDXUTDialog::~CDXUTDialog()
{
    // Takes the dialog out of the manager's list, which would otherwise keep a pointer to a dead
    // dialog. The pointer is already null if the manager went first and detached this dialog.
    if (m_pManager)
        m_pManager->UnregisterDialog(this);
}

void CDXUTDialog::Init(CDXUTDialogResourceManager* pManager, bool bRegisterDialog)
{
    // A repeated Init leaves the former manager's list before joining the new one. With the same
    // manager the dialog moves to the end of the list.
    if (m_pManager)
        m_pManager->UnregisterDialog(this);
    m_pManager = pManager;
    // Only registered dialogs are detached when the manager is destroyed, so a manager used
    // without registration must outlive the dialog.
    if (pManager && bRegisterDialog)
        pManager->RegisterDialog(this);
}

void CDXUTDialog::SetCallback(PCALLBACKDXUTGUIEVENT pCallback, void* pUserContext)
{
    m_pCallbackEvent = pCallback;
    m_pCallbackEventUserContext = pUserContext;
}

void CDXUTDialog::SendEvent(UINT nEvent, bool, CDXUTControl* pControl)
{
    // Without a callback the event is dropped. The flag for user input is not passed on.
    if (m_pCallbackEvent && pControl)
        m_pCallbackEvent(nEvent, pControl->GetID(), pControl, m_pCallbackEventUserContext);
}

HRESULT CDXUTDialog::AddControl(std::unique_ptr<CDXUTControl> pControl)
{
    // The dialog owns its controls from here on. The order of adding is also the order of drawing,
    // hit testing, hot keys and lookup by id.
    m_Controls.push_back(std::move(pControl));
    return S_OK;
}

HRESULT CDXUTDialog::AddStatic(int ID, LPCWSTR strText, int x, int y, int width, int height, bool bIsDefault,
                               CDXUTStatic** ppCreated)
{
    auto control = std::make_unique<CDXUTStatic>(this);
    control->SetID(ID);
    control->SetText(strText);
    control->SetLocation(x, y);
    control->SetSize(width, height);
    control->m_bIsDefault = bIsDefault;
    // The pointer must be taken before the move below, which empties the local one. It stays valid
    // as more controls are added and ends with RemoveAllControls or the dialog.
    if (ppCreated)
        *ppCreated = control.get();
    return AddControl(std::move(control));
}

HRESULT CDXUTDialog::AddButton(int ID, LPCWSTR strText, int x, int y, int width, int height, UINT nHotkey,
                               bool bIsDefault, CDXUTButton** ppCreated)
{
    auto control = std::make_unique<CDXUTButton>(this);
    control->SetID(ID);
    control->SetText(strText);
    control->SetLocation(x, y);
    control->SetSize(width, height);
    control->SetHotkey(nHotkey);
    control->m_bIsDefault = bIsDefault;
    if (ppCreated)
        *ppCreated = control.get();
    return AddControl(std::move(control));
}

HRESULT CDXUTDialog::AddCheckBox(int ID, LPCWSTR strText, int x, int y, int width, int height, bool bChecked,
                                 UINT nHotkey, bool bIsDefault, CDXUTCheckBox** ppCreated)
{
    auto control = std::make_unique<CDXUTCheckBox>(this);
    control->SetID(ID);
    control->SetText(strText);
    control->SetLocation(x, y);
    control->SetSize(width, height);
    control->SetHotkey(nHotkey);
    control->SetChecked(bChecked);
    control->m_bIsDefault = bIsDefault;
    if (ppCreated)
        *ppCreated = control.get();
    return AddControl(std::move(control));
}

HRESULT CDXUTDialog::AddSlider(int ID, int x, int y, int width, int height, int min, int max, int value,
                               bool bIsDefault, CDXUTSlider** ppCreated)
{
    auto control = std::make_unique<CDXUTSlider>(this);
    control->SetID(ID);
    control->SetLocation(x, y);
    control->SetSize(width, height);
    // The range must come before the value, because SetValue clamps to the range in force. In the
    // other order, 500 for a range of 0 to 1000 would first be cut to the default maximum of 100.
    control->SetRange(min, max);
    control->SetValue(value);
    control->m_bIsDefault = bIsDefault;
    if (ppCreated)
        *ppCreated = control.get();
    return AddControl(std::move(control));
}

HRESULT CDXUTDialog::AddCanvas(int ID, int x, int y, int width, int height, CDXUTCanvas** ppCreated)
{
    auto control = std::make_unique<CDXUTCanvas>(this);
    control->SetID(ID);
    control->SetLocation(x, y);
    control->SetSize(width, height);
    if (ppCreated)
        *ppCreated = control.get();
    return AddControl(std::move(control));
}

// Ids are not checked for duplicates; the control added first is found.
CDXUTControl* CDXUTDialog::GetControl(int ID) const
{
    for (const auto& control : m_Controls)
        if (control->GetID() == ID)
            return control.get();
    return nullptr;
}

CDXUTControl* CDXUTDialog::GetControl(int ID, DXUT_CONTROL_TYPE nControlType) const
{
    // The kind must match exactly, though a button is derived from a static and a check box from a
    // button. Each constructor sets its own kind, which is what makes the casts in the typed
    // getters below valid.
    for (const auto& control : m_Controls)
        if (control->GetID() == ID && control->GetType() == nControlType)
            return control.get();
    return nullptr;
}

CDXUTStatic* CDXUTDialog::GetStatic(int ID) const
{
    return static_cast<CDXUTStatic*>(GetControl(ID, DXUT_CONTROL_STATIC));
}

CDXUTButton* CDXUTDialog::GetButton(int ID) const
{
    return static_cast<CDXUTButton*>(GetControl(ID, DXUT_CONTROL_BUTTON));
}

CDXUTCheckBox* CDXUTDialog::GetCheckBox(int ID) const
{
    return static_cast<CDXUTCheckBox*>(GetControl(ID, DXUT_CONTROL_CHECKBOX));
}

CDXUTSlider* CDXUTDialog::GetSlider(int ID) const
{
    return static_cast<CDXUTSlider*>(GetControl(ID, DXUT_CONTROL_SLIDER));
}

CDXUTCanvas* CDXUTDialog::GetCanvas(int ID) const
{
    return static_cast<CDXUTCanvas*>(GetControl(ID, DXUT_CONTROL_CANVAS));
}

// Where two controls overlap, the one added first takes the mouse. Labels and canvases are passed
// over, since their ContainsPoint is false everywhere.
CDXUTControl* CDXUTDialog::GetControlAtPoint(POINT pt) const
{
    for (const auto& control : m_Controls)
        if (control->GetEnabled() && control->GetVisible() && control->ContainsPoint(pt))
            return control.get();
    return nullptr;
}

void CDXUTDialog::RemoveAllControls()
{
    // The focus and hover pointers refer to controls the list owns, so both are dropped before the
    // list is emptied. ClearFocus also calls the focused control, which must still exist then.
    ClearFocus();
    m_pControlMouseOver = nullptr;
    m_Controls.clear();
}

void CDXUTDialog::RequestFocus(CDXUTControl* pControl)
{
    // A control that already has the focus keeps it untouched. Buttons and sliders set their
    // pressed or dragging flag before asking, and going through ClearFocus would reset it.
    if (m_pControlFocus == pControl)
        return;
    // The former holder loses its focus even if the new control cannot take it, and a null
    // argument simply clears the focus.
    ClearFocus();
    if (pControl && pControl->CanHaveFocus()) {
        m_pControlFocus = pControl;
        pControl->m_bHasFocus = true;
    }
}

void CDXUTDialog::ClearFocus()
{
    CDXUTControl* focus = m_pControlFocus;
    // Cleared before the control is told, so anything OnFocusOut does sees a dialog without focus.
    m_pControlFocus = nullptr;
    if (focus)
        focus->OnFocusOut();
}

// Sends leave and enter only when the control under the pointer changes, the old one first. Moves
// consumed by a focused control do not get here, so during a slider drag the highlight stays where
// it was.
void CDXUTDialog::UpdateMouseOver(POINT pt)
{
    CDXUTControl* over = GetControlAtPoint(pt);
    if (over == m_pControlMouseOver)
        return;
    if (m_pControlMouseOver)
        m_pControlMouseOver->OnMouseLeave();
    m_pControlMouseOver = over;
    if (over)
        over->OnMouseEnter();
}

bool CDXUTDialog::MsgProc(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A hidden dialog takes no input at all, hot keys included.
    if (!m_bVisible)
        return false;

    if (uMsg == WM_KEYDOWN || uMsg == WM_SYSKEYDOWN || uMsg == WM_KEYUP || uMsg == WM_SYSKEYUP) {
        if (m_pControlFocus && m_pControlFocus->GetEnabled() &&
            m_pControlFocus->HandleKeyboard(uMsg, wParam, lParam))
            return true;
        // Hot keys act on plain key presses only. Key releases and Alt combinations, which arrive
        // as system key messages, pass through.
        if (uMsg != WM_KEYDOWN)
            return false;
        for (const auto& control : m_Controls) {
            // A hot key of 0 means none. If several enabled controls share a key, the one added
            // first gets it.
            if (control->GetHotkey() != 0 && control->GetHotkey() == wParam && control->GetEnabled()) {
                // Held down, a hot key acts once; its repeats are still the control's to swallow.
                if (!IsKeyRepeat(uMsg, lParam))
                    control->OnHotkey();
                return true;
            }
        }
        return false;
    }

    // After the capture is lost or the application is deactivated (wParam 0), the button release
    // may never arrive, so a press or drag in progress is dropped now. The message is not
    // consumed, as others may need it too.
    if (uMsg == WM_CAPTURECHANGED || (uMsg == WM_ACTIVATEAPP && wParam == 0)) {
        ClearFocus();
        return false;
    }

    if (!IsMouseMessage(uMsg))
        return false;

    // From window to dialog coordinates: with the dialog at 200, 50 a pointer at 230, 70 becomes
    // 30, 20. The macros keep the sign, so a captured pointer left of or above the window gives
    // negative positions.
    const POINT pt{GET_X_LPARAM(lParam) - m_x, GET_Y_LPARAM(lParam) - m_y};
    // The focused control comes first, wherever the pointer is, so that it can finish its press or
    // drag. If it declines, the message goes on to the control under the pointer.
    if (m_pControlFocus && m_pControlFocus->GetEnabled() && m_pControlFocus->HandleMouse(uMsg, pt, wParam, lParam))
        return true;
    if (uMsg == WM_MOUSEMOVE)
        UpdateMouseOver(pt);
    CDXUTControl* control = GetControlAtPoint(pt);
    // The control decides whether the message is consumed: a button that is not pressed returns
    // false for a release, for example, and lets it pass on.
    if (control)
        return control->HandleMouse(uMsg, pt, wParam, lParam);
    // A press on an empty spot ends the focus but is not consumed, so the caller can use it for
    // something else.
    if (uMsg == WM_LBUTTONDOWN)
        ClearFocus();
    return false;
}

// Sets rc only when it returns true. Labels and canvases count towards the panel although they
// take no mouse input.
bool CDXUTDialog::GetPanelRect(UINT backBufferWidth, RECT& rc) const
{
    if (!m_bBackgroundVisible)
        return false;
    // The panel hugs the visible controls, so an oversized dialog leaves no empty slab.
    bool any = false;
    RECT bounds{};
    for (const auto& control : m_Controls) {
        if (!control->GetVisible())
            continue;
        const RECT c = control->GetScreenRect();
        // The first visible control sets the bounds outright. Growing them from the initial zero
        // rectangle would stretch the panel to the window's top left corner.
        if (!any) {
            bounds = c;
            any = true;
        } else {
            bounds.left = std::min(bounds.left, c.left);
            bounds.top = std::min(bounds.top, c.top);
            bounds.right = std::max(bounds.right, c.right);
            bounds.bottom = std::max(bounds.bottom, c.bottom);
        }
    }
    if (!any)
        return false;
    // The right edge stays at least 4 pixels inside the back buffer: controls ending at 1270 on a
    // width of 1280 would give 1280 with padding and are cut to 1276. The other three edges are
    // not limited.
    const LONG right = std::min<LONG>(bounds.right + kPanelPadding, static_cast<LONG>(backBufferWidth) - 4);
    rc = RECT{bounds.left - kPanelPadding, bounds.top - kPanelPadding, right, bounds.bottom + kPanelPadding};
    return true;
}

int CDXUTDialog::GetOpaqueRects(UINT backBufferWidth, RECT rects[2]) const
{
    const GuiContext* gui = m_pManager ? m_pManager->GetGuiContext() : nullptr;
    RECT panel{};
    // The rectangles are promised only if the panel will really be drawn and hides what is under
    // it: the top byte of the colour is its alpha, and anything below 0xFF lets the scene show
    // through.
    if (!m_bVisible || !gui || !gui->IsReady() || (m_backgroundColor >> 24) != 0xFF ||
        !GetPanelRect(backBufferWidth, panel))
        return 0;
    PanelInterior(panel, rects);
    return 2;
}

float CDXUTDialog::GetTextWidth(LPCWSTR strText) const
{
    GuiContext* gui = m_pManager ? m_pManager->GetGuiContext() : nullptr;
    // A negative width marks a failed measurement, which keeps it apart from the width 0 of an
    // empty text.
    if (!gui || !strText)
        return -1.0f;
    return gui->TextWidth(WideToUtf8(strText));
}

HRESULT CDXUTDialog::OnRender(float fElapsedTime)
{
    if (!m_bVisible)
        return S_OK;
    GuiContext* gui = m_pManager ? m_pManager->GetGuiContext() : nullptr;
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    // Without a context, a back buffer or a started frame nothing is drawn and the call fails.
    // EndFrame below is reached only after BeginFrame has succeeded.
    if (!gui || !backBuffer || !gui->BeginFrame(backBuffer->Width, backBuffer->Height, fElapsedTime))
        return E_FAIL;
    GuiPainter& painter = gui->Painter();

    RECT panel{};
    // The panel is drawn before the controls so that it lies behind them. Its padding also sets
    // the right limit for text; without a panel no limit is set here.
    if (GetPanelRect(backBuffer->Width, panel)) {
        painter.Panel(panel, m_backgroundColor);
        painter.SetTextRightLimit(static_cast<float>(panel.right - kPanelPadding));
    }
    for (const auto& control : m_Controls)
        if (control->GetVisible())
            control->Render(painter, fElapsedTime);
    gui->EndFrame();
    return S_OK;
}
