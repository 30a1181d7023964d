// Mesh creation limits, the lock protocol and vertex sizes of flexible vertex formats.
#include <functional>

#include <gtest/gtest.h>

#include "MeshTestSupport.h"
#include "platform/gfx/Mesh.h"

namespace {

// Checks the mesh interface on a null device, without looking at any picture. A table of creation
// parameters runs through one parameterised test, and the remaining tests cover locking, lifetime,
// vertex sizes, face attributes, shared index lists and revision counters. Most build a small mesh
// with MakeMesh and work through the public interface. Where that does not show enough, AsMesh
// gives access to the implementing Mesh, whose accessors reveal buffer addresses and revisions.
struct CreateCase {
    const char* name;
    DWORD faces, vertices, options, fvf;
    bool withDevice;
    bool succeeds;
};

class MeshCreateTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(MeshCreateTest, SucceedsOrFailsCleanly)
{
    const CreateCase& c = GetParam();
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ASSERT_TRUE(device);
    static int marker;
    // Starting from a non-null address tells a pointer that was set to null on failure from one
    // that was never touched.
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(&marker); // must be overwritten either way
    const HRESULT hr = D3DXCreateMeshFVF(c.faces, c.vertices, c.options, c.fvf,
                                         c.withDevice ? device.get() : nullptr, &mesh);
    if (c.succeeds) {
        // These two are fatal because the lines after them call through the pointer.
        ASSERT_EQ(hr, D3D_OK);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetNumFaces(), c.faces);
        EXPECT_EQ(mesh->GetNumVertices(), c.vertices);
        EXPECT_EQ(mesh->GetFVF(), c.fvf);
        EXPECT_EQ(mesh->GetOptions(), c.options);
        EXPECT_EQ(mesh->GetNumBytesPerVertex(), D3DXGetFVFVertexSize(c.fvf));
        mesh->Release();
    } else {
        EXPECT_EQ(hr, D3DERR_INVALIDCALL);
        EXPECT_EQ(mesh, nullptr);
    }
}

// The 16-bit limit lies between 65536 and 65537 vertices: the highest index is 65535 in the first
// case and 65536 in the second, which no longer fits a WORD. The whole terrain is 256 x 256
// vertices with 2 * 255 * 255 = 130050 faces. Each failing case departs from a valid request in
// one respect, and the case name becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Limits, MeshCreateTest,
    ::testing::Values(CreateCase{"TerrainPatch", 1250, 676, D3DXMESH_DYNAMIC, kTerrainFVF, true, true},
                      CreateCase{"WholeTerrainIn16Bits", 2 * 255 * 255, 65536, D3DXMESH_DYNAMIC, kTerrainFVF, true, true},
                      CreateCase{"TooManyVerticesFor16Bits", 2, 65537, D3DXMESH_DYNAMIC, kTerrainFVF, true, false},
                      CreateCase{"ManyVerticesWith32Bits", 2, 65537, D3DXMESH_DYNAMIC | D3DXMESH_32BIT, kTerrainFVF,
                                 true, true},
                      CreateCase{"ZeroFaces", 0, 3, D3DXMESH_DYNAMIC, kTerrainFVF, true, false},
                      CreateCase{"ZeroVertices", 1, 0, D3DXMESH_DYNAMIC, kTerrainFVF, true, false},
                      CreateCase{"NoDevice", 1, 3, D3DXMESH_DYNAMIC, kTerrainFVF, false, false},
                      CreateCase{"NoPosition", 1, 3, 0, D3DFVF_NORMAL, true, false},
                      CreateCase{"NineTextureSets", 1, 3, 0, D3DFVF_XYZ | 0x900, true, false}),
    [](const ::testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

TEST(MeshTest, CreateWithoutOutPointerIsInvalid)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    EXPECT_EQ(D3DXCreateMeshFVF(1, 3, 0, kTerrainFVF, device.get(), nullptr), D3DERR_INVALIDCALL);
}

TEST(MeshTest, TerrainVertexIs44Bytes)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    ASSERT_TRUE(mesh);
    // Position 12, normal 12, colour 4 and two texture coordinate pairs of 8 bytes each add up to
    // 44.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 3u * 4 + 3 * 4 + 4 + 2 * 4 + 2 * 4);
}

