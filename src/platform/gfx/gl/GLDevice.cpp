// The GL device: context set-up on the caller's SDL window, the back-buffer framebuffer, clears,
// draws from user memory and from caller buffers, render states, present and reset.
// Direct3D's left-handed, y-down screen maps onto GL's window space without flips: clip +y is
// the top of the picture in both, so a triangle that looks clockwise in one looks clockwise in
// the other, and front faces are the clockwise ones (glFrontFace(GL_CW)).
#include "platform/gfx/gl/GLDevice.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "platform/gfx/Texture.h"
#include "platform/gfx/gl/GLTextureStore.h"
#include "platform/gfx/gl/SoftwareRendering.h"
#include "platform/system/WindowHandle.h"

namespace gl {

namespace {

// Both variants define the same GLSL function, so FixedFunctionProgram::Build can take either.
// Initialise pairs this identity one with glClipControl's GL_ZERO_TO_ONE, where GL already clips z
// to Direct3D's 0..w. With w = 2 and z = 1, the mapped variant gives 2 * 1 - 2 = 0, the middle of
// GL's -2..2.
const char* const kClipDepthNative = "vec4 d3dClipToGL(vec4 clip) { return clip; }\n";
// Without clip control GL clips z to -w..w; Direct3D's 0..w maps onto it linearly.
const char* const kClipDepthMapped =
    "vec4 d3dClipToGL(vec4 clip) { return vec4(clip.xy, 2.0 * clip.z - clip.w, clip.w); }\n";

// OpenGL 3.3 guarantees at least this many vertex attributes. SetUpVertexInputs uses it both for
// the range it disables and as the upper bound for a location.
constexpr GLuint kMaxAttributes = 16;

// Triangle lists have no case of their own: they take the default, along with any value outside
// the enumeration.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Direct3D numbers its comparison functions from 1, so the table is indexed by value - 1:
// D3DCMP_LESSEQUAL is 4 and reads entry 3, GL_LEQUAL. The entries must stay in Direct3D's order. A
// value outside 1..8 falls back to GL_LEQUAL instead of reading past the table.
GLenum CompareFunction(DWORD function)
{
    static constexpr GLenum kFunctions[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function >= 1 && function <= 8 ? kFunctions[function - 1] : GL_LEQUAL;
}

// Indexed by value - 1 like CompareFunction: D3DBLEND_SRCALPHA is 5 and reads entry 4,
// GL_SRC_ALPHA. Factors above 11, such as the constant blend factor ones, become GL_ONE.
GLenum BlendFactor(DWORD blend)
{
    static constexpr GLenum kFactors[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                          GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                          GL_SRC_ALPHA_SATURATE};
    return blend >= 1 && blend <= 11 ? kFactors[blend - 1] : GL_ONE;
}

// D3DBLENDOP values 1 to 5 follow the table's order; zero or anything larger becomes plain
// addition.
GLenum BlendEquation(DWORD operation)
{
    static constexpr GLenum kEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return operation >= 1 && operation <= 5 ? kEquations[operation - 1] : GL_FUNC_ADD;
}

// Create and ResetSwapChain use this purely to accept or refuse a request. MakeBackBuffer
// allocates the same RGBA storage whichever of these formats was asked for. D3DFMT_UNKNOWN passes
// here, and Create then turns it into X8R8G8B8.
bool IsBackBufferFormat(D3DFORMAT format)
{
    return format == D3DFMT_UNKNOWN || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 ||
           format == D3DFMT_R5G6B5;
}

// Consulted when EnableAutoDepthStencil is set. The accepted format does not select the storage:
// MakeBackBuffer allocates 24-bit depth with 8-bit stencil for each of them.
bool IsDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D16 || format == D3DFMT_D32;
}

// The search is case-sensitive and matches anywhere in the text, so a renderer string that carries
// a version or CPU details after the name still matches.
bool ContainsAny(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text.find(word) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

// Queries whichever context is current, so one must have been made current first. Initialise calls
// it straight after MakeTokenCurrent, and the result then steers the clip depth snippet, the row
// order, the caps and the texture memory estimate.
ContextFacts ReadContextFacts()
{
    ContextFacts facts;
    // glGetString may return null, and building a std::string from null is undefined, so null
    // becomes an empty string.
    auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value ? value : "");
    };
    facts.renderer = text(GL_RENDERER);
    facts.vendor = text(GL_VENDOR);
    facts.version = text(GL_VERSION);
    // epoxy packs the version as major * 10 + minor: 45 means 4.5 and splits into 4 and 5.
    const int version = epoxy_gl_version();
    facts.major = version / 10;
    facts.minor = version % 10;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &facts.maxTextureSize);
    // Clip control is core from OpenGL 4.5 on, while older contexts may still offer it as an
    // extension. Initialise asks for 3.3, so both routes have to be checked.
    facts.clipControl = version >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    facts.software = ContainsAny(facts.renderer, {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"});
    // Both extensions report KiB. When neither is present nothing is stored here, and
    // GetAvailableTextureMem falls back to an estimate if the figure is zero.
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        constexpr GLenum kAvailable = 0x9049;
        GLint available = 0;
        glGetIntegerv(kAvailable, &available);
        facts.freeMemoryKiB = static_cast<unsigned long long>(available);
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        constexpr GLenum kTextureFreeMemory = 0x87FC;
        // This query writes four integers, so the array needs all four slots even though just the
        // first, the total free memory, is used.
        GLint free[4] = {};
        glGetIntegerv(kTextureFreeMemory, free);
        facts.freeMemoryKiB = static_cast<unsigned long long>(free[0]);
    }
    return facts;
}

// Works from the facts alone and makes no GL call, so it needs no current context. Fields that are
// not set below stay zero from the value initialisation.
D3DCAPS9 CapsFromFacts(const ContextFacts& facts, UINT adapter, D3DDEVTYPE type)
{
    D3DCAPS9 caps{};
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapter;
    // Transform and lighting count as hardware only when a GPU runs them; the software
    // rasterizer, which is what the reference device means here, does them on the CPU.
    if (type == D3DDEVTYPE_HAL && !facts.software)
        caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    // OpenGL 3.3 is the threshold: 3.2 reports shader version 0.0, while 3.3 and 4.0 report 3.0.
    // The minor number counts only when the major one is exactly 3.
    const bool shaderModel3 = facts.major > 3 || (facts.major == 3 && facts.minor >= 3);
    caps.VertexShaderVersion = shaderModel3 ? D3DVS_VERSION(3, 0) : D3DVS_VERSION(0, 0);
    caps.PixelShaderVersion = shaderModel3 ? D3DPS_VERSION(3, 0) : D3DPS_VERSION(0, 0);
    caps.MaxTextureWidth = static_cast<DWORD>(facts.maxTextureSize);
    caps.MaxTextureHeight = static_cast<DWORD>(facts.maxTextureSize);
    caps.MaxActiveLights = kMaxActiveLights;
    caps.MaxPrimitiveCount = 0xFFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    return caps;
}

// The dynamic_cast yields null for a null pointer as well as for a device of another class. The
// capture functions rely on that to answer both with D3DERR_INVALIDCALL.
GLDevice* AsGLDevice(IDirect3DDevice9* device)
{
    return dynamic_cast<GLDevice*>(device);
}

// Makes no GL or SDL call; Create sets the window afterwards and Initialise does the work that can
// fail. The reference taken on direct3d here is given back in the destructor.
GLDevice::GLDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                   const D3DPRESENT_PARAMETERS& presentationParameters)
    : DeviceState(adapter, type, focusWindow, behaviorFlags, presentationParameters), direct3d(direct3d)
{
    if (direct3d)
        direct3d->AddRef();
}

