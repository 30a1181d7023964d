// The ground cache's bookkeeping: tile sizes, what a frame makes first, the texel and memory
// budgets, letting go of the tiles not seen for longest, and stale tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "terrain/groundcache/GroundTileBook.h"

namespace {

// Keeps the order of the requests, so comparing the result checks which tile comes first as well
// as which are made.
std::vector<size_t> PatchesOf(const std::vector<TileRequest>& requests)
{
    std::vector<size_t> patches;
    for (const TileRequest& request : requests)
        patches.push_back(request.patch);
    return patches;
}

// Carries out a plan as the device would, every tile made as asked.
GroundTileBook::Plan RunFrame(GroundTileBook& book, const std::vector<TileRequest>& visible)
{
    // Planning already takes the released tiles off the book, so only the made ones have to be
    // reported back.
    GroundTileBook::Plan plan = book.PlanFrame(visible);
    // Without this report the next plan would still see the old sizes and ask for the same tiles
    // again.
    for (const TileRequest& made : plan.make)
        book.Made(made.patch, made.wantedSize);
    return plan;
}

// 1 GiB, far more than these few tiles take, so that memory never decides the outcome.
constexpr size_t kRoomy = 1u << 30;

}  // namespace

TEST(GroundTileSize, TexelsFollowThePixelsAPatchSpansUpToTheGroundsDetail)
{
    // 25 units at 50 units' distance with 725 pixels a unit at distance 1: 362.5 pixels.
    EXPECT_DOUBLE_EQ(TexelsNeeded(25.0, 50.0, 725.0, 410.0), 362.5);
    // 25 * 725 / 10 = 1812.5 pixels, cut to the grounds' 410.
    EXPECT_DOUBLE_EQ(TexelsNeeded(25.0, 10.0, 725.0, 410.0), 410.0) << "never finer than the grounds";
    // Distance 0 gives the same 18125 as distance 1; the limit of 1e9 is there so that it does not
    // hide the result.
    EXPECT_DOUBLE_EQ(TexelsNeeded(25.0, 0.0, 725.0, 1e9), 25.0 * 725.0) << "no division by a zero distance";
}

TEST(GroundTileBook, FirstTilesAllComeAtOnceThenTheNearestWithinTheFramesTexels)
{
    // Sharpening has 64 * 64 = 4096 texels a frame, just one step from 32 to 64.
    GroundTileBook book(8, kRoomy, 64 * 64);
    book.PlanFrame({});  // past the first frame, whose first tiles are larger
    // Patches 5 and 6 have tiles a size too coarse; 1, 2, 3 have none. Nearest first: 5, 6, 1, 2, 3.
    book.Made(5, 32);
    book.Made(6, 32);
    // The first tiles of 1, 2 and 3 take 4096 + 4096 + 64 = 8256 texels, over the frame's 4096,
    // yet all come and 5 is still sharpened. Its step to 64 uses the 4096 up, so 6 waits although
    // it is nearer than 1, 2 and 3.
    const GroundTileBook::Plan plan = book.PlanFrame({{5, 128}, {6, 128}, {1, 512}, {2, 512}, {3, 8}});
    EXPECT_EQ(PatchesOf(plan.make), (std::vector<size_t>{1, 2, 3, 5}));
    EXPECT_EQ(plan.make[0].wantedSize, kFirstTileSize) << "a first tile is small";
    EXPECT_EQ(plan.make[2].wantedSize, 8) << "or smaller, when that is all it wants";
    EXPECT_EQ(plan.make[3].wantedSize, 64) << "a tile steps up one size at a time";
    EXPECT_TRUE(plan.release.empty());
}

TEST(GroundTileBook, ATileSharpensASizeAFrameUntilItIsWhatThePatchWants)
{
    // Memory and texels are both plentiful, so only the rule of one size a frame slows the tiles
    // down.
    GroundTileBook book(2, kRoomy, 1u << 30);
    std::vector<int> first, later;
    for (int frame = 0; frame < 8; ++frame) {
        std::vector<TileRequest> visible{{0, 512}};
        // Patch 1 appears in the third frame and has six frames for its four sizes; the frames
        // left over must make nothing.
        if (frame >= 2)
            visible.push_back({1, 512});
        // The loop binds to a member of the returned plan, which keeps the whole temporary plan
        // alive until the loop ends.
        for (const TileRequest& made : RunFrame(book, visible).make)
            (made.patch == 0 ? first : later).push_back(made.wantedSize);
    }
    EXPECT_EQ(first, (std::vector<int>{256, 512})) << "the first frame after a build starts a size short";
    EXPECT_EQ(later, (std::vector<int>{64, 128, 256, 512})) << "a patch coming into view starts small";
}

TEST(GroundTileBook, OneTileIsMadeEvenWhenItAloneExceedsTheFramesTexels)
{
    // A 512 tile has 262144 texels against a budget of 256. Were the budget strict, neither patch
    // would ever get past 256.
    GroundTileBook book(4, kRoomy, 16 * 16);
    book.Made(0, 256);
    book.Made(1, 256);
    // The nearer patch goes first; once it is reported made, the next frame's single tile goes to
    // patch 1.
    EXPECT_EQ(PatchesOf(RunFrame(book, {{0, 512}, {1, 512}}).make), (std::vector<size_t>{0}));
    EXPECT_EQ(PatchesOf(RunFrame(book, {{0, 512}, {1, 512}}).make), (std::vector<size_t>{1}));
    EXPECT_TRUE(RunFrame(book, {{0, 512}, {1, 512}}).make.empty()) << "settled";
}

