// A brush's footprint: full weight inside its hard core, easing to nothing at its radius, so a
// stroke leaves no step at its edge.
#pragma once

// The weight (0 .. 1) at `distance` world units from the centre of a brush of `radius` whose
// outer `falloff` share (0 .. 1) of the radius eases out.
float BrushWeight(float distance, float radius, float falloff);
