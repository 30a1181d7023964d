// Mirroring z says the same terrain in glTF's axes (its +z points at the viewer, ours away),
// so the picture is unchanged. Our front faces wind clockwise as seen, glTF's counter-clockwise:
// each triangle's last two indices are swapped so the ground's upper side stays the front.
#include "export/GlbFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

#include <tiny_gltf.h>

namespace {

// Pads to a multiple of four first, as glTF wants vertex data aligned so: after 6 bytes of indices
// the next block starts at 8. The offset returned is the one after padding, so callers must use it
// and not the size they saw before.
std::size_t Append(std::vector<unsigned char>& buffer, const void* data, std::size_t size)
{
    while (buffer.size() % 4 != 0)
        buffer.push_back(0);
    const std::size_t offset = buffer.size();
    const auto* bytes = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), bytes, bytes + size);
    return offset;
}

int AddView(tinygltf::Model& model, std::size_t offset, std::size_t length, int target)
{
    tinygltf::BufferView view;
    // All views point into buffer 0, the single buffer that EncodeTerrainGlb adds once everything
    // has been appended.
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = length;
    view.target = target;
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size()) - 1;
}

// `data` must hold count * components * componentSize bytes, tightly packed: 100 positions of
// three 4-byte floats are 1200 bytes.
int AddAccessor(tinygltf::Model& model, std::vector<unsigned char>& buffer, const void* data, std::size_t count,
                int type, int componentType, std::size_t componentSize, int target)
{
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type));
    const std::size_t length = count * static_cast<std::size_t>(components) * componentSize;
    tinygltf::Accessor accessor;
    // Each accessor gets a view of its own, which is why its offset within the view is 0.
    accessor.bufferView = AddView(model, Append(buffer, data, length), length, target);
    accessor.byteOffset = 0;
    accessor.componentType = componentType;
    accessor.count = count;
    accessor.type = type;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size()) - 1;
}

// glTF requires these bounds on positions. They must come from the mirrored positions, since
// mirroring swaps the ends of z: 2 .. 5 becomes -5 .. -2.
void SetBounds(tinygltf::Accessor& accessor, const std::vector<float>& positions)
{
    // The bounds start inside out so that the first vertex replaces them; EncodeTerrainGlb skips
    // patches without positions, for which they would stay so.
    std::vector<double> low(3, std::numeric_limits<double>::max()), high(3, std::numeric_limits<double>::lowest());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], static_cast<double>(positions[i]));
        high[i % 3] = std::max(high[i % 3], static_cast<double>(positions[i]));
    }
    accessor.minValues = low;
    accessor.maxValues = high;
}

// Works on copies of the positions, normals and indices, so the snapshot's patch stays as it was,
// and appends five blocks to the shared buffer.
tinygltf::Primitive AddPatch(tinygltf::Model& model, std::vector<unsigned char>& buffer, const MeshPatch& patch)
{
    const std::size_t vertexCount = patch.positions.size() / 3;
    std::vector<float> positions(patch.positions.size()), normals(patch.normals.size());
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const auto p = ToGltfAxes(patch.positions[3 * v], patch.positions[3 * v + 1], patch.positions[3 * v + 2]);
        // Normals are mirrored like the positions, or the slopes would face the wrong way along z.
        const auto n = ToGltfAxes(patch.normals[3 * v], patch.normals[3 * v + 1], patch.normals[3 * v + 2]);
        std::copy(p.begin(), p.end(), positions.begin() + static_cast<std::ptrdiff_t>(3 * v));
        std::copy(n.begin(), n.end(), normals.begin() + static_cast<std::ptrdiff_t>(3 * v));
    }
    std::vector<std::uint16_t> indices = patch.indices;
    // A triangle 0, 1, 2 becomes 0, 2, 1. Writing the test as t + 2 < size leaves an incomplete
    // triangle at the end alone and copes with an empty list.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        std::swap(indices[t + 1], indices[t + 2]);

    constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
    constexpr int kVertices = TINYGLTF_TARGET_ARRAY_BUFFER;
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    // Index 0 is the material that AddMaterial adds later, so it must be called for the same
    // model, and as the first material.
    primitive.material = 0;
    // The index is kept and not a reference, as each further accessor may move the vector's
    // contents.
    const int position = AddAccessor(model, buffer, positions.data(), vertexCount, TINYGLTF_TYPE_VEC3, kFloat, 4, kVertices);
    SetBounds(model.accessors[static_cast<std::size_t>(position)], positions);
    primitive.attributes["POSITION"] = position;
    primitive.attributes["NORMAL"] = AddAccessor(model, buffer, normals.data(), vertexCount, TINYGLTF_TYPE_VEC3, kFloat, 4, kVertices);
    // The texture coordinates go out unchanged: Direct3D and glTF both count v from the top of the
    // image.
    primitive.attributes["TEXCOORD_0"] =
        AddAccessor(model, buffer, patch.terrainUV.data(), vertexCount, TINYGLTF_TYPE_VEC2, kFloat, 4, kVertices);
    primitive.attributes["TEXCOORD_1"] =
        AddAccessor(model, buffer, patch.detailUV.data(), vertexCount, TINYGLTF_TYPE_VEC2, kFloat, 4, kVertices);
    // Each patch has its own vertex accessors, so its indices count from its own first vertex and
    // 16 bits are enough.
    primitive.indices = AddAccessor(model, buffer, indices.data(), indices.size(), TINYGLTF_TYPE_SCALAR,
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    return primitive;
}

