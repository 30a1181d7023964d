// Creation and release of the four program-wide vertex declarations.
#include "terrain/Vertex.h"

#include "diagnostics/Logger.h"

// Element tables give the byte offset, type and usage of the members of each vertex struct, and
// InitVertexDeclarations has the device turn them into declarations held in the structs' static
// Decl pointers. DestroyVertexDeclarations releases those same four.
IDirect3DVertexDeclaration9* VertexPos::Decl = nullptr;
IDirect3DVertexDeclaration9* VertexPosTex::Decl = nullptr;
IDirect3DVertexDeclaration9* VertexPosNormalTex::Decl = nullptr;
IDirect3DVertexDeclaration9* VertexPosTBNTex::Decl = nullptr;

namespace {

// Stream and usage index are fixed at 0, so a table can name each usage only once. The casts are
// required: braces reject narrowing an enum parameter to BYTE.
constexpr D3DVERTEXELEMENT9 Element(WORD offset, D3DDECLTYPE type, D3DDECLUSAGE usage)
{
    return {0, offset, static_cast<BYTE>(type), D3DDECLMETHOD_DEFAULT, static_cast<BYTE>(usage), 0};
}

}  // namespace

const D3DVERTEXELEMENT9 kVertexPosElements[2] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    D3DDECL_END(),
};

const D3DVERTEXELEMENT9 kVertexPosTexElements[3] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    D3DDECL_END(),
};

const D3DVERTEXELEMENT9 kVertexPosNormalTexElements[4] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    D3DDECL_END(),
};

// Offsets must follow the struct's member order: three 12-byte vectors put the normal's end at 48,
// where the 8-byte texture coordinates start, ending at 56, the asserted struct size.
const D3DVERTEXELEMENT9 kVertexPosTBNTexElements[6] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT),
    Element(24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL),
    Element(36, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(48, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    D3DDECL_END(),
};

// Overwrites each Decl without releasing it, so DestroyVertexDeclarations must run before this is
// called again.
void InitVertexDeclarations(IDirect3DDevice9* device)
{
    LOG_DEBUG("Initializing vertex declarations...");
    device->CreateVertexDeclaration(kVertexPosNormalTexElements, &VertexPosNormalTex::Decl);
    device->CreateVertexDeclaration(kVertexPosElements, &VertexPos::Decl);
    device->CreateVertexDeclaration(kVertexPosTexElements, &VertexPosTex::Decl);
    device->CreateVertexDeclaration(kVertexPosTBNTexElements, &VertexPosTBNTex::Decl);
}

void DestroyVertexDeclarations()
{
    LOG_DEBUG("Destroying vertex declarations...");
    SafeRelease(VertexPos::Decl);
    SafeRelease(VertexPosNormalTex::Decl);
    SafeRelease(VertexPosTex::Decl);
    SafeRelease(VertexPosTBNTex::Decl);
}
