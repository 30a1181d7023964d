// Tiles are saved lazily, the first time a stroke is about to change them, so a stroke costs a
// copy of what it touches and nothing of what it does not.
#include "editor/EditHistory.h"

#include <algorithm>

namespace {

// Keeps undo and redo as copies of square tiles from before and after each stroke. A stroke is
// BeginStroke, then WillChange ahead of each write to a layer, then EndStroke, which takes the
// second copies and appends the stroke. `applied` divides the list: strokes below it are in the
// layers, those from it on can be redone. Undo and Redo move that mark and write one side of the
// tiles back.
std::uint64_t TileKey(int layer, int column, int row)
{
    // Row and column have 24 bits each below the layer, so keys stay distinct while both are under
    // 2^24.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(layer)) << 48) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 24) ^ static_cast<std::uint32_t>(column);
}

// An index out of range gives null just as an empty slot does, so callers need one test for both.
EditLayer* LayerAt(const EditHistory::Layers& layers, int layer)
{
    return layer >= 0 && static_cast<size_t>(layer) < layers.size() ? layers[static_cast<size_t>(layer)] : nullptr;
}

size_t ElementsOf(const GridRect& rect)
{
    return static_cast<size_t>(rect.Count());
}

}  // namespace

void EditHistory::BeginStroke()
{
    current = Stroke();
    currentTiles.clear();
    inStroke = true;
}

void EditHistory::WillChange(const Layers& layers, int layer, const GridRect& rawRect)
{
    EditLayer* target = LayerAt(layers, layer);
    if (!inStroke || !target)
        return;
    const GridRect rect = ClipToGrid(rawRect, target->Width(), target->Height());
    if (rect.Empty())
        return;
    const size_t bytes = target->BytesPerElement();
    for (int row = rect.z0 / kTileSide; row <= rect.z1 / kTileSide; ++row) {
        for (int column = rect.x0 / kTileSide; column <= rect.x1 / kTileSide; ++column) {
            // A tile is saved once per stroke; a second copy would hold the stroke's own changes
            // and undo would stop halfway. The key stays even if Read fails, so such a tile is not
            // tried again.
            if (!currentTiles.insert(TileKey(layer, column, row)).second)
                continue;
            Tile tile;
            tile.layer = layer;
            // Tiles at the far edges are cut to the layer's size.
            tile.rect = ClipToGrid({column * kTileSide, row * kTileSide, column * kTileSide + kTileSide - 1,
                                    row * kTileSide + kTileSide - 1},
                                   target->Width(), target->Height());
            tile.before.resize(ElementsOf(tile.rect) * bytes);
            if (target->Read(tile.rect, tile.before.data()))
                current.tiles.push_back(std::move(tile));
        }
    }
}

void EditHistory::EndStroke(const Layers& layers)
{
    if (!inStroke)
        return;
    inStroke = false;
    currentTiles.clear();
    std::vector<Tile> changed;
    for (Tile& tile : current.tiles) {
        EditLayer* target = LayerAt(layers, tile.layer);
        if (!target)
            continue;
        tile.after.resize(tile.before.size());
        // Tiles that came out the same are dropped. If none are left, EndStroke returns before it
        // touches the list, so a stroke without effect keeps the redo steps.
        if (target->Read(tile.rect, tile.after.data()) && tile.after != tile.before)
            changed.push_back(std::move(tile));
    }
    current.tiles = std::move(changed);
    if (current.tiles.empty())
        return;
    // A new stroke after undos: what they undid can no longer be redone.
    while (strokes.size() > applied) {
        memoryUsed -= strokes.back().bytes;
        strokes.pop_back();
    }
    current.id = nextId++;
    current.bytes = BytesOf(current);
    memoryUsed += current.bytes;
    strokes.push_back(std::move(current));
    current = Stroke();
    applied = strokes.size();
    KeepWithinBound();
}

EditHistory::Changes EditHistory::Undo(const Layers& layers)
{
    if (!CanUndo() || inStroke)
        return {};
    // With 3 strokes applied this lowers the mark to 2 and undoes strokes[2]; Redo raises it to 3
    // and replays the same one.
    --applied;
    return Apply(layers, strokes[applied], true);
}

EditHistory::Changes EditHistory::Redo(const Layers& layers)
{
    if (!CanRedo() || inStroke)
        return {};
    ++applied;
    return Apply(layers, strokes[applied - 1], false);
}

// nextId is left as it is, so later strokes continue the numbering.
void EditHistory::Clear()
{
    strokes.clear();
    applied = 0;
    memoryUsed = 0;
    inStroke = false;
    current = Stroke();
    currentTiles.clear();
}

// Strokes stay in the list even when they lose all their tiles, so the depths and `applied` remain
// valid; undoing such a stroke changes nothing.
void EditHistory::ForgetLayer(int layer)
{
    const auto ofLayer = [layer](const Tile& tile) { return tile.layer == layer; };
    for (Stroke& stroke : strokes) {
        stroke.tiles.erase(std::remove_if(stroke.tiles.begin(), stroke.tiles.end(), ofLayer), stroke.tiles.end());
        memoryUsed -= stroke.bytes;
        stroke.bytes = BytesOf(stroke);
        memoryUsed += stroke.bytes;
    }
}

size_t EditHistory::BytesOf(const Stroke& stroke)
{
    size_t bytes = sizeof(Stroke);
    for (const Tile& tile : stroke.tiles)
        bytes += sizeof(Tile) + tile.before.capacity() + tile.after.capacity();
    return bytes;
}

EditHistory::Changes EditHistory::Apply(const Layers& layers, const Stroke& stroke, bool undo)
{
    Changes changes(layers.size());
    for (const Tile& tile : stroke.tiles) {
        EditLayer* target = LayerAt(layers, tile.layer);
        if (!target || !target->Write(tile.rect, (undo ? tile.before : tile.after).data()))
            continue;
        // Collects one rectangle per layer around what was really written; a layer that is gone or
        // refuses the write adds nothing.
        changes[static_cast<size_t>(tile.layer)] = Unite(changes[static_cast<size_t>(tile.layer)], tile.rect);
    }
    return changes;
}

void EditHistory::KeepWithinBound()
{
    // The oldest go first, and the newest stays even if it alone exceeds the bound. Each removal
    // shifts the indices down, so `applied` drops with it, from 5 to 4 for example.
    while (memoryUsed > memoryBound && strokes.size() > 1) {
        memoryUsed -= strokes.front().bytes;
        strokes.pop_front();
        applied = applied > 0 ? applied - 1 : 0;
    }
}
