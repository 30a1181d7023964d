// A grid of values kept in square tiles that exist only where something was written: a tile
// never written costs an empty vector, so hand work over a corner of a large map stays small.
#pragma once

#include <cstddef>
#include <vector>

template <typename T>
class SparseTiles {
public:
    static constexpr int kTileSide = 64;

    SparseTiles() = default;
    SparseTiles(int width, int height)
        : width(width), height(height), tilesWide((width + kTileSide - 1) / kTileSide),
          tilesHigh((height + kTileSide - 1) / kTileSide), tiles(static_cast<size_t>(tilesWide) * tilesHigh)
    {
    }

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return TileCount() == 0; }
    size_t TileCount() const
    {
        size_t count = 0;
        for (const std::vector<T>& tile : tiles)
            count += !tile.empty();
        return count;
    }
    size_t Bytes() const { return TileCount() * kTileSide * kTileSide * sizeof(T); }

    // The value at (x, z); null where its tile was never written.
    const T* Find(int x, int z) const
    {
        const std::vector<T>& tile = tiles[TileIndex(x, z)];
        return tile.empty() ? nullptr : &tile[CellIndex(x, z)];
    }
    // The value at (x, z), its tile made (every cell T{}) when missing.
    T& At(int x, int z)
    {
        std::vector<T>& tile = tiles[TileIndex(x, z)];
        if (tile.empty())
            tile.assign(static_cast<size_t>(kTileSide) * kTileSide, T{});
        return tile[CellIndex(x, z)];
    }
    // Calls visit(x, z, value) for every cell of the map inside a written tile.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (int ty = 0; ty < tilesHigh; ++ty) {
            for (int tx = 0; tx < tilesWide; ++tx) {
                const std::vector<T>& tile = tiles[static_cast<size_t>(ty) * tilesWide + tx];
                if (tile.empty())
                    continue;
                for (int z = ty * kTileSide; z < height && z < (ty + 1) * kTileSide; ++z)
                    for (int x = tx * kTileSide; x < width && x < (tx + 1) * kTileSide; ++x)
                        visit(x, z, tile[CellIndex(x, z)]);
            }
        }
    }

private:
    size_t TileIndex(int x, int z) const { return static_cast<size_t>(z / kTileSide) * tilesWide + x / kTileSide; }
    static size_t CellIndex(int x, int z) { return static_cast<size_t>(z % kTileSide) * kTileSide + x % kTileSide; }

    int width = 0;
    int height = 0;
    int tilesWide = 0;
    int tilesHigh = 0;
    std::vector<std::vector<T>> tiles;
};