TEST(GroundTileBook, ATileUnderConstructionComesFirstUntilMadeOrNoLongerWanted)
{
    GroundTileBook book(3, kRoomy, 16 * 16);
    book.Made(0, 256);
    book.Made(1, 256);
    // Patch 1 still has its 256 tile ready while the 512 one is being built.
    book.Constructing({1, 512});
    // Patch 1 leads although 0 is nearer, and 0 still gets the frame's one oversized tile, so the
    // construction does not use up that allowance. PlanFrame is called without reporting anything
    // made, which leaves both tiles at 256 for the next plan.
    GroundTileBook::Plan plan = book.PlanFrame({{0, 512}, {1, 512}});
    EXPECT_EQ(PatchesOf(plan.make), (std::vector<size_t>{1, 0})) << "its texels are the device's to spread";
    EXPECT_FALSE(plan.abandonConstruction);
    // Patch 1 now wants the 256 it already has, so it drops out of the plan altogether.
    plan = book.PlanFrame({{0, 512}, {1, 256}});
    EXPECT_TRUE(plan.abandonConstruction) << "the patch no longer wants that size";
    EXPECT_EQ(PatchesOf(plan.make), (std::vector<size_t>{0}));
}

TEST(GroundTileBook, ATileOneSizeTooFineIsKeptTwoSizesTooFineIsMadeAgain)
{
    GroundTileBook book(3, kRoomy, 1u << 30);
    for (size_t patch = 0; patch < 3; ++patch)
        book.Made(patch, 256);
    // All have 256. Patch 1 is one size too fine and stays, which spares remaking a tile whose
    // wanted size wavers between neighbours; patch 2 goes from 256 to 64 without passing through
    // 128.
    const GroundTileBook::Plan plan = book.PlanFrame({{0, 256}, {1, 128}, {2, 64}});
    EXPECT_EQ(plan.make.size(), 1u);
    EXPECT_EQ(plan.make[0].patch, 2u);
    EXPECT_EQ(plan.make[0].wantedSize, 64) << "down in one step";
}

TEST(GroundTileBook, VisibleTilesAreMadeSmallerFarthestFirstToFitTheMemoryBudget)
{
    // Room for two 256 tiles and a 128: the farthest patch's wanted size gives way.
    GroundTileBook book(3, 2 * TileBytes(256) + TileBytes(128), 1u << 30);
    // From 128 to 256 is a single step, so only memory can hold a tile back here.
    for (size_t patch = 0; patch < 3; ++patch)
        book.Made(patch, 128);
    const GroundTileBook::Plan plan = RunFrame(book, {{0, 256}, {1, 256}, {2, 256}});
    // Patch 2's wish is cut to 128, the size it has, so there is nothing to make for it.
    EXPECT_EQ(PatchesOf(plan.make), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(book.ReadySize(2), 128);
    EXPECT_LE(book.BytesInUse(), book.MemoryBudget());
}

TEST(GroundTileBook, TilesUnseenForLongestGoFirstWhenMemoryRunsOut)
{
    GroundTileBook book(4, 3 * TileBytes(64), 1u << 30);
    RunFrame(book, {{0, 64}});
    RunFrame(book, {{1, 64}});
    RunFrame(book, {{2, 64}});
    // Last seen, from oldest to newest, the order is now 1, 2, 0.
    RunFrame(book, {{0, 64}});  // seen again: now patch 1 is the one unseen for longest
    // The three tiles fill the budget exactly, so a fourth of the same size needs just one of them
    // released.
    const GroundTileBook::Plan plan = RunFrame(book, {{3, 64}});
    EXPECT_EQ(plan.release, (std::vector<size_t>{1}));
    // A ready size of 0 means the patch has no tile.
    EXPECT_EQ(book.ReadySize(1), 0);
    EXPECT_EQ(book.ReadySize(3), 64);
    EXPECT_LE(book.BytesInUse(), book.MemoryBudget());
}

TEST(GroundTileBook, NoTileIsMadeWhenOnlyVisibleTilesCouldMakeRoom)
{
    GroundTileBook book(2, TileBytes(64), 1u << 30);
    RunFrame(book, {{0, 64}});
    // First tiles pass the texel budget but not the memory budget: patch 1 gets none, and patch
    // 0's tile is not made smaller to let it in.
    const GroundTileBook::Plan plan = book.PlanFrame({{0, 64}, {1, 64}});
    EXPECT_TRUE(plan.release.empty()) << "a tile in view is never let go for another";
    EXPECT_TRUE(plan.make.empty());
    EXPECT_EQ(book.ReadySize(0), 64);
}

TEST(GroundTileBook, StaleTilesAreMadeAgainFirstAndCountAsReadyUntilThen)
{
    // At 256 texels a frame only one 64 tile is made each time, which brings out the order.
    GroundTileBook book(3, kRoomy, 16 * 16);
    book.Made(0, 64);
    book.Made(1, 64);
    book.Made(2, 64);
    book.MarkStale(2);
    EXPECT_EQ(book.ReadySize(2), 64) << "still drawn until made again";
    // Patch 0 now has a tile too coarse for it, so the nearest patch competes with the stale one.
    book.Made(0, 32);
    const GroundTileBook::Plan plan = RunFrame(book, {{0, 64}, {1, 64}, {2, 64}});
    EXPECT_EQ(PatchesOf(plan.make), (std::vector<size_t>{2})) << "before the nearer patch's sharper tile";
    EXPECT_EQ(plan.make[0].wantedSize, 64) << "at the size it has";
    EXPECT_EQ(PatchesOf(RunFrame(book, {{0, 64}, {1, 64}, {2, 64}}).make), (std::vector<size_t>{0}));
    // Making patch 2 again cleared its stale mark; otherwise it would be asked for every frame.
    EXPECT_TRUE(RunFrame(book, {{0, 64}, {1, 64}, {2, 64}}).make.empty());
}
