// Where a patch lies in its tile. A tile's texels line up with the texels of one mip level of
// the ground textures (as many to a grid cell, on the same grid), so that blending the grounds
// into a tile reads each ground texel whole instead of filtering between them, and the tile
// shows the grounds as sharp as the full blend does. Plain arithmetic, no device.
#pragma once

// Tiles are power-of-two squares with a border on every side, so that filtering and the lower
// mip levels of a tile read the ground beyond its patch rather than nothing.
constexpr int kMinTileSize = 16;
constexpr int TileBorder(int size) { return size / 16; }

struct TileLayout {
    // Tile texels to a grid cell: the ground's own at full detail, halved until the patch fits
    // inside the border.
    double texelsPerCell = 0.0;
    // Tile texel coordinate (0 .. size across the tile) of grid line 0; whole numbers, so that
    // tile texels and ground texels share their edges.
    double originX = 0.0;
    double originZ = 0.0;
};

// The layout of a tile `size` texels a side for the patch covering grid cells x0 .. x0 + cellsX
// by z0 .. z0 + cellsZ, where a grid cell spans `groundTexelsPerCell` ground texels at full
// detail.
TileLayout LayOutTile(int size, int x0, int cellsX, int z0, int cellsZ, double groundTexelsPerCell);

// The smallest tile, from kMinTileSize to `maxSize`, that puts at least `texelsAcross` texels
// across a patch `cells` grid cells wide (or all the ground's own detail, when that is less).
int TileSizeFor(double texelsAcross, int maxSize, int cells, double groundTexelsPerCell);
