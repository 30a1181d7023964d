// Rows of the rectangle copied in and out of the height grid.
#include "editor/HeightLayer.h"

#include <cstring>

bool HeightLayer::Read(const GridRect& rect, unsigned char* out)
{
    // A rectangle that reaches past the grid is refused whole rather than clipped, since the
    // caller's buffer is laid out for the full rectangle.
    if (!field.Usable() || rect.Empty() || !(ClipToGrid(rect, field.width, field.height) == rect))
        return false;
    // The buffer is packed while grid rows lie field.width apart: columns 4 to 6 give 12 bytes a
    // row.
    const size_t rowBytes = static_cast<size_t>(rect.x1 - rect.x0 + 1) * sizeof(float);
    for (int z = rect.z0; z <= rect.z1; ++z, out += rowBytes)
        std::memcpy(out, field.heights + static_cast<size_t>(z) * field.width + rect.x0, rowBytes);
    return true;
}

// Writes straight into the grid the field points at; meshes, light map and height range are left
// to the caller.
bool HeightLayer::Write(const GridRect& rect, const unsigned char* in)
{
    if (!field.Usable() || rect.Empty() || !(ClipToGrid(rect, field.width, field.height) == rect))
        return false;
    const size_t rowBytes = static_cast<size_t>(rect.x1 - rect.x0 + 1) * sizeof(float);
    for (int z = rect.z0; z <= rect.z1; ++z, in += rowBytes)
        std::memcpy(field.heights + static_cast<size_t>(z) * field.width + rect.x0, in, rowBytes);
    return true;
}
