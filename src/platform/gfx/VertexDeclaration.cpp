// Vertex declarations and the translation of flexible vertex formats into the same elements.
// Only the element types and usages drawing understands are accepted.
#include "platform/gfx/VertexDeclaration.h"

#include <cstddef>
#include <new>

namespace {

// Stream and type together identify the marker; the remaining fields are not looked at.
bool IsEndMarker(const D3DVERTEXELEMENT9& element)
{
    return element.Stream == 0xFF && element.Type == D3DDECLTYPE_UNUSED;
}

// The range up to BINORMAL covers the usages numbered from POSITION on. Of the later ones only
// POSITIONT and COLOR are accepted, so fog, depth, sample and tessellation factor are refused.
bool IsKnownUsage(BYTE usage)
{
    return usage <= D3DDECLUSAGE_BINORMAL || usage == D3DDECLUSAGE_POSITIONT || usage == D3DDECLUSAGE_COLOR;
}

}  // namespace

// Doubles as the list of supported types: Create refuses any element whose size comes back as 0.
UINT DeclTypeSize(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
        return 4;
    case D3DDECLTYPE_FLOAT2:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    case D3DDECLTYPE_D3DCOLOR:
        return 4;
    default:
        return 0;
    }
}

HRESULT VertexDeclaration::Create(const D3DVERTEXELEMENT9* elements, VertexDeclaration** declaration)
{
    if (!declaration)
        return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    if (!elements)
        return D3DERR_INVALIDCALL;
    int count = 0;
    // The limit keeps the scan from running on through an array without a marker. Up to
    // MAXD3DDECLLENGTH elements may precede the marker, which is why the element at `count` is
    // tested once more after the loop.
    while (count < MAXD3DDECLLENGTH && !IsEndMarker(elements[count])) {
        const D3DVERTEXELEMENT9& element = elements[count];
        if (DeclTypeSize(element.Type) == 0 || !IsKnownUsage(element.Usage) || element.Stream != 0)
            return D3DERR_INVALIDCALL;
        ++count;
    }
    if (!IsEndMarker(elements[count]))
        return D3DERR_INVALIDCALL;

    VertexDeclaration* made = new (std::nothrow) VertexDeclaration();
    if (!made)
        return E_OUTOFMEMORY;
    // The elements are copied without the marker, so the caller's array may go away;
    // GetDeclaration appends a marker again.
    made->elements.assign(elements, elements + count);
    *declaration = made;
    return D3D_OK;
}

// The count is output only. `out` needs room for every element plus the marker, so callers ask
// with a null `out` first.
HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (!count)
        return D3DERR_INVALIDCALL;
    const UINT total = static_cast<UINT>(elements.size()) + 1;
    if (out) {
        for (std::size_t i = 0; i < elements.size(); ++i)
            out[i] = elements[i];
        out[elements.size()] = D3DDECL_END();
    }
    *count = total;
    return D3D_OK;
}

std::vector<D3DVERTEXELEMENT9> ElementsFromFVF(DWORD fvf)
{
    std::vector<D3DVERTEXELEMENT9> elements;
    WORD offset = 0;
    // Each element starts where the previous one ended, so the calls below must follow the
    // format's memory order. Position, normal, diffuse and one texture coordinate land at offsets
    // 0, 12, 24 and 28, for 36 bytes in total.
    auto add = [&](BYTE type, BYTE usage, BYTE usageIndex) {
        elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex});
        offset = static_cast<WORD>(offset + DeclTypeSize(type));
    };
    if (fvf & D3DFVF_XYZRHW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
    else if (fvf & D3DFVF_XYZ)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    else
        return {};
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Each coordinate set is laid out as two floats, and at most eight sets are described.
    for (DWORD i = 0; i < texCount && i < 8; ++i)
        add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
    return elements;
}
