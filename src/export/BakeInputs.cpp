// Copies made through the same interfaces that draw: texture levels and mesh buffers locked.
#include "export/BakeInputs.h"

#include <algorithm>
#include <cstring>

#include "terrain/Terrain.h"
#include "terrain/TerrainVertex.h"
#include "terrain/groundcache/TerrainEffectNames.h"

namespace {

// A slot beyond the terrain's list reads as null, which CopyTexture turns into a null copy and not
// a failure.
IDirect3DTexture9* Entry(const std::vector<IDirect3DTexture9*>& textures, std::size_t k)
{
    return k < textures.size() ? textures[k] : nullptr;
}

// The levels of `source` (all of them, or only the finest) in a texture of the bake's own; null
// for a null source. False when the device cannot make or fill it.
enum class Levels { All, Finest };
// The new texture is stored in `copy` as soon as it is made, so after a failed lock the caller
// still holds it and must release it.
bool CopyTexture(IDirect3DDevice9* device, IDirect3DTexture9* source, IDirect3DTexture9*& copy, Levels wanted)
{
    // Overwrites the pointer without releasing it; BakeInputs::Copy calls Release first for this
    // reason.
    copy = nullptr;
    if (!source)
        return true;
    D3DSURFACE_DESC desc{};
    const DWORD levels = wanted == Levels::All ? source->GetLevelCount() : 1;
    // Textures of the managed pool can be locked by the processor, which the row copies below
    // depend on.
    if (FAILED(source->GetLevelDesc(0, &desc)) ||
        FAILED(device->CreateTexture(desc.Width, desc.Height, levels, 0, desc.Format, D3DPOOL_MANAGED, &copy, nullptr)))
        return false;
    for (DWORD level = 0; level < levels; ++level) {
        D3DSURFACE_DESC levelDesc{};
        D3DLOCKED_RECT from{}, to{};
        if (FAILED(source->GetLevelDesc(level, &levelDesc)) ||
            FAILED(source->LockRect(level, &from, nullptr, D3DLOCK_READONLY)))
            return false;
        const bool locked = SUCCEEDED(copy->LockRect(level, &to, nullptr, 0));
        if (locked) {
            // The two textures may pad their rows differently, so rows are copied one at a time,
            // each by its own pitch, with no more bytes than the shorter pitch holds.
            const std::size_t rowBytes = static_cast<std::size_t>(std::min(from.Pitch, to.Pitch));
            for (UINT row = 0; row < levelDesc.Height; ++row)
                std::memcpy(static_cast<BYTE*>(to.pBits) + static_cast<std::ptrdiff_t>(row) * to.Pitch,
                            static_cast<const BYTE*>(from.pBits) + static_cast<std::ptrdiff_t>(row) * from.Pitch,
                            rowBytes);
            copy->UnlockRect(level);
        }
        // The source is unlocked before the failure is looked at, so the terrain's own texture is
        // not left locked when the copy could not be.
        source->UnlockRect(level);
        if (!locked)
            return false;
    }
    return true;
}

// Positions come as three floats a vertex and indices as three a face. A failure part way leaves
// the mesh in `out`, where BakeInputs::Copy finds and releases it.
bool CopyMesh(IDirect3DDevice9* device, const MeshPatch& patch, BakeInputs::Mesh& out)
{
    const std::size_t vertexCount = patch.positions.size() / 3;
    const std::size_t faceCount = patch.indices.size() / 3;
    // Options of 0 ask for 16-bit indices, which the memcpy of the patch's std::uint16_t indices
    // below needs.
    if (FAILED(D3DXCreateMeshFVF(static_cast<DWORD>(faceCount), static_cast<DWORD>(vertexCount), 0,
                                 TerrainVertex::FVF, device, &out.mesh)))
        return false;
    void* vertexData = nullptr;
    void* indexData = nullptr;
    DWORD* attributes = nullptr;
    if (FAILED(out.mesh->LockVertexBuffer(0, &vertexData)) || !vertexData)
        return false;
    auto* vertices = static_cast<TerrainVertex*>(vertexData);
    // The bounds start inside out for coordinates within 0 .. 1, so the first vertex sets vMin and
    // vMax: v values of 0.25 and 0.5 end as vMin 0.25 and vMax 0.5. uMax starts from 0, the left
    // edge.
    out.uMax = 0.0f;
    out.vMin = 1.0f;
    out.vMax = 0.0f;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        // The values are given in the order of TerrainVertex's members, so a change to that struct
        // must be followed here.
        vertices[i] = TerrainVertex{{patch.positions[3 * i], patch.positions[3 * i + 1], patch.positions[3 * i + 2]},
                                    {patch.normals[3 * i], patch.normals[3 * i + 1], patch.normals[3 * i + 2]},
                                    0xFFFFFFFF,
                                    {patch.terrainUV[2 * i], patch.terrainUV[2 * i + 1]},
                                    {patch.detailUV[2 * i], patch.detailUV[2 * i + 1]}};
        out.uMax = std::max(out.uMax, patch.terrainUV[2 * i]);
        out.vMin = std::min(out.vMin, patch.terrainUV[2 * i + 1]);
        out.vMax = std::max(out.vMax, patch.terrainUV[2 * i + 1]);
    }
    out.mesh->UnlockVertexBuffer();
    if (FAILED(out.mesh->LockIndexBuffer(0, &indexData)) || !indexData)
        return false;
    std::memcpy(indexData, patch.indices.data(), patch.indices.size() * sizeof(std::uint16_t));
    out.mesh->UnlockIndexBuffer();
    if (FAILED(out.mesh->LockAttributeBuffer(0, &attributes)) || !attributes)
        return false;
    // Every face goes into attribute group 0, so drawing subset 0 draws the whole patch.
    std::memset(attributes, 0, sizeof(DWORD) * faceCount);
    out.mesh->UnlockAttributeBuffer();
    return true;
}

}  // namespace

