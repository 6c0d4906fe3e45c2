// The GL probe's answer kept between runs, so that a start does not wait on the probe's child
// (tens of milliseconds before the window can show). The answer is kept with everything it was
// decided by: the display and the X server on it, the machine's graphics devices and their kernel
// drivers, the variables that steer the GL, and every file the GL loaded into the probe (its
// library, its driver, what they pulled in) by size, time and inode. Any of them different, and
// the answer is asked of the probe again: it can never be a stale one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl/gl_choice.hpp"

namespace host {

// Where the answer is kept: $XDG_CACHE_HOME/pipewell/gl-probe, else ~/.cache/...; none without either.
std::optional<std::filesystem::path> gl_cache_file();

// What decides the answer besides the GL's own files (see above), in one string.
std::string gl_setting_key();

// The shared libraries mapped into this process (from /proc/self/maps), sorted; and those of
// `after` that were not in `before`.
std::vector<std::string> mapped_files();
std::vector<std::string> files_added(const std::vector<std::string>& before, const std::vector<std::string>& after);

// The answer kept in `file` for `key`, when every file kept with it is still as it was.
std::optional<GlProbe> cached_gl(const std::filesystem::path& file, const std::string& key);
// Keeps the answer for key, with the files it came from as they are now (written whole or not at all).
void keep_gl(const std::filesystem::path& file, const std::string& key, const std::vector<std::string>& gl_files, GlProbe answer);

// The probe's answer from the cache, or from probe() (then kept) when there is none still good.
GlProbe probe_gl_cached(const std::function<GlProbe(std::vector<std::string>& gl_files)>& probe);

}  // namespace host
