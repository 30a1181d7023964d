// One range for the whole process: builds report from the window's thread only.
#include "diagnostics/ProgressSpan.h"

#include <algorithm>

namespace {

float spanBegin = 0.0f;
float spanEnd = 1.0f;

}  // namespace

ProgressSpan::ProgressSpan(float begin, float end) : previousBegin(spanBegin), previousEnd(spanEnd)
{
    const float width = previousEnd - previousBegin;
    spanBegin = previousBegin + width * std::clamp(begin, 0.0f, 1.0f);
    spanEnd = previousBegin + width * std::clamp(end, 0.0f, 1.0f);
}

ProgressSpan::~ProgressSpan()
{
    spanBegin = previousBegin;
    spanEnd = previousEnd;
}

float ProgressOnWholeBar(float fraction)
{
    return spanBegin + (spanEnd - spanBegin) * std::clamp(fraction, 0.0f, 1.0f);
}
