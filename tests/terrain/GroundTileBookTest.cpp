// The ground cache's bookkeeping: tile sizes, what a frame makes first, the texel and memory
// budgets, letting go of the tiles not seen for longest, and stale tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "terrain/groundcache/GroundTileBook.h"

namespace {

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
    GroundTileBook::Plan plan = book.PlanFrame(visible);
    for (const TileRequest& made : plan.make)
        book.Made(made.patch, made.wantedSize);
    return plan;
}

constexpr size_t kRoomy = 1u << 30;

}  // namespace

TEST(GroundTileSize, InteriorHoldsTheTexelsAskedWithinTheLimits)
{
    struct Case {
        double texels;
        int maxSize;
        int size;
    };
    for (const Case c : {Case{0.0, 1024, 16}, Case{14.0, 1024, 16}, Case{14.5, 1024, 32}, Case{410.0, 1024, 512},
                         Case{448.0, 1024, 512}, Case{449.0, 1024, 1024}, Case{5000.0, 512, 512},
                         Case{5000.0, 8, 16}}) {
        SCOPED_TRACE(c.texels);
        EXPECT_EQ(TileSizeFor(c.texels, c.maxSize), c.size);
    }
    EXPECT_EQ(TileInterior(512), 448);
    EXPECT_EQ(TileBytes(4), 4u * (16 + 4 + 1));
}

TEST(GroundTileSize, TexelsFollowThePixelsAPatchSpansUpToTheGroundsDetail)
{
    // 25 units at 50 units' distance with 725 pixels a unit at distance 1: 362.5 pixels.
    EXPECT_DOUBLE_EQ(TexelsNeeded(25.0, 50.0, 725.0, 410.0), 362.5);
    EXPECT_DOUBLE_EQ(TexelsNeeded(25.0, 10.0, 725.0, 410.0), 410.0) << "never finer than the grounds";
    EXPECT_DOUBLE_EQ(TexelsNeeded(25.0, 0.0, 725.0, 1e9), 25.0 * 725.0) << "no division by a zero distance";
}

TEST(GroundTileBook, PatchesWithoutATileComeFirstThenTheNearestWithinTheFramesTexels)
{
    GroundTileBook book(8, kRoomy, 3 * 64 * 64);
    // Patch 5 has a tile one size too coarse; 1, 2, 3 have none. Nearest first: 5, 1, 2, 3.
    book.Made(5, 32);
    const GroundTileBook::Plan plan = book.PlanFrame({{5, 64}, {1, 64}, {2, 64}, {3, 64}});
    EXPECT_EQ(PatchesOf(plan.make), (std::vector<size_t>{1, 2, 3}));
    EXPECT_TRUE(plan.release.empty());
}

TEST(GroundTileBook, OneTileIsMadeEvenWhenItAloneExceedsTheFramesTexels)
{
    GroundTileBook book(4, kRoomy, 16 * 16);
    EXPECT_EQ(PatchesOf(RunFrame(book, {{0, 512}, {1, 512}}).make), (std::vector<size_t>{0}));
    EXPECT_EQ(PatchesOf(RunFrame(book, {{0, 512}, {1, 512}}).make), (std::vector<size_t>{1}));
    EXPECT_TRUE(RunFrame(book, {{0, 512}, {1, 512}}).make.empty()) << "settled";
}

TEST(GroundTileBook, ATileOneSizeTooFineIsKeptTwoSizesTooFineIsMadeAgain)
{
    GroundTileBook book(3, kRoomy, 1u << 30);
    RunFrame(book, {{0, 256}, {1, 256}, {2, 256}});
    const GroundTileBook::Plan plan = book.PlanFrame({{0, 256}, {1, 128}, {2, 64}});
    EXPECT_EQ(plan.make.size(), 1u);
    EXPECT_EQ(plan.make[0].patch, 2u);
    EXPECT_EQ(plan.make[0].wantedSize, 64);
}

TEST(GroundTileBook, VisibleTilesAreMadeSmallerFarthestFirstToFitTheMemoryBudget)
{
    // Room for two 256 tiles and a little: the farthest wanted sizes give way.
    GroundTileBook book(3, 2 * TileBytes(256) + TileBytes(128), 1u << 30);
    const GroundTileBook::Plan plan = RunFrame(book, {{0, 256}, {1, 256}, {2, 256}});
    ASSERT_EQ(plan.make.size(), 3u);
    EXPECT_EQ(plan.make[0].wantedSize, 256);
    EXPECT_LT(plan.make[2].wantedSize, 256);
    EXPECT_LE(book.BytesInUse(), book.MemoryBudget());
}

TEST(GroundTileBook, TilesUnseenForLongestGoFirstWhenMemoryRunsOut)
{
    GroundTileBook book(4, 3 * TileBytes(64), 1u << 30);
    RunFrame(book, {{0, 64}});
    RunFrame(book, {{1, 64}});
    RunFrame(book, {{2, 64}});
    RunFrame(book, {{0, 64}});  // seen again: now patch 1 is the one unseen for longest
    const GroundTileBook::Plan plan = RunFrame(book, {{3, 64}});
    EXPECT_EQ(plan.release, (std::vector<size_t>{1}));
    EXPECT_EQ(book.ReadySize(1), 0);
    EXPECT_EQ(book.ReadySize(3), 64);
    EXPECT_LE(book.BytesInUse(), book.MemoryBudget());
}

TEST(GroundTileBook, NoTileIsMadeWhenOnlyVisibleTilesCouldMakeRoom)
{
    GroundTileBook book(2, TileBytes(64), 1u << 30);
    RunFrame(book, {{0, 64}});
    const GroundTileBook::Plan plan = book.PlanFrame({{0, 64}, {1, 64}});
    EXPECT_TRUE(plan.release.empty()) << "a tile in view is never let go for another";
    EXPECT_EQ(book.ReadySize(0), 64);
}

TEST(GroundTileBook, StaleTilesAreMadeAgainFirstAndCountAsReadyUntilThen)
{
    GroundTileBook book(3, kRoomy, 64 * 64);
    RunFrame(book, {{0, 64}});
    RunFrame(book, {{1, 64}});
    book.MarkStale(1);
    EXPECT_EQ(book.ReadySize(1), 64) << "still drawn until made again";
    const GroundTileBook::Plan plan = RunFrame(book, {{0, 64}, {2, 64}, {1, 64}});
    EXPECT_EQ(PatchesOf(plan.make), (std::vector<size_t>{2})) << "a frame's texels allow one";
    EXPECT_EQ(PatchesOf(RunFrame(book, {{0, 64}, {2, 64}, {1, 64}}).make), (std::vector<size_t>{1}));
    EXPECT_TRUE(RunFrame(book, {{0, 64}, {2, 64}, {1, 64}}).make.empty());
}