// Order matters: GL objects are released while their context is current, then the context is
// deleted, then the window it was created on. It also has to cope with a device whose Initialise
// stopped halfway, hence the separate tests for the token and for ownWindow.
GLDevice::~GLDevice()
{
    if (MakeTokenCurrent(token)) {
        // Unbinding first keeps the objects released below from still being bound when they are
        // deleted.
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Assigning an empty program drops the built one now, while the context can still delete
        // it. Left to the member's own destructor, that would happen after the context is gone.
        fixedFunction = FixedFunctionProgram();
        backBuffer.Reset();
        textureTarget.Reset();
        backBufferColor.Reset();
        backBufferDepth.Reset();
        vertexArray.Reset();
        streamVertices.Reset();
        streamIndices.Reset();
    }
    if (token) {
        // The context is detached from the thread before it is deleted, and the shared record of
        // the current token is cleared so that nothing takes the deleted context for the current
        // one.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(token->context);
        token.reset();
        SetCurrentContextToken(nullptr);
    }
    // Set only when Initialise had to create a window itself; a window supplied by the caller is
    // left alone.
    if (ownWindow)
        SDL_DestroyWindow(ownWindow);
    SafeRelease(direct3d);
}

// Validates and normalises a copy of the parameters, builds the device in two steps, and writes
// the final parameters and the device pointer back only on success. On failure past the first
// check, *device is null and the caller's parameters are unchanged.
HRESULT GLDevice::Create(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (!parameters || !IsBackBufferFormat(parameters->BackBufferFormat) ||
        (parameters->EnableAutoDepthStencil && !IsDepthFormat(parameters->AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    // Changes go into a copy so that a failure below leaves the caller's structure as it was.
    D3DPRESENT_PARAMETERS accepted = *parameters;
    if (accepted.BackBufferFormat == D3DFMT_UNKNOWN)
        accepted.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (accepted.BackBufferCount == 0)
        accepted.BackBufferCount = 1;
    GLDevice* made = new (std::nothrow) GLDevice(direct3d, adapter, type, focusWindow, behaviorFlags, accepted);
    if (!made)
        return E_OUTOFMEMORY;
    // The device window takes precedence over the focus window. With neither, the window pointer
    // stays null and Initialise makes a hidden one.
    const HWND target = accepted.hDeviceWindow ? accepted.hDeviceWindow : focusWindow;
    made->window = target ? target->window : nullptr;
    std::string error;
    if (!made->Initialise(error)) {
        std::fprintf(stderr, "IDirect3D9::CreateDevice: %s\n", error.c_str());
        made->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *parameters = made->PresentParameters();
    *device = made;
    return D3D_OK;
}

// Fills in just the dimensions given as zero, each on its own: a request of 640 x 0 on an 800 x
// 600 window becomes 640 x 600. Without a usable window size it takes the size in the present
// parameters, which may itself be zero, so Initialise checks the result.
void GLDevice::CompleteBackBufferSize(D3DPRESENT_PARAMETERS& parameters) const
{
    int width = 0, height = 0;
    if (window)
        SDL_GetWindowSize(window, &width, &height);
    if (parameters.BackBufferWidth == 0)
        parameters.BackBufferWidth = width > 0 ? static_cast<UINT>(width) : PresentParameters().BackBufferWidth;
    if (parameters.BackBufferHeight == 0)
        parameters.BackBufferHeight = height > 0 ? static_cast<UINT>(height) : PresentParameters().BackBufferHeight;
}

// Steps depend on one another: window, size, context, facts, then the program and buffers that
// need those facts. The first failure fills error and returns false, leaving what was made so far
// to the destructor.
bool GLDevice::Initialise(std::string& error)
{
    D3DPRESENT_PARAMETERS parameters = PresentParameters();
    if (!window) {
        // A dimension left at zero gets 800 or 600 for the hidden window. CompleteBackBufferSize
        // then reads that window's size, so the back buffer follows it.
        const int width = parameters.BackBufferWidth ? static_cast<int>(parameters.BackBufferWidth) : 800;
        const int height = parameters.BackBufferHeight ? static_cast<int>(parameters.BackBufferHeight) : 600;
        ownWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!ownWindow) {
            error = std::string("cannot create a window: ") + SDL_GetError();
            return false;
        }
        window = ownWindow;
    }
    CompleteBackBufferSize(parameters);
    if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0) {
        error = "the back buffer has no size";
        return false;
    }

    // SDL reads the version and profile attributes when a context is created, so they have to be
    // set before SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    D3DDEVICE_CREATION_PARAMETERS creation{};
    GetCreationParameters(&creation);
    SDL_GLContext context = nullptr;
    {
        // The guard is confined to this block so that it covers context creation and nothing after
        // it. Its argument is true for the reference device and false for the others.
        const ScopedSoftwareRendering software(creation.DeviceType == D3DDEVTYPE_REF);
        context = SDL_GL_CreateContext(window);
    }
    if (!context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    // From here on the device owns the context through the token: if a later step fails, the
    // destructor finds the token and deletes the context.
    token = std::make_shared<ContextToken>(ContextToken{window, context});
    if (!MakeTokenCurrent(token)) {
        error = std::string("cannot make the OpenGL context current: ") + SDL_GetError();
        return false;
    }
    facts = ReadContextFacts();
    caps = CapsFromFacts(facts, creation.AdapterOrdinal, creation.DeviceType);
    // With an upper-left clip origin, framebuffer row 0 is the top of the picture; without clip
    // control it is the bottom. GLRowOf and PresentFrame read this flag, so it must agree with the
    // glClipControl call below.
    rowsTopDown = facts.clipControl;
    if (facts.clipControl)
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Needs facts to be filled in already, because ClipDepthSnippet picks the shader text from
    // facts.clipControl. The text has to match the depth range just set, or depth would be clipped
    // and mapped wrongly.
    if (!fixedFunction.Build(ClipDepthSnippet(), error))
        return false;
    // A core profile context refuses to draw without a vertex array object. This single one serves
    // both draw paths, which set its attributes again for every draw.
    vertexArray = MakeVertexArray();
    streamVertices = MakeBuffer();
    streamIndices = MakeBuffer();
    if (!MakeBackBuffer(parameters.BackBufferWidth, parameters.BackBufferHeight)) {
        error = "cannot create the back buffer";
        return false;
    }
    ApplySwapInterval(parameters.PresentationInterval);
    // Adopted last, once the back buffer of that size exists, so the stored parameters carry the
    // completed dimensions that Create copies back to the caller.
    AdoptPresentParameters(parameters);
    return true;
}

const char* GLDevice::ClipDepthSnippet() const
{
    return facts.clipControl ? kClipDepthNative : kClipDepthMapped;
}

// Makes the context current and binds the framebuffer for the present target. For a texture target
// it does not attach anything: it relies on the attachment BindRenderTarget left on the shared
// textureTarget framebuffer.
bool GLDevice::MakeCurrent()
{
    if (!MakeTokenCurrent(token))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, TargetTexture() ? textureTarget.Name() : backBuffer.Name());
    return true;
}

// A null texture selects the back buffer. Otherwise one framebuffer, made on first use, gets the
// requested level attached as its colour buffer. It has no depth attachment, which is why
// ApplyRenderStates turns depth testing off for texture targets.
HRESULT GLDevice::BindRenderTarget(Texture* texture, UINT level)
{
    if (!MakeTokenCurrent(token))
        return D3DERR_DEVICELOST;
    if (!texture) {
        glBindFramebuffer(GL_FRAMEBUFFER, backBuffer.Name());
        return D3D_OK;
    }
    if (!textureTarget)
        textureTarget = MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, textureTarget.Name());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, RenderTargetName(*texture),
                           static_cast<GLint>(level));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        MakeCurrent();  // back to the target drawn into before
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

// Used for the first back buffer and again by ResetSwapChain, so it sets whatever state its own
// clear depends on. The size comes in as arguments because Initialise has not adopted the
// completed parameters yet. A zero dimension would leave the framebuffer incomplete and return
// false.
bool GLDevice::MakeBackBuffer(UINT width, UINT height)
{
    backBuffer = MakeFramebuffer();
    backBufferColor = MakeTexture();
    backBufferDepth = MakeRenderbuffer();
    // An unsized format given BGRA data lets the driver store the colour as the window does, the
    // other condition (besides row order) for Present's copy to be a plain memory copy.
    GLint boundTexture = 0;
    // The texture binding on the active unit is put back afterwards, so making a back buffer
    // during a reset does not disturb the caller's texture.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glBindTexture(GL_TEXTURE_2D, backBufferColor.Name());
    // The texture has a single level. Capping the range at 0 keeps it complete although the
    // default minification filter expects mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glBindRenderbuffer(GL_RENDERBUFFER, backBufferDepth.Name());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, backBuffer.Name());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBufferColor.Name(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backBufferDepth.Name());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // A new back buffer starts black with depth 1, as a fresh swap chain does.
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the colour, depth and stencil write masks, so a mask left over from earlier
    // drawing would leave parts of the new buffer uncleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Both describe the buffer's contents: the clear above left stencil 0 everywhere, and a clear
    // still waiting belonged to the previous buffer.
    uniformStencil = 0;
    pendingDepthStencil.reset();
    return true;
}

// Turns a span of rows counted from the top into the GL row where the span starts. On a 600-row
// target stored bottom first, 200 rows from row 100 start at 600 - (100 + 200) = 300. Stored top
// first, the answer is simply 100.
GLint GLDevice::GLRowOf(GLint top, GLint rows) const
{
    if (rowsTopDown)
        return top;
    return static_cast<GLint>(TargetHeight()) - (top + rows);
}

// SDL's offscreen driver is the one case treated as having no display; a null driver name counts
// as having one. PresentFrame uses the answer to decide whether it must do the waiting itself.
bool GLDevice::HasDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") != 0;
}

