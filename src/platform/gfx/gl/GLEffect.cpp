// Effect programs for a device: one linked GLSL program per pass on a GL device, uploaded
// parameters and bound textures while a pass is active; nothing at all on a device that draws
// nothing (the effect still parses there, so bad files still fail).
#include <array>
#include <optional>

#include "platform/gfx/Effect.h"
#include "platform/gfx/EffectGlsl.h"
#include "platform/gfx/gl/GLDeviceAccess.h"

namespace {

// The device saves and restores texture units 0 to 15 around an effect pass.
constexpr size_t kMaxEffectTextures = 16;

// Gives glDeleteSamplers, which takes a count and an array, the one-name form that gl::Object
// expects as its template argument.
void DeleteSampler(GLuint name) { glDeleteSamplers(1, &name); }
using Sampler = gl::Object<DeleteSampler>;

// Stands in on a device without a GL context. A caller can run the same begin, commit and end
// sequence without checking what kind of device it has.
class SilentEffectPrograms final : public EffectPrograms {
public:
    void BeginPass(const Effect&, size_t, size_t) override {}
    void CommitChanges(const Effect&) override {}
    void EndPass() override {}
};

// One linked pass. `uniforms` runs parallel to the source's parameter list, textures included, so
// one index serves the parameters, their values and their locations.
struct PassProgram {
    gl::Program program;
    // Uniform location of each parameter, -1 where the program does not use it.
    std::vector<GLint> uniforms;
};

// Ties a texture parameter, by its index in the source, to a fixed texture unit. It carries two
// samplers because the number of levels is known only once a texture is set, and Upload picks
// between them then.
struct TextureSlot {
    size_t parameter;
    GLuint unit;
    Sampler singleLevel;
    Sampler mipmapped;
};

// False for empty text, so a line starting with ":" or "(" does not pass for one with a source
// number.
bool IsDigits(std::string_view text) { return !text.empty() && text.find_first_not_of("0123456789") == text.npos; }

// Compiler lines such as "0:22(17): error: ..." (Mesa) or "0(22) : error ..." become
// "file(22,17): error: ..." / "file(22): error ...": the #line directives made the numbers
// file lines. Other lines are kept, prefixed with the file.
void AppendCompilerLog(std::string& messages, std::string_view fileName, std::string_view log)
{
    while (!log.empty()) {
        const size_t end = log.find('\n');
        // Without a final newline `end` is npos: substr then takes the whole rest, and the next
        // statement empties `log` to end the loop.
        std::string_view line = log.substr(0, end);
        log = end == log.npos ? std::string_view() : log.substr(end + 1);
        if (line.empty())
            continue;
        std::string rewritten;
        const size_t colon = line.find(':');
        const size_t open = line.find('(');
        const size_t close = line.find(')');
        // The Mesa form needs the colon before the parenthesis. For "0:22(17): error: x" in a.fx,
        // colon is 1, open 4 and close 7, which gives "a.fx(22,17): error: x". The leading source
        // number is dropped.
        if (colon != line.npos && open != line.npos && close != line.npos && colon < open && open < close &&
            IsDigits(line.substr(0, colon)) && IsDigits(line.substr(colon + 1, open - colon - 1))) {
            rewritten.append(fileName).append("(").append(line.substr(colon + 1, open - colon - 1)).append(",");
            rewritten.append(line.substr(open + 1, close - open - 1)).append(")").append(line.substr(close + 1));
        } else if (open != line.npos && close != line.npos && open < close && IsDigits(line.substr(0, open))) {
            // For "0(22) : error x" the parenthesis comes first. Skipping the blanks after it
            // joins the colon to the position: "a.fx(22): error x" keeps its colon as "a.fx(22):
            // error x".
            size_t rest = close + 1;
            while (rest < line.size() && line[rest] == ' ')
                ++rest;
            rewritten.append(fileName).append(line.substr(open, close - open + 1)).append(line.substr(rest));
        } else {
            rewritten.append(fileName).append(": ").append(line);
        }
        messages.append(rewritten).append("\n");
    }
}

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero and is 0 when there is no log. Returning
    // through c_str() cuts the string at that zero, so it does not end up inside the message text.
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log.c_str();
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        glGetProgramInfoLog(program, length, nullptr, log.data());
    return log.c_str();
}

