// Undo and redo of strokes over plain layers: exact restores, the redo branch dropped by a new
// stroke, clearing, the memory bound, and only changed tiles kept.
#include <gtest/gtest.h>

#include <random>

#include "BrushTestSupport.h"
#include "editor/EditHistory.h"
#include "editor/HeightLayer.h"

using namespace brush_test;

namespace {

// Runs strokes on a 256 x 256 grid through the real brush and compares whole copies of the heights
// before and after undo and redo. A stroke keeps a fixed order: BeginStroke, then WillChange ahead
// of each dab, then EndStroke, which files it as one step. The tests share the fixture's grid, its
// layer list and the history, and some swap in a history with a smaller bound.
class History : public ::testing::Test {
protected:
    // Raises the heights around (x, z) as one stroke of `steps` dabs.
    void Stroke(float x, float z, int steps = 10, float radius = 10.0f)
    {
        BrushSettings settings;
        settings.radius = radius;
        settings.strength = 0.3f;
        history.BeginStroke();
        for (int s = 0; s < steps; ++s) {
            const BrushDab dab = DabAt(x + static_cast<float>(s), z, 0.02f);
            HeightField field = grid.Field();
            // Has to come before the dab writes, while the old heights within its reach can still
            // be read; afterwards undo would have nothing true to restore.
            history.WillChange(layers, 0, BrushReach(field, dab.x, dab.z, settings.radius));
            ApplyHeightDab(field, settings, dab, scratch);
        }
        history.EndStroke(layers);
    }

    // The order of these members matters, as they are initialised in it: `heights` takes a view of
    // the grid's vector and `layers` the address of `heights`.
    Grid grid{256, 256, [](int x, int z) { return static_cast<float>((x * 3 + z) % 11); }};
    HeightLayer heights{grid.Field()};
    EditHistory::Layers layers{&heights};
    EditHistory history;
    std::vector<float> scratch;
};

TEST_F(History, UndoAndRedoRestoreEveryStrokeExactly)
{
    // states[k] holds the heights after k strokes, so five strokes give six states and states[0]
    // is the untouched grid.
    std::vector<std::vector<float>> states{grid.heights};
    // Neighbouring strokes overlap: the first ends at (39, 40) and the second starts at (50, 50),
    // about 15 points apart with a radius of 10. Undo is only exact if it runs newest first.
    for (int k = 0; k < 5; ++k) {
        Stroke(30.0f + 20.0f * static_cast<float>(k), 40.0f + 10.0f * static_cast<float>(k));
        states.push_back(grid.heights);
    }
    for (int k = 4; k >= 0; --k) {
        const EditHistory::Changes changes = history.Undo(layers);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_FALSE(changes[0].Empty());
        EXPECT_EQ(grid.heights, states[static_cast<size_t>(k)]) << k;
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.Undo(layers).empty());
    for (int k = 1; k <= 5; ++k) {
        history.Redo(layers);
        EXPECT_EQ(grid.heights, states[static_cast<size_t>(k)]) << k;
    }
    EXPECT_FALSE(history.CanRedo());
}

TEST_F(History, ANewStrokeDropsTheRedoBranch)
{
    Stroke(50.0f, 50.0f);
    Stroke(100.0f, 100.0f);
    // The lambda runs on the spot: it undoes the second stroke, which opens a redo, and copies the
    // ground with the first stroke alone.
    const std::vector<float> afterFirst = [&] {
        history.Undo(layers);
        return grid.heights;
    }();
    EXPECT_TRUE(history.CanRedo());
    Stroke(150.0f, 60.0f);
    const std::vector<float> afterNew = grid.heights;
    EXPECT_FALSE(history.CanRedo());
    EXPECT_TRUE(history.Redo(layers).empty());
    EXPECT_EQ(grid.heights, afterNew);
    EXPECT_EQ(history.Depth(), 2u);
    history.Undo(layers);
    EXPECT_EQ(grid.heights, afterFirst);
}

TEST_F(History, ClearingForANewTerrainLeavesNothingToUndo)
{
    Stroke(50.0f, 50.0f);
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.MemoryUsed(), 0u);
    const std::vector<float> now = grid.heights;
    EXPECT_TRUE(history.Undo(layers).empty());
    EXPECT_EQ(grid.heights, now);
    // A stroke cut short by the rebuild is gone as well.
    history.BeginStroke();
    history.Clear();
    EXPECT_FALSE(history.InStroke());
}

TEST_F(History, KeepsOnlyTheTilesAStrokeChanged)
{
    // Points 90 to 110 cross the tile border at 96 on both axes, hence four tiles: 4 x 1024 points
    // x 4 bytes x 2 copies = 32768 bytes, plus 1024 for bookkeeping.
    Stroke(100.0f, 100.0f, 1, 10.0f);
    // A radius-10 dab touches at most four 32 x 32 tiles: before and after, four bytes a point.
    EXPECT_LE(history.MemoryUsed(), 4u * 32u * 32u * 4u * 2u + 1024u);
    EXPECT_GT(history.MemoryUsed(), 0u);
    // A stroke that changed nothing is not a step of its own.
    history.BeginStroke();
    history.WillChange(layers, 0, {0, 0, 100, 100});
    history.EndStroke(layers);
    EXPECT_EQ(history.Depth(), 1u);
}

TEST_F(History, HoldsAHundredStrokesAndStaysWithinItsMemoryBound)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> where(0.0f, 230.0f);
    for (int k = 0; k < 150; ++k)
        Stroke(where(random), where(random), 20);
    EXPECT_EQ(history.Depth(), 150u);
    EXPECT_LE(history.MemoryUsed(), EditHistory::kDefaultMemoryBound);

    // The swap hands the 150 strokes to `small` and leaves an empty history with a 200 KiB bound,
    // room for about 25 tiles kept before and after. `before` is thus the ground that undoing all
    // 60 new strokes would bring back.
    EditHistory small(200u * 1024u);
    std::swap(history, small);
    const std::vector<float> before = grid.heights;
    for (int k = 0; k < 60; ++k) {
        Stroke(where(random), where(random), 20);
        EXPECT_LE(history.MemoryUsed(), history.MemoryBound());
    }
    EXPECT_LT(history.Depth(), 60u);
    EXPECT_GT(history.Depth(), 1u);
    while (history.CanUndo())
        history.Undo(layers);
    EXPECT_NE(grid.heights, before);  // the oldest strokes were let go
}

TEST_F(History, TheNewestStrokeIsKeptEvenWhenLargerThanTheBound)
{
    // 1024 bytes cannot hold even one tile, yet the last stroke must stay undoable.
    EditHistory tiny(1024u);
    std::swap(history, tiny);
    const std::vector<float> before = grid.heights;
    Stroke(128.0f, 128.0f, 5, 100.0f);
    EXPECT_EQ(history.Depth(), 1u);
    history.Undo(layers);
    EXPECT_EQ(grid.heights, before);
}

TEST_F(History, ForgettingALayerLeavesItAloneOnUndo)
{
    Grid other(64, 64, [](int, int) { return 1.0f; });
    HeightLayer second(other.Field());
    layers.push_back(&second);
    history.BeginStroke();
    history.WillChange(layers, 1, {0, 0, 63, 63});
    other.At(3, 3) = 9.0f;
    history.EndStroke(layers);
    // Forgotten after the stroke is filed, so undo meets a step that names layer 1 and must not
    // write to it. Otherwise the point would go back from 9 to 1.
    history.ForgetLayer(1);
    history.Undo(layers);
    EXPECT_EQ(other.At(3, 3), 9.0f);
}

}  // namespace
