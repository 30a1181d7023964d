// The shadow caster's large arrays and the records they hold, each array listed once. A light map
// is computed again whenever the terrain changes, and memory fresh from the system costs a page
// fault per page on first touch, more than filling it does: each thread keeps one set of these
// between casters and lends it to the next, so an array declared here is reused with no more ado
// (on maps of up to kMaxCellsKept cells; a larger one frees them as it goes).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "terrain/lightmap/GridCells.h"

namespace shadow_caster {

struct Buffers {
    struct Corners {
        const D3DXVECTOR3* p0;
        const D3DXVECTOR3* p1;
        const D3DXVECTOR3* p2;
    };
    // What the walk knows of a binned triangle: its cell range, the highest point it can be hit
    // at, and the corners whose grid points' downward rays it must be tested against (bit k for
    // corner k).
    struct Placement {
        Corners corners;
        int patch;
        std::uint16_t i0, i1, j0, j1;
        float top;
        std::uint8_t downCorners;
    };
    // What a shadow ray's walk reads of a grid cell besides its corner heights (GridCells): per
    // face the squared vertical clearance that rules out a hit, the patch, and bit k when face k
    // is tested from the corner heights.
    struct WalkCell {
        float margin[2];
        std::int16_t patch;
        std::uint8_t faces;
    };
    // The binned triangles, cell after cell, as columns the four-lane test loads directly:
    // coordinate[3 * corner + axis][entry]. Every column ends with a lane's worth of padding.
    struct Entries {
        std::array<std::vector<float>, 9> coordinate;
        std::vector<int> patch;
        std::vector<std::uint8_t> downCorners;
        void Resize(size_t count);
    };

    // The grid cells, the patch under each grid point and the downward rays' ground depend on
    // the meshes only, not on the sun: the meshes they were made from (see ShadowCaster::MeshesKey),
    // so that a light map cast again for another sun over the same meshes keeps them.
    std::vector<unsigned long long> meshesKey;
    GridCells grid;
    std::vector<WalkCell> walkCells;      // per cell
    std::vector<std::uint8_t> gridDown;   // per cell: bit 3 * face + corner for each downward ray to cast
    std::vector<int> patchUnder;          // per grid point; -1 outside every patch's cells
    std::vector<int> cellStart;           // cell c's binned triangles: entries [cellStart[c], cellStart[c + 1])
    Entries entries;
    std::vector<float> blockTop;          // the same over blocks of cells
    std::vector<float> aheadTop;          // per cell: the highest top of the cells a ray starting there can reach
    std::vector<float> ground;            // per grid point: the downward ray's distance; NaN for none
    std::vector<Placement> placements;    // scratch while binning
    std::vector<float> framedTop;         // per cell in a frame of empty ones (see FramedCell): the highest point a ray can be hit at
    std::vector<float> squareTop;         // per framed cell: the highest top of the kChunkBox square from it on
};

}  // namespace shadow_caster
