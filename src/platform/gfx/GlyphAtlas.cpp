// Glyph pages of 512 x 512 texels, A8R8G8B8 in the managed pool, filled through locks like any
// texture, so the device uploads them lazily and the null device keeps them in memory.
#include "platform/gfx/GlyphAtlas.h"

#include <algorithm>

namespace {

// Renders each character on first use, packs its coverage into a texture page and answers later
// requests from a map. Find asks the face for the bitmap and hands it to Place, which advances a
// pen over the newest page and starts another when that one is full. The atlas holds a reference
// on the device but only borrows the face, which must outlive it.
constexpr int kPageSize = 512;
// Blank texels between glyphs keep linear filtering from bleeding neighbours in.
constexpr int kPadding = 1;

}  // namespace

GlyphAtlas::GlyphAtlas(IDirect3DDevice9* device, FontFace& face) : device(device), face(face)
{
    device->AddRef();
}

GlyphAtlas::~GlyphAtlas()
{
    for (IDirect3DTexture9*& page : pages)
        SafeRelease(page);
    SafeRelease(device);
}

const AtlasGlyph* GlyphAtlas::Find(char32_t character)
{
    const auto known = glyphs.find(character);
    if (known != glyphs.end())
        return &known->second;
    GlyphBitmap bitmap;
    if (!face.Render(character, bitmap))
        return nullptr;
    AtlasGlyph glyph;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    glyph.advance = bitmap.advance;
    // A glyph without pixels takes no room on a page but is still cached for its advance.
    if (bitmap.width > 0 && bitmap.height > 0 && !Place(bitmap, glyph))
        return nullptr;
    // Rehashing does not move map elements, so the returned pointer stays good as long as the
    // atlas lives.
    return &glyphs.emplace(character, glyph).first->second;
}

bool GlyphAtlas::Place(const GlyphBitmap& bitmap, AtlasGlyph& glyph)
{
    if (bitmap.width + 2 * kPadding > kPageSize || bitmap.height + 2 * kPadding > kPageSize)
        return false;
    // With penX at 480, a glyph 40 wide needs 480 + 42 = 522 texels and starts a new row.
    if (penX + bitmap.width + 2 * kPadding > kPageSize) {
        penX = 0;
        penY += rowHeight;
        rowHeight = 0;
    }
    // Tested after the row change, which may have pushed penY too far down for this glyph.
    if (pages.empty() || penY + bitmap.height + 2 * kPadding > kPageSize) {
        IDirect3DTexture9* page = nullptr;
        if (FAILED(device->CreateTexture(kPageSize, kPageSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &page,
                                         nullptr)))
            return false;
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(page->LockRect(0, &locked, nullptr, 0))) {
            // White everywhere, transparent until a glyph lands.
            for (int y = 0; y < kPageSize; ++y) {
                BYTE* row = static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
                for (int x = 0; x < kPageSize; ++x) {
                    row[x * 4 + 0] = 0xFF;
                    row[x * 4 + 1] = 0xFF;
                    row[x * 4 + 2] = 0xFF;
                    row[x * 4 + 3] = 0x00;
                }
            }
            page->UnlockRect(0);
        }
        pages.push_back(page);
        penX = 0;
        penY = 0;
        rowHeight = 0;
    }
    IDirect3DTexture9* page = pages.back();
    const RECT target{penX + kPadding, penY + kPadding, penX + kPadding + bitmap.width,
                      penY + kPadding + bitmap.height};
    D3DLOCKED_RECT locked{};
    if (FAILED(page->LockRect(0, &locked, &target, 0)))
        return false;
    for (int y = 0; y < bitmap.height; ++y) {
        // The lock covers only the target rectangle, so pBits is already the glyph's top left
        // texel.
        BYTE* row = static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (int x = 0; x < bitmap.width; ++x)
            row[x * 4 + 3] = bitmap.coverage[static_cast<size_t>(y) * bitmap.width + x];
    }
    page->UnlockRect(0);
    glyph.page = page;
    glyph.source = target;
    // The pen moves only after a successful copy, and by both paddings: a glyph 10 wide at penX 0
    // fills texels 1 to 10, and the next starts at 13.
    penX += bitmap.width + 2 * kPadding;
    rowHeight = std::max(rowHeight, bitmap.height + 2 * kPadding);
    return true;
}
