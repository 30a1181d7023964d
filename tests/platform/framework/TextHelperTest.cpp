// The text helper against a font and sprite that record what they are asked to do.
#include "platform/framework/DXUTTextHelper.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

// Notes Begin and End in the order they arrive, so a test can tell whether they were paired and
// how often. The other methods succeed without leaving a trace, because the helper's output is
// checked at the font.
struct RecordingSprite : ID3DXSprite {
    std::vector<std::string> calls;
    DWORD beginFlags = 0;
    HRESULT Begin(DWORD flags) override
    {
        beginFlags = flags;
        calls.push_back("begin");
        return S_OK;
    }
    HRESULT SetTransform(const D3DXMATRIX*) override { return S_OK; }
    HRESULT GetTransform(D3DXMATRIX*) override { return S_OK; }
    HRESULT Draw(IDirect3DTexture9*, const RECT*, const D3DXVECTOR3*, const D3DXVECTOR3*, D3DCOLOR) override
    {
        return S_OK;
    }
    HRESULT Flush() override { return S_OK; }
    HRESULT End() override
    {
        calls.push_back("end");
        return S_OK;
    }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }
};

// One drawing call as the font received it: x and y are the left and top of the rectangle passed
// in, and sprite is the batch the text was meant for.
struct Drawn {
    std::wstring text;
    LONG x, y;
    D3DCOLOR color;
    ID3DXSprite* sprite;
};

// DrawTextW serves both to measure and to draw. Measuring calls are answered but not recorded, so
// drawn holds just the text that would reach the screen, in drawing order.
struct RecordingFont : ID3DXFont {
    std::vector<Drawn> drawn;
    // Measures every character 10 pixels wide.
    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT, RECT* rect, DWORD format, D3DCOLOR color) override
    {
        // DT_CALCRECT asks for the size alone, so the rectangle is widened and nothing is stored:
        // "one two" has 7 characters and gives right = left + 70.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + 10 * static_cast<LONG>(std::wcslen(text));
            return 15;
        }
        // The text is copied into a wstring, so the record stays valid after the caller's buffer
        // is gone.
        drawn.push_back({text, rect->left, rect->top, color, sprite});
        return 15;
    }
    INT DrawTextA(ID3DXSprite*, LPCSTR, INT, RECT*, DWORD, D3DCOLOR) override { return 15; }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }
};

