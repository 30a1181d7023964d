// HeightMap: storage, loading from a grey image, generation, combination, export to a grey
// texture, each ending with its log line. The noise arithmetic lives in ValueNoise.
#include "heightfield/HeightMap.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "diagnostics/Logger.h"
#include "heightfield/ValueNoise.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/TextureFileProblem.h"
#include "threads/ThreadPool.h"

namespace {

// Elevations are held as 32-bit floats, and the byte count must itself fit in 32 bits.
constexpr std::uint64_t kMaxHeightBytes = 0xFFFFFFFFull;

float* AllocateElevations(int width, int height)
{
    if (width < 0 || height < 0)
        return nullptr;
    const std::uint64_t cells = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (cells * sizeof(float) > kMaxHeightBytes)
        return nullptr;
    return new (std::nothrow) float[cells]();
}

// One step of measuring: a value replaces an extreme only when strictly beyond it, so the first
// of equal values (+0 before -0) stays, and NaN never replaces one.
void FoldExtremes(float v, float& lowest, float& highest)
{
    if (lowest > v)
        lowest = v;
    if (highest < v)
        highest = v;
}

std::size_t CellCount(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::size_t RowOffset(int row, int width)
{
    return CellCount(row, width);
}

// value / ceiling as the single-precision shape factor; a zero ceiling means a flat map, not NaN.
float Normalised(float value, float ceiling)
{
    return ceiling != 0.0f ? value / ceiling : 0.0f;
}

// The grey byte of an elevation: truncated, clamped to 0..255; NaN gives 0.
BYTE GreyLevel(float elevation, float maxHeight)
{
    const float level = elevation / maxHeight * 255.0f;
    if (!(level >= 0.0f))
        return 0;
    if (level >= 255.0f)
        return 255;
    return static_cast<BYTE>(level);
}

// Releases the texture on every way out, exceptions included.
class TextureHolder {
public:
    TextureHolder() = default;
    TextureHolder(const TextureHolder&) = delete;
    TextureHolder& operator=(const TextureHolder&) = delete;
    ~TextureHolder() { SafeRelease(texture); }

    IDirect3DTexture9** Address() { return &texture; }
    IDirect3DTexture9* Get() const { return texture; }
    IDirect3DTexture9* Detach() { return std::exchange(texture, nullptr); }

private:
    IDirect3DTexture9* texture = nullptr;
};

// The part of a width × height grid that level 0 of the texture really covers; a lock can
// never be read or written past its own surface.
struct CoveredArea {
    int columns;
    int rows;
};

CoveredArea CoveredBy(IDirect3DTexture9* texture, int width, int height)
{
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_L8)
        return {0, 0};
    return {static_cast<int>(std::min<std::uint64_t>(desc.Width, static_cast<std::uint64_t>(width))),
            static_cast<int>(std::min<std::uint64_t>(desc.Height, static_cast<std::uint64_t>(height)))};
}

}  // namespace

HeightMap::HeightMap(int width, int height, float maxHeight)
    : width(0), height(0), maxHeight(maxHeight), lowest(0.0f), highest(0.0f), heights(nullptr)
{
    LOG_DEBUG("HeightMap constructer called. Size: " << width << "," << height << " Max height: " << maxHeight);
    heights = AllocateElevations(width, height);
    if (!heights) {
        // The size stays 0 x 0 so that every reader of the fields sees a map without cells.
        LOG_ERROR("Error initializing heightmap");
        return;
    }
    this->width = width;
    this->height = height;
}

HeightMap::~HeightMap()
{
    delete[] heights;
    heights = nullptr;
}

void HeightMap::MeasureExtremes()
{
    lowest = maxHeight;
    highest = 0.0f;
    const std::size_t cells = CellCount(width, height);
    for (std::size_t i = 0; i < cells; ++i)
        FoldExtremes(heights[i], lowest, highest);
}

HRESULT HeightMap::LoadFromImage(IDirect3DDevice9* device, const char* fileName)
{
    if (!heights)
        return E_FAIL;
    const std::size_t cells = CellCount(width, height);
    std::fill(heights, heights + cells, 0.0f);

    HRESULT result = S_OK;
    try {
        TextureHolder texture;
        D3DXIMAGE_INFO info{};
        if (FAILED(D3DXCreateTextureFromFileExA(device, fileName, static_cast<UINT>(width), static_cast<UINT>(height),
                                                1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, &info, nullptr, texture.Address()))) {
            // The world is flat without it; say which file and why, where the user looks.
            LOG_ERROR("Failed to load height map image: " << (fileName ? fileName : "(null)") << ": "
                                                          << LastTextureFileProblem());
            return E_FAIL;
        }
        const CoveredArea area = CoveredBy(texture.Get(), width, height);
        D3DLOCKED_RECT locked{};
        if (FAILED(texture.Get()->LockRect(0, &locked, nullptr, 0)) || !locked.pBits)
            return E_FAIL;
        const auto* pixels = static_cast<const BYTE*>(locked.pBits);
        for (int r = 0; r < area.rows; ++r) {
            const BYTE* row = pixels + static_cast<std::ptrdiff_t>(r) * locked.Pitch;
            float* elevations = heights + RowOffset(r, width);
            for (int c = 0; c < area.columns; ++c)
                elevations[c] = value_noise::LevelElevation(row[c], maxHeight);
        }
        texture.Get()->UnlockRect(0);
    } catch (const std::exception&) {
        // Partly read data is measured and logged like a whole image, but the load is not
        // reported as a success.
        LOG_ERROR("Error loading height map data");
        result = E_FAIL;
    }

    MeasureExtremes();
    LOG_INFO("New height map created. Height min: " << lowest << " max: " << highest);
    return result;
}

