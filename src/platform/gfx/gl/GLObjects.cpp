// Creation and deletion of GL names, and the record of which device context is current.
#include "platform/gfx/gl/GLObjects.h"

namespace gl {

namespace {

// The weak pointer does not keep a token alive: once its owners are gone, lock() gives null and no
// context counts as current.
std::weak_ptr<ContextToken>& CurrentTokenSlot()
{
    static std::weak_ptr<ContextToken> current;
    return current;
}

}  // namespace

// Null when nothing is recorded, the token has died, or SDL reports another context. The record
// stays, so it holds again once that context is back.
std::shared_ptr<ContextToken> CurrentContextToken()
{
    auto token = CurrentTokenSlot().lock();
    // Someone else (a probe, another library) may have switched contexts behind our back.
    if (token && SDL_GL_GetCurrentContext() != token->context)
        return nullptr;
    return token;
}

// A null token clears the record.
void SetCurrentContextToken(const std::shared_ptr<ContextToken>& token)
{
    CurrentTokenSlot() = token;
}

// Skips the SDL switch when the context is already current. The token is recorded only after
// success, so a failed switch leaves the old record.
bool MakeTokenCurrent(const std::shared_ptr<ContextToken>& token)
{
    if (!token || !token->context)
        return false;
    if (SDL_GL_GetCurrentContext() != token->context && SDL_GL_MakeCurrent(token->window, token->context) != 0)
        return false;
    SetCurrentContextToken(token);
    return true;
}

void DeleteBuffer(GLuint name) { glDeleteBuffers(1, &name); }
void DeleteVertexArray(GLuint name) { glDeleteVertexArrays(1, &name); }
void DeleteTexture(GLuint name) { glDeleteTextures(1, &name); }
void DeleteFramebuffer(GLuint name) { glDeleteFramebuffers(1, &name); }
void DeleteRenderbuffer(GLuint name) { glDeleteRenderbuffers(1, &name); }
void DeleteShader(GLuint name) { glDeleteShader(name); }
void DeleteProgram(GLuint name) { glDeleteProgram(name); }

// Needs a current context, as do the makers below; the returned object owns the new name.
Buffer MakeBuffer()
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    return Buffer(name);
}

VertexArray MakeVertexArray()
{
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return VertexArray(name);
}

TextureName MakeTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return TextureName(name);
}

Framebuffer MakeFramebuffer()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return Framebuffer(name);
}

Renderbuffer MakeRenderbuffer()
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return Renderbuffer(name);
}

}  // namespace gl
