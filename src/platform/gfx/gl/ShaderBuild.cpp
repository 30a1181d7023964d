// GLSL compile and link with their info logs.
#include "platform/gfx/gl/ShaderBuild.h"

#include <vector>

namespace gl {

namespace {

// BuildProgram compiles both stages, links them and appends any failure's log to the caller's
// error string. Shader and Program own the GL names, so an early return deletes what was made so
// far.
std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

Shader Compile(GLenum stage, const std::string& source, std::string& error)
{
    Shader shader(glCreateShader(stage));
    const char* text = source.c_str();
    glShaderSource(shader.Name(), 1, &text, nullptr);
    glCompileShader(shader.Name());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.Name(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error += (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + ShaderLog(shader.Name());
        return Shader();
    }
    return shader;
}

}  // namespace

Program BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error)
{
    Shader vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    // Compiled even if the vertex stage failed, so one call reports the errors of both.
    Shader fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!vertex || !fragment)
        return Program();
    Program program(glCreateProgram());
    glAttachShader(program.Name(), vertex.Name());
    glAttachShader(program.Name(), fragment.Name());
    glLinkProgram(program.Name());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.Name(), GL_LINK_STATUS, &ok);
    // A shader still attached is only marked for deletion; once detached, it is freed when its
    // owner goes out of scope. The linked program no longer needs it.
    glDetachShader(program.Name(), vertex.Name());
    glDetachShader(program.Name(), fragment.Name());
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program.Name(), GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program.Name(), static_cast<GLsizei>(log.size()), nullptr, log.data());
        error += std::string("link: ") + log.data();
        return Program();
    }
    return program;
}

}  // namespace gl
