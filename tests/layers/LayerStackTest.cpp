/*
 * Checks that hand edits kept in layers can be put over a base other than the one they were made
 * on, for heights and for the blend maps of the ground. The sculpt and paint tests give a layer
 * the difference between an edited and an unedited copy, then apply the stack in place to a fresh
 * base and compare single points. Visibility and strength are changed on the stored layer between
 * adding and applying, which leaves the difference itself alone. The last tests turn to the stack
 * as a list: which layer receives new work, and how edits reorder, copy or refuse.
 */
#include "layers/LayerStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

constexpr int kSide = 100;  // two tiles and a part across
// Upper limit handed to ApplyHeights. The lower limit is 0, as the bottom-to-top test shows.
constexpr float kMaxHeight = 30.0f;

// Heights climb by 0.1 along x and repeat in each row, so Ramp(12) runs from 12.0 to 21.9. That
// stays well inside 0 to kMaxHeight, and the limits do not disturb the comparison.
std::vector<float> Ramp(float start)
{
    std::vector<float> heights(static_cast<size_t>(kSide) * kSide);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = start + static_cast<float>(i % kSide) * 0.1f;
    return heights;
}

// Row by row, x fastest: (3, 4) is 4 * 100 + 3 = 403. The cast comes first so that the product is
// computed as size_t.
size_t At(int x, int z)
{
    return static_cast<size_t>(z) * kSide + x;
}

// A sculpt layer holding `change` at (x, z) alone.
Layer SculptAt(int x, int z, float change)
{
    // The base of 1 cancels out in the difference. A change of -10 makes the edited height -9, so
    // the layer must keep the full -10 and not limit it while taking the difference.
    std::vector<float> before(static_cast<size_t>(kSide) * kSide, 1.0f), now = before;
    now[At(x, z)] += change;
    SculptLayer sculpt(kSide, kSide);
    sculpt.AddDifference(now.data(), before.data(), kSide, kSide);
    return {"Sculpt", true, 1.0f, sculpt};
}

TEST(SculptLayer, KeepsTheChangeNotTheHeightSoItLiesOverAnotherBase)
{
    const std::vector<float> built = Ramp(5.0f);
    std::vector<float> edited = built;
    // The two edits sit in opposite corners, the second in the partial tile at the far edge, so
    // tiles cut off by the map's border are covered too.
    edited[At(3, 4)] += 2.5f;
    edited[At(97, 98)] -= 1.0f;
    LayerStack stack;
    stack.TopSculpt(kSide, kSide).AddDifference(edited.data(), built.data(), kSide, kSide);

    const std::vector<float> otherBase = Ramp(12.0f);
    std::vector<float> rebuilt = otherBase;
    ASSERT_TRUE(stack.ApplyHeights(rebuilt.data(), kSide, kSide, kMaxHeight));
    for (int z = 0; z < kSide; ++z) {
        for (int x = 0; x < kSide; ++x) {
            const size_t at = At(x, z);
            // Edited points went through a subtraction on one base and an addition on another, so
            // they may differ by rounding. Untouched points must match exactly.
            if (at == At(3, 4))
                EXPECT_FLOAT_EQ(rebuilt[at], otherBase[at] + 2.5f);
            else if (at == At(97, 98))
                EXPECT_FLOAT_EQ(rebuilt[at], otherBase[at] - 1.0f);
            else
                ASSERT_EQ(rebuilt[at], otherBase[at]) << "untouched point " << x << "," << z;
        }
    }
    // Two corners: two of the nine tiles are written.
    EXPECT_EQ(std::get<SculptLayer>(stack.layers[0].content).Delta().TileCount(), 2u);
}

TEST(SculptLayer, HiddenOrWithoutStrengthTheStackIsTheBaseBitForBitAndHalfStrengthMovesHalfWay)
{
    struct Case {
        const char* name;
        bool visible;
        float strength;
        float expected;  // at the edited point, over a base of 10
    };
    // The change of 4 is scaled by the strength before it is added: 10 + 4 * 0.5 = 12. These
    // values are exact in a float, which is why plain equality works below.
    for (const Case c : {Case{"hidden", false, 1.0f, 10.0f}, Case{"strength 0", true, 0.0f, 10.0f},
                         Case{"half", true, 0.5f, 12.0f}, Case{"whole", true, 1.0f, 14.0f}}) {
        SCOPED_TRACE(c.name);
        LayerStack stack;
        stack.layers.push_back(SculptAt(50, 50, 4.0f));
        stack.layers[0].visible = c.visible;
        stack.layers[0].strength = c.strength;
        std::vector<float> heights(static_cast<size_t>(kSide) * kSide, 10.0f);
        stack.ApplyHeights(heights.data(), kSide, kSide, kMaxHeight);
        EXPECT_EQ(heights[At(50, 50)], c.expected);
        EXPECT_EQ(heights[At(49, 50)], 10.0f);
    }
}

