// The kit's command line: good values land in the options, bad ones become messages.
#include "platform/framework/KitOptions.h"

#include <gtest/gtest.h>

namespace {

// Feeds argument lists to the parser and checks the options and messages that come back; no window
// or device is involved. Each bad argument is paired with a fragment of the message it should
// cause, and one parameterised test runs them all. The remaining tests cover the accepted
// spellings, which of two conflicting options wins, and the names a program registers for itself.
struct BadOption {
    const char* argument;
    const char* expectedFragment;
};

class BadOptionTest : public ::testing::TestWithParam<BadOption> {};

TEST_P(BadOptionTest, IsIgnoredWithAMessageNamingIt)
{
    const BadOption& c = GetParam();
    // The bad argument stands first, so the width is read only if parsing goes on after an error.
    const KitOptionsResult result = ParseKitOptions({c.argument, "-width:1024"}, {});
    // Exactly one message also shows that the good option caused none, and stopping here protects
    // the index 0 below.
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_NE(result.messages[0].find(c.argument), std::string::npos) << result.messages[0];
    EXPECT_NE(result.messages[0].find(c.expectedFragment), std::string::npos) << result.messages[0];
    // The good option after the bad one still counts.
    EXPECT_EQ(result.options.width.value_or(0), 1024);
}

// The first two forms of -height differ from the third: a colon with nothing or letters after it
// is a bad number, while no colon at all is a missing value. The rest try trailing text, zero, a
// number too large for an integer, a negative time and "nan", which a plain number reader may
// accept.
INSTANTIATE_TEST_SUITE_P(Cases, BadOptionTest,
                         ::testing::Values(BadOption{"-height:abc", "whole number"},
                                           BadOption{"-height:", "whole number"},
                                           BadOption{"-height", "value"},
                                           BadOption{"-height:12x", "whole number"},
                                           BadOption{"-height:0", "whole number"},
                                           BadOption{"-height:99999999999999999999", "whole number"},
                                           BadOption{"-foo", "unknown option"},
                                           BadOption{"-forcevsync:2", "whole number"},
                                           BadOption{"-quitaftertime:-1", "seconds"},
                                           BadOption{"-quitaftertime:nan", "seconds"},
                                           BadOption{"-screenshot:", "file name"},
                                           BadOption{"-windowed:1", "takes no value"},
                                           BadOption{"stray", "unknown option"}));

TEST(KitOptions, ReadsEveryOptionOfTheKit)
{
    // -HEIGHT in capitals checks that option names ignore case.
    const KitOptionsResult result = ParseKitOptions(
        {"-width:800", "-HEIGHT:600", "-fullscreen", "-forceref", "-adapter:1", "-forcevsync:0", "-quitafterframe:12",
         "-quitaftertime:2.5", "-noerrormsgboxes", "-screenshot:out/shot.png"},
        {});
    EXPECT_TRUE(result.messages.empty());
    const KitOptions& o = result.options;
    EXPECT_EQ(o.width.value_or(0), 800);
    EXPECT_EQ(o.height.value_or(0), 600);
    // Reading an empty optional is undefined, so the test stops here when the option was not set.
    ASSERT_TRUE(o.windowed.has_value());
    EXPECT_FALSE(*o.windowed);
    EXPECT_TRUE(o.forceRef);
    // The fallback is -1 because 0 is itself an adapter number; a fallback has to differ from the
    // expected value to show a missing option.
    EXPECT_EQ(o.adapter.value_or(-1), 1);
    ASSERT_TRUE(o.forceVsync.has_value());
    EXPECT_FALSE(*o.forceVsync);
    EXPECT_EQ(o.quitAfterFrame.value_or(0), 12);
    EXPECT_DOUBLE_EQ(o.quitAfterTime.value_or(0.0), 2.5);
    EXPECT_TRUE(o.noErrorMessageBoxes);
    EXPECT_EQ(o.screenshot.value_or(""), "out/shot.png");
}

TEST(KitOptions, TheLastOfWindowedAndFullScreenWins)
{
    EXPECT_TRUE(*ParseKitOptions({"-fullscreen", "-windowed"}, {}).options.windowed);
    EXPECT_FALSE(*ParseKitOptions({"-windowed", "-fullscreen"}, {}).options.windowed);
    // With neither option the field stays empty, which keeps "not said" apart from an explicit
    // choice.
    EXPECT_FALSE(ParseKitOptions({}, {}).options.windowed.has_value());
}

TEST(KitOptions, RegisteredProgramOptionsPassSilently)
{
    // A registered name covers the bare form and the form with a value, in any case. It must match
    // whole: -seeds:1 begins with -seed but is still reported.
    const KitOptionsResult result = ParseKitOptions({"-seed:42", "-DumpMaps", "-seed", "-seeds:1"}, {"-seed", "-dumpmaps"});
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_NE(result.messages[0].find("-seeds:1"), std::string::npos);
}

TEST(KitOptions, SlashIsAnAlternativeToDash)
{
    const KitOptionsResult result = ParseKitOptions({"/width:320"}, {});
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(result.options.width.value_or(0), 320);
}

}  // namespace
