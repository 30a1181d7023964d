// A vertex declaration: the element array up to its end marker, and the same layout made
// from a flexible vertex format, so drawing reads one description whichever way it was set.
#pragma once

#include <vector>

#include "platform/gfx/D3D9.h"

class VertexDeclaration final : public IDirect3DVertexDeclaration9 {
public:
    // Fails with D3DERR_INVALIDCALL when no end marker lies within MAXD3DDECLLENGTH elements or an
    // element's type or usage is unknown.
    static HRESULT Create(const D3DVERTEXELEMENT9* elements, VertexDeclaration** declaration);

    // elements null: count receives the number of elements including the end marker.
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

    // Without the end marker.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements; }

private:
    VertexDeclaration() = default;
    ~VertexDeclaration() override = default;

    std::vector<D3DVERTEXELEMENT9> elements;
};

// Elements of a flexible vertex format in memory order, without the end marker; empty when
// the format has no position.
std::vector<D3DVERTEXELEMENT9> ElementsFromFVF(DWORD fvf);
// Bytes one element of the given type occupies; 0 for an unknown type.
UINT DeclTypeSize(BYTE type);
