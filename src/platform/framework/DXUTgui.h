// GUI dialogs and their controls (button, check box, static text, slider, and a canvas of
// coloured shapes) at pixel positions relative to the dialog, with hot keys and a GUI-event callback. Dialogs handle window
// messages whether or not they are drawn; drawing goes through the shared resource manager.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/DXUT.h"
#include "platform/framework/DXUTTextHelper.h"
#include "platform/framework/GuiPainter.h"

class CDXUTDialog;
class CDXUTControl;
class CDXUTButton;
class CDXUTCheckBox;
class CDXUTStatic;
class CDXUTSlider;
class CDXUTCanvas;
class GuiPainter;
class GuiContext;

constexpr UINT EVENT_BUTTON_CLICKED = 0x0101;
constexpr UINT EVENT_COMBOBOX_SELECTION_CHANGED = 0x0201;
constexpr UINT EVENT_RADIOBUTTON_CHANGED = 0x0301;
constexpr UINT EVENT_CHECKBOX_CHANGED = 0x0401;
constexpr UINT EVENT_SLIDER_VALUE_CHANGED = 0x0501;

enum DXUT_CONTROL_TYPE {
    DXUT_CONTROL_BUTTON,
    DXUT_CONTROL_STATIC,
    DXUT_CONTROL_CHECKBOX,
    DXUT_CONTROL_RADIOBUTTON,
    DXUT_CONTROL_COMBOBOX,
    DXUT_CONTROL_SLIDER,
    DXUT_CONTROL_EDITBOX,
    DXUT_CONTROL_IMEEDITBOX,
    DXUT_CONTROL_LISTBOX,
    DXUT_CONTROL_SCROLLBAR,
    DXUT_CONTROL_CANVAS,
};

using PCALLBACKDXUTGUIEVENT = void (*)(UINT nEvent, int nControlID, CDXUTControl* pControl, void* pUserContext);

// Shared by all dialogs: the GUI drawing state bound to the device, and the first look at
// every window message (it feeds pointer and keys to the GUI, and consumes nothing itself).
class CDXUTDialogResourceManager {
public:
    CDXUTDialogResourceManager();
    ~CDXUTDialogResourceManager();
    CDXUTDialogResourceManager(const CDXUTDialogResourceManager&) = delete;
    CDXUTDialogResourceManager& operator=(const CDXUTDialogResourceManager&) = delete;

    HRESULT OnD3D9CreateDevice(IDirect3DDevice9* pd3dDevice);
    HRESULT OnD3D9ResetDevice();
    void OnD3D9LostDevice();
    void OnD3D9DestroyDevice();
    bool MsgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    IDirect3DDevice9* GetD3D9Device() const { return m_pd3d9Device; }
    void RegisterDialog(CDXUTDialog* pDialog);
    void UnregisterDialog(CDXUTDialog* pDialog);
    const std::vector<CDXUTDialog*>& GetDialogs() const { return m_Dialogs; }

    // The drawing context; null while no device exists.
    GuiContext* GetGuiContext() const { return m_pGui.get(); }

private:
    IDirect3DDevice9* m_pd3d9Device = nullptr;
    std::unique_ptr<GuiContext> m_pGui;
    std::vector<CDXUTDialog*> m_Dialogs;
};

class CDXUTControl {
public:
    explicit CDXUTControl(CDXUTDialog* pDialog = nullptr);
    virtual ~CDXUTControl() = default;
    CDXUTControl(const CDXUTControl&) = delete;
    CDXUTControl& operator=(const CDXUTControl&) = delete;

