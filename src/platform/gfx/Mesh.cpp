// Mesh creation and the lock protocol: a lock hands out the CPU memory, an unlock marks it for
// upload. Drawing is left to DrawMeshSubset, normals and ray tests to their own files.
#include "platform/gfx/Mesh.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>

namespace {

// 16-bit indices reach vertex numbers 0..65535.
constexpr DWORD kMaxVerticesNarrow = 65536;
// Sizes beyond this are refused before allocating: no mesh of ours comes near it.
constexpr unsigned long long kMaxMeshBytes = 1ull << 30;

using ByteList = std::shared_ptr<std::vector<BYTE>>;

// Every index list written, by content, for as long as some mesh holds it.
class SharedIndexLists {
public:
    // The list equal to `list` that meshes already share, or `list` itself, now listed.
    ByteList Share(ByteList list)
    {
        const std::string_view bytes(reinterpret_cast<const char*>(list->data()), list->size());
        const size_t key = std::hash<std::string_view>{}(bytes);
        const std::lock_guard<std::mutex> hold(mutex);
        auto [it, end] = lists.equal_range(key);
        while (it != end) {
            ByteList held = it->second.lock();
            if (!held) {
                it = lists.erase(it);
                continue;
            }
            if (held == list || *held == *list)
                return held;
            ++it;
        }
        lists.emplace(key, list);
        if (++listedSinceSweep > kSweepEvery)
            SweepExpired();
        return list;
    }

private:
    static constexpr size_t kSweepEvery = 4096;

    void SweepExpired()
    {
        listedSinceSweep = 0;
        for (auto it = lists.begin(); it != lists.end();)
            it = it->second.expired() ? lists.erase(it) : std::next(it);
    }

    std::mutex mutex;
    std::unordered_multimap<size_t, std::weak_ptr<std::vector<BYTE>>> lists;
    size_t listedSinceSweep = 0;
};

SharedIndexLists& IndexLists()
{
    static SharedIndexLists lists;
    return lists;
}

bool AllZero(const std::vector<DWORD>& values)
{
    for (DWORD value : values)
        if (value != 0)
            return false;
    return true;
}

} // namespace

Mesh::Mesh(DWORD numFaces_, DWORD numVertices_, DWORD options_, DWORD fvf_, const VertexLayout& layout_,
           IDirect3DDevice9* device_)
    : numFaces(numFaces_), numVertices(numVertices_), options(options_), fvf(fvf_), layout(layout_),
      device(device_), vertices(static_cast<size_t>(numVertices_) * layout_.size),
      indices(std::make_shared<std::vector<BYTE>>(static_cast<size_t>(numFaces_) * 3 * (HasWideIndices() ? 4 : 2)))
{
    device->AddRef();
}

Mesh::~Mesh()
{
    // The device copy may need the device, so it goes first.
    deviceCopy.reset();
    device->Release();
}

DWORD Mesh::Index(DWORD face, UINT corner) const
{
    const size_t slot = static_cast<size_t>(face) * 3 + corner;
    if (HasWideIndices()) {
        DWORD value;
        std::memcpy(&value, indices->data() + slot * 4, 4);
        return value;
    }
    WORD value;
    std::memcpy(&value, indices->data() + slot * 2, 2);
    return value;
}

