// When the light map follows the lab's sun. A map small enough to cast between two frames is
// re-cast on every move. On a larger one the shading follows the slider, and the exact light map
// is cast once the slider is let go, or once it has rested long enough to tell a pause from a
// slow hand. It decides only; the scene casts.
#pragma once

class SunRecastSchedule {
public:
    enum class Action {
        None,
        Shading,  // turn the light; the old light map stays until an exact cast
        Exact,    // turn the light and cast the light map for it
    };

    // Above this many grid points a cast takes longer than a frame should.
    static constexpr long long kLiveCastGridPoints = 512LL * 512LL;
    // A held slider counts as resting once it has not moved for this long and for this many
    // frames. The frames matter when frames are slow: the slider's value moves in steps, so a
    // slowly dragged slider skips a frame now and then, and one still frame longer than the rest
    // time is no pause. The time keeps the exact map within a third of a second of a real one.
    static constexpr double kRestSeconds = 0.12;
    static constexpr int kRestFrames = 3;

    // Once a frame: `moved` when the sun changed since the last frame, `held` while its slider
    // is held, for a map of `gridPoints` grid points.
    Action OnFrame(double time, bool moved, bool held, long long gridPoints);
    // A rebuild casts its light map for the sun as it is: nothing stays to be cast.
    void Cancel() { pending = false; }
    bool Pending() const { return pending; }

private:
    bool pending = false;
    double lastMove = 0.0;
    int stillFrames = 0;
};
