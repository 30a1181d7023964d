// Meshes on the GL device through the fixed-function path: subsets by attribute, 32-bit
// indices, re-upload after an unlock, refusal of indices past the last vertex, vertices kept on
// the device only, and index lists shared between meshes.
#include <cstring>

#include "GLTestDevice.h"
#include "platform/gfx/Mesh.h"

namespace {

// Builds small meshes from coloured vertices, draws chosen subsets on a GL device and judges the
// result by reading pixels back. The fixture holds the current mesh in one member, which
// MakeTwoQuads fills and WriteIndices and Draw act on. A test therefore makes the mesh first,
// changes it through locks, draws, and only then samples pixels, because Draw captures the frame.
// Later tests also look behind the interface, at where the vertices are kept and at how index
// lists behave when two meshes have equal ones.
struct ColorVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};

constexpr DWORD kColorFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// Must stay equal to the clear colour in Draw, since an undrawn area is recognised by it.
const Rgb kBackground{0, 0, 40};

class MeshGLTest : public GLDeviceTest {
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this check keeps
        // the code below from using a device that was not set up.
        if (HasFatalFailure())
            return;
        // With all three transforms at identity, vertex positions are already clip coordinates: x
        // from -1 to 0 is the left half of the picture. Lighting is off so the vertex colours show
        // unchanged, and culling is off so winding does not matter.
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    void TearDown() override
    {
        // The mesh was created on the fixture's device, so it goes before the base class tears
        // down.
        SafeRelease(mesh);
        GLDeviceTest::TearDown();
    }

    // Two quads side by side in clip space, left one red with attribute 0, right one green with
    // attribute 1, indices of the given width.
    void MakeTwoQuads(DWORD options)
    {
        ASSERT_EQ(D3DXCreateMeshFVF(4, 8, options, kColorFVF, device, &mesh), D3D_OK);
        const D3DCOLOR red = D3DCOLOR_XRGB(255, 0, 0), green = D3DCOLOR_XRGB(0, 255, 0);
        // Both quads have vertices at x = 0, but each keeps its own pair because the colours
        // differ there.
        const ColorVertex vertices[8] = {
            {-1, -1, 0.5f, red}, {-1, 1, 0.5f, red}, {0, -1, 0.5f, red}, {0, 1, 0.5f, red},
            {0, -1, 0.5f, green}, {0, 1, 0.5f, green}, {1, -1, 0.5f, green}, {1, 1, 0.5f, green},
        };
        const DWORD indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
        void* data = nullptr;
        ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
        std::memcpy(data, vertices, sizeof vertices);
        mesh->UnlockVertexBuffer();
        WriteIndices(indices, options & D3DXMESH_32BIT);
        DWORD* attributes = nullptr;
        ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
        const DWORD faceAttributes[4] = {0, 0, 1, 1};
        std::memcpy(attributes, faceAttributes, sizeof faceAttributes);
        mesh->UnlockAttributeBuffer();
    }

    // The flag wide must match the D3DXMESH_32BIT option the mesh was created with: twelve indices
    // take 24 bytes as WORD and 48 as DWORD, so a wrong flag would overrun or half fill the
    // buffer.
    void WriteIndices(const DWORD (&indices)[12], bool wide)
    {
        void* data = nullptr;
        ASSERT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
        for (int i = 0; i < 12; ++i) {
            if (wide)
                static_cast<DWORD*>(data)[i] = indices[i];
            else
                static_cast<WORD*>(data)[i] = static_cast<WORD>(indices[i]);
        }
        mesh->UnlockIndexBuffer();
    }

    // The expected result applies to every subset in the list. The scene is ended and captured
    // even when a draw is refused, so the caller can still check that nothing was painted.
    void Draw(std::initializer_list<DWORD> subsets, HRESULT expected = D3D_OK)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 40), 1.0f, 0);
        device->BeginScene();
        for (DWORD subset : subsets)
            EXPECT_EQ(mesh->DrawSubset(subset), expected);
        device->EndScene();
        PresentAndCapture();
    }

    ID3DXMesh* mesh = nullptr;
};

TEST_F(MeshGLTest, SubsetsDrawOnlyTheirFaces)
{
    for (DWORD options : {D3DXMESH_DYNAMIC, D3DXMESH_DYNAMIC | D3DXMESH_32BIT}) {
        SCOPED_TRACE(options);
        // MakeTwoQuads overwrites the pointer, so the mesh of the previous round is released
        // first.
        SafeRelease(mesh);
        MakeTwoQuads(options);
        Draw({0});
        EXPECT_TRUE(Near(Pixel(200, 300), {255, 0, 0})) << Pixel(200, 300);
        EXPECT_TRUE(Near(Pixel(600, 300), kBackground)) << Pixel(600, 300);
        Draw({1});
        EXPECT_TRUE(Near(Pixel(200, 300), kBackground)) << Pixel(200, 300);
        EXPECT_TRUE(Near(Pixel(600, 300), {0, 255, 0})) << Pixel(600, 300);
        // No face has attribute 7; drawing such a subset must still return D3D_OK and leave the
        // others as they are.
        Draw({0, 1, 7});
        EXPECT_TRUE(Near(Pixel(200, 300), {255, 0, 0})) << Pixel(200, 300);
        EXPECT_TRUE(Near(Pixel(600, 300), {0, 255, 0})) << Pixel(600, 300);
    }
}