HRESULT Mesh::Lock(LockState& state, DWORD flags, void* memory, void** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    if (state.locked) {
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    state.locked = true;
    state.forWriting = (flags & D3DLOCK_READONLY) == 0;
    *data = memory;
    return D3D_OK;
}

HRESULT Mesh::Unlock(LockState& state)
{
    if (!state.locked)
        return D3DERR_INVALIDCALL;
    state.locked = false;
    if (state.forWriting) {
        ++state.revision;
        contentStamp = NewContentStamp();
    }
    return D3D_OK;
}

unsigned long long Mesh::NewContentStamp()
{
    static std::atomic<unsigned long long> next{1};
    return next++;
}

BYTE* Mesh::Vertices()
{
    if (!verticesOnDevice)
        return vertices.data();
    // Under a read-only lock: callers only read.
    if (mappedVertices)
        return const_cast<BYTE*>(mappedVertices);
    if (vertexLock.locked || !deviceCopy)
        return nullptr;
    try {
        std::vector<BYTE> bytes(static_cast<size_t>(numVertices) * layout.size);
        if (!deviceCopy->ReadVertices(*this, bytes))
            return nullptr;
        vertices = std::move(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    verticesOnDevice = false;
    return vertices.data();
}

void Mesh::LeaveVerticesOnDevice()
{
    if (verticesOnDevice || IsLocked() || !deviceCopy)
        return;
    std::vector<BYTE>().swap(vertices);
    verticesOnDevice = true;
}

HRESULT Mesh::LockVertexBuffer(DWORD flags, LPVOID* data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    if (!vertexLock.locked && verticesOnDevice && (flags & D3DLOCK_READONLY) != 0 && deviceCopy)
        mappedVertices = deviceCopy->MapVertices(*this);
    if (!mappedVertices && !vertexLock.locked && !Vertices()) {
        *data = nullptr;
        return D3DERR_INVALIDCALL;
    }
    // Nothing writes through a read-only lock, so the mapped bytes are handed out as they are.
    return Lock(vertexLock, flags, mappedVertices ? const_cast<BYTE*>(mappedVertices) : vertices.data(), data);
}

HRESULT Mesh::UnlockVertexBuffer()
{
    const HRESULT hr = Unlock(vertexLock);
    if (SUCCEEDED(hr) && mappedVertices) {
        mappedVertices = nullptr;
        deviceCopy->UnmapVertices(*this);
    }
    return hr;
}

HRESULT Mesh::LockIndexBuffer(DWORD flags, LPVOID* data)
{
    if (data && !indexLock.locked && (flags & D3DLOCK_READONLY) == 0 && indices.use_count() > 1) {
        try {
            indices = std::make_shared<std::vector<BYTE>>(*indices);
        } catch (const std::bad_alloc&) {
            *data = nullptr;
            return E_OUTOFMEMORY;
        }
    }
    return Lock(indexLock, flags, indices->data(), data);
}

HRESULT Mesh::UnlockIndexBuffer()
{
    const bool written = indexLock.locked && indexLock.forWriting;
    const HRESULT hr = Unlock(indexLock);
    if (written)
        indices = IndexLists().Share(indices);
    return hr;
}

HRESULT Mesh::LockAttributeBuffer(DWORD flags, DWORD** data)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    // Faces without attribute memory all have attribute 0 (see UnlockAttributeBuffer).
    if (attributes.empty() && !attributeLock.locked) {
        try {
            attributes.assign(numFaces, 0);
        } catch (const std::bad_alloc&) {
            *data = nullptr;
            return E_OUTOFMEMORY;
        }
    }
    void* memory = nullptr;
    const HRESULT hr = Lock(attributeLock, flags, attributes.data(), &memory);
    *data = static_cast<DWORD*>(memory);
    return hr;
}

HRESULT Mesh::UnlockAttributeBuffer()
{
    const HRESULT hr = Unlock(attributeLock);
    // Meshes whose faces all keep attribute 0, a terrain's thousands of patches among them, hold
    // no memory for it.
    if (SUCCEEDED(hr) && AllZero(attributes))
        std::vector<DWORD>().swap(attributes);
    return hr;
}

HRESULT Mesh::DrawSubset(DWORD attributeId)
{
    // Drawing reads all three buffers; a half-written one would reach the screen.
    if (IsLocked())
        return D3DERR_INVALIDCALL;
    return DrawMeshSubset(*this, attributeId);
}

Mesh* AsMesh(ID3DXMesh* mesh) { return dynamic_cast<Mesh*>(mesh); }


HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh)
{
    if (!mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    const VertexLayout layout = LayoutOfFVF(fvf);
    if (!device || numFaces == 0 || numVertices == 0 || layout.size == 0 || layout.position < 0)
        return D3DERR_INVALIDCALL;
    const bool wide = (options & D3DXMESH_32BIT) != 0;
    if (!wide && numVertices > kMaxVerticesNarrow)
        return D3DERR_INVALIDCALL;
    const unsigned long long bytes = static_cast<unsigned long long>(numVertices) * layout.size +
                                     static_cast<unsigned long long>(numFaces) * (3ull * (wide ? 4 : 2) + 4);
    if (bytes > kMaxMeshBytes)
        return E_OUTOFMEMORY;
    try {
        *mesh = new Mesh(numFaces, numVertices, options, fvf, layout, device);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
