// Tick count, message boxes with boxes switched off, and window calls on bad handles.
#include <gtest/gtest.h>

#include "platform/system/MessageBox.h"
#include "platform/system/TickCount.h"
#include "platform/system/WindowDisplay.h"

namespace {

TEST(TickCount, AdvancesInMilliseconds)
{
    const ULONGLONG first = GetTickCount64();
    const DWORD low = GetTickCount();
    // Unsigned subtraction stays right when the low 32 bits wrap between the two calls: 4 minus
    // 0xFFFFFFFF gives 5.
    EXPECT_LE(static_cast<DWORD>(low - static_cast<DWORD>(first)), 1000u) << "the low 32 bits of the same clock";
    ULONGLONG later = GetTickCount64();
    // The clock can give the same value many times within one tick, so the loop waits for a
    // change, and the check after it confirms that the change was forwards.
    while (later == first)
        later = GetTickCount64();
    EXPECT_GT(later, first);
}

TEST(MessageBox, SwitchedOffAnswersTheDefaultOnStandardError)
{
    SetMessageBoxesEnabled(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, L"Could not find any compatible Direct3D devices.", L"Tavrune Demo", MB_OK), IDOK);
    // Null text and caption are accepted, and a yes/no box answers with its first button.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_YESNO | MB_ICONWARNING), IDYES);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tavrune Demo: Could not find any compatible Direct3D devices."), std::string::npos);
    // The switch outlives this test, so it is turned back on for the tests that follow in the same
    // process.
    SetMessageBoxesEnabled(true);
}

TEST(WindowDisplay, NullWindowIsAFailedCall)
{
    EXPECT_EQ(ShowWindow(nullptr, SW_SHOWNORMAL), FALSE);
    EXPECT_EQ(UpdateWindow(nullptr), FALSE);
}

}  // namespace