bool HeightMap::AdoptElevations(const std::vector<float>& elevations)
{
    if (!heights || elevations.size() != CellCount(width, height))
        return false;
    std::copy(elevations.begin(), elevations.end(), heights);
    MeasureExtremes();
    LOG_INFO("New height map created. Height min: " << lowest << " max: " << highest);
    return true;
}

int HeightMap::GenerateRandom(int seed, float scale, float persistence, int octaves)
{
    return GenerateRandom(seed, scale, persistence, octaves, SharedThreadPool());
}

int HeightMap::GenerateRandom(int seed, float scale, float persistence, int octaves, ThreadPool& pool)
{
    if (!heights)
        return 0;
    float levels[256];
    for (int q = 0; q < 256; ++q)
        levels[q] = value_noise::LevelElevation(q, maxHeight);
    // Each band of rows is summed, quantised and measured by one thread, from its own zeroed
    // cells; the bands' extremes are then taken in row order, as one pass over the map takes them.
    constexpr int kBandRows = 64;
    const int bands = (height + kBandRows - 1) / kBandRows;
    struct Extremes {
        float lowest, highest;
    };
    std::vector<Extremes> bandExtremes(static_cast<std::size_t>(std::max(bands, 0)));
    const std::vector<value_noise::AxisSample> columns = value_noise::SampleColumns(width, scale, octaves);
    pool.ForEach(bands, [&](int band) {
        const int rowBegin = band * kBandRows, rowEnd = std::min(height, rowBegin + kBandRows);
        float* first = heights + static_cast<std::size_t>(rowBegin) * static_cast<std::size_t>(width);
        float* end = heights + static_cast<std::size_t>(rowEnd) * static_cast<std::size_t>(width);
        std::fill(first, end, 0.0f);
        value_noise::AccumulateOctaveRows(heights, width, height, rowBegin, rowEnd, seed, scale, persistence, octaves,
                                          columns);
        Extremes& extremes = bandExtremes[static_cast<std::size_t>(band)];
        extremes = {maxHeight, 0.0f};
        for (float* cell = first; cell != end; ++cell) {
            *cell = levels[value_noise::QuantiseToLevel(*cell)];
            FoldExtremes(*cell, extremes.lowest, extremes.highest);
        }
    });
    lowest = maxHeight;
    highest = 0.0f;
    for (const Extremes& extremes : bandExtremes) {
        if (lowest > extremes.lowest)
            lowest = extremes.lowest;
        if (highest < extremes.highest)
            highest = extremes.highest;
    }
    LOG_INFO("New height map created. Height min: " << lowest << " max: " << highest);
    return 0;
}

void HeightMap::Combine(const HeightMap& other)
{
    if (!heights)
        return;
    // Cells the other map does not cover keep their elevation: a factor of 1 must not let the
    // division and multiplication by maxHeight move them by a rounding step.
    const int coveredRows = other.heights ? std::min(height, other.height) : 0;
    const int coveredColumns = other.heights ? std::min(width, other.width) : 0;
    for (int r = 0; r < coveredRows; ++r) {
        float* elevations = heights + RowOffset(r, width);
        const float* factors = other.heights + RowOffset(r, other.width);
        for (int c = 0; c < coveredColumns; ++c) {
            // Both are read before the write, so a map combined with itself squares its shape.
            const float own = Normalised(elevations[c], maxHeight);
            const float factor = Normalised(factors[c], other.maxHeight);
            elevations[c] = static_cast<float>(static_cast<double>(factor) * static_cast<double>(own) *
                                               static_cast<double>(maxHeight));
        }
    }
    MeasureExtremes();
    LOG_DEBUG("Height map combined. New height min: " << lowest << " max: " << highest);
}

HRESULT HeightMap::CreateTexture(IDirect3DDevice9* device, IDirect3DTexture9** texture) const
{
    TextureHolder created;
    const bool made = texture && heights &&
                      SUCCEEDED(D3DXCreateTexture(device, static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                                  D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_DEFAULT, created.Address()));
    D3DLOCKED_RECT locked{};
    if (!made || FAILED(created.Get()->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
        LOG_ERROR("Failed to create height map texture");
        return E_FAIL;
    }

    const CoveredArea area = CoveredBy(created.Get(), width, height);
    auto* pixels = static_cast<BYTE*>(locked.pBits);
    for (int r = 0; r < area.rows; ++r) {
        BYTE* row = pixels + static_cast<std::ptrdiff_t>(r) * locked.Pitch;
        const float* elevations = heights + RowOffset(r, width);
        for (int c = 0; c < area.columns; ++c)
            row[c] = GreyLevel(elevations[c], maxHeight);
    }
    created.Get()->UnlockRect(0);
    *texture = created.Detach();
    return S_OK;
}
