// Linked into every test executable: tells tests where the sources (media, effect) and the
// built programs are, unless the environment already says so.
#include <cstdlib>

namespace {

const bool environmentReady = [] {
    setenv("TAVRUNE_SOURCE_DIR", TAVRUNE_SOURCE_DIR, 0);
    setenv("TAVRUNE_BINARY_DIR", TAVRUNE_BINARY_DIR, 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}();

}  // namespace
