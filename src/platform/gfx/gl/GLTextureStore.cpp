// Lazy texture upload. Each level's revision, bumped by every writing unlock, tells which
// levels the GL copy lacks; a texture met in another context than its GL copy's gets a new one.
#include "platform/gfx/gl/GLTextureStore.h"

#include <vector>

#include "platform/gfx/PixelFormat.h"

namespace gl {

namespace {

// Both entry points go through BindCache, which finds or makes the GL texture, hands its cache
// object to the Texture and leaves it bound. BindTextureToUnit then compares revisions: a render
// target gets its mipmaps regenerated, while other textures get their stale levels sent by
// UploadLevel. The uploads and parameter calls act on whatever is bound to the active unit, so
// binding must come before them.
class GLTextureCache final : public TextureGpuCache {
public:
    TextureName name;
    std::vector<unsigned> uploadedRevisions;
    unsigned filteredMipRevision = 0;
};

struct UploadFormat {
    GLint internalFormat;
    GLenum format;
    GLint swizzle[4];
};

// One-byte formats are stored in the red channel and spread by the swizzle when sampled: byte 255
// reads as (1, 1, 1, 1) for L8 and (0, 0, 0, 1) for A8. X8R8G8B8 forces alpha to one because its
// fourth byte carries no alpha. Formats not listed are read as four-byte BGRA.
UploadFormat UploadFormatFor(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_L8:
        return {GL_R8, GL_RED, {GL_RED, GL_RED, GL_RED, GL_ONE}};
    case D3DFMT_A8:
        return {GL_R8, GL_RED, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
    case D3DFMT_X8R8G8B8:
        return {GL_RGBA8, GL_BGRA, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    default:
        return {GL_RGBA8, GL_BGRA, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    }
}

void UploadLevel(const Texture& texture, UINT index, bool allocate)
{
    const Texture::Level& level = texture.LevelAt(index);
    const UploadFormat upload = UploadFormatFor(texture.Format());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts row length in texels, not bytes: a pitch of 1024 with 4-byte texels gives 256.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(level.pitch / BytesPerTexel(texture.Format())));
    const auto width = static_cast<GLsizei>(level.width);
    const auto height = static_cast<GLsizei>(level.height);
    // glTexImage2D defines the level's storage; glTexSubImage2D only refills storage that already
    // exists.
    if (allocate)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), upload.internalFormat, width, height, 0, upload.format,
                     GL_UNSIGNED_BYTE, level.bits->data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), 0, 0, width, height, upload.format,
                        GL_UNSIGNED_BYTE, level.bits->data());
    // Row length is context state, so a leftover value would skew later uploads that expect
    // tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// The texture's cache in this context, bound to the active unit; `fresh` when just made, with
// its sampling state set and, for a render target, its levels allocated.
GLTextureCache& BindCache(Texture& texture, bool& fresh)
{
    auto* cache = static_cast<GLTextureCache*>(texture.GpuCache());
    fresh = !cache || !cache->name.BelongsToCurrentContext();
    if (fresh) {
        auto made = std::make_unique<GLTextureCache>();
        made->name = MakeTexture();
        cache = made.get();
        // The raw pointer stays valid after the move, since only ownership of the heap object
        // changes hands.
        texture.SetGpuCache(std::move(made));
    }
    glBindTexture(GL_TEXTURE_2D, cache->name.Name());
    if (!fresh)
        return *cache;
    const UINT levelCount = texture.LevelCount();
    const UploadFormat upload = UploadFormatFor(texture.Format());
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, upload.swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this cap GL expects a full mip chain, and a texture with fewer levels would be
    // incomplete under a mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levelCount > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    cache->uploadedRevisions.assign(levelCount, 0);
    if (texture.IsRenderTarget()) {
        for (UINT index = 0; index < levelCount; ++index) {
            const Texture::Level& level = texture.LevelAt(index);
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), upload.internalFormat,
                         static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0, upload.format,
                         GL_UNSIGNED_BYTE, nullptr);
        }
        // Counts the empty levels as already filtered, so mipmaps are generated only once the
        // revision moves.
        cache->filteredMipRevision = texture.MipRevision();
    }
    return *cache;
}

}  // namespace

GLuint RenderTargetName(Texture& texture)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    bool fresh = false;
    const GLuint name = BindCache(texture, fresh).name.Name();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return name;
}

void BindTextureToUnit(Texture& texture, unsigned unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    bool fresh = false;
    GLTextureCache& cache = BindCache(texture, fresh);
    if (texture.IsRenderTarget()) {
        if (cache.filteredMipRevision != texture.MipRevision()) {
            glGenerateMipmap(GL_TEXTURE_2D);
            cache.filteredMipRevision = texture.MipRevision();
        }
        return;
    }
    for (UINT index = 0; index < texture.LevelCount(); ++index) {
        const unsigned revision = texture.LevelAt(index).revision;
        if (cache.uploadedRevisions[index] != revision) {
            // A fresh texture has no storage yet, so `fresh` doubles as the allocate flag.
            UploadLevel(texture, index, fresh);
            cache.uploadedRevisions[index] = revision;
        }
    }
}

}  // namespace gl