// Any interval other than immediate becomes one refresh, so the longer Direct3D intervals also
// wait for a single one.
void GLDevice::ApplySwapInterval(UINT presentationInterval)
{
    SDL_GL_SetSwapInterval(presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
}

// Uses the free memory read at context creation, so the figure does not shrink as textures are
// made.
UINT GLDevice::GetAvailableTextureMem()
{
    unsigned long long bytes = facts.freeMemoryKiB * 1024ull;
    if (bytes == 0) {
        // No driver query: the software rasterizer keeps textures in system memory, so half of
        // it; for a GPU that does not tell, a conservative 512 MiB.
        const unsigned long long systemBytes = static_cast<unsigned long long>(SDL_GetSystemRAM()) * 1024ull * 1024ull;
        bytes = facts.software ? systemBytes / 2 : 512ull * 1024 * 1024;
    }
    // The result is a 32-bit count; keep it a whole number of MiB below 4 GiB.
    const unsigned long long limit = 4095ull * 1024 * 1024;
    // The limit is 4,293,918,720 bytes, which still fits in 32 bits. Without the clamp, exactly 4
    // GiB free would wrap to zero in the cast.
    return static_cast<UINT>(bytes > limit ? limit : bytes);
}

// The caller receives a reference of its own and has to release it. A device made without a
// Direct3D object stores null and fails.
HRESULT GLDevice::GetDirect3D(IDirect3D9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = direct3d;
    if (!direct3d)
        return D3DERR_INVALIDCALL;
    direct3d->AddRef();
    return D3D_OK;
}

HRESULT GLDevice::GetDeviceCaps(D3DCAPS9* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = caps;
    return D3D_OK;
}

// Sets the GL state again from the stored Direct3D states before each draw, so clears and presents
// may change masks and tests without restoring them.
void GLDevice::ApplyRenderStates()
{
    if (!MakeCurrent())
        return;
    const D3DVIEWPORT9& viewport = Viewport();
    // Direct3D gives the viewport's top edge while GL wants its lowest-numbered row, so Y goes
    // through GLRowOf together with the height.
    glViewport(static_cast<GLint>(viewport.X), GLRowOf(static_cast<GLint>(viewport.Y), static_cast<GLint>(viewport.Height)),
               static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // Depth testing needs the state on, a depth buffer requested at creation, and the back buffer
    // as target. So the waiting clear below runs with the back buffer bound, the framebuffer that
    // has the depth attachment.
    const bool depth =
        RenderState(D3DRS_ZENABLE) != D3DZB_FALSE && PresentParameters().EnableAutoDepthStencil && !TargetTexture();
    if (depth) {
        ClearPendingDepthStencil();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunction(RenderState(D3DRS_ZFUNC)));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Has to come after ClearPendingDepthStencil, which switches depth writes on for its clear;
    // set earlier, a draw with writes disabled would still write depth.
    glDepthMask(RenderState(D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);

    glFrontFace(GL_CW);
    switch (RenderState(D3DRS_CULLMODE)) {
    case D3DCULL_NONE:
        glDisable(GL_CULL_FACE);
        break;
    // Direct3D names the winding to discard. Clockwise faces are the front ones here, so
    // D3DCULL_CW discards GL_FRONT and the default, counter-clockwise, discards GL_BACK.
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
    const DWORD fill = RenderState(D3DRS_FILLMODE);
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_WIREFRAME ? GL_LINE : fill == D3DFILL_POINT ? GL_POINT : GL_FILL);

    if (RenderState(D3DRS_ALPHABLENDENABLE)) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(RenderState(D3DRS_SRCBLEND)), BlendFactor(RenderState(D3DRS_DESTBLEND)));
        glBlendEquation(BlendEquation(RenderState(D3DRS_BLENDOP)));
    } else {
        glDisable(GL_BLEND);
    }
}

// Colour is cleared at once, one rectangle at a time through the scissor. Depth and stencil are
// either merged into pendingDepthStencil, when one rectangle covers the whole target, or cleared
// along with the colour. An empty list clears nothing.
HRESULT GLDevice::ClearRects(const std::vector<D3DRECT>& rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if (!MakeCurrent())
        return D3DERR_DEVICELOST;
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     ((color >> 24) & 0xFF) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    const D3DRECT whole{0, 0, static_cast<LONG>(TargetWidth()), static_cast<LONG>(TargetHeight())};
    // Only a single rectangle equal to the target counts. Two rectangles that together tile it
    // take the immediate path, which gives the same picture without the postponement.
    const bool coversAll = rects.size() == 1 && rects[0].x1 == whole.x1 && rects[0].y1 == whole.y1 &&
                           rects[0].x2 == whole.x2 && rects[0].y2 == whole.y2;
    // Draws run with the stencil test off, so only clears write stencil. While the whole buffer
    // holds one value, a depth clear rewrites that value too: on packed depth-stencil memory a
    // depth-only clear has to keep every stencil byte, which costs several times a full clear.
    const auto stencilByte = static_cast<GLint>(stencil & 0xFF);
    DepthStencilClear depthStencil{0, z, 0};
    if (flags & D3DCLEAR_ZBUFFER)
        depthStencil.bits |= GL_DEPTH_BUFFER_BIT;
    // uniformStencil holds the one value the whole buffer contains, or nothing when that is not
    // known. With 0 everywhere, clearing a part to 0 keeps it uniform, while clearing a part to 1
    // makes it unknown until the next full stencil clear.
    if (flags & D3DCLEAR_STENCIL) {
        if (coversAll)
            uniformStencil = stencilByte;
        else if (uniformStencil != stencilByte)
            uniformStencil.reset();
    }
    // Example: the stencil is 0 everywhere and the caller clears depth only. Both bits are set
    // with stencil value 0, so the contents stay the same and the packed buffer is cleared in one
    // go. With an unknown stencil the clear stays depth-only.
    if ((flags & D3DCLEAR_STENCIL) || ((flags & D3DCLEAR_ZBUFFER) && uniformStencil)) {
        depthStencil.bits |= GL_STENCIL_BUFFER_BIT;
        depthStencil.stencil = (flags & D3DCLEAR_STENCIL) ? stencilByte : *uniformStencil;
    }
    // Only draws that test depth read the depth buffer, so a clear of all of it waits for the
    // first of them; frames that draw no such thing (progress frames) never pay for it, and a
    // later clear of the same buffers replaces it.
    if (coversAll && depthStencil.bits) {
        // The waiting clear can be dropped only if the new one covers all its buffers. If depth is
        // waiting and a stencil-only clear arrives, depth is not covered, so it is carried out
        // first; a waiting depth clear followed by another is simply replaced.
        if (pendingDepthStencil && (pendingDepthStencil->bits & ~depthStencil.bits) != 0)
            ClearPendingDepthStencil();
        pendingDepthStencil = depthStencil;
        depthStencil.bits = 0;
    } else if (depthStencil.bits) {
        // The earlier full clear has to land before this partial one, or it would later wipe it
        // out. It also overwrites GL's clear values, so those for this clear are set after it.
        ClearPendingDepthStencil();
        SetDepthStencilClearValues(depthStencil);
    }
    bits |= depthStencil.bits;
    if (bits == 0)
        return D3D_OK;
    // Enabled after any waiting clear has run, since ClearPendingDepthStencil turns the scissor
    // test off to reach the whole buffer.
    glEnable(GL_SCISSOR_TEST);
    for (const D3DRECT& rect : rects) {
        glScissor(rect.x1, GLRowOf(rect.y1, rect.y2 - rect.y1), rect.x2 - rect.x1, rect.y2 - rect.y1);
        glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

// Opens the write masks as well as setting the values, because glClear skips whatever the masks
// protect. Callers that need depth writes off must set the mask again afterwards.
void GLDevice::SetDepthStencilClearValues(const DepthStencilClear& clear)
{
    glDepthMask(GL_TRUE);
    glClearDepth(clear.depth);
    glStencilMask(0xFF);
    glClearStencil(clear.stencil);
}

// Carries out the postponed clear on the bound framebuffer and forgets it, so a second call does
// nothing. It leaves the scissor test off and depth writes on.
void GLDevice::ClearPendingDepthStencil()
{
    if (!pendingDepthStencil)
        return;
    SetDepthStencilClearValues(*pendingDepthStencil);
    glDisable(GL_SCISSOR_TEST);
    glClear(pendingDepthStencil->bits);
    pendingDepthStencil.reset();
}

// Expects the vertex array and the vertex buffer to be bound already, as glVertexAttribPointer
// records the buffer bound at that moment. Locations come from the effect or from the
// fixed-function enumeration; the returned flags tell FixedFunctionProgram::Use what the layout
// provides.
VertexInputs GLDevice::SetUpVertexInputs(const std::vector<D3DVERTEXELEMENT9>& elements, UINT stride, bool forEffect)
{
    // The vertex array is shared by all draws, so an attribute enabled for the previous layout
    // would otherwise keep reading from an old buffer.
    for (GLuint location = 0; location < kMaxAttributes; ++location)
        glDisableVertexAttribArray(location);
    VertexInputs inputs;
    for (const D3DVERTEXELEMENT9& element : elements) {
        GLint location = -1;
        switch (element.Usage) {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT:
            location = forEffect ? effect.attributes.position : GLint{kAttributePosition};
            inputs.pretransformed = element.Usage == D3DDECLUSAGE_POSITIONT;
            break;
        case D3DDECLUSAGE_NORMAL:
            location = forEffect ? effect.attributes.normal : GLint{kAttributeNormal};
            inputs.normal = true;
            break;
        case D3DDECLUSAGE_COLOR:
            if (element.UsageIndex == 0) {
                location = forEffect ? effect.attributes.color0 : GLint{kAttributeColor0};
                inputs.color0 = true;
            } else if (element.UsageIndex == 1 && !forEffect) {
                // The second colour is fed to the fixed-function program alone; with an effect
                // active the location stays -1 and the element is skipped.
                location = kAttributeColor1;
                inputs.color1 = true;
            }
            break;
        case D3DDECLUSAGE_TEXCOORD:
            if (element.UsageIndex == 0) {
                location = forEffect ? effect.attributes.texcoord0 : GLint{kAttributeTexcoord0};
                inputs.texcoord0 = true;
            } else if (element.UsageIndex == 1) {
                location = forEffect ? effect.attributes.texcoord1 : GLint{kAttributeTexcoord1};
            }
            break;
        default:
            break;
        }
        // A negative location means that nothing consumes this element. The test must precede the
        // cast, which would turn -1 into a huge attribute number.
        if (location < 0 || static_cast<GLuint>(location) >= kMaxAttributes)
            continue;
        const auto attribute = static_cast<GLuint>(location);
        // With a buffer bound, GL takes this pointer argument as a byte offset into the buffer,
        // not as an address.
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(element.Offset));
        glEnableVertexAttribArray(attribute);
        // A D3DCOLOR is a 32-bit ARGB value whose bytes lie in memory as B, G, R, A. GL_BGRA puts
        // them back in order, and normalising maps 0..255 to 0..1. Other types are read as floats,
        // four bytes per component: a 12-byte FLOAT3 gives 12 / 4 = 3.
        if (element.Type == D3DDECLTYPE_D3DCOLOR)
            glVertexAttribPointer(attribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), offset);
        else
            glVertexAttribPointer(attribute, static_cast<GLint>(DeclTypeSize(element.Type) / 4), GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(stride), offset);
    }
    // These constants apply because the matching arrays were disabled at the top. White as the
    // first colour leaves texture modulation unchanged, and a zero second colour adds nothing.
    if (!forEffect) {
        // Elements the layout lacks read Direct3D's defaults.
        if (!inputs.normal)
            glVertexAttrib3f(kAttributeNormal, 0, 0, 0);
        if (!inputs.color0)
            glVertexAttrib4f(kAttributeColor0, 1, 1, 1, 1);
        if (!inputs.color1)
            glVertexAttrib4f(kAttributeColor1, 0, 0, 0, 0);
        if (!inputs.texcoord0)
            glVertexAttrib2f(kAttributeTexcoord0, 0, 0);
    }
    return inputs;
}

// The shared tail of both draw paths. The caller must have bound the vertex array and its buffers.
// An indexCount of zero selects a plain array draw, and indexOffset is in bytes from the start of
// the bound index buffer.
HRESULT GLDevice::DrawBound(D3DPRIMITIVETYPE type, const std::vector<D3DVERTEXELEMENT9>& elements, UINT stride,
                            UINT vertexCount, UINT indexCount, GLenum indexType, size_t indexOffset)
{
    ApplyRenderStates();
    const VertexInputs inputs = SetUpVertexInputs(elements, stride, effect.active);
    // While an effect is active, its program and textures are used as they are bound; loading the
    // fixed-function program here would replace them.
    if (!effect.active) {
        Texture* texture = BoundTexture(0);
        if (texture)
            BindTextureToUnit(*texture, 0);
        fixedFunction.Use(*this, inputs, texture != nullptr);
    }
    const GLenum mode = PrimitiveMode(type);
    if (indexCount > 0)
        glDrawElements(mode, static_cast<GLsizei>(indexCount), indexType,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset)));
    else
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertexCount));
    return D3D_OK;
}

