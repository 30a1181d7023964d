// One map the edit history can take copies of and put them back: the heights, a blend map, the
// light map. Elements are addressed as a grid; reading and writing a rectangle moves its
// elements row by row, packed, in the layer's own bytes.
#pragma once

#include <cstddef>

#include "editor/GridRect.h"

class EditLayer {
public:
    virtual ~EditLayer() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual size_t BytesPerElement() const = 0;
    // `rect` lies inside the layer; false when the layer cannot be reached now.
    virtual bool Read(const GridRect& rect, unsigned char* out) = 0;
    virtual bool Write(const GridRect& rect, const unsigned char* in) = 0;
};
