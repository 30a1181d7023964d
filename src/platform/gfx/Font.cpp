// ID3DXFont over FontFace and GlyphAtlas: lays text out in the caller's rectangle by the
// DrawText format bits and hands each glyph to a sprite as a blended quad, either the caller's
// (joining its batch and transform) or one of its own drawn at once.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/FontFace.h"
#include "platform/gfx/GlyphAtlas.h"
#include "platform/gfx/Sprite.h"

namespace {

// The width is the sum of the characters' advances, and Layout has to keep the two in step, since
// Draw aligns the line by it.
struct TextLine {
    std::u32string characters;
    int width = 0;
};

class Font final : public ID3DXFont {
public:
    // The atlas is built from the face member because loaded has already been moved from. Members
    // are initialised in declaration order, so face must stay declared before atlas.
    Font(IDirect3DDevice9* device, std::unique_ptr<FontFace> loaded)
        : device(device), face(std::move(loaded)), atlas(device, *face)
    {
        device->AddRef();
    }

    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override
    {
        if (!text)
            return 0;
        // A count stops at a terminator too, so a count past the text never reads beyond it.
        std::u32string characters;
        // A negative count reads up to the terminator.
        for (size_t i = 0; (count < 0 || i < static_cast<size_t>(count)) && text[i] != L'\0'; ++i)
            characters.push_back(static_cast<char32_t>(text[i]));
        return Draw(sprite, characters, rect, format, color);
    }

    INT DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override
    {
        if (!text)
            return 0;
        // 8-bit text is read as Latin-1, the "C" locale's single-byte characters.
        std::u32string characters;
        // The cast through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes character
        // 0xE9 and not a sign-extended value.
        for (size_t i = 0; (count < 0 || i < static_cast<size_t>(count)) && text[i] != '\0'; ++i)
            characters.push_back(static_cast<char32_t>(static_cast<unsigned char>(text[i])));
        return Draw(sprite, characters, rect, format, color);
    }

    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    ~Font() override
    {
        SafeRelease(ownSprite);
        SafeRelease(device);
    }

    // A character without a glyph counts as zero, just as Draw skips it without moving the pen, so
    // measured and drawn widths agree.
    int Advance(char32_t character)
    {
        const AtlasGlyph* glyph = atlas.Find(character);
        return glyph ? glyph->advance : 0;
    }

    std::vector<TextLine> Layout(const std::u32string& text, DWORD format, int boxWidth)
    {
        // Starts with one line, so empty text still measures one line high.
        std::vector<TextLine> lines(1);
        const bool singleLine = (format & DT_SINGLELINE) != 0;
        const bool wrap = (format & DT_WORDBREAK) != 0 && !singleLine;
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            // A carriage return is dropped, so "\r\n" makes one break. With DT_SINGLELINE a line
            // feed is dropped as well.
            if (c == U'\r' || c == U'\n') {
                if (!singleLine && c == U'\n')
                    lines.emplace_back();
                continue;
            }
            TextLine& line = lines.back();
            const int advance = Advance(c);
            // With advances of 10 and a box of 50, "ab cdef" overflows at 'e': "cd" moves down,
            // the space is dropped, and the lines become "ab" and "cdef". Without a space,
            // "abcdef" breaks before 'f'. A space itself may hang over the edge, and an empty line
            // takes its first character however wide it is.
            if (wrap && line.width + advance > boxWidth && !line.characters.empty() && c != U' ') {
                // Move the unfinished word to a new line when the line has an earlier space.
                const size_t space = line.characters.find_last_of(U' ');
                TextLine next;
                if (space != std::u32string::npos) {
                    next.characters = line.characters.substr(space + 1);
                    line.characters.erase(space);
                    line.width = 0;
                    for (const char32_t kept : line.characters)
                        line.width += Advance(kept);
                    for (const char32_t moved : next.characters)
                        next.width += Advance(moved);
                }
                lines.push_back(std::move(next));
            }
            // Goes through lines.back() again because push_back may have moved the lines, leaving
            // the reference above dangling; the character also belongs to the new line after a
            // wrap.
            lines.back().characters.push_back(c);
            lines.back().width += advance;
        }
        return lines;
    }

