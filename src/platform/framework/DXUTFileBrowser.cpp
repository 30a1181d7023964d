// The browser's face: one ImGui window in the middle of the back buffer, drawn after the scene
// and the panels. Keys are taken from the window messages as they come, since a press and its
// release often both arrive between two frames; characters go to the path field through ImGui.
#include "platform/framework/DXUTFileBrowser.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/framework/DXUT.h"
#include "platform/framework/GuiContext.h"

namespace {

// Includes the terminating zero, so the field shows at most 4095 bytes. A longer path appears cut,
// while the model keeps the whole text until the field is edited.
constexpr std::size_t kPathFieldBytes = 4096;

}  // namespace

// Key releases and characters count too, although MsgProc acts on presses alone; otherwise they
// would reach whatever lies behind the open panel.
bool CDXUTFileBrowser::TakesMessage(UINT uMsg)
{
    return uMsg == WM_KEYDOWN || uMsg == WM_KEYUP || uMsg == WM_SYSKEYDOWN || uMsg == WM_SYSKEYUP || uMsg == WM_CHAR ||
           IsMouseMessage(uMsg);
}

// Clears a choice that was never consumed, so an old path can't be taken for the answer to this
// request. With no GUI context yet, the panel still becomes active and OnRender claims the modal
// role later.
void CDXUTFileBrowser::Show(const FileBrowserRequest& request)
{
    m_model.Start(request);
    m_chosen.reset();
    m_bActive = true;
    m_bPathFieldActive = false;
    m_bScrollToSelection = true;
    GuiContext* gui = m_pManager ? m_pManager->GetGuiContext() : nullptr;
    if (gui) {
        // The click or key that opened the panel is not for it.
        gui->DiscardPendingInput();
        gui->SetModalOwner(this);
    }
}

// Leaves m_chosen alone, which lets Choose store a path and then close. After a cancel it is still
// empty from Show.
void CDXUTFileBrowser::Close()
{
    m_bActive = false;
    if (GuiContext* gui = m_pManager ? m_pManager->GetGuiContext() : nullptr)
        gui->SetModalOwner(nullptr);
}

// An empty path means the action chose nothing, and the panel stays open.
void CDXUTFileBrowser::Choose(const std::optional<std::string>& path)
{
    if (!path)
        return;
    m_chosen = path;
    Close();
}

// Hands the path over once; the next call gets nothing until another choice is made. An empty
// result can mean either still open or cancelled.
std::optional<std::string> CDXUTFileBrowser::ConsumeChosen()
{
    return std::exchange(m_chosen, std::nullopt);
}

// Returns true for every message the panel takes, including keys it has no use for, so the caller
// can stop passing them on.
bool CDXUTFileBrowser::MsgProc(HWND, UINT uMsg, WPARAM wParam, LPARAM)
{
    if (!m_bActive || !TakesMessage(uMsg))
        return false;
    if (uMsg != WM_KEYDOWN)
        return true;
    switch (wParam) {
    case VK_ESCAPE:
        Close();
        break;
    case VK_RETURN:
        Choose(m_model.Enter());
        m_bScrollToSelection = true;
        break;
    case VK_UP:
    case VK_DOWN:
        // While the path field has the focus, the arrows and Backspace belong to text editing. The
        // flag dates from the last drawn frame.
        if (!m_bPathFieldActive) {
            m_model.MoveSelection(wParam == VK_UP ? -1 : 1);
            m_bScrollToSelection = true;
        }
        break;
    case VK_BACK:
        if (!m_bPathFieldActive)
            m_model.GoToParent();
        break;
    default:
        break;
    }
    return true;
}

