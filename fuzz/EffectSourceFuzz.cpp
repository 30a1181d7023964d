// libFuzzer harness for the effect-file reader and the GLSL it assembles: any bytes must give
// either a parsed effect or error messages, never a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/gfx/EffectGlsl.h"
#include "platform/gfx/EffectSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    EffectSource source;
    std::string messages;
    const bool ok = ParseEffectSource(text, "fuzz.fx", source, messages);
    // A failure always explains itself; a success has no errors to report.
    if (ok != messages.empty())
        std::abort();
    for (const EffectTechnique& technique : source.techniques) {
        if (technique.passes.empty())
            std::abort();
        for (const EffectPass& pass : technique.passes) {
            if (pass.vertexFunction.empty() || pass.pixelFunction.empty())
                std::abort();
            const std::string vertex = EffectVertexStage(source, pass, "vec4 d3dClipToGL(vec4 c) { return c; }\n");
            const std::string pixel = EffectPixelStage(source, pass);
            if (vertex.rfind("#version 330 core\n", 0) != 0 || pixel.rfind("#version 330 core\n", 0) != 0)
                std::abort();
        }
    }
    return 0;
}