// Copies the caller's vertices, and indices if there are any, into the stream buffers and draws
// from there, so the caller's memory is not needed by GL after the return.
HRESULT GLDevice::DrawUserPrimitives(D3DPRIMITIVETYPE type, UINT vertexCount, const void* vertexData,
                                     UINT vertexStride, UINT indexCount, const void* indexData, D3DFORMAT indexFormat)
{
    if (!MakeCurrent())
        return D3DERR_DEVICELOST;
    // Bound before the index buffer because the element array binding is part of the vertex array
    // object; the other way round it would not be recorded there.
    glBindVertexArray(vertexArray.Name());
    glBindBuffer(GL_ARRAY_BUFFER, streamVertices.Name());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * vertexStride, vertexData, GL_STREAM_DRAW);
    const GLenum indexType = indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (indexCount > 0) {
        // Thirty 16-bit indices take 60 bytes and thirty 32-bit ones 120. A format other than
        // D3DFMT_INDEX32 counts as 16-bit, matching indexType above.
        const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(indexCount) * (indexFormat == D3DFMT_INDEX32 ? 4 : 2);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices.Name());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indexData, GL_STREAM_DRAW);
    }
    const HRESULT hr = DrawBound(type, CurrentElements(), vertexStride, vertexCount, indexCount, indexType, 0);
    glBindVertexArray(0);
    return hr;
}

