/*
 * Holds the vertex element tables to the structs they describe, then follows the shared
 * declaration objects from creation to release on a null device. CheckPacked walks a table and
 * returns the bytes it covers, which must equal the struct's size. The declarations are static
 * members, so the life-cycle test ends with them null again.
 */
#include "terrain/Vertex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>

#include "diagnostics/Logger.h"
#include "platform/gfx/NullDevice.h"

namespace {

// Knows only the two float types in use. Another type gives -1, which throws the next offset or
// the total out of step.
int SizeOf(BYTE type)
{
    return type == D3DDECLTYPE_FLOAT2 ? 8 : type == D3DDECLTYPE_FLOAT3 ? 12 : -1;
}

// Checks that each element starts where the previous ones end, and returns the total size.
int CheckPacked(const D3DVERTEXELEMENT9* elements)
{
    int offset = 0;
    // Stream 0xFF marks the end of a table; without that entry the loop would run past the array.
    for (; elements->Stream != 0xFF; ++elements) {
        EXPECT_EQ(elements->Offset, offset);
        EXPECT_EQ(elements->Stream, 0);
        EXPECT_EQ(elements->Method, D3DDECLMETHOD_DEFAULT);
        EXPECT_EQ(elements->UsageIndex, 0);
        offset += SizeOf(elements->Type);
    }
    EXPECT_EQ(elements->Type, D3DDECLTYPE_UNUSED);
    return offset;
}

}  // namespace

TEST(VertexDeclarations, ElementTablesMatchTheRecords)
{
    EXPECT_EQ(CheckPacked(kVertexPosElements), static_cast<int>(sizeof(VertexPos)));
    EXPECT_EQ(CheckPacked(kVertexPosTexElements), static_cast<int>(sizeof(VertexPosTex)));
    EXPECT_EQ(CheckPacked(kVertexPosNormalTexElements), static_cast<int>(sizeof(VertexPosNormalTex)));
    EXPECT_EQ(CheckPacked(kVertexPosTBNTexElements), static_cast<int>(sizeof(VertexPosTBNTex)));
    // Four vectors of 12 bytes and a texture coordinate of 8 make 56; the normal follows three
    // vectors, at 3 * 12 = 36.
    EXPECT_EQ(sizeof(VertexPosTBNTex), 56u);
    EXPECT_EQ(offsetof(VertexPosTBNTex, normal), 36u);
    // Tangent and binormal have the same size, so swapping them would pass the packing check; only
    // their usage tells them apart.
    EXPECT_EQ(kVertexPosTBNTexElements[1].Usage, D3DDECLUSAGE_TANGENT);
    EXPECT_EQ(kVertexPosTBNTexElements[2].Usage, D3DDECLUSAGE_BINORMAL);
    EXPECT_EQ(kVertexPosNormalTexElements[2].Usage, D3DDECLUSAGE_TEXCOORD);
}

TEST(VertexDeclarations, FollowTheDeviceLifeCycle)
{
    std::ostringstream log;
    std::ostream* previous = logging::RedirectForTesting(&log);
    IDirect3DDevice9* device = CreateNullDevice();

    DestroyVertexDeclarations();  // nothing to release yet
    EXPECT_NE(log.str().find("DEBUG: Destroying vertex declarations..."), std::string::npos);

    InitVertexDeclarations(device);
    EXPECT_NE(log.str().find("DEBUG: Initializing vertex declarations..."), std::string::npos);
    for (IDirect3DVertexDeclaration9* declaration :
         {VertexPos::Decl, VertexPosTex::Decl, VertexPosNormalTex::Decl, VertexPosTBNTex::Decl})
        EXPECT_NE(declaration, nullptr);

    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count = MAXD3DDECLLENGTH;
    ASSERT_EQ(VertexPosTBNTex::Decl->GetDeclaration(elements, &count), D3D_OK);
    EXPECT_EQ(count, 6u) << "five elements and the end marker";

    DestroyVertexDeclarations();
    // The first call must leave the pointers null, or this one would release the same objects
    // twice.
    DestroyVertexDeclarations();  // a loss followed by destruction
    for (IDirect3DVertexDeclaration9* declaration :
         {VertexPos::Decl, VertexPosTex::Decl, VertexPosNormalTex::Decl, VertexPosTBNTex::Decl})
        EXPECT_EQ(declaration, nullptr);

    SafeRelease(device);
    // The log stream is local, so the logger must stop using it before the test returns.
    logging::RedirectForTesting(previous);
}