TEST(TextHelper, LinesStackDownFromTheInsertionPoint)
{
    auto* font = new RecordingFont;
    auto* sprite = new RecordingSprite;
    // The last argument is the line height: after a line at y = 5 the next one lands at 5 + 15 =
    // 20.
    CDXUTTextHelper text(font, sprite, 15);
    text.Begin();
    text.SetInsertionPos(5, 5);
    text.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(SUCCEEDED(text.DrawTextLine(L"first")));
    EXPECT_TRUE(SUCCEEDED(text.DrawFormattedTextLine(L"Triangles: %d, Vertices: %d", 12, 34)));
    // Moving the insertion point replaces both coordinates, so the third line goes to (100, 7) and
    // not to y = 35.
    text.SetInsertionPos(100, 7);
    EXPECT_TRUE(SUCCEEDED(text.DrawTextLine(L"moved")));
    text.End();

    ASSERT_EQ(font->drawn.size(), 3u);
    EXPECT_EQ(font->drawn[0].text, L"first");
    EXPECT_EQ(font->drawn[0].x, 5);
    EXPECT_EQ(font->drawn[0].y, 5);
    EXPECT_EQ(font->drawn[1].text, L"Triangles: 12, Vertices: 34");
    EXPECT_EQ(font->drawn[1].y, 20);
    EXPECT_EQ(font->drawn[2].x, 100);
    EXPECT_EQ(font->drawn[2].y, 7);
    for (const Drawn& d : font->drawn) {
        EXPECT_EQ(d.color, D3DCOLOR_ARGB(255, 255, 255, 0));
        EXPECT_EQ(d.sprite, sprite);
    }
    EXPECT_EQ(sprite->calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_TRUE(sprite->beginFlags & D3DXSPRITE_ALPHABLEND);
    font->Release();
    sprite->Release();
}

// Each line costs nine drawing calls, eight for the rim and one for the face, so two lines give 18
// records. The face has to come last or the rim would cover it.
TEST(TextHelper, AnOutlineIsTheLineAtTheEightNeighboursDrawnFirst)
{
    auto* font = new RecordingFont;
    auto* sprite = new RecordingSprite;
    CDXUTTextHelper text(font, sprite, 15);
    text.SetInsertionPos(5, 5);
    text.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 0.0f, 1.0f));
    text.SetOutlineColor(D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(SUCCEEDED(text.DrawTextLine(L"rim")));
    // This overload places the text by the rectangle, so its offsets are measured from (10, 40)
    // and not from the insertion point.
    RECT box{10, 40, 90, 60};
    EXPECT_TRUE(SUCCEEDED(text.DrawTextLine(box, DT_LEFT, L"boxed")));

    ASSERT_EQ(font->drawn.size(), 18u);
    // Records 0 to 8 belong to the first line and 9 to 17 to the boxed one; within each group
    // index 8 is the face.
    for (size_t line = 0; line < 2; ++line) {
        const LONG x = line == 0 ? 5 : 10, y = line == 0 ? 5 : 40;
        std::vector<std::pair<LONG, LONG>> offsets;
        for (size_t k = 0; k < 8; ++k) {
            const Drawn& rim = font->drawn[line * 9 + k];
            EXPECT_EQ(rim.color, D3DCOLOR_ARGB(255, 0, 0, 0));
            offsets.emplace_back(rim.x - x, rim.y - y);
        }
        EXPECT_EQ(offsets, (std::vector<std::pair<LONG, LONG>>{
                               {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
        const Drawn& face = font->drawn[line * 9 + 8];
        EXPECT_EQ(face.color, D3DCOLOR_ARGB(255, 255, 255, 0)) << "the text itself comes last, on top";
        EXPECT_EQ(face.x, x);
        EXPECT_EQ(face.y, y);
    }
    font->Release();
    sprite->Release();
}

// The fake font is 10 pixels per character, so a wrap width of 100 holds ten characters. "one two
// three" would need 130 and breaks after "two", while "three four" needs exactly 100 and still
// fits.
TEST(TextHelper, LinesWiderThanTheWrapWidthBreakAtSpacesAndStackDown)
{
    auto* font = new RecordingFont;
    auto* sprite = new RecordingSprite;
    CDXUTTextHelper text(font, sprite, 15);
    text.SetInsertionPos(5, 5);
    text.SetWrapWidth(100);
    EXPECT_TRUE(SUCCEEDED(text.DrawTextLine(L"one two three four")));
    // The middle word is 19 characters, 190 pixels, with no space to break at. It gets a line of
    // its own and is kept whole.
    EXPECT_TRUE(SUCCEEDED(text.DrawTextLine(L"a unbreakablewordhere b")));
    // Five wrapped lines precede this one, so it lands at 5 + 5 * 15 = 80; the insertion point
    // moves down per line drawn, not per call.
    EXPECT_TRUE(SUCCEEDED(text.DrawTextLine(L"fits")));

    std::vector<std::wstring> texts;
    std::vector<LONG> ys;
    for (const Drawn& d : font->drawn) {
        texts.push_back(d.text);
        ys.push_back(d.y);
        EXPECT_EQ(d.x, 5);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"one two", L"three four", L"a", L"unbreakablewordhere", L"b", L"fits"}));
    EXPECT_EQ(ys, (std::vector<LONG>{5, 20, 35, 50, 65, 80}));
    font->Release();
    sprite->Release();
}

// Drawing needs both objects and reports failure when either is missing, while Begin and End must
// cope with a null sprite. The one begin and end pair recorded comes from noFont, the one helper
// here that has a sprite.
TEST(TextHelper, WithoutFontOrSpriteNothingHappens)
{
    auto* font = new RecordingFont;
    auto* sprite = new RecordingSprite;
    CDXUTTextHelper noSprite(font, nullptr, 15);
    noSprite.Begin();
    EXPECT_TRUE(FAILED(noSprite.DrawTextLine(L"x")));
    noSprite.End();
    CDXUTTextHelper noFont(nullptr, sprite, 15);
    noFont.Begin();
    EXPECT_TRUE(FAILED(noFont.DrawTextLine(L"x")));
    EXPECT_TRUE(FAILED(noFont.DrawFormattedTextLine(L"%d", 1)));
    noFont.End();
    CDXUTTextHelper neither(nullptr, nullptr, 15);
    neither.Begin();
    EXPECT_TRUE(FAILED(neither.DrawTextLine(nullptr)));
    neither.End();
    EXPECT_TRUE(font->drawn.empty());
    EXPECT_EQ(sprite->calls, (std::vector<std::string>{"begin", "end"})) << "the sprite alone is begun and ended";
    font->Release();
    sprite->Release();
}

TEST(TextHelper, OverlongFormattedLineIsCutNotLost)
{
    auto* font = new RecordingFont;
    auto* sprite = new RecordingSprite;
    CDXUTTextHelper text(font, sprite, 15);
    const std::wstring longWord(2000, L'x');
    // %ls names a wide string on every platform, whereas the meaning of %s in wide formatting
    // differs between Windows and standard C.
    EXPECT_TRUE(SUCCEEDED(text.DrawFormattedTextLine(L"%ls", longWord.c_str())));
    ASSERT_EQ(font->drawn.size(), 1u);
    // 511 characters and a terminator make 512. The check is an upper bound, so the exact place of
    // the cut is left open.
    EXPECT_LE(font->drawn[0].text.size(), 511u);
    font->Release();
    sprite->Release();
}

}  // namespace
