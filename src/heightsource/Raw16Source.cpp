// .raw: 16-bit little-endian unsigned samples, square, the side from the length: the form
// common engines import and export. 0 is the lowest height and 65535 the highest, as in our own
// height.raw, so a terrain taken out and brought back keeps its heights.
#include "heightsource/SourceReaders.h"

bool ReadRaw16(const Bytes& bytes, HeightSource& source, std::string& reason)
{
    if (bytes.size() % 2 != 0) {
        reason = "its length (" + std::to_string(bytes.size()) + " bytes) is not a whole number of 16-bit samples";
        return false;
    }
    const int side = SquareSide(bytes.size() / 2);
    if (side == 0) {
        reason = "its length (" + std::to_string(bytes.size()) + " bytes) is not a square of 16-bit samples from 2 x 2 to " +
                 std::to_string(kMaxSourceSide) + " x " + std::to_string(kMaxSourceSide);
        return false;
    }
    source.grid.width = source.grid.height = side;
    source.grid.values.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < source.grid.values.size(); ++i)
        source.grid.values[i] = static_cast<float>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    source.low = 0.0f;
    source.high = 65535.0f;
    source.unit = "16-bit steps";
    return true;
}
