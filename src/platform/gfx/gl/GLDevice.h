// The Direct3D 9 device over an OpenGL 3.3 core context on an SDL window. The back buffer is a
// framebuffer object of the back-buffer size with a 24-bit depth and 8-bit stencil buffer;
// a render-target texture's level is drawn through a second framebuffer object without depth;
// Present copies it to the window and swaps, so the last presented frame stays readable.
// Where the context has clip control, the back buffer holds its rows top first, as the window
// does, so that the copy is a plain memory copy rather than a flipping draw.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/gl/DisplayPacer.h"
#include "platform/gfx/gl/FixedFunctionProgram.h"
#include "platform/gfx/gl/GLDeviceAccess.h"
#include "platform/gfx/gl/GLObjects.h"

namespace gl {

// What a GL context reports about itself, gathered once per device type by the Direct3D object.
struct ContextFacts {
    std::string renderer;
    std::string vendor;
    std::string version;
    int major = 0;
    int minor = 0;
    GLint maxTextureSize = 0;
    bool clipControl = false;
    bool software = false;
    // Free video memory in KiB when the driver tells, else 0.
    unsigned long long freeMemoryKiB = 0;
};

ContextFacts ReadContextFacts();
D3DCAPS9 CapsFromFacts(const ContextFacts& facts, UINT adapter, D3DDEVTYPE type);

class GLDevice final : public DeviceState {
public:
    // Makes the context on the window the parameters name (the focus window when they name
    // none, or a hidden window of its own when both are null). Fails with D3DERR_NOTAVAILABLE.
    static HRESULT Create(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                          D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** device);

    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;

    SDL_Window* Window() const { return window; }
    SDL_GLContext Context() const { return token ? token->context : nullptr; }
    const char* ClipDepthSnippet() const;
    // Makes the context current and binds the back buffer.
    bool MakeCurrent();
    void ApplyRenderStates();
    bool BindTexture(IDirect3DTexture9* texture, unsigned unit);
    HRESULT DrawCallerBuffers(GLuint vertexBuffer, GLuint indexBuffer, DWORD fvf, UINT stride, GLenum indexType,
                              UINT firstIndex, UINT indexCount);
    void BeginEffect(GLuint program, const EffectAttributes& attributes);
    void EndEffect();
    // Presents that waited for the pacer's blank (see PresentPacing.h).
    UINT PacedPresents() const { return pacedPresents; }
    // The back buffer's pixels, rows top to bottom, RGBA8.
    HRESULT ReadBackBuffer(std::vector<unsigned char>& rgba, UINT& width, UINT& height);
    // A level of a render-target texture as drawn, rows top to bottom, RGBA8.
    HRESULT ReadRenderTarget(Texture& texture, UINT level, std::vector<unsigned char>& rgba, UINT& width, UINT& height);

protected:
    HRESULT ClearRects(const std::vector<D3DRECT>& rects, DWORD flags, D3DCOLOR color, float z,
                       DWORD stencil) override;
    HRESULT DrawUserPrimitives(D3DPRIMITIVETYPE type, UINT vertexCount, const void* vertexData, UINT vertexStride,
                               UINT indexCount, const void* indexData, D3DFORMAT indexFormat) override;
    HRESULT PresentFrame(bool waitForDisplay) override;
    HRESULT ResetSwapChain(const D3DPRESENT_PARAMETERS& presentationParameters) override;
    HRESULT BindRenderTarget(Texture* texture, UINT level) override;
    // A texture's rows must be stored top first like the back buffer's, which takes clip control.
    bool RendersToTextures() const override { return rowsTopDown; }
    void CompleteBackBufferSize(D3DPRESENT_PARAMETERS& presentationParameters) const override;

private:
    GLDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
             const D3DPRESENT_PARAMETERS& presentationParameters);
    ~GLDevice() override;

    bool Initialise(std::string& error);
    bool MakeBackBuffer(UINT width, UINT height);
    // The GL window row that holds the lowest (in GL's sense) of `rows` back-buffer rows starting
    // at Direct3D row `top`: what glViewport, glScissor and glReadPixels expect.
    GLint GLRowOf(GLint top, GLint rows) const;
    void ApplySwapInterval(UINT presentationInterval);
    // False on the offscreen driver, where nothing waits for a vertical blank but the pacer.
    static bool HasDisplay();
    UINT pacedPresents = 0;
    // Points the vertex attributes at the bound GL_ARRAY_BUFFER, laid out by `elements`.
    VertexInputs SetUpVertexInputs(const std::vector<D3DVERTEXELEMENT9>& elements, UINT stride, bool forEffect);
    HRESULT DrawBound(D3DPRIMITIVETYPE type, const std::vector<D3DVERTEXELEMENT9>& elements, UINT stride,
                      UINT vertexCount, UINT indexCount, GLenum indexType, size_t indexOffset);

    IDirect3D9* direct3d;
    SDL_Window* window = nullptr;
    SDL_Window* ownWindow = nullptr;
    std::shared_ptr<ContextToken> token;
    ContextFacts facts;
    D3DCAPS9 caps{};
    DisplayPacer pacer;
    FixedFunctionProgram fixedFunction;
    // Rows top first (see the file comment); decided once per context.
    bool rowsTopDown = false;
    // The one value the whole stencil buffer holds, while it holds only one (see ClearRects).
    std::optional<GLint> uniformStencil;
    // A clear of the whole depth and stencil buffers not yet done (see ClearRects).
    struct DepthStencilClear {
        GLbitfield bits;
        float depth;
        GLint stencil;
    };
    std::optional<DepthStencilClear> pendingDepthStencil;
    void SetDepthStencilClearValues(const DepthStencilClear& clear);
    void ClearPendingDepthStencil();
    Framebuffer backBuffer;
    // Holds the texture level drawn into, while one is (DeviceState::TargetTexture).
    Framebuffer textureTarget;
    TextureName backBufferColor;
    Renderbuffer backBufferDepth;
    VertexArray vertexArray;
    Buffer streamVertices;
    Buffer streamIndices;
    struct EffectHandOver {
        bool active = false;
        GLuint program = 0;
        EffectAttributes attributes;
        GLint savedProgram = 0;
        GLint savedActiveUnit = GL_TEXTURE0;
        GLint savedTextures[16] = {};
    } effect;
};

// The GL device behind an interface pointer, or null for any other device.
GLDevice* AsGLDevice(IDirect3DDevice9* device);

}  // namespace gl