// Each buffer locks once at a time and unlocks only when locked; the memory keeps what was written.
TEST(MeshTest, LockProtocolPerBuffer)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ID3DXMesh* raw = nullptr;
    // The counts fix the buffer sizes used below: 4 * 44 = 176 bytes of vertices, 2 * 3 * 2 = 12
    // of 16-bit indices and 2 * 4 = 8 of attributes.
    ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_DYNAMIC, kTerrainFVF, device.get(), &raw), D3D_OK);
    ComPtr<ID3DXMesh> mesh(raw);

    // Gives the three buffers one shape, so that the same sequence of locks and unlocks can run on
    // each.
    struct Buffer {
        const char* name;
        std::function<HRESULT(void**)> lock;
        std::function<HRESULT()> unlock;
        size_t bytes;
    };
    const std::vector<Buffer> buffers = {
        {"vertex", [&](void** p) { return mesh->LockVertexBuffer(0, p); }, [&] { return mesh->UnlockVertexBuffer(); },
         4 * 44},
        {"index", [&](void** p) { return mesh->LockIndexBuffer(0, p); }, [&] { return mesh->UnlockIndexBuffer(); },
         2 * 3 * sizeof(WORD)},
        {"attribute",
         [&](void** p) {
             // The attribute lock takes a DWORD pointer, so it goes through a local one. That
             // starts as null, so a refused lock that leaves it alone hands null to the caller.
             DWORD* d = nullptr;
             const HRESULT hr = mesh->LockAttributeBuffer(0, &d);
             *p = d;
             return hr;
         },
         [&] { return mesh->UnlockAttributeBuffer(); }, 2 * sizeof(DWORD)},
    };
    for (const Buffer& b : buffers) {
        SCOPED_TRACE(b.name);
        // Nothing has locked the buffer yet, so the unlock must be refused.
        EXPECT_EQ(b.unlock(), D3DERR_INVALIDCALL);
        void* first = nullptr;
        ASSERT_EQ(b.lock(&first), D3D_OK);
        ASSERT_NE(first, nullptr);
        // The pattern starts at 1 and, since 7 is odd, repeats only after 256 bytes. No buffer
        // here is that long, so shifted, swapped or cleared bytes would show.
        for (size_t i = 0; i < b.bytes; ++i)
            static_cast<BYTE*>(first)[i] = static_cast<BYTE>(i * 7 + 1);
        void* second = nullptr;
        // The refused second lock must leave the first in force, which the successful unlock after
        // it shows.
        EXPECT_EQ(b.lock(&second), D3DERR_INVALIDCALL);
        EXPECT_EQ(b.unlock(), D3D_OK);
        EXPECT_EQ(b.unlock(), D3DERR_INVALIDCALL);
        void* again = nullptr;
        ASSERT_EQ(b.lock(&again), D3D_OK);
        for (size_t i = 0; i < b.bytes; ++i)
            ASSERT_EQ(static_cast<BYTE*>(again)[i], static_cast<BYTE>(i * 7 + 1)) << "byte " << i;
        EXPECT_EQ(b.unlock(), D3D_OK);
    }
}

TEST(MeshTest, LockWithoutOutPointerIsInvalid)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->LockVertexBuffer(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh->LockAttributeBuffer(0, nullptr), D3DERR_INVALIDCALL);
    // The failed lock must not have left the buffer locked.
    void* data = nullptr;
    // This lock would be refused if the call with a null pointer had marked the buffer as locked.
    EXPECT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
    EXPECT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
}

TEST(MeshTest, DrawingALockedMeshIsInvalid)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    ASSERT_TRUE(mesh);
    // The same draw succeeds before the lock, so the refusal further down can only be due to the
    // lock.
    EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    void* data = nullptr;
    mesh->LockIndexBuffer(0, &data);
    EXPECT_EQ(mesh->DrawSubset(0), D3DERR_INVALIDCALL);
    mesh->UnlockIndexBuffer();
}

TEST(MeshTest, MeshKeepsItsDeviceAlive)
{
    // Plain pointers are used because the test checks the exact reference counts that Release
    // returns.
    IDirect3DDevice9* device = CreateNullDevice();
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, 0, kTerrainFVF, device, &mesh), D3D_OK);
    // The one reference left is the mesh's own, and the draw after it relies on that device.
    EXPECT_EQ(device->Release(), 1u);
    EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    EXPECT_EQ(mesh->Release(), 0u);
}

// Each texture set has a two-bit size code starting at bit 16: 0 means two floats, 1 three, 2 four
// and 3 one. TexCoordSize1(1) is thus 3 << 18. Sets without a code keep the default of two floats.
constexpr DWORD TexCoordSize3(int set) { return 1u << (16 + 2 * set); }
constexpr DWORD TexCoordSize4(int set) { return 2u << (16 + 2 * set); }
constexpr DWORD TexCoordSize1(int set) { return 3u << (16 + 2 * set); }

