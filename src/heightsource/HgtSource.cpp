// SRTM .hgt tiles: big-endian signed 16-bit metres, 1201 x 1201 (3 arc-seconds) or 3601 x 3601
// (1 arc-second), the size known from the length alone. Voids (-32768) are filled from their
// neighbours outward from the known cells, so a hole of any size is filled in one pass over it.
#include <cstdint>
#include <deque>

#include "heightsource/SourceReaders.h"

namespace {

constexpr int kVoid = -32768;

// Each void takes the mean of its already known or filled neighbours (of eight), in the order a
// breadth-first walk from the known cells reaches them.
int FillVoids(HeightGrid& grid, std::vector<bool>& known)
{
    const int w = grid.width, h = grid.height;
    std::deque<int> queue;
    std::vector<bool> queued(known);
    const auto enqueueNeighbours = [&](int cell) {
        const int x = cell % w, y = cell / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const int n = ny * w + nx;
                if (!queued[n]) {
                    queued[n] = true;
                    queue.push_back(n);
                }
            }
    };
    for (int cell = 0; cell < w * h; ++cell)
        if (known[cell])
            enqueueNeighbours(cell);
    int filled = 0;
    while (!queue.empty()) {
        const int cell = queue.front();
        queue.pop_front();
        const int x = cell % w, y = cell / w;
        double sum = 0.0;
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[ny * w + nx])
                    continue;
                sum += grid.values[ny * w + nx];
                ++count;
            }
        grid.values[cell] = static_cast<float>(sum / count);
        known[cell] = true;
        ++filled;
        enqueueNeighbours(cell);
    }
    return filled;
}

}  // namespace

bool ReadHgt(const Bytes& bytes, HeightSource& source, std::string& reason)
{
    int side = 0;
    for (const int tile : {1201, 3601})
        if (bytes.size() == static_cast<std::size_t>(tile) * tile * 2)
            side = tile;
    if (side == 0) {
        reason = "its length (" + std::to_string(bytes.size()) +
                 " bytes) is neither a 1201 x 1201 nor a 3601 x 3601 tile of 16-bit samples";
        return false;
    }
    HeightGrid& grid = source.grid;
    grid.width = grid.height = side;
    grid.values.assign(static_cast<std::size_t>(side) * side, 0.0f);
    std::vector<bool> known(grid.values.size());
    bool anyKnown = false;
    for (std::size_t i = 0; i < grid.values.size(); ++i) {
        const int metres = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]));
        known[i] = metres != kVoid;
        anyKnown = anyKnown || known[i];
        if (known[i])
            grid.values[i] = static_cast<float>(metres);
    }
    if (!anyKnown) {
        reason = "every cell is a void (-32768): the tile holds no height";
        return false;
    }
    source.filledVoids = FillVoids(grid, known);
    MeasureRange(grid, source.low, source.high);
    source.unit = "m";
    return true;
}
