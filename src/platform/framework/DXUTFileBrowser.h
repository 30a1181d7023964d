// The file browser panel in the GUI's own style, drawn over the scene: the path field, the
// parent folder, the folder's entries with their sizes, the recent choices, and Open (or Save
// here) and Cancel. Keys reach it before anything else while it is shown: Enter opens, the
// arrows move the selection, Backspace (outside the path field) goes to the parent folder and
// Escape closes the panel alone.
#pragma once

#include <optional>
#include <string>

#include "platform/framework/DXUTgui.h"
#include "platform/framework/FileBrowserModel.h"

class CDXUTFileBrowser {
public:
    void Init(CDXUTDialogResourceManager* pManager) { m_pManager = pManager; }

    void Show(const FileBrowserRequest& request);
    void Close();
    bool IsActive() const { return m_bActive; }

    // Draws the panel into the frame being drawn (between BeginScene and EndScene).
    HRESULT OnRender(float fElapsedTime);
    // Takes every key, character and pointer message while shown; false when hidden.
    bool MsgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Keys, characters and the pointer: what the panel keeps from everything else while shown.
    static bool TakesMessage(UINT uMsg);

    // The path chosen since the last call, once; the panel closes when one is chosen.
    std::optional<std::string> ConsumeChosen();
    // The mode of the request the last choice answered.
    FileBrowserMode ChosenMode() const { return m_model.Request().mode; }

    FileBrowserModel& GetModel() { return m_model; }

private:
    void Choose(const std::optional<std::string>& path);

    CDXUTDialogResourceManager* m_pManager = nullptr;
    FileBrowserModel m_model;
    bool m_bActive = false;
    bool m_bPathFieldActive = false;
    bool m_bScrollToSelection = false;
    std::optional<std::string> m_chosen;
};
