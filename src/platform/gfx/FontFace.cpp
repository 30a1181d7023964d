// fontconfig picks the file the way a desktop would ("Arial" becomes a metric-compatible face
// such as Liberation Sans); FreeType sizes it so that ascender + descender make the requested
// cell height, as Windows fonts with a positive height do.
#include "platform/gfx/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <cstdlib>
#include <cstring>

// Turns a family name, height, weight and slant into a sized FreeType face, then renders its
// characters one at a time into bitmaps the caller owns. Open takes the closest file from
// FindFontFile, loads and sizes it and reads the line metrics; Render works on that same face.
// Handles owns both FreeType objects, so an early return from Open frees whatever was already
// created.
struct FontFace::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Handles()
    {
        // FT_Done_FreeType also destroys the faces still open in its library, so the face has to
        // go first; the other order would free it twice.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

struct FoundFile {
    std::string path;
    int index = 0;
    // On fontconfig's own scale, where regular is 80 and bold 200, not the 400 and 700 that
    // callers pass.
    int weight = FC_WEIGHT_REGULAR;
};

bool FindFontFile(const std::string& family, int weight, bool italic, FoundFile& found)
{
    // The process-wide configuration, loaded once; null below means that one.
    if (!FcInit())
        return false;
    FcConfig* config = nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    bool ok = false;
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            // The string belongs to the match, so it is copied before that pattern is destroyed.
            found.path = reinterpret_cast<const char*>(path);
            FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
            FcPatternGetInteger(match, FC_WEIGHT, 0, &found.weight);
            ok = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
}

// FreeType measures in 26.6 fixed point, 64 units to a pixel; adding 32 before the shift rounds to
// the nearest. 100 units (1.56 pixels) give 132 >> 6 = 2.
int RoundedPixels(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

}  // namespace

// Defined here because unique_ptr needs the complete Handles to delete it.
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const std::string& family, int height, int weight, bool italic,
                                         std::string& error)
{
    if (height == 0)
        height = 16;
    FoundFile found;
    if (!FindFontFile(family.empty() ? "sans-serif" : family, weight, italic, found)) {
        error = "fontconfig finds no face for \"" + family + "\"";
        return nullptr;
    }
    std::unique_ptr<FontFace> made(new FontFace());
    made->handles = std::make_unique<Handles>();
    made->file = found.path;
    if (FT_Init_FreeType(&made->handles->library) != 0) {
        error = "FreeType cannot start";
        return nullptr;
    }
    if (FT_New_Face(made->handles->library, found.path.c_str(), found.index, &made->handles->face) != 0) {
        error = "FreeType cannot open " + found.path;
        return nullptr;
    }
    FT_Face face = made->handles->face;
    FT_Size_RequestRec request{};
    // REAL_DIM fits ascender minus descender to the height, NOMINAL fits the em square, so 16 and
    // -16 usually give letters of different size.
    request.type = height > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = static_cast<FT_Long>(std::abs(height)) << 6;
    if (FT_Request_Size(face, &request) != 0) {
        error = "FreeType cannot size " + found.path;
        return nullptr;
    }
    made->ascent = RoundedPixels(face->size->metrics.ascender);
    // The descender is negative below the baseline, so subtracting it adds its depth: 13 - (-3) =
    // 16.
    made->lineHeight = made->ascent - RoundedPixels(face->size->metrics.descender);
    // A bold request answered with a regular file is thickened, as Windows synthesises bold.
    made->embolden = weight >= 600 && found.weight < FC_WEIGHT_DEMIBOLD;
    return made;
}

bool FontFace::Render(char32_t character, GlyphBitmap& glyph)
{
    FT_Face face = handles->face;
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return false;
    // Has to precede rendering, since it reshapes the outline; it also widens the advance read
    // below.
    if (embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.advance = RoundedPixels(face->glyph->advance.x);
    // Replaces what an earlier glyph left; a pixel mode that neither branch below handles stays at
    // zero coverage.
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(&glyph.coverage[static_cast<size_t>(y) * glyph.width], row, static_cast<size_t>(glyph.width));
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Eight pixels to a byte, leftmost in the high bit: x = 10 reads byte 1 with mask
            // 0x20.
            for (int x = 0; x < glyph.width; ++x)
                glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        }
    }
    return true;
}
