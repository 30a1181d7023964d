// Checks that log messages contain a list of expected messages in order (others may lie
// between them).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One pass with a single cursor into expected: each message is compared as a whole string with the
// next one still wanted. Messages A, X, B against A, B move the cursor 0, 1, 1, 2 and pass;
// messages B, A stop it at 1, and the failure names B.
inline ::testing::AssertionResult ContainsInOrder(const std::vector<std::string>& messages,
                                                  const std::vector<std::string>& expected)
{
    std::size_t next = 0;
    for (const std::string& message : messages)
        if (next < expected.size() && message == expected[next])
            ++next;
    // An empty expected list passes at once; past this return, next is a valid index for the
    // failure text.
    if (next == expected.size())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing or out of order: \"" << expected[next] << "\"";
}

inline std::vector<std::string> StartOfRun()
{
    return {
        "Starting application...",
        "Dumping processor specs",
        "----------Done dumping specs------------",
        "DEBUG: Camera constructor called.",
        "INFO: Application constructor called.",
        "INFO: Initializing DXUT...",
        "INFO: Calling OneTimeInit()",
        "INFO: Initializing client",
        "INFO: Initializing Window and D3D Device...",
        "DEBUG: OnCreateDevice",
        "DEBUG: Begin OnD3D9ResetDevice()",
        "DEBUG: App::OnResetDevice",
        "DEBUG: Initializing vertex declarations...",
        "DEBUG: Calling ResetClient()...",
        "DEBUG: End OnD3D9ResetDevice()",
        "INFO: Done intialization. Entering DXUTMainLoop()...",
    };
}

// The vertex declarations line stands here twice, once after OnLostDevice and once after
// OnDestroyDevice. One message can't satisfy both entries, since each match moves the cursor on,
// so a run that logs it once fails.
inline std::vector<std::string> EndOfRun()
{
    return {
        "INFO: Shutting down application...",
        "DEBUG: OnLostDevice()",
        "DEBUG: Destroying vertex declarations...",
        "DEBUG: Calling LostClient()...",
        "DEBUG: OnDestroyDevice()",
        "DEBUG: Destroying vertex declarations...",
        "DEBUG: Host application destructor called.",
        "DEBUG: Camera destructor called.",
        "INFO: Application terminated.",
    };
}
