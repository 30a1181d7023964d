// Asking before unsaved edits are lost: nothing to lose goes ahead, the first request is held,
// the same one again in time goes ahead, and a late second one asks anew.
#include <gtest/gtest.h>

#include "editor/DiscardQuestion.h"

namespace {

TEST(DiscardQuestion, AsksOnceThenTheSameRequestInTimeGoesAhead)
{
    DiscardQuestion question;
    EXPECT_TRUE(question.Confirm(false, 0.0));
    EXPECT_FALSE(question.Confirm(true, 10.0));
    EXPECT_TRUE(question.Confirm(true, 12.0));
    // Answered: the next request asks again.
    EXPECT_FALSE(question.Confirm(true, 13.0));
    // Too late to count as the answer: asked anew, then answered.
    EXPECT_FALSE(question.Confirm(true, 13.0 + DiscardQuestion::kAnswerSeconds + 0.5));
    EXPECT_TRUE(question.Confirm(true, 13.0 + DiscardQuestion::kAnswerSeconds + 1.0));
}

}  // namespace
