// Asking Mesa for its software rasterizer while one GL context is made, which is what the
// reference device type means here. Drivers that cannot switch keep their own renderer; the
// device then reports that renderer honestly.
#pragma once

#include <optional>
#include <string>

namespace gl {

class ScopedSoftwareRendering {
public:
    explicit ScopedSoftwareRendering(bool wanted);
    ~ScopedSoftwareRendering();
    ScopedSoftwareRendering(const ScopedSoftwareRendering&) = delete;
    ScopedSoftwareRendering& operator=(const ScopedSoftwareRendering&) = delete;

private:
    bool active = false;
    std::optional<std::string> previous;
};

}  // namespace gl
