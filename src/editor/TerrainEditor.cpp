// A stroke saves, before each dab, the tiles the dab will change, and the whole light map once
// at its start (a stroke's shadows reach beyond its footprint); at its end the light map is cast
// exactly and the history keeps the tiles that differ. Undo puts those tiles back, light map
// included, so undoing costs no cast unless the sun moved since.
#include "editor/TerrainEditor.h"

#include <algorithm>
#include <cmath>

#include "diagnostics/Logger.h"
#include "editor/BlendMapMips.h"
#include "editor/GroundPaint.h"
#include "editor/HeightBrush.h"
#include "editor/PatchRefresh.h"
#include "heightfield/HeightMap.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainGrid.h"
#include "terrain/groundcache/GroundCache.h"

namespace {

// Grid coordinates of a world point (one unit per grid step, the grid centred on the origin).
float GridOf(float world, int gridSize)
{
    // On a grid of 512, world 0 lands on grid coordinate 256 and world -256 on 0.
    return world + static_cast<float>(gridSize) * 0.5f;
}

// Null when the terrain has no such map, so callers test the result instead of the count.
IDirect3DTexture9* BlendMap(Terrain& terrain, int k)
{
    return static_cast<size_t>(k) < terrain.BlendMaps().size() ? terrain.BlendMaps()[static_cast<size_t>(k)] : nullptr;
}

// Scans the whole grid for its lowest and highest point; an empty map keeps the range it had.
void MeasureRange(HeightMap& map)
{
    const size_t count = static_cast<size_t>(map.width) * map.height;
    if (!map.heights || count == 0)
        return;
    const auto [low, high] = std::minmax_element(map.heights, map.heights + count);
    map.lowest = *low;
    map.highest = *high;
}

}  // namespace

TerrainEditor::TerrainEditor() = default;

// Builds the table the history indexes by layer number, with null for a layer that is not there.
// The pointers lead into this editor's own optionals, so the table is made afresh for each use and
// must not be held across Attach, which resets them.
EditHistory::Layers TerrainEditor::Layers()
{
    EditHistory::Layers layers(kLayerCount, nullptr);
    if (heightLayer)
        layers[kHeights] = &*heightLayer;
    for (int k = 0; k < 3; ++k)
        if (blendLayers[static_cast<size_t>(k)])
            layers[static_cast<size_t>(kBlendMap1 + k)] = &*blendLayers[static_cast<size_t>(k)];
    if (lightLayer)
        layers[kLightMap] = &*lightLayer;
    return layers;
}

BlendLayers3 TerrainEditor::BlendLayerPointers()
{
    BlendLayers3 layers{};
    for (size_t k = 0; k < 3; ++k)
        layers[k] = blendLayers[k] ? &*blendLayers[k] : nullptr;
    return layers;
}

// A running stroke is ended first so that the maps are settled before they are compared. Before
// the first stroke there is no snapshot in `built`, and nothing is added.
bool TerrainEditor::AddHandWorkTo(LayerStack& stack)
{
    if (InStroke())
        EndStroke();
    return built && heights && AddHandWork(*built, *heights, BlendLayerPointers(), stack);
}

// Points the editor at a terrain and its heights, or at nothing when either is missing. The old
// layers go first because they refer to the previous terrain's memory. After Keep, the order is
// RestoreHeights and then Attach: this call puts the kept paint back and drops `kept`, after which
// RestoreHeights has nothing to copy.
void TerrainEditor::Attach(Terrain* newTerrain, HeightMap* newHeights)
{
    terrain = newTerrain;
    heights = newHeights;
    heightLayer.reset();
    lightLayer.reset();
    for (auto& layer : blendLayers)
        layer.reset();
    if (!terrain || !heights || !heights->heights) {
        terrain = nullptr;
        heights = nullptr;
        return;
    }
    heightLayer.emplace(HeightField{heights->heights, heights->width, heights->height, heights->maxHeight});
    // The layer gets the address of the terrain's slot, not the texture in it, so the slot must
    // stay in place while attached.
    for (size_t k = 0; k < 3 && k < terrain->BlendMaps().size(); ++k)
        blendLayers[k].emplace(&terrain->BlendMaps()[k]);
    lightLayer.emplace(terrain->LightMapSlot());

    if (kept) {
        for (size_t k = 0; k < 3; ++k) {
            TextureLayer* layer = blendLayers[k] ? &*blendLayers[k] : nullptr;
            if (!layer || kept->blendMaps[k].empty())
                continue;
            const GridRect whole{0, 0, layer->Width() - 1, layer->Height() - 1};
            // Paint goes back only into a map of the same byte size. Only level 0 was kept, so the
            // smaller levels are made again from it.
            if (kept->blendMaps[k].size() == static_cast<size_t>(whole.Count()) * layer->BytesPerElement() &&
                layer->Write(whole, kept->blendMaps[k].data()))
                UpdateSmallerLevels(BlendMap(*terrain, static_cast<int>(k)), whole);
        }
        kept.reset();
    }
}

