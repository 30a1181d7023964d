// The height grid as a layer of the edit history: four bytes (a float) per grid point.
#pragma once

#include "editor/EditLayer.h"
#include "editor/HeightBrush.h"

class HeightLayer final : public EditLayer {
public:
    explicit HeightLayer(const HeightField& field) : field(field) {}
    int Width() const override { return field.width; }
    int Height() const override { return field.height; }
    size_t BytesPerElement() const override { return sizeof(float); }
    bool Read(const GridRect& rect, unsigned char* out) override;
    bool Write(const GridRect& rect, const unsigned char* in) override;

private:
    HeightField field;
};
