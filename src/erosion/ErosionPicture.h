// The erosion's maps made small for a person to look at: side x side shares from 0 to 1, flow on
// a log scale against the strongest, deposition against the most laid down anywhere.
#pragma once

#include <vector>

#include "erosion/ErosionMaps.h"

struct ErosionPicture {
    int side = 0;
    std::vector<float> flow;        // side x side, row by row
    std::vector<float> deposition;
};

ErosionPicture PictureOf(const ErosionMaps& maps, int side);
