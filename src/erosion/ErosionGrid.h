// The state an erosion run carries from step to step, as plain arrays over the grid (row z, then
// column x), and the one way its steps share rows out over the thread pool. Every pass writes
// only its own cells and reads what earlier passes wrote, so any number of threads gives the
// same bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class ThreadPool;

// The neighbour directions, in the order the flux arrays hold them.
enum Neighbour : int { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };
constexpr int kNeighbours = 4;

struct ErosionGrid {
    ErosionGrid(const float* heights, int width, int height);

    int width;
    int height;
    std::vector<float> ground;     // the terrain's height, what erosion changes
    std::vector<float> water;      // depth of water standing on each cell
    std::vector<float> sediment;   // soil the water of each cell carries, as a height
    std::vector<float> nextWater;  // the step's new depths, swapped in once every cell has its own
    std::vector<float> nextSediment;
    std::vector<float> flux;       // water leaving each cell towards each neighbour, per unit time
    std::vector<float> slope;      // the sine of the ground's slope, measured before the step
    std::vector<float> soilShare;  // soil carried per unit of water, before the step
    std::vector<float> slide;      // ground sliding from each cell towards each neighbour
    std::vector<float> flow;       // water that left each cell over the whole run
    std::vector<float> start;      // the ground before the run
    float floor;                   // the lowest ground at the start; erosion digs no deeper
    // Soil carried over the map's edge by each row in the step that ran last.
    std::vector<double> rowLoss;

    std::size_t Cells() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    std::size_t Index(int x, int z) const { return static_cast<std::size_t>(z) * width + x; }
};

// Runs rows(z0, z1) over bands of rows covering the grid, on every thread of the pool.
void ForEachRowBand(ThreadPool& pool, int height, const std::function<void(int z0, int z1)>& rows);