// Draws an indexed triangle list straight from GL buffers the caller owns, without copying. The
// arguments are checked before any GL state is touched, including that a scene is open and that
// the FVF yields at least one element.
HRESULT GLDevice::DrawCallerBuffers(GLuint vertexBuffer, GLuint indexBuffer, DWORD fvf, UINT stride,
                                    GLenum indexType, UINT firstIndex, UINT indexCount)
{
    const std::vector<D3DVERTEXELEMENT9> elements = ElementsFromFVF(fvf);
    if (!InScene() || vertexBuffer == 0 || indexBuffer == 0 || stride == 0 || indexCount == 0 || elements.empty() ||
        (indexType != GL_UNSIGNED_SHORT && indexType != GL_UNSIGNED_INT))
        return D3DERR_INVALIDCALL;
    if (!MakeCurrent())
        return D3DERR_DEVICELOST;
    glBindVertexArray(vertexArray.Name());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const size_t indexSize = indexType == GL_UNSIGNED_INT ? 4 : 2;
    // firstIndex counts indices, while GL wants bytes: starting at index 6 means offset 12 with
    // 16-bit indices and 24 with 32-bit ones. The vertex count is 0 because an indexed draw does
    // not use it.
    const HRESULT hr = DrawBound(D3DPT_TRIANGLELIST, elements, stride, 0, indexCount, indexType,
                                 static_cast<size_t>(firstIndex) * indexSize);
    glBindVertexArray(0);
    return hr;
}

