// Where a step's own progress (0 .. 1) falls on the whole build's bar: a scope that maps the
// fractions reported inside it into [begin, end] of the enclosing scope's range, so that each
// step takes the share of the bar its work takes of the build, and no step's inner loop fills
// the bar on its own. Outside every scope a fraction is drawn as it is given.
#pragma once

class ProgressSpan {
public:
    ProgressSpan(float begin, float end);
    ~ProgressSpan();
    ProgressSpan(const ProgressSpan&) = delete;
    ProgressSpan& operator=(const ProgressSpan&) = delete;

private:
    float previousBegin;
    float previousEnd;
};

// `fraction` of the innermost span, as a fraction of the whole bar.
float ProgressOnWholeBar(float fraction);
