// What a brush does and how hard: its kind, its size in world units, its strength and the soft
// edge of its footprint, and the ground a paint brush lays. Plain values; the lab's sliders and
// the keys edit them, the brushes read them.
#pragma once

#include <algorithm>
#include <cmath>

#include "grounds/GroundRules.h"

enum class BrushMode { Raise, Smooth, Flatten, Roughen, Paint };

constexpr int kBrushModeCount = 5;

struct BrushSettings {
    static constexpr float kMinRadius = 1.0f;
    static constexpr float kMaxRadius = 200.0f;

    BrushMode mode = BrushMode::Raise;
    float radius = 10.0f;    // world units (one unit per grid step)
    float strength = 0.5f;   // 0 .. 1
    float falloff = 0.5f;    // 0: hard edge, 1: soft all the way from the centre
    int ground = 0;          // 0 .. 8: the ground a paint brush lays

    // The settings with every value in its range; NaN falls back to the default.
    BrushSettings Clamped() const
    {
        BrushSettings s = *this;
        const BrushSettings defaults;
        const auto clamp = [](float v, float low, float high, float fallback) {
            return std::isfinite(v) ? std::clamp(v, low, high) : fallback;
        };
        s.radius = clamp(radius, kMinRadius, kMaxRadius, defaults.radius);
        s.strength = clamp(strength, 0.0f, 1.0f, defaults.strength);
        s.falloff = clamp(falloff, 0.0f, 1.0f, defaults.falloff);
        s.ground = std::clamp(ground, 0, kGroundCount - 1);
        return s;
    }
};

const char* BrushModeName(BrushMode mode);