    INT Draw(ID3DXSprite* sprite, const std::u32string& text, RECT* rect, DWORD format, D3DCOLOR color)
    {
        RECT box = rect ? *rect : RECT{0, 0, 0, 0};
        if (!rect)
            format |= DT_NOCLIP;
        const int lineHeight = face->LineHeight();
        const std::vector<TextLine> lines = Layout(text, format, box.right - box.left);
        const int textHeight = static_cast<int>(lines.size()) * lineHeight;
        int widest = 0;
        for (const TextLine& line : lines)
            widest = std::max(widest, line.width);
        // Measures without touching a sprite. Left and top stay as given; with left 10 and a
        // widest line of 80, right becomes 90. Wrapping has already used the width that came in.
        if (format & DT_CALCRECT) {
            if (rect) {
                rect->right = rect->left + widest;
                rect->bottom = rect->top + textHeight;
            }
            return textHeight;
        }

        int top = box.top;
        // In a box from 0 to 100, text 40 high starts at 60 for DT_BOTTOM and at 30 for
        // DT_VCENTER; DT_BOTTOM wins if both are set. Text taller than the box starts above it.
        if (format & DT_BOTTOM)
            top = box.bottom - textHeight;
        else if (format & DT_VCENTER)
            top = box.top + (box.bottom - box.top - textHeight) / 2;

        // The cast is unchecked, so the caller's sprite must be this library's Sprite.
        Sprite* target = sprite ? static_cast<Sprite*>(sprite) : OwnSprite();
        if (!target)
            return 0;
        // A sprite that is already begun stays open for its caller; End below matches only a Begin
        // made here.
        const bool beginHere = !target->IsBegun();
        if (beginHere && FAILED(target->Begin(D3DXSPRITE_ALPHABLEND)))
            return 0;
        const bool clip = (format & DT_NOCLIP) == 0;
        int lineTop = top;
        for (const TextLine& line : lines) {
            int pen = box.left;
            if (format & DT_CENTER)
                pen = box.left + (box.right - box.left - line.width) / 2;
            else if (format & DT_RIGHT)
                pen = box.right - line.width;
            const int baseline = lineTop + face->Ascent();
            for (const char32_t c : line.characters) {
                const AtlasGlyph* glyph = atlas.Find(c);
                if (!glyph)
                    continue;
                // A glyph without a page draws nothing but still moves the pen.
                if (glyph->page)
                    DrawGlyph(*target, *glyph, pen + glyph->left, baseline - glyph->top, clip ? &box : nullptr, color);
                pen += glyph->advance;
            }
            lineTop += lineHeight;
        }
        if (beginHere)
            target->End();
        const bool offsetFromTop = (format & (DT_VCENTER | DT_BOTTOM)) != 0;
        // The height is measured from the top of the box when the text is moved down: 40 high and
        // centred in 100 returns 30 + 40 = 70.
        return offsetFromTop ? (top - box.top) + textHeight : textHeight;
    }

    // Clips by trimming the atlas rectangle and moving the corner by the same amount, so the
    // visible pixels keep their place. A glyph 10 wide at x = -3 with the clip starting at 0 loses
    // 3 columns and is drawn 7 wide at 0.
    static void DrawGlyph(Sprite& sprite, const AtlasGlyph& glyph, int x, int y, const RECT* clip, D3DCOLOR color)
    {
        RECT source = glyph.source;
        if (clip) {
            const int width = source.right - source.left;
            const int height = source.bottom - source.top;
            const int cutLeft = std::max(0, static_cast<int>(clip->left) - x);
            const int cutTop = std::max(0, static_cast<int>(clip->top) - y);
            const int cutRight = std::max(0, x + width - static_cast<int>(clip->right));
            const int cutBottom = std::max(0, y + height - static_cast<int>(clip->bottom));
            // Nothing is left once the cuts cover the width or height; going on would give an
            // empty or inverted rectangle.
            if (cutLeft + cutRight >= width || cutTop + cutBottom >= height)
                return;
            source = {source.left + cutLeft, source.top + cutTop, source.right - cutRight, source.bottom - cutBottom};
            x += cutLeft;
            y += cutTop;
        }
        sprite.DrawBlended(glyph.page, source, static_cast<float>(x), static_cast<float>(y), color);
    }

    // Made on first use and then kept until the font is destroyed. Draw returns 0 while it is
    // null, and the next call tries again.
    Sprite* OwnSprite()
    {
        if (!ownSprite)
            Sprite::Create(device, &ownSprite);
        return ownSprite;
    }

    IDirect3DDevice9* device;
    std::unique_ptr<FontFace> face;
    GlyphAtlas atlas;
    Sprite* ownSprite = nullptr;
};

// Encodes one to three bytes by value: U+00E9 becomes C3 A9 and U+4E2D becomes E4 B8 AD. A null
// name gives an empty string.
std::string FaceNameToUtf8(LPCWSTR name)
{
    std::string out;
    for (; name && *name; ++name) {
        const auto c = static_cast<char32_t>(*name);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | ((c >> 12) & 0x0F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

// The unnamed parameters have no effect on the font. The output pointer is cleared before the
// other checks, so it is null after a later failure, and a weight of 0 is taken as FW_NORMAL.
HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT, UINT weight, UINT, BOOL italic, DWORD, DWORD,
                        DWORD, DWORD, LPCWSTR faceName, ID3DXFont** font)
{
    if (!font)
        return D3DERR_INVALIDCALL;
    *font = nullptr;
    if (!device)
        return D3DERR_INVALIDCALL;
    std::string error;
    std::unique_ptr<FontFace> face =
        FontFace::Open(FaceNameToUtf8(faceName), height, static_cast<int>(weight ? weight : FW_NORMAL), italic != FALSE,
                       error);
    if (!face) {
        std::fprintf(stderr, "D3DXCreateFontW: %s\n", error.c_str());
        return E_FAIL;
    }
    *font = new (std::nothrow) Font(device, std::move(face));
    return *font ? D3D_OK : E_OUTOFMEMORY;
}
