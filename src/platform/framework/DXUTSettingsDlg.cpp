// The settings dialog's face: one centred ImGui window over a cleared back buffer. Choices
// go to the model; OK applies through the framework after the frame, Cancel and F2 close.
#include "platform/framework/DXUTSettingsDlg.h"

#include <imgui.h>

#include <cstdio>
#include <string>

#include "platform/framework/DeviceSelection.h"
#include "platform/framework/GuiContext.h"
#include "platform/framework/SettingsDialogModel.h"

namespace {

// D3DDEVTYPE_REF is the one type told apart; every other value reads as HAL.
const char* DeviceTypeLabel(D3DDEVTYPE type)
{
    return type == D3DDEVTYPE_REF ? "REF (reference rasterizer)" : "HAL (hardware)";
}

std::string ResolutionLabel(UINT width, UINT height) { return std::to_string(width) + " x " + std::to_string(height); }

// The enum's number is itself the sample count: D3DMULTISAMPLE_4_SAMPLES is 4 and reads "4
// samples".
std::string SamplesLabel(D3DMULTISAMPLE_TYPE type)
{
    return type == D3DMULTISAMPLE_NONE ? std::string("None") : std::to_string(static_cast<unsigned>(type)) + " samples";
}

// A button's request is only returned from drawing. OnRender carries it out once the scene is
// closed.
enum class DialogAction { None, Apply, Cancel };

// Must run between the GUI's BeginFrame and EndFrame. Choices go into the model the moment they
// are clicked, while OK and Cancel come back as the result; a frame without a button click returns
// None.
DialogAction DrawDialog(SettingsDialogModel& model, float width, float height)
{
    DialogAction action = DialogAction::None;
    const DXUTDeviceSettings& pending = model.Pending();
    const D3DPRESENT_PARAMETERS& pp = pending.d3d9.pp;

    // The position is set on every frame, so the window stays centred when the back buffer changes
    // size: at 1024 x 768 its corner is at (292, 219).
    const ImVec2 size(440.0f, 330.0f);
    ImGui::SetNextWindowPos(ImVec2((width - size.x) * 0.5f, (height - size.y) * 0.5f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings;
    // Begin returns false when nothing of the window would show, and ImGui wants End called even
    // then.
    if (!ImGui::Begin("Direct3D Settings", nullptr, flags)) {
        ImGui::End();
        return action;
    }
    // A negative width makes each control end 150 units before the right edge, leaving that strip
    // for its label. The matching pop follows the last combo.
    ImGui::PushItemWidth(-150.0f);

    const std::vector<std::string>& adapters = model.AdapterNames();
    const UINT adapter = pending.d3d9.AdapterOrdinal;
    // An ordinal beyond the list, as with an empty list, gives an empty preview instead of an
    // index out of range.
    if (ImGui::BeginCombo("Adapter", adapter < adapters.size() ? adapters[adapter].c_str() : "")) {
        for (UINT a = 0; a < adapters.size(); ++a)
            if (ImGui::Selectable(adapters[a].c_str(), a == adapter))
                model.SelectAdapter(a);
        ImGui::EndCombo();
    }

    if (ImGui::BeginCombo("Device type", DeviceTypeLabel(pending.d3d9.DeviceType))) {
        for (D3DDEVTYPE type : model.DeviceTypes())
            if (ImGui::Selectable(DeviceTypeLabel(type), type == pending.d3d9.DeviceType))
                model.SelectDeviceType(type);
        ImGui::EndCombo();
    }

    // Both buttons are drawn from the one pending flag, so exactly one is marked.
    bool windowed = pp.Windowed != FALSE;
    if (ImGui::RadioButton("Windowed", windowed))
        model.SetWindowed(true);
    ImGui::SameLine();
    if (ImGui::RadioButton("Full screen", !windowed))
        model.SetWindowed(false);

    // The preview comes from the pending size, not from the list, so a size the list lacks still
    // shows, only with no entry marked.
    if (ImGui::BeginCombo("Resolution", ResolutionLabel(pp.BackBufferWidth, pp.BackBufferHeight).c_str())) {
        for (const Resolution& r : model.Resolutions())
            if (ImGui::Selectable(ResolutionLabel(r.width, r.height).c_str(),
                                  r.width == pp.BackBufferWidth && r.height == pp.BackBufferHeight))
                model.SelectResolution(r);
        ImGui::EndCombo();
    }

    // The checkbox flips this local copy, and the model hears of it only in the frame of the
    // click.
    bool vsync = model.Vsync();
    if (ImGui::Checkbox("Vertical sync", &vsync))
        model.SetVsync(vsync);

    if (ImGui::BeginCombo("Multisampling", SamplesLabel(pp.MultiSampleType).c_str())) {
        for (D3DMULTISAMPLE_TYPE type : model.MultiSampleTypes())
            if (ImGui::Selectable(SamplesLabel(type).c_str(), type == pp.MultiSampleType))
                model.SelectMultiSampleType(type);
        ImGui::EndCombo();
    }

    if (ImGui::BeginCombo("Depth/stencil", FormatName(pp.AutoDepthStencilFormat))) {
        for (D3DFORMAT format : model.DepthStencilFormats())
            if (ImGui::Selectable(FormatName(format), format == pp.AutoDepthStencilFormat))
                model.SelectDepthStencilFormat(format);
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();

    ImGui::Spacing();
    // Asked after the controls, so a choice made above in this same frame can count, and kept in a
    // local so that BeginDisabled and EndDisabled stay paired.
    const bool acceptable = model.IsAcceptable();
    if (acceptable)
        ImGui::TextDisabled("Back buffer %s", FormatName(pp.BackBufferFormat));
    else
        ImGui::TextColored(ImVec4(1.0f, 0.55f, 0.45f, 1.0f), "This device is not usable by the application.");

    // Pins the buttons to the bottom right: the row starts at (224, 284), and the 24 units beyond
    // two widths of 96 are shared by the gap and the right margin.
    ImGui::SetCursorPosY(size.y - 46.0f);
    ImGui::SetCursorPosX(size.x - 2.0f * 96.0f - 24.0f);
    // A disabled button never reports a click, so Apply cannot be returned for an unacceptable
    // device. Cancel lies outside the pair and stays usable.
    if (!acceptable)
        ImGui::BeginDisabled();
    if (ImGui::Button("OK", ImVec2(96.0f, 28.0f)))
        action = DialogAction::Apply;
    if (!acceptable)
        ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(96.0f, 28.0f)))
        action = DialogAction::Cancel;
    ImGui::End();
    return action;
}

}  // namespace

CD3DSettingsDlg::CD3DSettingsDlg() : m_pModel(std::make_unique<SettingsDialogModel>()) {}

// Defined here because the unique_ptr needs the complete SettingsDialogModel to delete it, and the
// header only declares that class.
CD3DSettingsDlg::~CD3DSettingsDlg() = default;

// The pointer is kept but not owned. With null the dialog can still be made active, but OnRender
// draws no controls and returns E_FAIL.
void CD3DSettingsDlg::Init(CDXUTDialogResourceManager* pManager) { m_pManager = pManager; }

// The dialog itself holds no device resources, so creation, loss and destruction leave it nothing
// to do.
HRESULT CD3DSettingsDlg::OnD3D9CreateDevice(IDirect3DDevice9*) { return S_OK; }

HRESULT CD3DSettingsDlg::OnD3D9ResetDevice()
{
    // A device change while open (the dialog's own OK included) shows the new state.
    if (m_bActive)
        Refresh();
    // The result of Refresh is not passed on, so a failed refresh does not fail the device reset.
    return S_OK;
}

void CD3DSettingsDlg::OnD3D9LostDevice() {}

void CD3DSettingsDlg::OnD3D9DestroyDevice() {}

void CD3DSettingsDlg::SetActive(bool bActive)
{
    // Input from before the dialog opened (the click or key that opened it) is not for it.
    GuiContext* gui = m_pManager ? m_pManager->GetGuiContext() : nullptr;
    // Tests the old m_bActive, so input is dropped only on the change from closed to open, not
    // when an open dialog is activated again.
    if (bActive && !m_bActive && gui)
        gui->DiscardPendingInput();
    m_bActive = bActive;
}

HRESULT CD3DSettingsDlg::Refresh() { return m_pModel->Refresh(); }

HRESULT CD3DSettingsDlg::OnRender(float fElapsedTime)
{
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    GuiContext* gui = m_pManager ? m_pManager->GetGuiContext() : nullptr;
    if (!device || !backBuffer)
        return E_FAIL;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(22, 27, 34), 1.0f, 0);
    if (FAILED(device->BeginScene()))
        return E_FAIL;
    DialogAction action = DialogAction::None;
    // EndFrame may follow only a BeginFrame that succeeded. Without a GUI the cleared scene is
    // still ended below, and the call reports E_FAIL.
    const bool drawn = gui && gui->BeginFrame(backBuffer->Width, backBuffer->Height, fElapsedTime);
    if (drawn) {
        action = DrawDialog(*m_pModel, static_cast<float>(backBuffer->Width), static_cast<float>(backBuffer->Height));
        gui->EndFrame();
    }
    device->EndScene();

    // Applying may reset the device, so it waits until EndScene, and the device pointer is not
    // used again afterwards. The dialog closes whether or not Apply succeeds; a failure is only
    // written to stderr and does not change the returned value.
    if (action == DialogAction::Apply) {
        m_bActive = false;
        if (FAILED(m_pModel->Apply()))
            std::fprintf(stderr, "The chosen device settings could not be applied.\n");
    } else if (action == DialogAction::Cancel) {
        m_bActive = false;
    }
    return drawn ? S_OK : E_FAIL;
}

LRESULT CD3DSettingsDlg::MsgProc(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The repeats of the F2 press that opened the dialog must not close it again.
    if (uMsg == WM_KEYDOWN && wParam == VK_F2 && !IsKeyRepeat(uMsg, lParam))
        SetActive(false);
    return 0;
}