TEST(MeshTest, FVFVertexSizes)
{
    constexpr UINT f = sizeof(float);
    // Sizes are spelled out component by component, in floats of 4 bytes. With TexCoordSize4(0)
    // and TexCoordSize3(1), for example, 12 + 16 + 12 gives 40 bytes. The number of texture sets
    // sits in bits 8 to 11, so 0x800 asks for eight sets. A combination that is not a format
    // yields 0.
    const struct {
        DWORD fvf;
        UINT size;
    } cases[] = {
        {kTerrainFVF, 3 * f + 3 * f + 4 + 2 * f + 2 * f},
        {D3DFVF_XYZ, 3 * f},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 4 * f + 4},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 3 * f + 4 + 4},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 3 * f + 3 * f + 2 * f},
        {D3DFVF_XYZ | 0x800, 3 * f + 8 * 2 * f},
        {D3DFVF_XYZ | D3DFVF_TEX1 | TexCoordSize3(0), 3 * f + 3 * f},
        {D3DFVF_XYZ | D3DFVF_TEX2 | TexCoordSize1(1), 3 * f + 2 * f + 1 * f},
        {D3DFVF_XYZ | D3DFVF_TEX2 | TexCoordSize4(0) | TexCoordSize3(1), 3 * f + 4 * f + 3 * f},
        {0x006 /* one blend weight */ | D3DFVF_NORMAL, 4 * f + 3 * f},
        {0x00E /* five blend weights */, 8 * f},
        {0x4002 /* x, y, z, w */ | D3DFVF_DIFFUSE, 4 * f + 4},
        {D3DFVF_XYZ | 0x020 /* point size */ | D3DFVF_DIFFUSE, 3 * f + f + 4},
        {D3DFVF_XYZ | 0x900 /* nine sets: not a format */, 0},
        {0x4004 /* no such position */, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.size) << std::hex << "fvf 0x" << c.fvf;
}

} // namespace

TEST(MeshTest, EveryFaceStartsWithAttributeZero)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {0, 1, 2, 1, 3, 2});
    ASSERT_TRUE(mesh);
    Mesh* own = AsMesh(mesh.get());
    ASSERT_NE(own, nullptr);
    // Read before any attribute lock, so the zero comes from creation and not from a write.
    EXPECT_EQ(own->Attribute(1), 0u);
    DWORD* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
    EXPECT_EQ(attributes[0], 0u);
    EXPECT_EQ(attributes[1], 0u);
    // Only face 1 is changed; face 0 must still read 0 after the unlock.
    attributes[1] = 5;
    ASSERT_EQ(mesh->UnlockAttributeBuffer(), D3D_OK);
    EXPECT_EQ(own->Attribute(0), 0u);
    EXPECT_EQ(own->Attribute(1), 5u);
}

// Meshes cut alike share one index list, and a mesh that writes its list again writes its own.
TEST(MeshTest, EqualIndexListsAreSharedUntilOneIsWritten)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    const std::vector<D3DXVECTOR3> corners = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
    ComPtr<ID3DXMesh> first = MakeMesh(device.get(), corners, {0, 1, 2, 1, 3, 2});
    ComPtr<ID3DXMesh> second = MakeMesh(device.get(), corners, {0, 1, 2, 1, 3, 2});
    // The same two triangles, but the second starts at another corner. The list differs in order,
    // so it must not be shared.
    ComPtr<ID3DXMesh> other = MakeMesh(device.get(), corners, {0, 1, 2, 2, 1, 3});
    ASSERT_TRUE(first && second && other);
    Mesh& a = *AsMesh(first.get());
    Mesh& b = *AsMesh(second.get());
    // This compares addresses, not contents: equal pointers mean one list in memory.
    EXPECT_EQ(a.IndexBytes(), b.IndexBytes());
    EXPECT_NE(a.IndexBytes(), AsMesh(other.get())->IndexBytes());

    void* data = nullptr;
    ASSERT_EQ(second->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    EXPECT_EQ(data, a.IndexBytes()) << "reading needs no copy";
    ASSERT_EQ(second->UnlockIndexBuffer(), D3D_OK);

    ASSERT_EQ(second->LockIndexBuffer(0, &data), D3D_OK);
    // Element 5 is corner 2 of face 1, as 1 * 3 + 2 = 5, which is what Index(1, 2) reads below. It
    // held 2 before.
    static_cast<WORD*>(data)[5] = 0;
    ASSERT_EQ(second->UnlockIndexBuffer(), D3D_OK);
    EXPECT_EQ(b.Index(1, 2), 0u);
    EXPECT_EQ(a.Index(1, 2), 2u) << "the other mesh's list changed";
}

// A device copy is brought up to date after a lock for writing only.
TEST(MeshTest, ReadOnlyLocksLeaveTheRevisions)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    ASSERT_TRUE(mesh);
    const Mesh& own = *AsMesh(mesh.get());
    const unsigned vertexRevision = own.VertexRevision(), indexRevision = own.IndexRevision();
    void* data = nullptr;
    // Both buffers are locked at the same time, as each has its own lock.
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    ASSERT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    ASSERT_EQ(mesh->UnlockIndexBuffer(), D3D_OK);
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    EXPECT_EQ(own.VertexRevision(), vertexRevision);
    EXPECT_EQ(own.IndexRevision(), indexRevision);
    // Nothing is written under this lock, yet the revision must change: asking for write access
    // counts as a change. The test requires only a different value, not a particular step.
    ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    EXPECT_NE(own.VertexRevision(), vertexRevision);
}
