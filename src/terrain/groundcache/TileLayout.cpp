// Tile layouts: the ground's texel density at some mip level, and a whole-texel origin.
#include "terrain/groundcache/TileLayout.h"

#include <algorithm>
#include <cmath>

namespace {

double TexelsPerCell(int size, int cells, double groundTexelsPerCell)
{
    const double room = size - 2 * TileBorder(size);
    double texelsPerCell = groundTexelsPerCell;
    while (texelsPerCell * cells > room)
        texelsPerCell /= 2.0;
    return texelsPerCell;
}

// Centres the patch's texels in the tile, moved to the nearest whole texel below.
double Origin(int size, int first, int cells, double texelsPerCell)
{
    return std::floor((size - texelsPerCell * cells) / 2.0 - first * texelsPerCell);
}

}  // namespace

TileLayout LayOutTile(int size, int x0, int cellsX, int z0, int cellsZ, double groundTexelsPerCell)
{
    TileLayout layout;
    layout.texelsPerCell = TexelsPerCell(size, std::max(cellsX, cellsZ), groundTexelsPerCell);
    layout.originX = Origin(size, x0, cellsX, layout.texelsPerCell);
    layout.originZ = Origin(size, z0, cellsZ, layout.texelsPerCell);
    return layout;
}

int TileSizeFor(double texelsAcross, int maxSize, int cells, double groundTexelsPerCell)
{
    const double wanted = std::min(texelsAcross, cells * groundTexelsPerCell);
    int size = kMinTileSize;
    while (size < maxSize && TexelsPerCell(size, cells, groundTexelsPerCell) * cells < wanted)
        size *= 2;
    return std::min(size, std::max(maxSize, kMinTileSize));
}
