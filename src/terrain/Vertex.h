// The standard vertex records and their device declarations, created at every device reset
// and released at every loss or destruction.
#pragma once

#include "platform/gfx/D3D9.h"
#include "platform/gfx/D3DXMath.h"

struct VertexPos {
    D3DXVECTOR3 pos;
    static IDirect3DVertexDeclaration9* Decl;
};

struct VertexPosTex {
    D3DXVECTOR3 pos;
    D3DXVECTOR2 tex;
    static IDirect3DVertexDeclaration9* Decl;
};

struct VertexPosNormalTex {
    D3DXVECTOR3 pos;
    D3DXVECTOR3 normal;
    D3DXVECTOR2 tex;
    static IDirect3DVertexDeclaration9* Decl;
};

struct VertexPosTBNTex {
    D3DXVECTOR3 pos;
    D3DXVECTOR3 tangent;
    D3DXVECTOR3 binormal;
    D3DXVECTOR3 normal;
    D3DXVECTOR2 tex;
    static IDirect3DVertexDeclaration9* Decl;
};

static_assert(sizeof(VertexPos) == 12);
static_assert(sizeof(VertexPosTex) == 20);
static_assert(sizeof(VertexPosNormalTex) == 32);
static_assert(sizeof(VertexPosTBNTex) == 56);

// The element tables handed to the device, each ended by the end marker.
extern const D3DVERTEXELEMENT9 kVertexPosElements[2];
extern const D3DVERTEXELEMENT9 kVertexPosTexElements[3];
extern const D3DVERTEXELEMENT9 kVertexPosNormalTexElements[4];
extern const D3DVERTEXELEMENT9 kVertexPosTBNTexElements[6];

void InitVertexDeclarations(IDirect3DDevice9* device);
void DestroyVertexDeclarations();
