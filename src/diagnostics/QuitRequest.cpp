// The window's quit request, or a test's.
#include "diagnostics/QuitRequest.h"

#include "platform/framework/DXUT.h"

namespace {

std::function<bool()> testQuestion;

}  // namespace

bool QuitRequested()
{
    return testQuestion ? testQuestion() : DXUTIsQuitRequested();
}

void SetQuitRequestForTesting(std::function<bool()> asked)
{
    testQuestion = std::move(asked);
}
