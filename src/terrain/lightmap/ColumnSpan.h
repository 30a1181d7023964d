// Columns [begin, end) of one row of a grid.
#pragma once

#include <vector>

struct ColumnSpan {
    int begin = 0;
    int end = 0;
};

using RowSpans = std::vector<ColumnSpan>;  // one per row