TEST_F(MeshGLTest, UnlockedChangesReachTheNextDraw)
{
    MakeTwoQuads(D3DXMESH_DYNAMIC);
    Draw({0});
    DWORD* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
    // Moving all four faces to attribute 0 brings the green quad into subset 0, so the right pixel
    // proves the new attributes and the left one the new vertex colours.
    for (int face = 0; face < 4; ++face)
        attributes[face] = 0;
    mesh->UnlockAttributeBuffer();
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
    static_cast<ColorVertex*>(data)[0].diffuse = static_cast<ColorVertex*>(data)[1].diffuse =
        static_cast<ColorVertex*>(data)[2].diffuse = static_cast<ColorVertex*>(data)[3].diffuse =
            D3DCOLOR_XRGB(0, 0, 255);
    mesh->UnlockVertexBuffer();
    Draw({0});
    EXPECT_TRUE(Near(Pixel(200, 300), {0, 0, 255})) << Pixel(200, 300);
    EXPECT_TRUE(Near(Pixel(600, 300), {0, 255, 0})) << Pixel(600, 300);
}

TEST_F(MeshGLTest, IndexPastTheLastVertexIsRefused)
{
    MakeTwoQuads(D3DXMESH_DYNAMIC);
    // The bad index sits in the last face, which belongs to subset 1, yet subset 0 is expected to
    // be refused too: one bad index bars the whole mesh.
    WriteIndices({0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 4000}, false);
    Draw({0, 1}, D3DERR_INVALIDCALL);
    EXPECT_TRUE(Near(Pixel(200, 300), kBackground)) << Pixel(200, 300);
    // Writing a valid list again makes the mesh drawable, so the refusal does not stick.
    WriteIndices({0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}, false);
    Draw({0});
    EXPECT_TRUE(Near(Pixel(200, 300), {255, 0, 0})) << Pixel(200, 300);
}

// Once drawn, a mesh's vertices live on the device only; locks and ray tests still see them.
TEST_F(MeshGLTest, DrawnVerticesLeaveTheCpuAndAreStillReadAndWritten)
{
    MakeTwoQuads(D3DXMESH_DYNAMIC);
    Mesh& own = *AsMesh(mesh);
    EXPECT_FALSE(own.VerticesOnDevice());
    Draw({0});
    ASSERT_TRUE(own.VerticesOnDevice());

    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    const auto* vertices = static_cast<const ColorVertex*>(data);
    // Vertex 6 is the lower right corner of the green quad, which the draw of subset 0 did not
    // use; it must come back as well.
    EXPECT_EQ(vertices[6].x, 1.0f);
    EXPECT_EQ(vertices[6].diffuse, D3DCOLOR_XRGB(0, 255, 0));
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    EXPECT_TRUE(own.VerticesOnDevice()) << "reading brought them back";

    // The ray starts at z = -1 and runs along +z to the quads at z = 0.5, hence the distance of
    // 1.5. At x = 0.5 it meets the right quad.
    const D3DXVECTOR3 origin(0.5f, 0.0f, -1.0f), down(0.0f, 0.0f, 1.0f);
    BOOL hit = FALSE;
    float distance = 0.0f;
    ASSERT_EQ(D3DXIntersect(mesh, &origin, &down, &hit, nullptr, nullptr, nullptr, &distance, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(distance, 1.5f);

    // A lock for writing must also hand out the current contents: vertex 6 is read through it, and
    // only the first four vertices are changed.
    ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
    EXPECT_EQ(static_cast<ColorVertex*>(data)[6].x, 1.0f);
    static_cast<ColorVertex*>(data)[0].diffuse = static_cast<ColorVertex*>(data)[1].diffuse =
        static_cast<ColorVertex*>(data)[2].diffuse = static_cast<ColorVertex*>(data)[3].diffuse =
            D3DCOLOR_XRGB(0, 0, 255);
    ASSERT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    Draw({0});
    EXPECT_TRUE(Near(Pixel(200, 300), {0, 0, 255})) << Pixel(200, 300);
    EXPECT_TRUE(own.VerticesOnDevice());
}

// Two meshes cut alike draw one uploaded index list; when one writes its list again, only it
// draws the new one.
TEST_F(MeshGLTest, MeshesSharingAnIndexListDrawTheirOwnAfterOneRewritesIt)
{
    MakeTwoQuads(D3DXMESH_DYNAMIC);
    ID3DXMesh* first = mesh;
    // The variable first now holds this mesh, and the member is free for the next one.
    mesh = nullptr;
    MakeTwoQuads(D3DXMESH_DYNAMIC);
    ID3DXMesh* second = mesh;
    for (ID3DXMesh* drawn : {first, second}) {
        // Draw works on the member, so a mesh is selected by pointing the member at it.
        mesh = drawn;
        Draw({0});
        EXPECT_TRUE(Near(Pixel(200, 300), {255, 0, 0})) << Pixel(200, 300);
    }
    // The second mesh's attribute-0 faces now name the green quad's vertices.
    WriteIndices({4, 5, 6, 6, 5, 7, 4, 5, 6, 6, 5, 7}, false);
    Draw({0});
    EXPECT_TRUE(Near(Pixel(200, 300), kBackground)) << Pixel(200, 300);
    EXPECT_TRUE(Near(Pixel(600, 300), {0, 255, 0})) << Pixel(600, 300);
    mesh = first;
    Draw({0});
    EXPECT_TRUE(Near(Pixel(200, 300), {255, 0, 0})) << Pixel(200, 300);
    EXPECT_TRUE(Near(Pixel(600, 300), kBackground)) << Pixel(600, 300);
    // The member points at the first mesh again and TearDown releases that one, so only the second
    // is released here.
    SafeRelease(second);
}

} // namespace
