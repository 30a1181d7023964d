/*
 * Converts short ASCII text both ways through arrays the caller supplies, then checks that the
 * static variant cuts long input short and hands back the same buffer each time.
 */
#include "diagnostics/Utilities.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringConversion, RoundTripsText)
{
    wchar_t wide[64];
    char narrow[64];
    EXPECT_STREQ(NarrowToWide(wide, "Tavrune Demo"), L"Tavrune Demo");
    EXPECT_STREQ(WideToNarrow(narrow, L"Tavrune Demo"), "Tavrune Demo");
    EXPECT_STREQ(NarrowToWide(wide, ""), L"");
}

TEST(StringConversion, StaticBufferHoldsAtMost511Characters)
{
    const std::string longText(600, 'x');
    const wchar_t* converted = NarrowToWideStatic(longText.c_str());
    EXPECT_EQ(std::wstring(converted), std::wstring(511, L'x'));

    // The text behind `converted` must be compared before this call, which overwrites it.
    const wchar_t* again = NarrowToWideStatic("Calculating Lightmap");
    EXPECT_EQ(again, converted) << "one process-wide buffer, overwritten by the next call";
    EXPECT_STREQ(again, L"Calculating Lightmap");
}
