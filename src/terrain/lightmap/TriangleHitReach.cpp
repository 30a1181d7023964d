/*
 * Turns the rounding error of the float triangle test into a distance, factor * sqrt(edges *
 * length2) / facing, given plain or squared. Both forms answer infinity when facing is zero or
 * NaN, so no finite distance then counts as out of reach.
 */
#include "terrain/lightmap/TriangleHitReach.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr double kErrorFactor = 32.0;

double Factor(double scale)
{
    return kErrorFactor * FLT_EPSILON * scale;
}

}  // namespace

double ErrorReach(double facing, double edges, double length2, double scale, double enough)
{
    if (!(facing > 0.0))
        return std::numeric_limits<double>::infinity();
    const double factor = Factor(scale);
    const double lengths2 = edges * length2;
    // Compares squares multiplied through by facing, which is positive here: with factor 1,
    // lengths2 4, facing 4 and enough 1, 4 <= 16 returns 1, though the reach itself is 0.5.
    if (factor * factor * lengths2 <= enough * enough * facing * facing)
        return enough;
    const double lengths = std::sqrt(lengths2);
    if (!(lengths > 0.0))
        return std::numeric_limits<double>::infinity();
    return factor * lengths / facing;
}

double ErrorReachSquared(double facing, double edges, double length2, double scale)
{
    const double lengths2 = edges * length2;
    if (!(facing > 0.0) || !(lengths2 > 0.0))
        return std::numeric_limits<double>::infinity();
    const double factor = Factor(scale);
    return factor * factor * lengths2 / (facing * facing);
}
