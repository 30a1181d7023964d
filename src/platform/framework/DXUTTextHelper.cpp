// Text lines through ID3DXFont and ID3DXSprite; every call checks for the font and sprite
// first, because the host may draw before either could be created.
#include "platform/framework/DXUTTextHelper.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>

namespace {
constexpr int kFormatBufferLength = 512;

// The font reports a height of 0 when it drew nothing; an empty line has nothing to draw.
HRESULT DrawResult(INT drawnHeight, LPCWSTR text)
{
    return (drawnHeight == 0 && *text != L'\0') ? E_FAIL : S_OK;
}
}

CDXUTTextHelper::CDXUTTextHelper(ID3DXFont* pFont, ID3DXSprite* pSprite, int nLineHeight)
    : m_pFont(pFont), m_pSprite(pSprite), m_nLineHeight(nLineHeight)
{
}

void CDXUTTextHelper::Begin()
{
    if (!m_pSprite || m_bSpriteBegun)
        return;
    m_bSpriteBegun = SUCCEEDED(m_pSprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE));
}

HRESULT CDXUTTextHelper::DrawTextLine(LPCWSTR strMsg)
{
    if (!m_pFont || !m_pSprite || !strMsg)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    for (const std::wstring& piece : BreakToWrapWidth(strMsg)) {
        if (FAILED(DrawOutlined(RECT{m_pt.x, m_pt.y, 0, 0}, DT_NOCLIP, piece.c_str())))
            hr = E_FAIL;
        m_pt.y += m_nLineHeight;
    }
    return hr;
}

int CDXUTTextHelper::TextWidth(const std::wstring& text) const
{
    RECT measured{0, 0, 0, 0};
    m_pFont->DrawTextW(nullptr, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE, 0);
    return static_cast<int>(measured.right - measured.left);
}

std::vector<std::wstring> CDXUTTextHelper::BreakToWrapWidth(LPCWSTR strMsg) const
{
    const std::wstring whole(strMsg);
    if (m_wrapWidth <= 0 || TextWidth(whole) <= m_wrapWidth)
        return {whole};
    // Greedy: as many words on a line as fit; a word wider than the line stands alone.
    std::vector<std::wstring> pieces;
    std::wstring line;
    size_t start = 0;
    while (start <= whole.size()) {
        const size_t space = std::min(whole.find(L' ', start), whole.size());
        const std::wstring word = whole.substr(start, space - start);
        const std::wstring longer = line.empty() ? word : line + L' ' + word;
        if (!line.empty() && TextWidth(longer) > m_wrapWidth) {
            pieces.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = space + 1;
    }
    pieces.push_back(line);
    return pieces;
}

HRESULT CDXUTTextHelper::DrawFormattedTextLine(const WCHAR* strMsg, ...)
{
    if (!strMsg)
        return E_INVALIDARG;
    wchar_t buffer[kFormatBufferLength] = {};
    va_list args;
    va_start(args, strMsg);
    const int written = std::vswprintf(buffer, kFormatBufferLength, strMsg, args);
    va_end(args);
    // Too long a line is drawn cut rather than dropped.
    if (written < 0)
        buffer[kFormatBufferLength - 1] = L'\0';
    return DrawTextLine(buffer);
}

HRESULT CDXUTTextHelper::DrawTextLine(RECT& rc, DWORD dwFlags, LPCWSTR strMsg)
{
    if (!m_pFont || !m_pSprite || !strMsg)
        return E_INVALIDARG;
    if (dwFlags & DT_CALCRECT)
        return DrawResult(m_pFont->DrawTextW(m_pSprite, strMsg, -1, &rc, dwFlags, static_cast<D3DCOLOR>(m_clr)), strMsg);
    return DrawOutlined(rc, dwFlags, strMsg);
}

HRESULT CDXUTTextHelper::DrawOutlined(RECT rc, DWORD dwFlags, LPCWSTR strMsg)
{
    // The rim is the text itself in the outline colour, drawn first at the eight neighbouring
    // offsets; the sprite keeps the order, so the text lands on top of it.
    const auto outline = static_cast<D3DCOLOR>(m_outline);
    if ((outline >> 24) != 0) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                RECT moved{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
                m_pFont->DrawTextW(m_pSprite, strMsg, -1, &moved, dwFlags, outline);
            }
        }
    }
    return DrawResult(m_pFont->DrawTextW(m_pSprite, strMsg, -1, &rc, dwFlags, static_cast<D3DCOLOR>(m_clr)), strMsg);
}

void CDXUTTextHelper::End()
{
    if (!m_bSpriteBegun)
        return;
    m_pSprite->End();
    m_bSpriteBegun = false;
}
