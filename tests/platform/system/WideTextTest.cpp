// UTF-8 round trips for the text the platform hands to its libraries.
#include "platform/system/WideText.h"

#include <gtest/gtest.h>

namespace {

TEST(WideText, RoundTripsAcrossEncodingLengths)
{
    const wchar_t* samples[] = {L"", L"Tavrune Demo", L"caf\u00e9 \u00fcber", L"\u20ac 5", L"\U0001F600 face"};
    for (const wchar_t* sample : samples)
        EXPECT_EQ(Utf8ToWide(WideToUtf8(sample).c_str()), std::wstring(sample));
    EXPECT_EQ(WideToUtf8(L"\u00e9"), "\xC3\xA9");
    EXPECT_EQ(WideToUtf8(L"\u20ac"), "\xE2\x82\xAC");
}

TEST(WideText, BadInputBecomesReplacementCharacters)
{
    // The literal is split because "\xFFb" would take the b as another hex digit.
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), std::wstring(L"a\uFFFDb"));
    // 0xC3 starts a two-byte character, and here the text ends before the second byte.
    EXPECT_EQ(Utf8ToWide("\xC3"), std::wstring(L"\uFFFD"));
    EXPECT_EQ(Utf8ToWide(nullptr), std::wstring());
    EXPECT_EQ(WideToUtf8(static_cast<const wchar_t*>(nullptr)), std::string());
    const wchar_t surrogate[] = {static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(WideToUtf8(surrogate), "\xEF\xBF\xBD");
}

}  // namespace
