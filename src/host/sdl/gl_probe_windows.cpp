// On Windows SDL's own default renderer (Direct3D) is the one to use: no GL window, nothing to ask.
#include "host/sdl/gl_choice.hpp"

namespace host {

GlProbe probe_gl(std::vector<std::string>*) { return GlProbe::SystemDefault; }

}  // namespace host
