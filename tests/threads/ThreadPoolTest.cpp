// The pool over several thread counts: every item runs once, the in-order callback runs on the
// caller and only after the items before it, failures come back to the caller, and nested
// calls finish.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "threads/ThreadPool.h"

namespace {

// Checks the pool through tests that each build their own ThreadPool from GetParam(), so they
// repeat for every thread count in the suite below. Items may run on different threads, so the
// results they write are atomic. The in-order callback is expected on the calling thread, so its
// vector and flags are plain variables. A separate test looks at the shared pool.
class PoolSizes : public ::testing::TestWithParam<unsigned> {};

TEST_P(PoolSizes, RunsEveryItemExactlyOnce)
{
    ThreadPool pool(GetParam());
    // A request for 0 threads is expected to give a pool of one.
    EXPECT_EQ(pool.Threads(), GetParam() == 0 ? 1u : GetParam());
    for (int count : {0, 1, 7, 1000}) {
        // The extra element keeps the array non-empty for count 0, and make_unique starts every
        // counter at zero.
        auto runs = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(count) + 1);
        pool.ForEach(count, [&](int k) { runs[static_cast<size_t>(k)].fetch_add(1); });
        for (int k = 0; k < count; ++k)
            ASSERT_EQ(runs[static_cast<size_t>(k)].load(), 1) << "item " << k << " of " << count;
    }
}

TEST_P(PoolSizes, ReportsEachItemOnTheCallerInOrderAfterTheItemsBeforeIt)
{
    ThreadPool pool(GetParam());
    constexpr int kCount = 300;
    auto finished = std::make_unique<std::atomic<bool>[]>(kCount);
    std::vector<int> reports;
    bool reportedTooEarly = false, reportedElsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    pool.ForEach(
        kCount,
        [&](int k) {
            // Uneven work, so that items finish out of order.
            volatile int spin = 0;
            // The work runs from 0 steps to 12000 and drops back at every seventh item; volatile
            // keeps the compiler from removing the loop.
            for (int n = 0; n < (k % 7) * 2000; ++n)
                spin = spin + 1;
            finished[static_cast<size_t>(k)].store(true);
        },
        [&](int k) {
            reportedElsewhere = reportedElsewhere || std::this_thread::get_id() != caller;
            for (int before = 0; before < k; ++before)
                reportedTooEarly = reportedTooEarly || !finished[static_cast<size_t>(before)].load();
            reports.push_back(k);
        });
    ASSERT_EQ(reports.size(), static_cast<size_t>(kCount));
    for (int k = 0; k < kCount; ++k)
        EXPECT_EQ(reports[static_cast<size_t>(k)], k);
    EXPECT_FALSE(reportedTooEarly);
    EXPECT_FALSE(reportedElsewhere);
}

TEST_P(PoolSizes, RethrowsAnItemsFailureAndStaysUsable)
{
    ThreadPool pool(GetParam());
    std::vector<int> reports;
    EXPECT_THROW(pool.ForEach(
                     50,
                     [](int k) {
                         if (k == 20)
                             throw std::runtime_error("item failed");
                     },
                     [&](int k) { reports.push_back(k); }),
                 std::runtime_error);
    // Reports never pass the failed item.
    EXPECT_LE(reports.size(), 21u);
    std::atomic<int> total{0};
    pool.ForEach(100, [&](int k) { total.fetch_add(k); });
    // 0 + 1 + ... + 99 = 4950, so the pool that has just thrown still runs all hundred items.
    EXPECT_EQ(total.load(), 4950);
}

TEST_P(PoolSizes, NestedCallsRunToTheEnd)
{
    ThreadPool pool(GetParam());
    std::atomic<int> inner{0};
    // Each of the 8 outer items waits for 10 inner ones on the same pool, 80 in all; a pool whose
    // waiting callers did no work could hang here.
    pool.ForEach(8, [&](int) { pool.ForEach(10, [&](int) { inner.fetch_add(1); }); });
    EXPECT_EQ(inner.load(), 80);
}

INSTANTIATE_TEST_SUITE_P(ThreadPool, PoolSizes, ::testing::Values(0u, 1u, 2u, 3u, 8u));

TEST(ThreadPool, SharedPoolHasOneThreadPerHardwareThread)
{
    // The standard allows hardware_concurrency() to return 0 when the number is unknown.
    const unsigned hardware = std::thread::hardware_concurrency();
    EXPECT_EQ(SharedThreadPool().Threads(), hardware == 0 ? 1u : hardware);
}

}  // namespace