// Returns an empty Shader on failure and fills `log` only then. The failed shader object is
// deleted on return, so its log has to be read first.
gl::Shader CompileStage(GLenum stage, const std::string& source, std::string& log)
{
    gl::Shader shader(glCreateShader(stage));
    const char* text = source.c_str();
    glShaderSource(shader.Name(), 1, &text, nullptr);
    glCompileShader(shader.Name());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.Name(), GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = ShaderLog(shader.Name());
        return gl::Shader();
    }
    return shader;
}

GLint WrapMode(TextureAddress address)
{
    switch (address) {
    case TextureAddress::Wrap: return GL_REPEAT;
    case TextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    }
    // Reached only by a value outside the enumerators above.
    return GL_REPEAT;
}

// Builds the sampler for one texture parameter from its filter and address mode, the same mode on
// both axes. A linear filter gives GL_LINEAR_MIPMAP_LINEAR when mipmapped and GL_LINEAR otherwise.
// Magnification has no mipmapped variants in GL, so it depends on the filter alone.
Sampler MakeSampler(const EffectParameter& parameter, bool mipmapped)
{
    GLuint name = 0;
    glGenSamplers(1, &name);
    // Takes ownership at once; `name` stays usable for the calls below.
    Sampler sampler(name);
    const bool point = parameter.filter == TextureFilter::Point;
    const GLint minFilter = mipmapped ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                      : (point ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, WrapMode(parameter.address));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, WrapMode(parameter.address));
    return sampler;
}

// Build runs once, before any pass. BeginPass then picks the program and uploads everything,
// CommitChanges uploads what differs, and EndPass gives the device its state back. `active` is
// non-null exactly between a successful BeginPass and EndPass, and the other two do nothing
// without it.
class GLEffectPrograms final : public EffectPrograms {
public:
    // The device pointer is stored without taking a reference, so the device must outlive any use
    // of these programs.
    explicit GLEffectPrograms(IDirect3DDevice9* device_) : device(device_) {}

    // False with messages when a pass does not compile or link.
    bool Build(const EffectSource& source, std::string_view fileName, std::string& messages)
    {
        // Texture slots come first because Link writes their units into each program.
        for (size_t i = 0; i < source.parameters.size(); ++i) {
            const EffectParameter& parameter = source.parameters[i];
            if (parameter.type != EffectParameterType::Texture)
                continue;
            if (textures.size() == kMaxEffectTextures) {
                messages.append(fileName).append("(").append(std::to_string(parameter.line));
                messages.append("): error: more than 16 texture parameters\n");
                return false;
            }
            // The size is read before the push, so a slot's unit equals its position in
            // `textures`. If parameters 2 and 5 are the only textures, they get units 0 and 1.
            textures.push_back({i, static_cast<GLuint>(textures.size()), MakeSampler(parameter, false),
                                MakeSampler(parameter, true)});
        }
        // Link makes each new program current to set its sampler uniforms. The caller's program is
        // put back below on success and on failure alike.
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        bool ok = true;
        for (const EffectTechnique& technique : source.techniques) {
            // One entry per technique, even one without passes, so `passes` is indexed exactly as
            // the source's techniques and passes are.
            passes.emplace_back();
            for (const EffectPass& pass : technique.passes) {
                PassProgram program;
                if (!Link(source, technique, pass, fileName, program, messages)) {
                    ok = false;
                    // Stops at the first pass that fails, so the messages describe one failure
                    // only.
                    break;
                }
                passes.back().push_back(std::move(program));
            }
            if (!ok)
                break;
        }
        glUseProgram(static_cast<GLuint>(previous));
        return ok;
    }