// A null texture unbinds the unit. That path leaves the given unit active, so code that depends on
// the active unit has to select it itself.
bool GLDevice::BindTexture(IDirect3DTexture9* texture, unsigned unit)
{
    if (!MakeCurrent())
        return false;
    if (!texture) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        return true;
    }
    BindTextureToUnit(*AsTexture(texture), unit);
    return true;
}

// Hands drawing over to an outside program until EndEffect. It records the program and attribute
// locations but does not call glUseProgram; making the program current is up to the caller.
void GLDevice::BeginEffect(GLuint program, const EffectAttributes& attributes)
{
    if (!MakeCurrent())
        return;
    // Saved on the first call only. A second BeginEffect without an EndEffect switches program and
    // locations but keeps the original bindings, so EndEffect restores the state from before the
    // first.
    if (!effect.active) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &effect.savedProgram);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &effect.savedActiveUnit);
        for (GLint unit = 0; unit < 16; ++unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &effect.savedTextures[unit]);
        }
        // The loop moved the active unit, so the one found at the start is selected again.
        glActiveTexture(static_cast<GLenum>(effect.savedActiveUnit));
    }
    effect.active = true;
    effect.program = program;
    effect.attributes = attributes;
}

// Puts back the textures of all 16 units, then the active unit, then the program, and resets the
// record so that draws return to the fixed-function path. Calling it with no effect active does
// nothing, which lets ResetSwapChain call it unconditionally.
void GLDevice::EndEffect()
{
    if (!effect.active || !MakeCurrent())
        return;
    for (GLint unit = 0; unit < 16; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(effect.savedTextures[unit]));
    }
    glActiveTexture(static_cast<GLenum>(effect.savedActiveUnit));
    glUseProgram(static_cast<GLuint>(effect.savedProgram));
    effect = EffectHandOver();
}

