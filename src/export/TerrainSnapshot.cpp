// Copying a terrain out through the same interfaces that draw it: vertex buffers of the patch
// meshes and texture levels locked read-only. Texture formats the terrain uses (L8, X8R8G8B8,
// A8R8G8B8) are turned into plain grey, RGB or RGBA images.
#include "export/TerrainSnapshot.h"

#include "heightfield/HeightMap.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainVertex.h"

namespace {

// `keepAlpha` asks for RGBA from the 32-bit formats; otherwise they give RGB.
bool ReadLevel(IDirect3DTexture9* texture, UINT level, bool keepAlpha, Image8& image)
{
    // Emptied first, so a failure on any of the ways out below leaves an empty image and not the
    // previous one.
    image = Image8();
    D3DSURFACE_DESC desc{};
    if (!texture || FAILED(texture->GetLevelDesc(level, &desc)))
        return false;
    const bool grey = desc.Format == D3DFMT_L8;
    const bool bgra = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8;
    if (!grey && !bgra)
        return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits)
        return false;
    const int width = static_cast<int>(desc.Width);
    const int height = static_cast<int>(desc.Height);
    // Grey textures give one byte a pixel whatever `keepAlpha` says.
    image = Image8(width, height, grey ? 1 : (keepAlpha ? 4 : 3));
    for (int y = 0; y < height; ++y) {
        // Rows start Pitch bytes apart, which can be more than the texels fill: a 32-bit row of
        // 100 texels uses 400 bytes, but the next may begin later. Stepping by width would then
        // skew the image.
        const auto* row = static_cast<const unsigned char*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
        for (int x = 0; x < width; ++x) {
            unsigned char* out = image.At(x, y);
            if (grey) {
                out[0] = row[x];
                continue;
            }
            const unsigned char* texel = row + 4 * x;  // memory order blue, green, red, alpha
            out[0] = texel[2];
            out[1] = texel[1];
            out[2] = texel[0];
            if (keepAlpha)
                out[3] = texel[3];
        }
    }
    texture->UnlockRect(level);
    return true;
}

// A list shorter than the snapshot's three slots gives null, which ReadLevel turns into an empty
// image.
IDirect3DTexture9* Entry(const std::vector<IDirect3DTexture9*>& textures, std::size_t k)
{
    return k < textures.size() ? textures[k] : nullptr;
}

// Has no return value: `indices` is filled last, so an empty list tells the caller that a lock
// failed and the patch is to be left out. The vertices must be laid out as TerrainVertex.
void CopyPatch(Patch& patch, MeshPatch& out)
{
    ID3DXMesh* mesh = patch.mesh;
    const DWORD vertexCount = mesh->GetNumVertices();
    const DWORD faceCount = mesh->GetNumFaces();
    void* vertexData = nullptr;
    if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertexData)) || !vertexData)
        return;
    const auto* vertices = static_cast<const TerrainVertex*>(vertexData);
    for (DWORD i = 0; i < vertexCount; ++i) {
        const TerrainVertex& v = vertices[i];
        out.positions.insert(out.positions.end(), {v.position.x, v.position.y, v.position.z});
        out.normals.insert(out.normals.end(), {v.normal.x, v.normal.y, v.normal.z});
        out.terrainUV.insert(out.terrainUV.end(), {v.terrainUV.x, v.terrainUV.y});
        out.detailUV.insert(out.detailUV.end(), {v.detailUV.x, v.detailUV.y});
    }
    mesh->UnlockVertexBuffer();

    void* indexData = nullptr;
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexData)) || !indexData)
        return;
    const auto* indices = static_cast<const std::uint16_t*>(indexData);
    // Three indices a triangle, so 128 faces give 384. They are read as 16-bit values, which holds
    // only for meshes made without 32-bit indices.
    out.indices.assign(indices, indices + 3 * static_cast<std::size_t>(faceCount));
    mesh->UnlockIndexBuffer();
}

}  // namespace

// Clears the whole snapshot first, so anything put in it earlier is gone, and the ground must be
// baked after this call.
bool CaptureSnapshot(const Terrain& terrain, const HeightMap& heightMap, TerrainSnapshot& snapshot, std::string& error)
{
    snapshot = TerrainSnapshot();
    // Two points each way are the least that enclose one cell of ground.
    if (!heightMap.heights || heightMap.width < 2 || heightMap.height < 2) {
        error = "the terrain has no height map";
        return false;
    }
    snapshot.width = heightMap.width;
    snapshot.height = heightMap.height;
    snapshot.maxHeight = heightMap.maxHeight;
    // Widened before multiplying, so the product is not limited to the range of int.
    const std::size_t points = static_cast<std::size_t>(heightMap.width) * heightMap.height;
    snapshot.heights.assign(heightMap.heights, heightMap.heights + points);

    for (Patch* patch : terrain.Patches()) {
        if (!patch || !patch->mesh)
            continue;
        MeshPatch copy;
        CopyPatch(*patch, copy);
        if (!copy.indices.empty())
            snapshot.patches.push_back(std::move(copy));
    }
    if (snapshot.patches.empty()) {
        error = "the terrain has no patch meshes";
        return false;
    }

    // Stored at the length the terrain gives it; Describe does the normalising.
    snapshot.directionToLight = {terrain.DirToLight().x, terrain.DirToLight().y, terrain.DirToLight().z};
    // The results of these reads are not looked at: a map that cannot be read stays empty and does
    // not fail the snapshot. The calculated blend map alone keeps its alpha, as Opaque steps
    // through it four bytes at a time.
    ReadLevel(terrain.LightMap(), 0, false, snapshot.lightMap);
    ReadLevel(terrain.CalculatedBlendMap(), 0, true, snapshot.calculatedBlendMap);
    for (std::size_t k = 0; k < snapshot.blendMaps.size(); ++k)
        ReadLevel(Entry(terrain.BlendMaps(), k), 0, false, snapshot.blendMaps[k]);
    return true;
}
