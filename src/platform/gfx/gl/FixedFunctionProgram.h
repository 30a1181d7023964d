// The fixed-function pipeline as one GLSL 3.30 program: transforms, Direct3D 9's vertex
// lighting with material sources, stage-0 texture modulation, specular add and alpha test.
// Vertex input setup and render states are left to the device.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/gl/GLObjects.h"

namespace gl {

// Attribute locations the device feeds.
enum FixedFunctionAttribute : GLuint {
    kAttributePosition = 0,
    kAttributeNormal = 1,
    kAttributeColor0 = 2,
    kAttributeColor1 = 3,
    kAttributeTexcoord0 = 4,
    kAttributeTexcoord1 = 5,
};

// Which elements the current vertex layout provides.
struct VertexInputs {
    bool pretransformed = false;
    bool normal = false;
    bool color0 = false;
    bool color1 = false;
    bool texcoord0 = false;
};

class FixedFunctionProgram {
public:
    // False with the compiler's or linker's message when the program cannot be built.
    bool Build(const char* clipDepthGLSL, std::string& error);
    // Makes the program current and loads every uniform from the device state.
    void Use(const DeviceState& state, const VertexInputs& inputs, bool textured) const;

private:
    GLint Location(const std::string& name) const;

    Program program;
    mutable std::unordered_map<std::string, GLint> locations;
};

}  // namespace gl
