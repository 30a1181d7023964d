// Text lines through ID3DXFont and ID3DXSprite; every call checks for the font and sprite
// first, because the host may draw before either could be created.
#include "platform/framework/DXUTTextHelper.h"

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
    const HRESULT hr = DrawOutlined(RECT{m_pt.x, m_pt.y, 0, 0}, DT_NOCLIP, strMsg);
    m_pt.y += m_nLineHeight;
    return hr;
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