// The stroke has to end while the terrain is still there, since ending it casts light and reads
// the layers. Attach returns early on null, so maps saved by Keep survive until the next terrain.
void TerrainEditor::Detach()
{
    if (InStroke())
        EndStroke();
    Attach(nullptr, nullptr);
}

// Copies the edited heights and paint out of the terrain so that they survive a rebuild of the
// same world. The history stays as it is, and its tiles fit again once both copies are back.
void TerrainEditor::Keep()
{
    if (!terrain || !heights)
        return;
    if (InStroke())
        EndStroke();
    // Nothing edited: the same world comes back by itself.
    if (history.Depth() == 0)
        return;
    KeptMaps maps;
    maps.width = heights->width;
    maps.height = heights->height;
    maps.heights.assign(heights->heights, heights->heights + static_cast<size_t>(maps.width) * maps.height);
    for (size_t k = 0; k < 3; ++k) {
        if (!blendLayers[k])
            continue;
        TextureLayer& layer = *blendLayers[k];
        const GridRect whole{0, 0, layer.Width() - 1, layer.Height() - 1};
        maps.blendMaps[k].resize(static_cast<size_t>(whole.Count()) * layer.BytesPerElement());
        // An empty vector marks a map that could not be read; Attach then leaves the rebuilt one
        // as it is.
        if (!layer.Read(whole, maps.blendMaps[k].data()))
            maps.blendMaps[k].clear();
    }
    kept = std::move(maps);
}

// Puts the kept heights into a rebuilt map and measures its range again. `kept` is not dropped on
// success, because Attach still needs the paint in it.
void TerrainEditor::RestoreHeights(HeightMap& map)
{
    if (!kept)
        return;
    // The history's tiles and the snapshot in `built` belong to the old grid size, so they are
    // dropped along with the kept maps.
    if (kept->width != map.width || kept->height != map.height || !map.heights) {
        LOG_ERROR("The edited terrain does not fit the rebuilt map; its edits are dropped");
        kept.reset();
        built.reset();
        history.Clear();
        return;
    }
    std::copy(kept->heights.begin(), kept->heights.end(), map.heights);
    MeasureRange(map);
}

// Moves the editing state out of the way so that another terrain starts with an empty history,
// while RestoreAside can still bring the old one back.
void TerrainEditor::SetAside()
{
    if (InStroke())
        EndStroke();
    aside = Aside{std::move(history), savedPosition, lightTilesForgotten, std::move(built)};
    // A moved-from optional still counts as holding a value. Without the reset BeginStroke would
    // take the emptied snapshot for a real one and not capture a new one.
    built.reset();
    history = EditHistory();
    savedPosition = 0;
    lightTilesForgotten = false;
    kept.reset();
}

// Gives up the state SetAside stored; a later RestoreAside then only attaches.
void TerrainEditor::DropAside()
{
    aside.reset();
}

// Brings back the history, saved position and snapshot that belong to the old terrain, then
// attaches to it. With nothing set aside the present state stays.
void TerrainEditor::RestoreAside(Terrain* oldTerrain, HeightMap* oldHeights)
{
    if (aside) {
        history = std::move(aside->history);
        savedPosition = aside->savedPosition;
        lightTilesForgotten = aside->lightTilesForgotten;
        built = std::move(aside->built);
        aside.reset();
    }
    Attach(oldTerrain, oldHeights);
}

