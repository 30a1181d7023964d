// The editor on a built terrain: strokes of the brushes from the cursor's ground point, the
// patches, blend maps, ground cache and light map kept in line with them as they go, undo and
// redo, and what must outlive a device reset. The demo feeds it input and the frame's time;
// it draws nothing and owns no window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/BrushSettings.h"
#include "editor/EditHistory.h"
#include "editor/HandWork.h"
#include "editor/HeightLayer.h"
#include "editor/StrokePath.h"
#include "editor/TextureLayer.h"
#include "lab/SunRecastSchedule.h"
#include "platform/gfx/D3DXMath.h"

class HeightMap;
class Terrain;

// What a frame of the editor changed, for the demo's thumbnails.
struct EditorFrame {
    bool heightsChanged = false;  // the heights moved this frame
    bool strokeEnded = false;     // a stroke ended (its light map is exact)
};

class TerrainEditor {
public:
    enum Layer : int { kHeights = 0, kBlendMap1, kBlendMap2, kBlendMap3, kLightMap, kLayerCount };

    TerrainEditor();

    // A scene was built for `terrain` over `heights`: edits kept over a device reset are put
    // back into the blend maps (the heights were put back before the build, RestoreHeights).
    void Attach(Terrain* terrain, HeightMap* heights);
    // The scene is about to be released; a stroke in progress ends first.
    void Detach();
    bool Attached() const { return terrain != nullptr; }

    // A device reset rebuilds the same world: Keep copies the edited maps before the scene goes,
    // RestoreHeights puts the heights back into the rebuilt map before its patches are cut, and
    // Attach the blend maps. The history stays.
    void Keep();
    void RestoreHeights(HeightMap& heights);
    // A user's build of a new world: the history and the edits are set aside, then dropped once
    // the build is kept, or taken back when it is cancelled (the old scene comes back as it was).
    void SetAside();
    void DropAside();
    void RestoreAside(Terrain* terrain, HeightMap* heights);
    // The base is about to change: lays what the strokes changed since the terrain was built
    // into `stack` (its top sculpt and paint layers). True when anything was added.
    bool AddHandWorkTo(LayerStack& stack);

    BrushSettings settings;
    bool BrushMode() const { return brushMode; }
    void SetBrushMode(bool on);

    // Once a frame: the ground under the cursor (none off the terrain), whether the left button
    // is held in brush mode, and whether Shift inverts.
    EditorFrame Update(double time, float seconds, const std::optional<D3DXVECTOR3>& ground, bool held, bool invert);
    bool InStroke() const { return path.Active(); }
    // Ends a stroke in progress at once (a rebuild, a reset, the window losing the mouse).
    EditorFrame EndStroke();

    bool Undo();
    bool Redo();
    const EditHistory& History() const { return history; }
    // The light map no longer follows from the strokes (the sun moved): undo casts it anew.
    void SunMoved();

    bool HasUnsavedEdits() const { return history.Position() != savedPosition; }
    // The maps as they are now, or as they were at an earlier History().Position() (a save
    // written in the background), are saved.
    void MarkSaved() { savedPosition = history.Position(); }
    void MarkSaved(std::uint64_t position) { savedPosition = position; }

private:
    struct KeptMaps {
        int width = 0;
        int height = 0;
        std::vector<float> heights;
        std::array<std::vector<unsigned char>, 3> blendMaps;  // level 0, packed rows
    };
    struct Aside {
        EditHistory history;
        std::uint64_t savedPosition = 0;
        bool lightTilesForgotten = false;
        std::optional<BuiltMaps> built;
    };

    EditHistory::Layers Layers();
    BlendLayers3 BlendLayerPointers();
    void BeginStroke(const D3DXVECTOR3& ground, bool invert);
    // Applies the frame's dabs; returns the grid points whose heights changed.
    GridRect ApplyDabs(const std::vector<BrushDab>& dabs);
    GridRect ApplyPaint(const std::vector<BrushDab>& dabs);
    // Patches, ground cache and mip levels after heights (points) or blend maps (texels) changed.
    void HeightsChanged(const GridRect& points);
    // The ground-cache tiles over changed heights are made again: once a stroke ends, as their
    // look changes little while it goes on and making them is much of a frame's work.
    void TilesShadeNewHeights(const GridRect& points);
    void BlendMapsChanged(int map, const GridRect& texels);
    // The exact light map, the calculated blend map and the height range for the current heights
    // (during a stroke only the light map follows, as often as the sun's slider casts it).
    void CastExact();
    void ApplyChanges(const EditHistory::Changes& changes);

    Terrain* terrain = nullptr;
    HeightMap* heights = nullptr;
    bool brushMode = false;
    EditHistory history;
    std::optional<HeightLayer> heightLayer;
    std::array<std::optional<TextureLayer>, 3> blendLayers;
    std::optional<TextureLayer> lightLayer;
    StrokePath path;
    std::vector<float> scratch;
    unsigned strokes = 0;
    bool strokeChangedHeights = false;
    GridRect strokeArea;
    bool lightTilesForgotten = false;
    SunRecastSchedule liveCast;
    std::uint64_t savedPosition = 0;
    // Edits kept over a device reset.
    std::optional<KeptMaps> kept;
    // The maps as built, taken at the first stroke: what the hand work is told apart from. Kept
    // over a device reset, which builds the same base again.
    std::optional<BuiltMaps> built;
    std::optional<Aside> aside;
};
