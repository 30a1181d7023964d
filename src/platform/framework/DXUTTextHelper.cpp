// Text lines through ID3DXFont and ID3DXSprite; every call checks for the font and sprite
// first, because the host may draw before either could be created.
#include "platform/framework/DXUTTextHelper.h"

#include <cstdarg>
#include <cwchar>

namespace {
constexpr int kFormatBufferLength = 512;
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
    RECT rc{m_pt.x, m_pt.y, 0, 0};
    const INT drawn = m_pFont->DrawTextW(m_pSprite, strMsg, -1, &rc, DT_NOCLIP, static_cast<D3DCOLOR>(m_clr));
    m_pt.y += m_nLineHeight;
    return (drawn == 0 && *strMsg != L'\0') ? E_FAIL : S_OK;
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
    const INT drawn = m_pFont->DrawTextW(m_pSprite, strMsg, -1, &rc, dwFlags, static_cast<D3DCOLOR>(m_clr));
    return (drawn == 0 && *strMsg != L'\0') ? E_FAIL : S_OK;
}

void CDXUTTextHelper::End()
{
    if (!m_bSpriteBegun)
        return;
    m_pSprite->End();
    m_bSpriteBegun = false;
}