void TerrainEditor::SetBrushMode(bool on)
{
    // Switching the brush off in mid-stroke finishes the stroke, so its changes still reach the
    // history.
    if (!on && InStroke())
        EndStroke();
    brushMode = on;
}

// Opens a stroke at a world point. Update has already checked that terrain and heights are there,
// which the code here relies on.
void TerrainEditor::BeginStroke(const D3DXVECTOR3& ground, bool invert)
{
    // Taken once, before the first stroke changes anything; later strokes keep it, so the
    // difference covers all work since.
    if (!built)
        built = CaptureBuiltMaps(*heights, BlendLayerPointers());
    history.BeginStroke();
    EditHistory::Layers layers = Layers();
    // Shadows of the stroke may fall anywhere: the light map is saved whole, and only the
    // tiles that end up different are kept.
    if (lightLayer && settings.mode != BrushMode::Paint)
        history.WillChange(layers, kLightMap, {0, 0, lightLayer->Width() - 1, lightLayer->Height() - 1});
    BrushDab fixed;
    fixed.invert = invert;
    // Flatten pulls towards the height first pressed on, for the whole stroke.
    fixed.flattenTo = ground.y;
    // A new number for each stroke gives roughen a different noise pattern, while the dabs within
    // one stroke share theirs.
    fixed.seed = ++strokes;
    path.Begin(GridOf(ground.x, heights->width), GridOf(ground.z, heights->height), fixed);
    strokeChangedHeights = false;
    strokeArea = GridRect();
}

// Returns the grid points the dabs may have changed. Paint returns an empty rectangle and adds its
// texels to strokeArea itself.
GridRect TerrainEditor::ApplyDabs(const std::vector<BrushDab>& dabs)
{
    if (settings.mode == BrushMode::Paint)
        return ApplyPaint(dabs);
    EditHistory::Layers layers = Layers();
    HeightField field{heights->heights, heights->width, heights->height, heights->maxHeight};
    GridRect changed;
    for (const BrushDab& dab : dabs) {
        // Saving comes before the dab, or the history would hold the changed heights as the old
        // ones. The clamped radius is the one ApplyHeightDab works with, so the saved area covers
        // all it touches.
        history.WillChange(layers, kHeights, BrushReach(field, dab.x, dab.z, settings.Clamped().radius));
        changed = Unite(changed, ApplyHeightDab(field, settings, dab, scratch));
    }
    return changed;
}

// Paints all dabs of a frame under one lock of the three maps. It goes by checking the formats,
// saving the tiles, locking, painting, unlocking and then bringing the smaller levels and ground
// tiles up to date.
GridRect TerrainEditor::ApplyPaint(const std::vector<BrushDab>& dabs)
{
    std::array<IDirect3DTexture9*, 3> maps{BlendMap(*terrain, 0), BlendMap(*terrain, 1), BlendMap(*terrain, 2)};
    std::array<D3DSURFACE_DESC, 3> desc{};
    for (size_t k = 0; k < 3; ++k) {
        if (!maps[k] || FAILED(maps[k]->GetLevelDesc(0, &desc[k])) || TexelBytes(desc[k].Format) != 4 ||
            desc[k].Width != desc[0].Width || desc[k].Height != desc[0].Height) {
            // This is reached on every painting frame while the maps do not fit, so the error is
            // logged once per run.
            static bool said = false;
            if (!std::exchange(said, true))
                LOG_ERROR("Painting needs three blend maps of one size in a 32-bit format; the brush paints nothing");
            return {};
        }
    }
    const int texelsWide = static_cast<int>(desc[0].Width), texelsHigh = static_cast<int>(desc[0].Height);
    // The tiles are saved before the maps are locked for painting (saving locks them too).
    EditHistory::Layers layers = Layers();
    // The reaches of all dabs are joined into one rectangle, so each map is saved once a frame
    // rather than once a dab.
    GridRect reach;
    const float radius = settings.Clamped().radius;
    for (const BrushDab& dab : dabs)
        reach = Unite(reach, PaintReach(texelsWide, texelsHigh, heights->width, heights->height, dab.x, dab.z, radius));
    if (reach.Empty())
        return {};
    for (int k = 0; k < 3; ++k)
        history.WillChange(layers, kBlendMap1 + k, reach);

    BlendLayers layersToPaint;
    layersToPaint.width = texelsWide;
    layersToPaint.height = texelsHigh;
    // Remembers which locks succeeded: if one fails nothing is painted, but the others must still
    // be unlocked.
    std::array<bool, 3> locked{};
    for (size_t k = 0; k < 3; ++k) {
        D3DLOCKED_RECT rect{};
        locked[k] = SUCCEEDED(maps[k]->LockRect(0, &rect, nullptr, 0)) && rect.pBits;
        layersToPaint.bits[k] = locked[k] ? static_cast<unsigned char*>(rect.pBits) : nullptr;
        layersToPaint.pitch[k] = rect.Pitch;
    }
    GridRect painted;
    if (layersToPaint.Usable())
        for (const BrushDab& dab : dabs)
            painted = Unite(painted, ApplyPaintDab(layersToPaint, heights->width, heights->height, settings, dab));
    // Counted in texels here, not in grid points as for the sculpting brushes.
    strokeArea = Unite(strokeArea, painted);
    for (size_t k = 0; k < 3; ++k)
        if (locked[k])
            maps[k]->UnlockRect(0);
    for (int k = 0; k < 3; ++k)
        BlendMapsChanged(k, painted);
    // Painting changes no height.
    return {};
}