// Copies the back buffer into the window and swaps. The window's drawable size may differ from the
// back buffer, in which case the copy scales with linear filtering. With waitForDisplay false,
// neither the swap interval nor the pacer holds the caller up.
HRESULT GLDevice::PresentFrame(bool waitForDisplay)
{
    if (!MakeCurrent())
        return D3DERR_DEVICELOST;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const auto backBufferWidth = static_cast<GLint>(PresentParameters().BackBufferWidth);
    const auto backBufferHeight = static_cast<GLint>(PresentParameters().BackBufferHeight);
    // The scissor test also limits framebuffer copies, so it has to be off for the whole picture
    // to arrive.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer.Name());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool sameSize = width == backBufferWidth && height == backBufferHeight;
    // The window's own framebuffer has its bottom row first. When the back buffer is stored top
    // first, the destination runs from height down to 0, so source row 0 lands at the top of the
    // window; otherwise both run the same way.
    glBlitFramebuffer(0, 0, backBufferWidth, backBufferHeight, 0, rowsTopDown ? height : 0, width,
                      rowsTopDown ? 0 : height, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    const UINT interval = PresentParameters().PresentationInterval;
    const bool displayWaits = interval != D3DPRESENT_INTERVAL_IMMEDIATE;
    // The interval is dropped to zero for this one swap and restored right after it. An immediate
    // device already has zero, so both steps are skipped.
    if (!waitForDisplay && displayWaits)
        SDL_GL_SetSwapInterval(0);
    SDL_GL_SwapWindow(window);
    if (!waitForDisplay && displayWaits)
        ApplySwapInterval(interval);
    // Later GL calls should land in the back buffer again and not in the window's framebuffer,
    // which was the draw target for the copy.
    glBindFramebuffer(GL_FRAMEBUFFER, backBuffer.Name());
    // Without a display no refresh holds back the swap, so the pacer supplies the delay. This
    // applies to D3DPRESENT_INTERVAL_ONE exactly; the default interval is not paced.
    if (waitForDisplay && interval == D3DPRESENT_INTERVAL_ONE && !HasDisplay()) {
        std::this_thread::sleep_for(pacer.WaitBefore(DisplayPacer::Clock::now()));
        ++pacedPresents;
    }
    return D3D_OK;
}

// Checks the formats before touching anything, ends an active effect so that its saved bindings
// are restored, and then builds a new back buffer. It does not store the parameters itself.
HRESULT GLDevice::ResetSwapChain(const D3DPRESENT_PARAMETERS& parameters)
{
    if (!IsBackBufferFormat(parameters.BackBufferFormat) ||
        (parameters.EnableAutoDepthStencil && !IsDepthFormat(parameters.AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    if (!MakeTokenCurrent(token))
        return D3DERR_DEVICELOST;
    EndEffect();
    if (!MakeBackBuffer(parameters.BackBufferWidth, parameters.BackBufferHeight))
        return D3DERR_OUTOFVIDEOMEMORY;
    ApplySwapInterval(parameters.PresentationInterval);
    return D3D_OK;
}

// Returns tightly packed RGBA rows, top row first, whichever way the back buffer is stored. It
// reads the back buffer even while a texture is the render target.
HRESULT GLDevice::ReadBackBuffer(std::vector<unsigned char>& rgba, UINT& width, UINT& height)
{
    if (!MakeCurrent())
        return D3DERR_DEVICELOST;
    width = PresentParameters().BackBufferWidth;
    height = PresentParameters().BackBufferHeight;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> stored(rowBytes * height);
    rgba.resize(rowBytes * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer.Name());
    // Alignment 1 and row length 0 make GL write rows of exactly width * 4 bytes. Other pack
    // settings left by earlier code could pad the rows and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 stored.data());
    for (UINT y = 0; y < height; ++y) {
        unsigned char* row = &rgba[static_cast<size_t>(y) * rowBytes];
        // With a 480-row buffer stored bottom first, picture row 0 comes from stored row 480 - (0
        // + 1) = 479. Stored top first, the row number is unchanged.
        const UINT storedRow = static_cast<UINT>(GLRowOf(static_cast<GLint>(y), 1));
        std::memcpy(row, &stored[static_cast<size_t>(storedRow) * rowBytes], rowBytes);
        // The picture on screen is opaque whatever alpha the drawing left behind.
        for (size_t x = 3; x < rowBytes; x += 4)
            row[x] = 0xFF;
    }
    return D3D_OK;
}

// Reads one level of a render-target texture as RGBA, alpha included, unlike ReadBackBuffer. Width
// and height are set before the framebuffer check, so on D3DERR_NOTAVAILABLE they hold the level's
// size while rgba is untouched.
HRESULT GLDevice::ReadRenderTarget(Texture& texture, UINT level, std::vector<unsigned char>& rgba, UINT& width,
                                   UINT& height)
{
    if (!texture.IsRenderTarget() || level >= texture.LevelCount())
        return D3DERR_INVALIDCALL;
    if (!MakeTokenCurrent(token))
        return D3DERR_DEVICELOST;
    width = texture.LevelAt(level).width;
    height = texture.LevelAt(level).height;
    // A framebuffer of its own, so that whatever is being drawn into stays bound for drawing.
    const Framebuffer reader = MakeFramebuffer();
    // Only the read binding changes and is restored at the end, before the temporary framebuffer
    // goes out of scope; deleting it while bound would reset the binding to the window's
    // framebuffer.
    GLint boundForReading = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &boundForReading);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reader.Name());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, RenderTargetName(texture),
                           static_cast<GLint>(level));
    HRESULT result = D3DERR_NOTAVAILABLE;
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // Textures are drawn into only with their rows stored top first (RendersToTextures).
        rgba.resize(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        result = D3D_OK;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(boundForReading));
    return result;
}

}  // namespace gl
