// Compiling and linking GLSL programs with the compiler's messages kept for the caller.
#pragma once

#include <string>

#include "platform/gfx/gl/GLObjects.h"

namespace gl {

// An empty Program (and the messages in error) when either stage fails to compile or the
// program fails to link.
Program BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);

}  // namespace gl