// Refreshes the meshes only. Ground tiles and the light map cost more and are dealt with by the
// callers.
void TerrainEditor::HeightsChanged(const GridRect& points)
{
    if (points.Empty())
        return;
    RefreshPatches(*terrain, points);
}

void TerrainEditor::TilesShadeNewHeights(const GridRect& points)
{
    // Tiles shade snow and cliffs by height and slope, and a point's normal leans on its
    // neighbours.
    if (!terrain->Cache() || points.Empty())
        return;
    // A change over points 10 to 20 marks 9 to 21, cut off at the grid's edge.
    const GridRect shaded = ClipToGrid(Grow(points, 1), heights->width, heights->height);
    terrain->Cache()->MarkStale(shaded.x0, shaded.z0, shaded.x1, shaded.z1);
}

// Brings what is derived from a blend map's level 0 in line after painting, undo or redo. An empty
// rectangle, as from a map that did not change, costs nothing.
void TerrainEditor::BlendMapsChanged(int map, const GridRect& texels)
{
    IDirect3DTexture9* texture = BlendMap(*terrain, map);
    D3DSURFACE_DESC desc{};
    if (texels.Empty() || !texture || FAILED(texture->GetLevelDesc(0, &desc)))
        return;
    UpdateSmallerLevels(texture, texels);
    // Only the ground-cache tiles that show the painted texels are made again.
    if (terrain->Cache()) {
        // Texels and grid points differ in scale, and the cache is addressed in grid points.
        const GridRect shown = GridPointsOfTexels(texels, static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                                                  heights->width, heights->height);
        terrain->Cache()->MarkStale(shown.x0, shown.z0, shown.x1, shown.z1);
    }
}

void TerrainEditor::CastExact()
{
    // During a stroke the range is not measured, so lowest and highest catch up with the edits
    // here.
    MeasureRange(*heights);
    terrain->RecastLightMap(terrain->DirToLight());
    terrain->CalculateBlendMap();
}