TEST(SculptLayer, LayersApplyBottomToTopWithinTheHeightRangeAfterEach)
{
    // Over a point at 5, lowering by 10 then raising by 10 meets the ground at 0 first.
    struct Case {
        float first;
        float second;
        float expected;
    };
    // From 5: -10 stops at 0 and +10 gives 10, where a single limit at the end would give 5. +10
    // then -10 stays in range and returns to 5. +30 stops at 30, and another 0.5 stops there
    // again.
    for (const Case c : {Case{-10.0f, 10.0f, 10.0f}, Case{10.0f, -10.0f, 5.0f}, Case{30.0f, 0.5f, kMaxHeight}}) {
        LayerStack stack;
        stack.layers.push_back(SculptAt(7, 7, c.first));
        stack.layers.push_back(SculptAt(7, 7, c.second));
        std::vector<float> heights(static_cast<size_t>(kSide) * kSide, 5.0f);
        stack.ApplyHeights(heights.data(), kSide, kSide, kMaxHeight);
        EXPECT_EQ(heights[At(7, 7)], c.expected) << c.first << " then " << c.second;
    }
}

// Three maps of four bytes a texel hold nine ground weights in their colour bytes. The first
// ground is byte 2 of map 0 and the ninth is byte 0 of map 2; byte 3 is set to 255 and is no
// weight.
struct Maps {
    std::array<std::vector<std::uint8_t>, 3> bytes;

    // Gives `red` to the first ground and the rest to the ninth, so the weights of a texel add up
    // to 255: Maps(100) holds 100 and 155.
    explicit Maps(std::uint8_t red)
    {
        for (auto& map : bytes) {
            map.assign(static_cast<size_t>(kSide) * kSide * 4, 0);
            for (size_t texel = 0; texel < map.size() / 4; ++texel)
                map[texel * 4 + 3] = 255;
        }
        // All the weight on the first ground, or on the grounds `red` names.
        for (size_t texel = 0; texel < bytes[0].size() / 4; ++texel)
            bytes[0][texel * 4 + 2] = red;
        if (red < 255)
            for (size_t texel = 0; texel < bytes[0].size() / 4; ++texel)
                bytes[2][texel * 4 + 0] = static_cast<std::uint8_t>(255 - red);
    }
    // The view points into the vectors, so it must not outlive this object or a resize of its
    // maps.
    BlendMapBytes View() { return {kSide, kSide, {bytes[0].data(), bytes[1].data(), bytes[2].data()}}; }
    ConstBlendMapBytes ConstView() const
    {
        return {kSide, kSide, {bytes[0].data(), bytes[1].data(), bytes[2].data()}};
    }
    int WeightSum(int x, int z) const
    {
        int sum = 0;
        for (const auto& map : bytes)
            for (size_t c : {0u, 1u, 2u})
                sum += map[At(x, z) * 4 + c];
        return sum;
    }
};

