// What an erosion run leaves besides the new heights, cell by cell in the height map's order:
// how much water passed through each cell (flow) and how much ground it gained (deposition).
#pragma once

#include <vector>

struct ErosionMaps {
    int width = 0;
    int height = 0;
    std::vector<float> flow;        // water volume that left the cell over the whole run
    std::vector<float> deposition;  // height gained over the run, 0 where the ground was lowered

    bool Empty() const { return flow.empty(); }
    float FlowAt(int x, int z) const { return flow[static_cast<std::size_t>(z) * width + x]; }
    float DepositionAt(int x, int z) const { return deposition[static_cast<std::size_t>(z) * width + x]; }
};