    void BeginPass(const Effect& effect, size_t technique, size_t pass) override
    {
        if (!gl::MakeDeviceCurrent(device))
            return;
        // Points into `passes`, which must not grow or shrink while a pass is active. The indices
        // are not checked here.
        active = &passes[technique][pass];
        const GLuint program = active->program.Name();
        gl::EffectAttributes attributes;
        attributes.position = kEffectAttributePosition;
        attributes.normal = kEffectAttributeNormal;
        attributes.color0 = kEffectAttributeColor0;
        attributes.texcoord0 = kEffectAttributeTexCoord0;
        attributes.texcoord1 = kEffectAttributeTexCoord1;
        gl::BeginEffectDraw(device, program, attributes);
        glUseProgram(program);
        // Forgetting what an earlier pass uploaded makes the Upload below send every value this
        // program uses and bind every slot.
        boundTextures.assign(textures.size(), nullptr);
        uploadedValues.assign(effect.Source().parameters.size(), std::nullopt);
        Upload(effect);
    }

    void CommitChanges(const Effect& effect) override
    {
        if (!active || !gl::MakeDeviceCurrent(device))
            return;
        // The glUniform calls in Upload act on the current program, which may have changed since
        // BeginPass.
        glUseProgram(active->program.Name());
        Upload(effect);
    }

    void EndPass() override
    {
        if (!active)
            return;
        // Sampler objects override a texture's own filtering on their unit, so they are unbound
        // before the device resumes its own drawing. If the context cannot be made current, the
        // pass still counts as ended.
        if (gl::MakeDeviceCurrent(device)) {
            for (const TextureSlot& slot : textures)
                glBindSampler(slot.unit, 0);
            gl::EndEffectDraw(device);
        }
        active = nullptr;
    }

    // An effect destroyed in the middle of a pass still ends it, while the samplers and programs
    // exist.
    ~GLEffectPrograms() override { EndPass(); }

private:
    // Compiles both stages and links them into `out`. Each failure is reported at the line of the
    // source it belongs to: the vertex stage, the pixel stage, or the pass itself for linking.
    bool Link(const EffectSource& source, const EffectTechnique& technique, const EffectPass& pass,
              std::string_view fileName, PassProgram& out, std::string& messages)
    {
        // Writes a heading such as "a.fx(12): error: linking of pass 'P0' in technique 'T'
        // failed:", then the rewritten log. It returns false so that callers can return its result
        // directly.
        const auto failure = [&](int line, std::string_view what, const std::string& log) {
            messages.append(fileName).append("(").append(std::to_string(line)).append("): error: ");
            messages.append(what).append(" of pass '").append(pass.name).append("' in technique '");
            messages.append(technique.name).append("' failed:\n");
            AppendCompilerLog(messages, fileName, log);
            return false;
        };
        std::string log;
        const gl::Shader vertex =
            CompileStage(GL_VERTEX_SHADER, EffectVertexStage(source, pass, gl::ClipDepthGLSL(device)), log);
        if (!vertex)
            return failure(pass.vertexLine, "compiling the vertex stage", log);
        const gl::Shader pixel = CompileStage(GL_FRAGMENT_SHADER, EffectPixelStage(source, pass), log);
        if (!pixel)
            return failure(pass.pixelLine, "compiling the pixel stage", log);
        out.program = gl::Program(glCreateProgram());
        const GLuint program = out.program.Name();
        glAttachShader(program, vertex.Name());
        glAttachShader(program, pixel.Name());
        glLinkProgram(program);
        // GL keeps a deleted shader alive while it is attached. Detaching lets both go when
        // `vertex` and `pixel` leave scope; the linked program does not need them.
        glDetachShader(program, vertex.Name());
        glDetachShader(program, pixel.Name());
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE)
            return failure(pass.line, "linking", ProgramLog(program));

