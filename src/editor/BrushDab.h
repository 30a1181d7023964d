// One application of a brush at one place: where (in grid coordinates, fractional), for how
// long (its share of the frame's time), and what the stroke fixed when it began.
#pragma once

struct BrushDab {
    float x = 0.0f;           // grid columns from the map's first column
    float z = 0.0f;           // grid rows from the map's first row
    float seconds = 0.0f;     // how much of the stroke's time this dab stands for
    bool invert = false;      // Shift held: raise lowers
    float flattenTo = 0.0f;   // the height under the cursor where the stroke began
    unsigned seed = 0;        // the stroke's own noise for roughen
};
