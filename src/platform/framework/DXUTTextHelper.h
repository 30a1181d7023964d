// Lines of HUD text: a font drawn through a sprite, one line under the other from an
// insertion point. Without a font or sprite every call does nothing and reports failure.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/D3DX9.h"

class CDXUTTextHelper {
public:
    CDXUTTextHelper(ID3DXFont* pFont, ID3DXSprite* pSprite, int nLineHeight);

    void SetInsertionPos(int x, int y) { m_pt.x = x; m_pt.y = y; }
    void SetForegroundColor(D3DXCOLOR clr) { m_clr = clr; }
    // A rim in this colour, one unit wide, drawn under every following line so that the text
    // stays readable over a background as bright as itself. Alpha 0, the default, draws none.
    void SetOutlineColor(D3DXCOLOR clr) { m_outline = clr; }
    // Lines wider than this, in the font's pixels before the sprite's transform, are broken at
    // spaces and go on one line height further down. 0, the default, never breaks a line.
    void SetWrapWidth(int width) { m_wrapWidth = width; }

    // Begins the sprite with alpha blending so glyph edges are smooth.
    void Begin();
    // Draws at the insertion point, then moves it down one line height.
    HRESULT DrawTextLine(LPCWSTR strMsg);
    // printf-style with wide format; the result is cut at 511 characters.
    HRESULT DrawFormattedTextLine(const WCHAR* strMsg, ...);
    // Draws inside rc with the given DT_ format, leaving the insertion point alone.
    HRESULT DrawTextLine(RECT& rc, DWORD dwFlags, LPCWSTR strMsg);
    void End();

private:
    HRESULT DrawOutlined(RECT rc, DWORD dwFlags, LPCWSTR strMsg);
    std::vector<std::wstring> BreakToWrapWidth(LPCWSTR strMsg) const;
    int TextWidth(const std::wstring& text) const;

    ID3DXFont* m_pFont;
    ID3DXSprite* m_pSprite;
    D3DXCOLOR m_clr{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXCOLOR m_outline{0.0f, 0.0f, 0.0f, 0.0f};
    POINT m_pt{0, 0};
    int m_nLineHeight;
    int m_wrapWidth = 0;
    bool m_bSpriteBegun = false;
};