// Drives the stroke once a frame: a press on the terrain starts it, holding adds dabs, and letting
// go or leaving brush mode ends it. The frame returned tells the caller whether heights changed
// and whether a stroke ended.
EditorFrame TerrainEditor::Update(double time, float seconds, const std::optional<D3DXVECTOR3>& ground, bool held,
                                  bool invert)
{
    EditorFrame frame;
    if (!terrain || !heights)
        return frame;
    if (InStroke() && (!held || !brushMode))
        return EndStroke();
    if (!held || !brushMode)
        return frame;
    if (!InStroke()) {
        if (!ground)
            return frame;  // a press off the terrain starts nothing
        BeginStroke(*ground, invert);
    }
    // Off the terrain the stroke pauses where it last was.
    if (!ground)
        return frame;
    // While the cursor is off the terrain the path is not stepped, so on return the dabs run from
    // the last point on the ground to the new one.
    const std::vector<BrushDab> dabs = path.Step(GridOf(ground->x, heights->width), GridOf(ground->z, heights->height),
                                                 seconds, settings.Clamped().radius);
    const GridRect changed = ApplyDabs(dabs);
    strokeArea = Unite(strokeArea, changed);
    HeightsChanged(changed);
    frame.heightsChanged = !changed.Empty();
    // Stays true once set, so the exact cast at the end happens even if the last frames changed
    // nothing.
    strokeChangedHeights = strokeChangedHeights || frame.heightsChanged;
    // Shadows follow the stroke as often as they follow the sun's slider.
    const long long points = static_cast<long long>(heights->width) * heights->height;
    if (liveCast.OnFrame(time, frame.heightsChanged, true, points) == SunRecastSchedule::Action::Exact)
        terrain->RecastLightMap(terrain->DirToLight());
    return frame;
}

// Closes the stroke and does the work put off while it ran. Outside a stroke it returns an empty
// frame.
EditorFrame TerrainEditor::EndStroke()
{
    EditorFrame frame;
    if (!InStroke())
        return frame;
    path.End();
    // A live cast still pending is pointless now, as the exact one follows.
    liveCast.Cancel();
    // The cast must come before history.EndStroke, which compares the saved tiles with the maps as
    // they are now. Otherwise the final shadows would be missing from the stroke's record.
    if (strokeChangedHeights && terrain) {
        CastExact();
        if (settings.mode != BrushMode::Paint)
            TilesShadeNewHeights(strokeArea);
    }
    frame.strokeEnded = true;
    frame.heightsChanged = strokeChangedHeights;
    // An unchanged position means the stroke left no entry, and then nothing is logged.
    const std::uint64_t before = history.Position();
    history.EndStroke(Layers());
    // Where the stroke reached: grid points for the sculpting brushes, blend-map texels for paint.
    if (history.Position() != before)
        LOG_INFO("Brush stroke (" << BrushModeName(settings.mode) << ") over "
                                  << (settings.mode == BrushMode::Paint ? "texels " : "grid points ") << strokeArea.x0
                                  << ".." << strokeArea.x1 << " x " << strokeArea.z0 << ".." << strokeArea.z1 << ": "
                                  << static_cast<int>(history.UndoDepth())
                                  << " in the history, " << static_cast<int>(history.MemoryUsed() / 1024)
                                  << " KB");
    return frame;
}

// Follows up an undo or redo, where the history has already written the tiles back. Each layer's
// rectangle says what moved, and an empty one skips that layer's work.
void TerrainEditor::ApplyChanges(const EditHistory::Changes& changes)
{
    if (changes.empty() || !terrain)
        return;
    const GridRect points = changes[kHeights];
    HeightsChanged(points);
    TilesShadeNewHeights(points);
    for (int k = 0; k < 3; ++k)
        BlendMapsChanged(k, changes[static_cast<size_t>(kBlendMap1 + k)]);
    if (!points.Empty()) {
        MeasureRange(*heights);
        // The light map's tiles came back with the heights, unless the sun has moved since.
        if (lightTilesForgotten)
            terrain->RecastLightMap(terrain->DirToLight());
        terrain->CalculateBlendMap();
    }
}

// Refused during a stroke, whose record is still open. True means a step was taken.
bool TerrainEditor::Undo()
{
    if (InStroke() || !history.CanUndo())
        return false;
    ApplyChanges(history.Undo(Layers()));
    return true;
}

bool TerrainEditor::Redo()
{
    if (InStroke() || !history.CanRedo())
        return false;
    ApplyChanges(history.Redo(Layers()));
    return true;
}

// Saved light tiles hold shadows for the old sun, and undo would bring those back. They are
// forgotten, and the flag makes ApplyChanges recast instead. It stays set for as long as this
// history is in use, so strokes made later are recast on undo too.
void TerrainEditor::SunMoved()
{
    history.ForgetLayer(kLightMap);
    lightTilesForgotten = true;
}
