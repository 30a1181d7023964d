// Move-only owners of GL objects. Each remembers the context it was made in and deletes its
// object in that context, or not at all once that context is gone, so releasing a resource
// after its device never touches a stranger's objects or a missing context.
#pragma once

#include <epoxy/gl.h>

#include <SDL.h>

#include <memory>
#include <utility>

namespace gl {

// One per GL context a device creates; expires with the context.
struct ContextToken {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// The token of the context a device last made current, or empty.
std::shared_ptr<ContextToken> CurrentContextToken();
void SetCurrentContextToken(const std::shared_ptr<ContextToken>& token);
// Makes the token's context current if it is alive; false when it is gone.
bool MakeTokenCurrent(const std::shared_ptr<ContextToken>& token);

// Owns one GL name. Deleter is called as Deleter(name) with the owning context current.
template <void (*Deleter)(GLuint)>
class Object {
public:
    Object() = default;
    // Takes ownership of name, made in the current device context.
    explicit Object(GLuint name) : name(name), owner(CurrentContextToken()) {}
    Object(Object&& other) noexcept : name(std::exchange(other.name, 0)), owner(std::move(other.owner)) {}
    Object& operator=(Object&& other) noexcept
    {
        if (this != &other) {
            Reset();
            name = std::exchange(other.name, 0);
            owner = std::move(other.owner);
        }
        return *this;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() { Reset(); }

    GLuint Name() const { return name; }
    explicit operator bool() const { return name != 0; }
    // True when the object was made in the context current now (so it can be used as is).
    bool BelongsToCurrentContext() const
    {
        const auto current = CurrentContextToken();
        return name != 0 && current && owner.lock() == current;
    }
    void Reset()
    {
        if (name != 0) {
            const auto token = owner.lock();
            if (token) {
                const auto current = CurrentContextToken();
                if (current == token || MakeTokenCurrent(token)) {
                    Deleter(name);
                    if (current != token && current)
                        MakeTokenCurrent(current);
                }
            }
        }
        name = 0;
        owner.reset();
    }

private:
    GLuint name = 0;
    std::weak_ptr<ContextToken> owner;
};

void DeleteBuffer(GLuint name);
void DeleteVertexArray(GLuint name);
void DeleteTexture(GLuint name);
void DeleteFramebuffer(GLuint name);
void DeleteRenderbuffer(GLuint name);
void DeleteShader(GLuint name);
void DeleteProgram(GLuint name);

using Buffer = Object<DeleteBuffer>;
using VertexArray = Object<DeleteVertexArray>;
using TextureName = Object<DeleteTexture>;
using Framebuffer = Object<DeleteFramebuffer>;
using Renderbuffer = Object<DeleteRenderbuffer>;
using Shader = Object<DeleteShader>;
using Program = Object<DeleteProgram>;

Buffer MakeBuffer();
VertexArray MakeVertexArray();
TextureName MakeTexture();
Framebuffer MakeFramebuffer();
Renderbuffer MakeRenderbuffer();

}  // namespace gl
