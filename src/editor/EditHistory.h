// Undo and redo of strokes, kept as the tiles of each map a stroke changed (32 x 32 elements
// each, before and after), never as whole maps. A new stroke drops what could be redone; once
// the history holds more than its memory bound, the oldest strokes go first (the newest one is
// always kept). Which maps exist is the caller's: it hands its layers, by number, to each call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "editor/EditLayer.h"
#include "editor/GridRect.h"

class EditHistory {
public:
    static constexpr int kTileSide = 32;
    static constexpr size_t kDefaultMemoryBound = 64u * 1024u * 1024u;

    using Layers = std::vector<EditLayer*>;  // by layer number; null where a layer is missing

    // What an undo or redo changed: per layer number, the rectangle written (empty: none).
    using Changes = std::vector<GridRect>;

    explicit EditHistory(size_t memoryBound = kDefaultMemoryBound) : memoryBound(memoryBound) {}

    void BeginStroke();
    bool InStroke() const { return inStroke; }
    // Call before `rect` of layer `layer` changes within the stroke: the tiles it covers that
    // the stroke has not saved yet are saved as they are now.
    void WillChange(const Layers& layers, int layer, const GridRect& rect);
    // Saves each tile as the stroke left it and files the stroke; tiles left as they were are
    // dropped, and a stroke that changed nothing is not filed. What could be redone is dropped.
    void EndStroke(const Layers& layers);

    bool CanUndo() const { return applied > 0; }
    bool CanRedo() const { return applied < strokes.size(); }
    Changes Undo(const Layers& layers);
    Changes Redo(const Layers& layers);
    // Forgets every stroke (a new terrain); a stroke in progress is dropped too.
    void Clear();
    // Forgets one layer's tiles in every stroke (its contents no longer follow from the
    // strokes, as the light map after a sun move); undo then leaves that layer alone.
    void ForgetLayer(int layer);

    size_t Depth() const { return strokes.size(); }
    size_t UndoDepth() const { return applied; }
    size_t MemoryUsed() const { return memoryUsed; }
    size_t MemoryBound() const { return memoryBound; }
    // Names the state the strokes applied have reached: equal numbers, equal maps.
    std::uint64_t Position() const { return applied > 0 ? strokes[applied - 1].id : 0; }

private:
    struct Tile {
        int layer = 0;
        GridRect rect;
        std::vector<unsigned char> before;
        std::vector<unsigned char> after;
    };
    struct Stroke {
        std::uint64_t id = 0;
        std::vector<Tile> tiles;
        size_t bytes = 0;
    };
    static size_t BytesOf(const Stroke& stroke);
    Changes Apply(const Layers& layers, const Stroke& stroke, bool undo);
    void KeepWithinBound();

    size_t memoryBound;
    size_t memoryUsed = 0;
    std::deque<Stroke> strokes;
    size_t applied = 0;  // strokes [0, applied) are on the maps
    std::uint64_t nextId = 1;
    bool inStroke = false;
    Stroke current;
    std::unordered_set<std::uint64_t> currentTiles;
};
