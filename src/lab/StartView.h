// What the camera makes of a start view given with -eye and -lookat: it keeps its pitch between
// its limits, so a view looking up, level or straight down is turned to the nearest pitch it
// allows. Says so once, with the options that give the view it takes.
#pragma once

#include <optional>
#include <string>

#include "lab/LabSettings.h"

class Camera;

// Puts the camera at the start view; either point left out stays the camera's own. Returns the
// pitch limit's note when the camera turned the view.
std::optional<std::string> ApplyStartView(Camera& camera, const std::optional<WorldPoint>& eye,
                                          const std::optional<WorldPoint>& lookAt);
// Null when the camera takes the view as given. Pitches are the camera's: radians below the
// horizon.
std::optional<std::string> PitchLimitNote(const WorldPoint& eye, const WorldPoint& lookAt, float minPitch,
                                          float maxPitch);