    // Positions are relative to the dialog, in pixels.
    virtual bool HandleKeyboard(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual bool HandleMouse(UINT uMsg, POINT pt, WPARAM wParam, LPARAM lParam);
    virtual bool ContainsPoint(POINT pt) const;
    virtual bool CanHaveFocus() const { return false; }
    // Focus here means the control holds the mouse: a press or a drag in progress.
    virtual void OnFocusOut() { m_bHasFocus = false; }
    virtual void OnMouseEnter() { m_bMouseOver = true; }
    virtual void OnMouseLeave() { m_bMouseOver = false; }
    // What the control's hot key does; a plain control does nothing.
    virtual void OnHotkey() {}
    virtual void Render(GuiPainter& painter, float fElapsedTime) = 0;
    // The control's rectangle in window pixels.
    RECT GetScreenRect() const;

    int GetID() const { return m_ID; }
    void SetID(int nID) { m_ID = nID; }
    DXUT_CONTROL_TYPE GetType() const { return m_Type; }
    void SetLocation(int x, int y) { m_x = x; m_y = y; }
    void SetSize(int width, int height) { m_width = width; m_height = height; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetHotkey(UINT nHotkey) { m_nHotkey = nHotkey; }
    UINT GetHotkey() const { return m_nHotkey; }
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    bool GetEnabled() const { return m_bEnabled; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool GetVisible() const { return m_bVisible; }
    bool m_bIsDefault = false;

protected:
    friend class CDXUTDialog;
    CDXUTDialog* m_pDialog;
    int m_ID = 0;
    DXUT_CONTROL_TYPE m_Type = DXUT_CONTROL_STATIC;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    UINT m_nHotkey = 0;
    bool m_bEnabled = true;
    bool m_bVisible = true;
    bool m_bMouseOver = false;
    bool m_bHasFocus = false;
};

class CDXUTStatic : public CDXUTControl {
public:
    explicit CDXUTStatic(CDXUTDialog* pDialog = nullptr);
    void Render(GuiPainter& painter, float fElapsedTime) override;
    // Never hit: clicks on a label fall through to whatever lies beneath.
    bool ContainsPoint(POINT) const override { return false; }
    LPCWSTR GetText() const { return m_strText.c_str(); }
    HRESULT SetText(LPCWSTR strText);

protected:
    std::wstring m_strText;
};

class CDXUTButton : public CDXUTStatic {
public:
    explicit CDXUTButton(CDXUTDialog* pDialog = nullptr);
    bool HandleMouse(UINT uMsg, POINT pt, WPARAM wParam, LPARAM lParam) override;
    bool ContainsPoint(POINT pt) const override { return CDXUTControl::ContainsPoint(pt); }
    bool CanHaveFocus() const override { return m_bVisible && m_bEnabled; }
    void OnFocusOut() override;
    void OnHotkey() override;
    void Render(GuiPainter& painter, float fElapsedTime) override;
    bool IsPressed() const { return m_bPressed; }

protected:
    // A press that ends over the control is a click.
    virtual void OnClicked();
    bool m_bPressed = false;
};

class CDXUTCheckBox : public CDXUTButton {
public:
    explicit CDXUTCheckBox(CDXUTDialog* pDialog = nullptr);
    void Render(GuiPainter& painter, float fElapsedTime) override;
    bool GetChecked() const { return m_bChecked; }
    // Raises no GUI event.
    void SetChecked(bool bChecked) { m_bChecked = bChecked; }

protected:
    void OnClicked() override;
    bool m_bChecked = false;
};

class CDXUTSlider : public CDXUTControl {
public:
    explicit CDXUTSlider(CDXUTDialog* pDialog = nullptr);
    bool HandleMouse(UINT uMsg, POINT pt, WPARAM wParam, LPARAM lParam) override;
    bool CanHaveFocus() const override { return m_bVisible && m_bEnabled; }
    void OnFocusOut() override;
    void Render(GuiPainter& painter, float fElapsedTime) override;

    int GetValue() const { return m_nValue; }
    // Clamped to the range; raises no GUI event.
    void SetValue(int nValue) { SetValueInternal(nValue, false); }
    // A reversed range is swapped; the value is clamped into the new range.
    void SetRange(int nMin, int nMax);
    void GetRange(int& nMin, int& nMax) const { nMin = m_nMin; nMax = m_nMax; }
    bool IsDragging() const { return m_bDragging; }

protected:
    void SetValueInternal(int nValue, bool bFromInput);
    int ValueFromPosition(int x) const;
    int m_nValue = 50;
    int m_nMin = 0;
    int m_nMax = 100;
    bool m_bDragging = false;
};

// A picture the client paints anew whenever it likes: filled rectangles, lines and dots in
// control-relative pixels, clipped to the control. It takes no input.
class CDXUTCanvas : public CDXUTControl {
public:
    explicit CDXUTCanvas(CDXUTDialog* pDialog = nullptr);
    void Render(GuiPainter& painter, float fElapsedTime) override;
    bool ContainsPoint(POINT) const override { return false; }

    void ClearShapes() { m_Shapes.clear(); }
    void AddRect(const RECT& rc, D3DCOLOR color);
    void AddLine(float x0, float y0, float x1, float y1, D3DCOLOR color);
    void AddDot(float x, float y, float radius, D3DCOLOR color);

private:
    enum class ShapeKind { Rect, Line, Dot };
    struct Shape {
        ShapeKind kind;
        float a, b, c, d;  // rect: left, top, right, bottom; line: ends; dot: centre, radius
        D3DCOLOR color;
    };
    std::vector<Shape> m_Shapes;
};

class CDXUTDialog {
public:
    CDXUTDialog();
    ~CDXUTDialog();
    CDXUTDialog(const CDXUTDialog&) = delete;
    CDXUTDialog& operator=(const CDXUTDialog&) = delete;

    void Init(CDXUTDialogResourceManager* pManager, bool bRegisterDialog = true);
    // Consumed: the message acted on a control (press, release, drag, hot key).
    bool MsgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    HRESULT OnRender(float fElapsedTime);

    void SetCallback(PCALLBACKDXUTGUIEVENT pCallback, void* pUserContext = nullptr);
    // Raised by controls on user input; SetChecked/SetValue from code raise nothing.
    void SendEvent(UINT nEvent, bool bTriggeredByUser, CDXUTControl* pControl);

    HRESULT AddStatic(int ID, LPCWSTR strText, int x, int y, int width, int height, bool bIsDefault = false,
                      CDXUTStatic** ppCreated = nullptr);
    HRESULT AddButton(int ID, LPCWSTR strText, int x, int y, int width, int height, UINT nHotkey = 0,
                      bool bIsDefault = false, CDXUTButton** ppCreated = nullptr);
    HRESULT AddCheckBox(int ID, LPCWSTR strText, int x, int y, int width, int height, bool bChecked = false,
                        UINT nHotkey = 0, bool bIsDefault = false, CDXUTCheckBox** ppCreated = nullptr);
    HRESULT AddSlider(int ID, int x, int y, int width, int height, int min = 0, int max = 100, int value = 50,
                      bool bIsDefault = false, CDXUTSlider** ppCreated = nullptr);
    HRESULT AddCanvas(int ID, int x, int y, int width, int height, CDXUTCanvas** ppCreated = nullptr);

    CDXUTControl* GetControl(int ID) const;
    // Null when there is no control with this id of this kind.
    CDXUTControl* GetControl(int ID, DXUT_CONTROL_TYPE nControlType) const;
    CDXUTStatic* GetStatic(int ID) const;
    CDXUTButton* GetButton(int ID) const;
    CDXUTCheckBox* GetCheckBox(int ID) const;
    CDXUTSlider* GetSlider(int ID) const;
    CDXUTCanvas* GetCanvas(int ID) const;
    int GetControlCount() const { return static_cast<int>(m_Controls.size()); }
    // The enabled, visible control under a dialog-relative point, or null.
    CDXUTControl* GetControlAtPoint(POINT pt) const;
    void RemoveAllControls();

    void SetLocation(int x, int y) { m_x = x; m_y = y; }
    void GetLocation(POINT& pt) const { pt.x = m_x; pt.y = m_y; }
    void SetSize(int width, int height) { m_width = width; m_height = height; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool GetVisible() const { return m_bVisible; }
    // Whether the panel behind the controls is drawn, and its colour (translucent unless set).
    void SetBackgroundVisible(bool bVisible) { m_bBackgroundVisible = bVisible; }
    void SetBackgroundColors(D3DCOLOR colorAllCorners) { m_backgroundColor = colorAllCorners; }
    // Where the panel behind the visible controls is drawn on a back buffer `backBufferWidth`
    // pixels wide; false when none is (no background, no visible control).
    bool GetPanelRect(UINT backBufferWidth, RECT& rc) const;
    // Up to two rectangles of pixels the visible dialog surely hides, whatever lies under it:
    // inside its panel when the panel is opaque. Returns how many.
    int GetOpaqueRects(UINT backBufferWidth, RECT rects[2]) const;

    // The width in pixels of one line of text in the controls' font; negative while no device
    // gives the GUI a font.
    float GetTextWidth(LPCWSTR strText) const;

    CDXUTDialogResourceManager* GetManager() const { return m_pManager; }
    // The manager is going away: forget it without touching it.
    void DetachManager() { m_pManager = nullptr; }

private:
    HRESULT AddControl(std::unique_ptr<CDXUTControl> pControl);
    void RequestFocus(CDXUTControl* pControl);
    void ClearFocus();
    void UpdateMouseOver(POINT pt);

    friend class CDXUTControl;
    friend class CDXUTButton;
    friend class CDXUTSlider;

    CDXUTDialogResourceManager* m_pManager = nullptr;
    std::vector<std::unique_ptr<CDXUTControl>> m_Controls;
    CDXUTControl* m_pControlFocus = nullptr;
    CDXUTControl* m_pControlMouseOver = nullptr;
    PCALLBACKDXUTGUIEVENT m_pCallbackEvent = nullptr;
    void* m_pCallbackEventUserContext = nullptr;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    bool m_bVisible = true;
    bool m_bBackgroundVisible = true;
    D3DCOLOR m_backgroundColor = kPanelColour;
};
