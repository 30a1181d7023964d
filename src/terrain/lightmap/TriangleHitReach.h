// How far from a triangle a hit reported by the single-precision triangle test may lie.
//
// Rounding moves a reported hit away from the triangle by at most about
// 8 * FLT_EPSILON * scale * |e1| |e2| |d| / |det|, where scale bounds the coordinates and the
// ray-to-vertex distances and det = e1 . (d x e2) = -d . (e1 x e2): the inputs carry errors of a
// few FLT_EPSILON * scale, and the division by det magnifies them as the ray turns parallel to
// the triangle's plane. Four times that is the reach used here. A ray that stays further than
// the reach from a triangle is never reported to hit it, which is what lets the light map skip
// triangles and still give the answers of testing them all.
#pragma once

// The reach for rays along a direction, or `enough` when the reach is no more than `enough`:
// most triangles need no more than that, which spares them a square root and a division.
// `facing` is |direction . (e1 x e2)|, `edges` is |e1|^2 |e2|^2 and `length2` is |direction|^2.
// Infinite for a ray parallel to the triangle's plane or a degenerate triangle.
double ErrorReach(double facing, double edges, double length2, double scale, double enough);

// The square of the reach, without the `enough` shortcut; infinite where ErrorReach is.
double ErrorReachSquared(double facing, double edges, double length2, double scale);