// Draws one frame from the model. Clicks are gathered in `chosen` and `closed` and applied only
// after EndFrame, so the panel isn't closed, nor the recent list changed, while both are still
// being drawn.
HRESULT CDXUTFileBrowser::OnRender(float fElapsedTime)
{
    if (!m_bActive)
        return S_OK;
    GuiContext* gui = m_pManager ? m_pManager->GetGuiContext() : nullptr;
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    if (!gui || !backBuffer)
        return E_FAIL;
    // Said again every frame: a device reset makes the GUI's context anew.
    gui->SetModalOwner(this);
    if (!gui->BeginFrame(backBuffer->Width, backBuffer->Height, fElapsedTime, this))
        return E_FAIL;
    const float width = static_cast<float>(backBuffer->Width);
    const float height = static_cast<float>(backBuffer->Height);
    // Leaves a margin of at least 10 pixels a side on small buffers: 800x600 gives a 640x460
    // window at (80, 70), 640x480 gives 620x460 at (10, 10).
    const ImVec2 size(std::min(640.0f, width - 20.0f), std::min(460.0f, height - 20.0f));
    ImGui::SetNextWindowPos(ImVec2((width - size.x) * 0.5f, (height - size.y) * 0.5f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings;
    const FileBrowserRequest& request = m_model.Request();
    const bool folderMode = request.mode == FileBrowserMode::ChooseFolder;
    std::optional<std::string> chosen;
    bool closed = false;
    // Opaque: what lies under a panel that takes every key should not show through it.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.07f, 0.09f, 0.11f, 1.0f));
    const bool open = ImGui::Begin(request.title.c_str(), nullptr, flags);
    // Begin has already drawn the background, so the colour is popped here, outside the `if`, to
    // keep ImGui's style stack balanced even when Begin returns false.
    ImGui::PopStyleColor();
    if (open) {
        if (ImGui::Button("Parent folder"))
            m_model.GoToParent();
        ImGui::SameLine();
        char field[kPathFieldBytes] = {};
        // Copies one byte less than the zeroed buffer holds, so the text always ends in a zero.
        std::strncpy(field, m_model.PathField().c_str(), sizeof(field) - 1);
        ImGui::PushItemWidth(-1.0f);
        if (ImGui::InputText("##path", field, sizeof(field)))
            m_model.PathField() = field;
        // Asks about the item submitted last, so it must stay right behind InputText, before
        // another widget is added.
        m_bPathFieldActive = ImGui::IsItemActive();
        ImGui::PopItemWidth();
        if (!m_model.Problem().empty())
            ImGui::TextColored(ImVec4(1.0f, 0.55f, 0.45f, 1.0f), "%s", m_model.Problem().c_str());

        // 22 pixels a row for up to three rows, plus 28 for the heading: one path takes 50, three
        // or more take 94, and the rest scroll. The entry list gets what remains after another 40
        // for the buttons.
        const float recentHeight = m_model.Recent().empty() ? 0.0f : 22.0f * std::min<float>(3.0f, m_model.Recent().size()) + 28.0f;
        const float listHeight = ImGui::GetContentRegionAvail().y - 40.0f - recentHeight;
        if (ImGui::BeginChild("entries", ImVec2(0.0f, listHeight), true)) {
            const std::vector<FileBrowserEntry>& entries = m_model.Entries();
            if (entries.empty())
                ImGui::TextDisabled(folderMode ? "(no folders here)" : "(nothing here to open)");
            for (int k = 0; k < static_cast<int>(entries.size()); ++k) {
                const FileBrowserEntry& entry = entries[static_cast<std::size_t>(k)];
                const std::string label = entry.folder ? (entry.opens ? "[terrain] " : "[folder] ") + entry.name + "/"
                                                       : entry.name;
                // The index keeps ImGui's ids apart even if two entries have the same label.
                ImGui::PushID(k);
                if (ImGui::Selectable(label.c_str(), k == m_model.Selected(), ImGuiSelectableFlags_AllowDoubleClick)) {
                    m_model.Select(k);
                    if (ImGui::IsMouseDoubleClicked(0))
                        chosen = m_model.Activate(k);
                }
                // Scrolls once per request and clears the flag; otherwise each frame would pull
                // the list back and the user couldn't scroll away from the selection.
                if (k == m_model.Selected() && m_bScrollToSelection) {
                    ImGui::SetScrollHereY();
                    m_bScrollToSelection = false;
                }
                if (!entry.folder) {
                    ImGui::SameLine(size.x - 120.0f);
                    ImGui::TextDisabled("%s", FileBrowserModel::SizeText(entry.size).c_str());
                }
                ImGui::PopID();
            }
        }
        // ImGui wants EndChild even when BeginChild returned false, hence its place outside the
        // `if`. The same holds for End below.
        ImGui::EndChild();

        if (!m_model.Recent().empty()) {
            ImGui::TextDisabled("Recent");
            if (ImGui::BeginChild("recent", ImVec2(0.0f, recentHeight - 28.0f), false)) {
                // A single click is enough here, unlike the entry list, where the first click only
                // selects.
                for (const std::string& path : m_model.Recent())
                    if (ImGui::Selectable(path.c_str()))
                        chosen = path;
            }
            ImGui::EndChild();
        }

        if (ImGui::Button(folderMode ? "Save here" : "Open", ImVec2(110.0f, 26.0f))) {
            if (folderMode)
                chosen = m_model.ChooseFolder();
            else
                chosen = m_model.Enter();
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(110.0f, 26.0f)))
            closed = true;
        ImGui::SameLine();
        ImGui::TextDisabled("Enter opens, Escape closes");
    }
    ImGui::End();
    gui->EndFrame();
    // A choice wins over Cancel. The path joins the recent list before Choose stores it and closes
    // the panel.
    if (chosen) {
        m_model.AddRecent(*chosen);
        Choose(chosen);
    } else if (closed) {
        Close();
    }
    return S_OK;
}