// Starts from an empty state and ends either complete or empty again: the first failure turns
// `copied` false, the && skips the copies after it, and Release frees those already made.
bool BakeInputs::Copy(const Terrain& terrain, const TerrainSnapshot& snapshot, std::string& error)
{
    Release();
    IDirect3DDevice9* device = terrain.Device();
    // The maps are read at their finest level whatever the bake's size: their coarser levels
    // depend on how they were made (painted here, or read from an opened folder's files), and
    // the same terrain must bake to the same bytes either way.
    bool copied = CopyTexture(device, terrain.LightMap(), lightMap, Levels::Finest);
    for (std::size_t k = 0; k < blendMaps.size(); ++k)
        copied = copied && CopyTexture(device, Entry(terrain.BlendMaps(), k), blendMaps[k], Levels::Finest);
    // The ground textures keep all their levels, unlike the maps above, which are read at the
    // finest alone.
    for (std::size_t k = 0; k < grounds.size(); ++k)
        copied = copied && CopyTexture(device, Entry(terrain.SplatTextures(), k), grounds[k], Levels::All);
    for (const MeshPatch& patch : snapshot.patches) {
        // The entry is added before its mesh is made, so a mesh that fails half-way is already in
        // the list that Release walks.
        meshes.emplace_back();
        copied = copied && CopyMesh(device, patch, meshes.back());
    }
    if (!copied) {
        Release();
        error = "the device cannot hold a copy of the terrain to bake the ground from";
        return false;
    }
    // The light is kept by value, so a sun moved while the bake is being drawn does not change it.
    toLight = D3DXVECTOR4(terrain.DirToLight().x, terrain.DirToLight().y, terrain.DirToLight().z, 1.0f);
    return true;
}

// Runs before each new copy, after a failed one and on destruction. The loops go by reference so
// that SafeRelease gets the members themselves, not copies of the pointers.
void BakeInputs::Release()
{
    for (Mesh& mesh : meshes)
        SafeRelease(mesh.mesh);
    meshes.clear();
    for (IDirect3DTexture9*& texture : blendMaps)
        SafeRelease(texture);
    for (IDirect3DTexture9*& texture : grounds)
        SafeRelease(texture);
    SafeRelease(lightMap);
}

// The k-th texture goes under the k-th name, so the name arrays must have at least as many entries
// as blendMaps and grounds, and in the same order.
void BakeInputs::SetOn(ID3DXEffect* effect) const
{
    D3DXMATRIX world;
    // CopyMesh took the patch positions over unchanged, so they need no further transform.
    D3DXMatrixIdentity(&world);
    effect->SetMatrix("matWorld", &world);
    effect->SetVector("dirToLight", &toLight);
    for (std::size_t k = 0; k < blendMaps.size(); ++k)
        effect->SetTexture(kBlendMapParameters[k], blendMaps[k]);
    for (std::size_t k = 0; k < grounds.size(); ++k)
        effect->SetTexture(kSplatParameters[k], grounds[k]);
    effect->SetTexture(kLightMapParameter, lightMap);
}
