// Rendered glyphs packed into textures: white texels whose alpha is the glyph's coverage, so a
// sprite modulating by the text colour and blending by alpha draws the text.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/FontFace.h"

struct AtlasGlyph {
    IDirect3DTexture9* page = nullptr;  // null for a glyph without pixels (a space)
    RECT source{};
    int left = 0;
    int top = 0;
    int advance = 0;
};

class GlyphAtlas {
public:
    GlyphAtlas(IDirect3DDevice9* device, FontFace& face);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Null when the glyph cannot be rendered or stored.
    const AtlasGlyph* Find(char32_t character);

private:
    bool Place(const GlyphBitmap& bitmap, AtlasGlyph& glyph);

    IDirect3DDevice9* device;
    FontFace& face;
    std::vector<IDirect3DTexture9*> pages;
    // Shelf packing on the newest page: glyphs fill a row left to right, rows go down.
    int penX = 0;
    int penY = 0;
    int rowHeight = 0;
    std::unordered_map<char32_t, AtlasGlyph> glyphs;
};
