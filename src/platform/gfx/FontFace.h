// A typeface found by name through fontconfig and rendered by FreeType at one pixel size:
// the metrics text layout needs and 8-bit coverage bitmaps of single glyphs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/system/Win32Types.h"

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen position to the bitmap's left edge
    int top = 0;      // from the baseline up to the bitmap's top edge
    int advance = 0;  // whole pixels
    std::vector<BYTE> coverage;  // rows top to bottom, `width` bytes each
};

class FontFace {
public:
    // height > 0: the cell height (ascent + descent) in pixels; height < 0: the em height.
    // weight: 400 normal, 700 bold, on the Windows scale. Null with a reason when no face
    // can be found or opened.
    static std::unique_ptr<FontFace> Open(const std::string& family, int height, int weight, bool italic,
                                          std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int Ascent() const { return ascent; }
    int LineHeight() const { return lineHeight; }
    const std::string& File() const { return file; }
    // False for a character the face cannot render; missing characters render the face's
    // replacement glyph.
    bool Render(char32_t character, GlyphBitmap& glyph);

private:
    FontFace() = default;

    struct Handles;
    std::unique_ptr<Handles> handles;
    std::string file;
    int ascent = 0;
    int lineHeight = 0;
    bool embolden = false;
};
