// The life of the scene between builds: the rebuild a device reset asks for, the builds a user
// starts (cancellable with Escape during their progress frames, everything they started from put
// back on a cancel), export folders opened, and the lab's erosion run a few steps a frame on the
// scene shown. A build on the same grid keeps the hand work: the strokes since the last build go
// into the layer stack, which every build lays over its base. The lab is told what each of them
// did; the editor and the HUD through hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lab/SunRecastSchedule.h"
#include "lab/TerrainLab.h"
#include "layers/LayerStack.h"
#include "platform/gfx/D3D9Types.h"
#include "scene/ErosionInFrames.h"
#include "scene/LoadedTerrain.h"
#include "scene/Scene.h"
#include "scene/SceneBuilder.h"
#include "scene/SceneRecord.h"

class SceneSession {
public:
    // What the session asks of the program around it.
    struct Hooks {
        // A line the HUD shows for two seconds.
        std::function<void(const std::string&)> showStatus;
        // The edits over the scene: laid over the heights before the patches are cut (a device
        // reset keeps them); set aside while a user's build runs, then dropped once it is kept
        // or taken back onto the old scene when it is cancelled.
        std::function<void(HeightMap&)> restoreEdits;
        // Adds the strokes made since the scene was built to the stack; true when it added any.
        std::function<bool(LayerStack&)> addHandWork;
        std::function<void()> setEditsAside;
        std::function<void()> dropEditsAside;
        std::function<void()> restoreEditsAside;
        // A built scene is on screen (and the lab's erosion started on it).
        std::function<void()> sceneShown;
        // The sun moved over the scene: the light map no longer follows from the edits.
        std::function<void()> sunMoved;
    };

    // `light` is the host's: builds cast their light map along it, and an opened folder turns it.
    SceneSession(D3DLIGHT9& light, TerrainLab& lab);
    void SetHooks(Hooks newHooks) { hooks = std::move(newHooks); }

    // The same world again, with the edits kept over the reset.
    void BuildForReset(IDirect3DDevice9* device);
    // Whether the next user's build keeps the hand work: it is built on the same grid.
    bool KeepsHandWork() const { return lab.Settings().mapSize == record.builtWith.mapSize; }
    // Hand work in the stack no save has written yet.
    bool HandWorkUnsaved() const { return handWorkChanges != handWorkSavedAt; }
    // What a save that succeeds marks as saved.
    std::uint64_t HandWorkChanges() const { return handWorkChanges; }
    void MarkHandWorkSaved(std::uint64_t changes) { handWorkSavedAt = changes; }
    // A user's build beside the scene, with new noise or the same; false when it was cancelled.
    // The hand work is kept when KeepsHandWork(), else dropped.
    bool BuildCancellably(IDirect3DDevice9* device, bool newNoise);
    // The folder's settings, sun and noise seed, for the next build.
    void AdoptFolder(const FolderToOpen& folder);
    // Changes a layer and lays the stack over the same base again (with the strokes made since
    // the last build added first); false when the edit changes nothing or the build was cancelled.
    bool EditLayers(IDirect3DDevice9* device, const LayerEdit& edit);
    // Adopts the folder and builds it; a cancelled build puts the light, the lab and the record
    // back as they were.
    bool Open(IDirect3DDevice9* device, const FolderToOpen& folder);

    // Once a frame: a move of the lab's sun since the last frame turns the light and the
    // terrain's shading at once, and re-casts the light map as often as the map's size allows.
    void FollowSun(IDirect3DDevice9* device, double time);
    // A rebuild casts its light map for the sun as it is: a sun move waiting with it is done.
    void SunMoveDone() { lab.ConsumeSunMove(); }

    void AdvanceErosion(IDirect3DDevice9* device);
    // Stops the lab's erosion where it is, keeping its steps; the grounds follow.
    void EndErosion(IDirect3DDevice9* device);
    // The scene goes (a device loss, the program's end).
    void Release();

    std::optional<unsigned> RebuildingSeed() const { return record.RebuildingSeed(scene.noiseSeed); }

    // What the last build made; empty before the first build and after a device loss.
    Scene scene;
    SceneRecord record;
    ErosionInFrames erosion;
    // The hand work laid over every build's base.
    LayerStack layers;

private:
    enum class HandWork { Keep, Drop };
    bool BuildReplacing(IDirect3DDevice9* device, bool newNoise, HandWork handWork,
                        const std::optional<LayerEdit>& layerEdit = std::nullopt);
    std::optional<Scene> Build(IDirect3DDevice9* device, bool erosionInFrames);
    void ShowReport(const SceneBuildReport& report);
    void Show(Scene built, bool erosionInFrames);
    void StartErosion();
    // Re-casts the light map now when `exact`, else leaves the old shadows until the next
    // exact move.
    void MoveSun(IDirect3DDevice9* device, bool exact);

    D3DLIGHT9& light;
    TerrainLab& lab;
    Hooks hooks;
    SunRecastSchedule sunRecast;
    // The last full-precision source's summary the lab was told, so that a rebuild of the same
    // source does not repeat it.
    std::string shownSourceSummary;
    std::uint64_t handWorkChanges = 0;
    std::uint64_t handWorkSavedAt = 0;
};
