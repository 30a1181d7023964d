// Vertex normals: area-weighted face sums, normalised, with the terrain's winding.
#include <cmath>

#include <gtest/gtest.h>

#include "MeshTestSupport.h"

namespace {

constexpr DWORD kNormalOffset = 12;

// The terrain's cell layout: A = r * (cols + 1) + c, B = A + cols + 1, faces (A, B, A+1), (B, B+1, A+1).
void TerrainGrid(int cols, int rows, float y, std::vector<D3DXVECTOR3>& positions, std::vector<WORD>& indices)
{
    for (int z = 0; z <= rows; ++z)
        for (int x = 0; x <= cols; ++x)
            positions.push_back({static_cast<float>(x), y, static_cast<float>(z)});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const WORD a = static_cast<WORD>(r * (cols + 1) + c);
            const WORD b = static_cast<WORD>(a + cols + 1);
            for (WORD i : {a, b, static_cast<WORD>(a + 1), b, static_cast<WORD>(b + 1), static_cast<WORD>(a + 1)})
                indices.push_back(i);
        }
}

TEST(MeshNormalsTest, FlatTerrainCellsPointUp)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    for (float y : {0.0f, 3.5f, -2.0f}) {
        std::vector<D3DXVECTOR3> positions;
        std::vector<WORD> indices;
        TerrainGrid(4, 3, y, positions, indices);
        ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), positions, indices);
        ASSERT_TRUE(mesh);
        ASSERT_EQ(D3DXComputeNormals(mesh.get(), nullptr), D3D_OK);
        for (DWORD v = 0; v < mesh->GetNumVertices(); ++v)
            EXPECT_EQ(ReadFloat3(mesh.get(), v, kNormalOffset), D3DXVECTOR3(0, 1, 0)) << "vertex " << v << " y " << y;
    }
}

// Vertex 0 is shared by a face of area 2 facing +y and a face of area 0.5 facing +x; its normal
// leans four times as far towards +y. The other vertices carry their own face's direction.
TEST(MeshNormalsTest, SharedVertexWeighsFacesByArea)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(),
                                      {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}},
                                      {0, 1, 2, 0, 3, 4});
    ASSERT_TRUE(mesh);
    ASSERT_EQ(D3DXComputeNormals(mesh.get(), nullptr), D3D_OK);
    const float norm = std::sqrt(1.0f + 16.0f);
    const D3DXVECTOR3 shared = ReadFloat3(mesh.get(), 0, kNormalOffset);
    EXPECT_FLOAT_EQ(shared.x, 1.0f / norm);
    EXPECT_FLOAT_EQ(shared.y, 4.0f / norm);
    EXPECT_FLOAT_EQ(shared.z, 0.0f);
    EXPECT_EQ(ReadFloat3(mesh.get(), 1, kNormalOffset), D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(ReadFloat3(mesh.get(), 2, kNormalOffset), D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(ReadFloat3(mesh.get(), 3, kNormalOffset), D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(ReadFloat3(mesh.get(), 4, kNormalOffset), D3DXVECTOR3(1, 0, 0));
    // Vertex 5 belongs to no face: its normal stays zero instead of becoming NaN.
    EXPECT_EQ(ReadFloat3(mesh.get(), 5, kNormalOffset), D3DXVECTOR3(0, 0, 0));
}

TEST(MeshNormalsTest, FacesWithVerticesOutOfRangeAreSkipped)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2, 0, 1, 900});
    ASSERT_TRUE(mesh);
    ASSERT_EQ(D3DXComputeNormals(mesh.get(), nullptr), D3D_OK);
    EXPECT_EQ(ReadFloat3(mesh.get(), 0, kNormalOffset), D3DXVECTOR3(0, 1, 0));
}

TEST(MeshNormalsTest, RefusesMeshesItCannotWrite)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    EXPECT_EQ(D3DXComputeNormals(nullptr, nullptr), D3DERR_INVALIDCALL);

    ID3DXMesh* raw = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, device.get(), &raw), D3D_OK);
    ComPtr<ID3DXMesh> withoutNormals(raw);
    EXPECT_EQ(D3DXComputeNormals(withoutNormals.get(), nullptr), D3DERR_INVALIDCALL);

    ComPtr<ID3DXMesh> locked = MakeMesh(device.get(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    void* data = nullptr;
    locked->LockVertexBuffer(0, &data);
    EXPECT_EQ(D3DXComputeNormals(locked.get(), nullptr), D3DERR_INVALIDCALL);
    locked->UnlockVertexBuffer();
}

} // namespace
