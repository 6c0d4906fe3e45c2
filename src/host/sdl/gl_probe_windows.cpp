// On Windows SDL's own default renderer (Direct3D) is the one to use: no GL window, nothing to
// ask, and so nothing to keep from one run to the next.
#include "host/sdl/gl_cache.hpp"
#include "host/sdl/gl_choice.hpp"

namespace host {

GlProbe probe_gl(std::vector<std::string>*) { return GlProbe::SystemDefault; }

GlProbe probe_gl_cached(const std::function<GlProbe(std::vector<std::string>& gl_files)>& probe) {
    std::vector<std::string> none;
    return probe(none);
}

}  // namespace host