// The texture names its image and sampler by index 0, and the material its texture, which holds
// only while the model has none before this call.
void AddMaterial(tinygltf::Model& model, const std::vector<unsigned char>& png, std::vector<unsigned char>& buffer)
{
    tinygltf::Image image;
    image.name = "baked ground";
    image.mimeType = "image/png";
    // A view that holds an image is neither vertices nor indices, so its target is 0.
    image.bufferView = AddView(model, Append(buffer, png.data(), png.size()), png.size(), 0);
    model.images.push_back(image);

    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    // Clamping keeps linear filtering at the terrain's border from blending in texels of the
    // opposite edge.
    sampler.wrapS = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    model.samplers.push_back(sampler);

    tinygltf::Texture texture;
    texture.source = 0;
    texture.sampler = 0;
    model.textures.push_back(texture);

    // The bake already holds the sun, the sky and the shadows; a viewer that lit it again
    // would darken the slopes twice.
    tinygltf::Material material;
    material.name = "terrain";
    material.pbrMetallicRoughness.baseColorTexture.index = 0;
    // Set 0 is TEXCOORD_0, the patch's terrainUV, which spans the baked picture; the detailUV in
    // TEXCOORD_1 is not used by this material.
    material.pbrMetallicRoughness.baseColorTexture.texCoord = 0;
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    material.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
    model.materials.push_back(material);
    // glTF wants each extension in use listed here too. It is not listed as required, so a viewer
    // without it can still open the file and falls back to the non-metallic, rough material above.
    model.extensionsUsed.push_back("KHR_materials_unlit");
}

}  // namespace

std::array<float, 3> ToGltfAxes(float x, float y, float z)
{
    return {x, y, -z};
}

// The order matters: patches and picture are appended to one growing buffer, which is then padded
// and moved into the model. `glb` is touched only on success.
bool EncodeTerrainGlb(const std::vector<MeshPatch>& patches, const std::vector<unsigned char>& baseColourPng,
                      std::vector<unsigned char>& glb, std::string& error)
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "Tavrune";
    std::vector<unsigned char> buffer;

    tinygltf::Mesh mesh;
    mesh.name = "terrain";
    // Empty patches are left out, as a glTF accessor must hold at least one element.
    for (const MeshPatch& patch : patches)
        if (!patch.positions.empty() && !patch.indices.empty())
            mesh.primitives.push_back(AddPatch(model, buffer, patch));
    if (mesh.primitives.empty()) {
        error = "no patch to write to terrain.glb";
        return false;
    }
    model.meshes.push_back(mesh);
    AddMaterial(model, baseColourPng, buffer);
    // The binary chunk of a GLB file must end on a multiple of four bytes, and the picture's
    // length can be anything.
    while (buffer.size() % 4 != 0)
        buffer.push_back(0);
    model.buffers.emplace_back();
    // Moving the bytes leaves the views valid, as they hold offsets and not pointers; nothing may
    // be appended after this.
    model.buffers[0].data = std::move(buffer);

    tinygltf::Node node;
    node.name = "terrain";
    node.mesh = 0;
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.name = "Tavrune terrain";
    scene.nodes.push_back(0);
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    std::ostringstream stream(std::ios::binary);
    // The last two arguments turn indented JSON off and the binary GLB form on.
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true) || !stream) {
        error = "cannot make terrain.glb";
        return false;
    }
    const std::string bytes = std::move(stream).str();
    glb.assign(bytes.begin(), bytes.end());
    return true;
}
