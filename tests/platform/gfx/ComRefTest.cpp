/*
 * Checks that ComRef releases its object exactly once through moves, self-assignment, replacement,
 * Out and Reset. Each Counted adds one to the test's own counter when destroyed, so the count
 * tells when the last reference went.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/gfx/ComRef.h"
#include "platform/gfx/Unknown.h"

namespace {

// Counts its own deletions, so a double release or a leak shows.
class Counted : public IUnknown {
public:
    explicit Counted(int& deleted) : deleted(deleted) {}

protected:
    ~Counted() override { ++deleted; }

private:
    int& deleted;
};

TEST(ComRefTest, ReleasesOnceWhateverHandsItPasses)
{
    int deleted = 0;
    {
        ComRef<Counted> first(new Counted(deleted));
        ComRef<Counted> second(std::move(first));
        EXPECT_FALSE(first);
        ComRef<Counted> third;
        third = std::move(second);
        EXPECT_FALSE(second);
        // Moving onto itself must keep the object; releasing before taking over would destroy it
        // here.
        third = std::move(third);
        EXPECT_TRUE(third);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

TEST(ComRefTest, AssigningOverOrFillingOutReleasesWhatWasHeld)
{
    int deleted = 0;
    ComRef<Counted> held(new Counted(deleted));
    held = ComRef<Counted>(new Counted(deleted));
    EXPECT_EQ(deleted, 1);
    *held.Out() = new Counted(deleted);
    EXPECT_EQ(deleted, 2);
    held.Reset();
    // The second Reset finds nothing held, so the count stays at 3.
    held.Reset();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(held.Get(), nullptr);
}

}  // namespace
