// Progress reports inside a quiet scope: none while its grace lasts, all once it has run out,
// and the outer state back when a nested scope ends.
#include "diagnostics/QuietProgress.h"

#include <gtest/gtest.h>

#include <vector>

#include "diagnostics/ProgressObserver.h"
#include "diagnostics/Utilities.h"

TEST(QuietProgress, HoldsFramesOnlyWhileTheGraceLasts)
{
    std::vector<float> shown;
    SetProgressObserverForTesting([&shown](const std::string&, float fraction) { shown.push_back(fraction); });
    {
        const QuietProgress quiet(QuietProgress::kForever);
        ShowProgress("Constructing terrain... ", 0.2f);
        {
            const QuietProgress expired(0.0);
            EXPECT_FALSE(ProgressFramesHeld());
            ShowProgress("Constructing terrain... ", 0.5f);
        }
        EXPECT_TRUE(ProgressFramesHeld());
        ShowProgress("Constructing terrain... ", 0.7f);
    }
    EXPECT_FALSE(ProgressFramesHeld());
    ShowProgress("Constructing terrain... ", 0.9f);
    SetProgressObserverForTesting(nullptr);
    EXPECT_EQ(shown, (std::vector<float>{0.5f, 0.9f}));
}