TEST(PaintLayer, TakesThePaintedTexelsOnlyAndMixesThemKeepingTheWeightsWhole)
{
    const Maps built(255);
    Maps painted(255);
    // Texel (20, 30) painted over to the ninth ground.
    painted.bytes[0][At(20, 30) * 4 + 2] = 0;
    painted.bytes[2][At(20, 30) * 4 + 0] = 255;
    LayerStack stack;
    // The edited maps come first and the untouched ones second, in the same order as for heights.
    stack.TopPaint(kSide, kSide).AddDifference(painted.ConstView(), built.ConstView());
    EXPECT_EQ(std::get<PaintLayer>(stack.layers[0].content).Texels().TileCount(), 1u);

    Maps otherBase(100);
    stack.ApplyPaint(otherBase.View());
    EXPECT_EQ(otherBase.bytes[0][At(20, 30) * 4 + 2], 0);
    EXPECT_EQ(otherBase.bytes[2][At(20, 30) * 4 + 0], 255);
    EXPECT_EQ(otherBase.bytes[0][At(21, 30) * 4 + 2], 100) << "a texel not painted stays the base's";

    // Each strength starts from a new base because ApplyPaint writes in place. At 0.5 the first
    // ground goes from 100 halfway to 0, about 50, and the ninth from 155 halfway to 255, about
    // 205. Rounding must not make the sum drift from 255.
    for (const float strength : {0.5f, 0.33f, 0.9f}) {
        Maps mixed(100);
        stack.layers[0].strength = strength;
        stack.ApplyPaint(mixed.View());
        EXPECT_EQ(mixed.WeightSum(20, 30), 255) << strength;
        EXPECT_LT(mixed.bytes[0][At(20, 30) * 4 + 2], 100) << strength;
        EXPECT_GT(mixed.bytes[2][At(20, 30) * 4 + 0], 155) << strength;
    }
}

TEST(LayerStack, HandWorkGoesIntoTheTopmostLayerOfItsKindAndSize)
{
    LayerStack stack;
    stack.TopSculpt(kSide, kSide);
    stack.TopPaint(kSide, kSide);
    // Comparing addresses proves that the existing layer was handed back, although a paint layer
    // now lies above it.
    EXPECT_EQ(&stack.TopSculpt(kSide, kSide), &std::get<SculptLayer>(stack.layers[0].content));
    // A different size cannot share the first sculpt layer, so a third layer appears. Numbers in
    // the names run separately for each kind.
    stack.TopSculpt(2 * kSide, 2 * kSide);
    ASSERT_EQ(stack.layers.size(), 3u);
    EXPECT_EQ(stack.layers[0].name, "Sculpt 1");
    EXPECT_EQ(stack.layers[1].name, "Paint 1");
    EXPECT_EQ(stack.layers[2].name, "Sculpt 2");
}

}  // namespace

namespace {

TEST(LayerStack, EditsChangeOneLayerAndRefuseWhatChangesNothing)
{
    const auto three = [] {
        LayerStack stack;
        for (const char* name : {"a", "b", "c"})
            stack.layers.push_back({name, true, 1.0f, SculptLayer(kSide, kSide)});
        return stack;
    };
    const auto names = [](const LayerStack& stack) { return stack.Names(); };
    struct Case {
        LayerEdit edit;
        bool changes;
        // The names from bottom to top, as Names() joins them with commas.
        const char* order;
    };
    using Kind = LayerEdit::Kind;
    // Raising swaps a layer with the one above, so the top one refuses, as the bottom one does
    // when lowered. Index 3 is past the end; showing a visible layer or setting the strength it
    // already has changes nothing. A duplicate goes directly above its source.
    for (const Case c : {Case{{Kind::Raise, 0}, true, "b, a, c"}, Case{{Kind::Raise, 2}, false, "a, b, c"},
                         Case{{Kind::Lower, 1}, true, "b, a, c"}, Case{{Kind::Lower, 0}, false, "a, b, c"},
                         Case{{Kind::Remove, 1}, true, "a, c"}, Case{{Kind::Remove, 3}, false, "a, b, c"},
                         Case{{Kind::Show, 1}, false, "a, b, c"}, Case{{Kind::Hide, 1}, true, "a, b, c"},
                         Case{{Kind::Strength, 2, 1.0f}, false, "a, b, c"},
                         Case{{Kind::Strength, 2, 0.25f}, true, "a, b, c"},
                         Case{{Kind::Duplicate, 0}, true, "a, a copy, b, c"},
                         Case{{Kind::Duplicate, 2}, true, "a, b, c, c copy"}}) {
        LayerStack stack = three();
        EXPECT_EQ(stack.Apply(c.edit), c.changes) << static_cast<int>(c.edit.kind) << " of " << c.edit.layer;
        EXPECT_EQ(names(stack), c.order);
    }
    LayerStack stack = three();
    stack.Apply({Kind::Hide, 1});
    EXPECT_FALSE(stack.layers[1].visible);
    stack.Apply({Kind::Strength, 0, 7.0f});
    EXPECT_EQ(stack.layers[0].strength, 1.0f) << "kept within 0 .. 1";
}

}  // namespace
