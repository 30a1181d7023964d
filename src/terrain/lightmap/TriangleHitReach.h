// How far from a triangle a hit reported by the single-precision triangle test may lie.
//
// The test reports u and v; the ray's line crosses the plane through p0 spanned by the test's
// own edges at p0 + u' e1 + v' e2. Rounding makes |u - u'| at most about
// 4 * FLT_EPSILON * scale * |e2| |d| / |det| and |v - v'| at most about
// 4 * FLT_EPSILON * scale * |e1| |d| / |det|, where scale bounds the coordinates and the
// ray-to-vertex distances and det = e1 . (d x e2) = -d . (e1 x e2): the numerators and det carry
// errors of a few FLT_EPSILON times their terms' sizes, and the division by det magnifies them as
// the ray turns parallel to the triangle's plane. So |u - u'| |e1| + |v - v'| |e2|, which bounds
// how far the reported point lies from the crossing, is at most about
// 8 * FLT_EPSILON * scale * |e1| |e2| |d| / |det|; four times that is the reach used here. Since
// the reported point lies in the triangle, a reported hit's crossing lies
// - within the reach of the triangle, in its plane, so a ray that stays further than the reach
//   from a triangle is never reported to hit it;
// - within reach * max(|e1'| / |e1|, |e2'| / |e2|) of the triangle seen along any direction,
//   where e1' and e2' are the edges' parts square to it: seen from above, a steep edge's error is
//   mostly up or down;
// which is what lets the light map skip triangles and still give the answers of testing them all.
#pragma once

// The reach for rays along a direction, or `enough` when the reach is no more than `enough`:
// most triangles need no more than that, which spares them a square root and a division.
// `facing` is |direction . (e1 x e2)|, `edges` is |e1|^2 |e2|^2 and `length2` is |direction|^2.
// Infinite for a ray parallel to the triangle's plane or a degenerate triangle.
double ErrorReach(double facing, double edges, double length2, double scale, double enough);

// The square of the reach, without the `enough` shortcut; infinite where ErrorReach is.
double ErrorReachSquared(double facing, double edges, double length2, double scale);
