// Level of detail for one patch: the index lists that draw its existing vertices at a coarser
// step, with edges that follow a coarser neighbour so no crack opens, and the rule that picks a
// level from the distance to the eye. Pure arithmetic; the patch keeps and draws the lists.
#pragma once

#include <array>
#include <vector>

#include "platform/system/Win32Types.h"

// The sides of a patch, by the grid row or column they lie on.
enum PatchEdge : int { kSouthEdge = 0, kNorthEdge, kWestEdge, kEastEdge };
using EdgeLevels = std::array<int, 4>;

// The coarsest level worth having: its step spans the patch's longer side in one cell.
int PatchMaxLevel(int cols, int rows);

// The offsets 0 .. cells that level `level` keeps along a side: every 2^level-th, and the last
// one whether or not it falls on the step (patch sides need not be a power of two).
std::vector<int> LevelOffsets(int cells, int level);

// The triangle list of a cols x rows patch (vertex (r, c) is r * (cols + 1) + c) at `level`,
// in the level-0 winding. With no edge coarser than `level` it is the plain grid at that step
// (at level 0 exactly the patch mesh's own list). Otherwise the cells off the border keep that
// grid and the ring around them is four trapezoids, each zipped from the patch's edge, taken at
// max(level, that edge's entry in `edgeLevels`), to the inner grid's side: an edge next to a
// coarser neighbour then has exactly the neighbour's vertices, so no crack or T-junction opens.
std::vector<WORD> PatchLodIndices(int cols, int rows, int level, const EdgeLevels& edgeLevels);

// The level for a patch `distance` units from the eye: the coarsest whose step, seen from that
// distance, spans at most `maxStepPixels` on screen, where one unit at distance 1 spans
// `pixelsPerUnit` (the projection's focal length in pixels). So every level shows its grid
// steps at about the same size on screen, and a step's error grows no faster than its size.
// Four pixels keep the coarsening below what the eye catches on the ground textures, while the
// whole of a 2048 x 2048 map seen from high above needs only a few hundred thousand triangles.
constexpr float kDefaultLodMaxStepPixels = 4.0f;
int LevelForDistance(float distance, float pixelsPerUnit, float maxStepPixels, int maxLevel);
