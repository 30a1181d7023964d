// Effect programs for a device: compiled and linked GLSL per pass on a GL device, nothing at
// all on a device that draws nothing (the effect still parses, so bad files still fail).
#include "platform/gfx/Effect.h"

namespace {

class SilentEffectPrograms final : public EffectPrograms {
public:
    void BeginPass(const Effect&, size_t, size_t) override {}
    void CommitChanges(const Effect&) override {}
    void EndPass() override {}
};

} // namespace

std::unique_ptr<EffectPrograms> CreateEffectPrograms(IDirect3DDevice9*, const EffectSource&, std::string_view,
                                                     std::string&)
{
    return std::make_unique<SilentEffectPrograms>();
}
