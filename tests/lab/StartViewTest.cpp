// What the camera makes of -eye and -lookat: views it takes pass without a word; one looking up,
// level or straight down is named with the view it takes, which looks down at the nearest limit.
#include "lab/StartView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "camera/Camera.h"

namespace {

struct Case {
    const char* name;
    WorldPoint eye, lookAt;
    bool taken;          // the camera takes the view as given
    float pitchTaken;    // otherwise, the limit it looks down at
    const char* looks;
};

// The look-at point the note names, read back.
WorldPoint LookAtNamed(const std::string& note)
{
    const std::size_t at = note.rfind("-lookat:");
    WorldPoint p{};
    const char* text = note.c_str() + at + 8;
    char* end = nullptr;
    for (float& v : p) {
        v = std::strtof(text, &end);
        text = end + 1;
    }
    return p;
}

}  // namespace

TEST(StartView, AViewOutsideThePitchLimitsIsNamedWithTheViewTaken)
{
    const Case cases[] = {
        {"the demo's own view", {-20, 20, -20}, {20, 0, 20}, true, 0, ""},
        {"steep but allowed", {0, 50, 0}, {20, 0, 20}, true, 0, ""},
        {"looking up", {-40, 20, -40}, {0, 35, 0}, false, Camera::kMinPitch, "looks 14.9 degrees up"},
        {"level", {0, 10, 0}, {0, 10, 50}, false, Camera::kMinPitch, "looks level"},
        {"nearly flat", {0, 10, 0}, {100, 5, 0}, false, Camera::kMinPitch, "looks 2.9 degrees down"},
        {"straight down", {5, 40, 5}, {5, 0, 5}, false, Camera::kMaxPitch, "looks 90 degrees down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> note = PitchLimitNote(c.eye, c.lookAt, Camera::kMinPitch, Camera::kMaxPitch);
        ASSERT_EQ(note.has_value(), !c.taken);
        if (c.taken)
            continue;
        EXPECT_NE(note->find(c.looks), std::string::npos) << *note;
        EXPECT_NE(note->find("from 17.2 to 87.1 degrees"), std::string::npos) << *note;
        const std::string eye = "-eye:" + OptionNumber(c.eye[0]) + "," + OptionNumber(c.eye[1]) + "," +
                                OptionNumber(c.eye[2]) + " ";
        EXPECT_NE(note->find(eye), std::string::npos) << *note;
        const WorldPoint lookAt = LookAtNamed(*note);
        const float x = lookAt[0] - c.eye[0], y = lookAt[1] - c.eye[1], z = lookAt[2] - c.eye[2];
        EXPECT_NEAR(-std::atan2(y, std::sqrt(x * x + z * z)), c.pitchTaken, 0.002f) << *note;
        if (c.lookAt[0] != c.eye[0] || c.lookAt[2] != c.eye[2]) {
            EXPECT_NEAR(std::atan2(x, z), std::atan2(c.lookAt[0] - c.eye[0], c.lookAt[2] - c.eye[2]), 0.002f)
                << "the same heading";
        }
    }
}
