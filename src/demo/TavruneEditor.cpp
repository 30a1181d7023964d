// The demo's side of the editor: what the editor's questions and refreshes mean here, and the
// quit it may hold back.
#include "demo/Tavrune.h"
#include "diagnostics/QuitRequest.h"

void Tavrune::InitEditor()
{
    EditorController::Host host;
    host.showStatus = [this](const std::string& text) { ShowStatus(text); };
    host.showOutcome = [this](const std::string& text) { ShowOutcome(text); };
    host.heightsChanged = [this] { session.scene.RefreshCombinedTexture(device); };
    host.heightsBusy = [this] { return session.erosion.Running(); };
    host.handWorkUnsaved = [this] { return session.HandWorkUnsaved(); };
    editing.Init(&dialogResourceManager, std::move(host));
    clientDialogs.push_back(&editing.PanelDialog());
    layersPanel.Init(&dialogResourceManager);
    clientDialogs.push_back(&layersPanel.Dialog());
}

bool Tavrune::QuitHeldBack()
{
    return editing.HoldBackQuit(QuitRequested());
}
