// Lattice value noise: the integer hash, the cosine blend and the octave sum the generator
// runs. Writing elevations, measuring and logging are HeightMap's.
#include "heightfield/ValueNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "heightfield/HeightMap.h"

float IntegerNoise(int n)
{
    // Unsigned arithmetic gives the 32-bit wrap-around without undefined overflow.
    const std::uint32_t u = static_cast<std::uint32_t>(n);
    const std::uint32_t m = u ^ (u << 13);
    const std::uint32_t t = (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return static_cast<float>(1.0 - static_cast<double>(t) * 9.313225746154785e-10);
}

float CosineInterpolate(float a, float b, float t)
{
    return value_noise::Blend(a, b, value_noise::CosineWeight(t));
}

namespace value_noise {

float CosineWeight(float t)
{
    const float angle = t * 3.1415927f;
    const float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
    return (1.0f - cosine) * 0.5f;
}

float BinaryPower(float base, int exponent)
{
    float result = 1.0f;
    for (unsigned bits = exponent > 0 ? static_cast<unsigned>(exponent) : 0u; bits != 0; ) {
        if (bits & 1u)
            result *= base;
        bits >>= 1;
        if (bits != 0)
            base *= base;
    }
    return result;
}

int TruncateToInt(float value)
{
    if (value >= -2147483648.0f && value < 2147483648.0f)
        return static_cast<int>(value);
    return std::numeric_limits<int>::min();
}

float LevelElevation(int level, float maxHeight)
{
    return static_cast<float>(static_cast<double>(level) / 255.0 * static_cast<double>(maxHeight));
}

namespace {

// Columns handled together: their weights and two interpolated lattice rows stay on the stack
// and in the first-level cache, so no map size needs scratch memory.
constexpr int kBlockColumns = 256;

AxisSample SampleAxis(float scale, int position, int extent, float frequency)
{
    const float coordinate = scale * (static_cast<float>(position) / static_cast<float>(extent));
    const float scaled = frequency * coordinate;
    const int lattice = TruncateToInt(scaled);
    return {lattice, CosineWeight(scaled - static_cast<float>(lattice))};
}

// ix + 57 × iy + seed with 32-bit wrap-around; lattice rows are kept unsigned so that the row
// after iy is iy + 1 modulo 2^32, as n + 57 is in the hash index.
int LatticeIndex(int ix, std::uint32_t row, int seed)
{
    return static_cast<int>(static_cast<std::uint32_t>(ix) + 57u * row + static_cast<std::uint32_t>(seed));
}

int NextIndex(int n)
{
    return static_cast<int>(static_cast<std::uint32_t>(n) + 1u);
}

// CosineInterpolate(IntegerNoise(n), IntegerNoise(n + 1), tx) for every column of a block.
// Neighbouring columns mostly share their lattice cell or step to the next one, whose left
// value is the current right value, so most columns need no hash at all.
void InterpolateLatticeRow(const AxisSample* columns, int count, std::uint32_t row, int seed, float* out)
{
    int cellIndex = 0;
    float left = 0.0f;
    float right = 0.0f;
    for (int c = 0; c < count; ++c) {
        const int n = LatticeIndex(columns[c].lattice, row, seed);
        if (c == 0 || n != cellIndex) {
            left = (c != 0 && n == NextIndex(cellIndex)) ? right : IntegerNoise(n);
            right = IntegerNoise(NextIndex(n));
            cellIndex = n;
        }
        out[c] = Blend(left, right, columns[c].weight);
    }
}

// The two lattice rows a grid row blends between. Rows move forward one lattice row at a time
// for a positive scale, so the upper row usually becomes the next lower one.
class LatticeRowPair {
public:
    LatticeRowPair(const AxisSample* columns, int count, int seed) : columns(columns), count(count), seed(seed) {}

    void MoveTo(std::uint32_t row)
    {
        if (valid && row == lowerRow)
            return;
        if (valid && row == lowerRow + 1u) {
            std::swap(lower, upper);
        } else {
            InterpolateLatticeRow(columns, count, row, seed, lower);
        }
        InterpolateLatticeRow(columns, count, row + 1u, seed, upper);
        lowerRow = row;
        valid = true;
    }

    const float* Lower() const { return lower; }
    const float* Upper() const { return upper; }

private:
    const AxisSample* columns;
    int count;
    int seed;
    float rows[2][kBlockColumns];
    float* lower = rows[0];
    float* upper = rows[1];
    std::uint32_t lowerRow = 0;
    bool valid = false;
};

// `columns` are the block's columns' samples and `rows` the band's rows', for this octave.
void AccumulateBlockOctave(float* totals, int width, int rowBegin, int rowEnd, int firstColumn, int count, int seed,
                           const AxisSample* columns, const AxisSample* rows, float amplitude)
{
    LatticeRowPair lattice(columns, count, seed);
    for (int r = rowBegin; r < rowEnd; ++r) {
        const AxisSample row = rows[r - rowBegin];
        lattice.MoveTo(static_cast<std::uint32_t>(row.lattice));
        const float* lower = lattice.Lower();
        const float* upper = lattice.Upper();
        float* cells = totals + static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + firstColumn;
        for (int c = 0; c < count; ++c)
            cells[c] = cells[c] + Blend(lower[c], upper[c], row.weight) * amplitude;
    }
}

}  // namespace

std::vector<AxisSample> SampleColumns(int width, float scale, int octaves)
{
    std::vector<AxisSample> columns;
    columns.reserve(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(octaves, 0)));
    for (int k = 0; k < octaves; ++k) {
        const float frequency = BinaryPower(2.0f, k);
        for (int c = 0; c < width; ++c)
            columns.push_back(SampleAxis(scale, c, width, frequency));
    }
    return columns;
}

void AccumulateOctaveRows(float* totals, int width, int height, int rowBegin, int rowEnd, int seed, float scale,
                          float persistence, int octaves, const std::vector<AxisSample>& columns)
{
    if (rowEnd <= rowBegin || width <= 0 || octaves <= 0)
        return;
    const auto bandRows = static_cast<std::size_t>(rowEnd - rowBegin);
    std::vector<AxisSample> rows(bandRows * static_cast<std::size_t>(octaves));
    for (int k = 0; k < octaves; ++k) {
        const float frequency = BinaryPower(2.0f, k);
        for (int r = rowBegin; r < rowEnd; ++r)
            rows[static_cast<std::size_t>(k) * bandRows + static_cast<std::size_t>(r - rowBegin)] =
                SampleAxis(scale, r, height, frequency);
    }
    int count = 0;
    for (int firstColumn = 0; firstColumn < width; firstColumn += count) {
        count = width - firstColumn < kBlockColumns ? width - firstColumn : kBlockColumns;
        for (int k = 0; k < octaves; ++k) {
            const AxisSample* blockColumns =
                &columns[static_cast<std::size_t>(k) * static_cast<std::size_t>(width) + static_cast<std::size_t>(firstColumn)];
            AccumulateBlockOctave(totals, width, rowBegin, rowEnd, firstColumn, count, seed, blockColumns,
                                  &rows[static_cast<std::size_t>(k) * bandRows], BinaryPower(persistence, k));
        }
    }
}

}  // namespace value_noise