        // glUniform1i below writes to the current program. Units never change after this, so
        // sampler uniforms are set once here and Upload skips them.
        glUseProgram(program);
        for (const EffectParameter& parameter : source.parameters)
            out.uniforms.push_back(glGetUniformLocation(program, parameter.name.c_str()));
        for (const TextureSlot& slot : textures)
            if (out.uniforms[slot.parameter] >= 0)
                glUniform1i(out.uniforms[slot.parameter], static_cast<GLint>(slot.unit));
        return true;
    }

    // Needs a current context, the active program in use and both records sized by BeginPass.
    void Upload(const Effect& effect)
    {
        const std::vector<EffectParameter>& parameters = effect.Source().parameters;
        const std::vector<Effect::ParameterValue>& values = effect.Values();
        for (size_t i = 0; i < parameters.size(); ++i) {
            const GLint location = active->uniforms[i];
            // A commit between draws uploads only the values set to something else.
            if (location < 0 || uploadedValues[i] == values[i].floats)
                continue;
            // The record holds all sixteen floats whatever the type, while the calls below read
            // only as many as the type has.
            uploadedValues[i] = values[i].floats;
            const float* v = values[i].floats.data();
            switch (parameters[i].type) {
            case EffectParameterType::Float: glUniform1fv(location, 1, v); break;
            case EffectParameterType::Float2: glUniform2fv(location, 1, v); break;
            case EffectParameterType::Float3: glUniform3fv(location, 1, v); break;
            case EffectParameterType::Float4: glUniform4fv(location, 1, v); break;
            // D3DX matrices are row-major for row vectors: transposed on upload, `v * M` in GLSL.
            case EffectParameterType::Float4x4: glUniformMatrix4fv(location, 1, GL_TRUE, v); break;
            // The unit number was set at link time; the texture itself is bound in the loop below.
            case EffectParameterType::Texture: break;
            }
        }
        // A pass binds each texture once: a commit between draws rebinds only the parameters
        // set to another texture, which keeps the driver from validating every unit again.
        // A texture changed by a lock during a pass reaches the next pass.
        for (size_t k = 0; k < textures.size(); ++k) {
            const TextureSlot& slot = textures[k];
            IDirect3DTexture9* texture = values[slot.parameter].texture;
            // A null entry can mean "nothing bound yet" as well as "bound to null", so a null
            // texture is passed on every time rather than skipped.
            if (boundTextures[k] == texture && texture)
                continue;
            boundTextures[k] = texture;
            gl::BindTexture(device, texture, slot.unit);
            // A mipmapping filter on a texture without the levels it expects makes it incomplete
            // in GL, so a texture with a single level gets the plain sampler.
            const bool mipmapped = texture && texture->GetLevelCount() > 1;
            glBindSampler(slot.unit, mipmapped ? slot.mipmapped.Name() : slot.singleLevel.Name());
        }
    }

    IDirect3DDevice9* device;
    std::vector<std::vector<PassProgram>> passes;
    std::vector<TextureSlot> textures;
    // What each texture slot holds and each parameter's uniform was given in the active pass.
    std::vector<IDirect3DTexture9*> boundTextures;
    // Empty until the parameter is uploaded in this pass, so even a value of all zeros is sent the
    // first time.
    std::vector<std::optional<std::array<float, 16>>> uploadedValues;
    const PassProgram* active = nullptr;
};

} // namespace

// Three outcomes: silent programs when the device has no GL context, built programs, or null with
// the reason appended to `messages`. Nothing is compiled in the silent case.
std::unique_ptr<EffectPrograms> CreateEffectPrograms(IDirect3DDevice9* device, const EffectSource& source,
                                                     std::string_view fileName, std::string& messages)
{
    if (!gl::DeviceContext(device))
        return std::make_unique<SilentEffectPrograms>();
    if (!gl::MakeDeviceCurrent(device)) {
        messages.append(fileName).append(": error: the device's GL context is not available\n");
        return nullptr;
    }
    auto programs = std::make_unique<GLEffectPrograms>(device);
    if (!programs->Build(source, fileName, messages))
        return nullptr;
    return programs;
}
