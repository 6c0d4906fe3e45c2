// The GL probe's answer kept between runs: given back only for the same setting and while every
// file kept with it is as it was; a changed, replaced or missing file, another setting, or a file
// damaged in any way asks the probe again, and no answer is made up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/sdl/gl_cache.hpp"

namespace {

namespace fs = std::filesystem;
using host::GlProbe;

// A directory named by the process id, emptied first so that nothing left by an earlier run with
// the same id is read. Each test of one process gets the same path, so two of these must not live
// at once: the second would wipe the first's files.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("pw-gl-cache-" + std::to_string(::getpid()));
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string make(const std::string& name, const std::string& text) const {
        // The unnamed stream closes as the statement ends, so the text is written out before the
        // path is handed back.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

TEST(GlCache, GivenBackOnlyWhileEverythingItCameFromIsAsItWas) {
    const struct Case {
        const char* what;
        std::function<void(const Scratch&, std::string& key)> change;
        bool kept;
    } cases[] = {
        {"nothing changed", [](const Scratch&, std::string&) {}, true},
        {"another setting", [](const Scratch&, std::string& key) { key += "DISPLAY=:9"; }, false},
        {"the driver written again",
         [](const Scratch& s, std::string&) {
             // The time is set a second on by hand, so the change shows however coarse the file
             // system's clock is; size and contents stay.
             fs::last_write_time(s.dir / "driver_dri.so", fs::last_write_time(s.dir / "driver_dri.so") + std::chrono::seconds(1));
         },
         false},
        {"the library replaced",
         [](const Scratch& s, std::string&) {
             fs::remove(s.dir / "libGL.so.1");
             s.make("libGL.so.1", "a GL of the same size");
         },
         false},
        {"the driver gone", [](const Scratch& s, std::string&) { fs::remove(s.dir / "driver_dri.so"); }, false},
        {"the file cut short",
         [](const Scratch& s, std::string&) {
             const fs::path f = s.dir / "cache" / "gl-probe";
             fs::resize_file(f, fs::file_size(f) - 3);
         },
         false},
        {"a line of another kind", [](const Scratch& s, std::string&) { std::ofstream(s.dir / "cache" / "gl-probe", std::ios::app) << "x\n"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scratch s;
        const std::vector<std::string> files = {s.make("libGL.so.1", "a GL library"), s.make("driver_dri.so", "a driver")};
        const fs::path cache = s.dir / "cache" / "gl-probe";
        // The escape ends at the x, which is no hex digit, so one byte 0x1F stands there; a letter
        // a to f in its place would be taken into the escape.
        std::string key = "DISPLAY=:1\x1fx=server 1";
        // The folder "cache" does not exist yet, so the unchanged case also needs it to be made
        // here.
        host::keep_gl(cache, key, files, GlProbe::Software);
        c.change(s, key);
        const auto got = host::cached_gl(cache, key);
        EXPECT_EQ(got.has_value(), c.kept);
        if (got) {
            EXPECT_EQ(*got, GlProbe::Software);
        }
    }
}

TEST(GlCache, EachAnswerComesBackAsItWasAndNoAnswerIsNeverKept) {
    const Scratch s;
    const std::vector<std::string> files = {s.make("libGL.so.1", "a GL library")};
    const fs::path cache = s.dir / "gl-probe";
    // One file and one key for all three, so each round also shows a new answer replacing the
    // last; NoGl must stay last for the check after the loop.
    for (const GlProbe p : {GlProbe::Hardware, GlProbe::Software, GlProbe::NoGl}) {
        host::keep_gl(cache, "k", files, p);
        EXPECT_EQ(host::cached_gl(cache, "k"), p);
    }
    host::keep_gl(cache, "k", files, GlProbe::Unknown);  // leaves the last one
    EXPECT_EQ(host::cached_gl(cache, "k"), GlProbe::NoGl);
    // Without this the NoGl kept above could still be there and hide whether the next call wrote
    // anything.
    fs::remove(cache);
    host::keep_gl(cache, "k", {(s.dir / "not-there.so").string()}, GlProbe::Hardware);  // nothing to vouch for it
    EXPECT_FALSE(host::cached_gl(cache, "k").has_value());
    EXPECT_FALSE(fs::exists(cache));
}

TEST(GlCache, TheProbeIsAskedOnlyWhenNothingGoodIsKept) {
    const Scratch s;
    // The call below takes no path, so the variable must point into the scratch folder before it
    // is first made.
    setenv("XDG_CACHE_HOME", s.dir.c_str(), 1);
    const std::string lib = s.make("libGL.so.1", "a GL library");
    int asked = 0;
    const auto probe = [&](std::vector<std::string>& files) {
        ++asked;
        files = {lib};
        return GlProbe::Hardware;
    };
    EXPECT_EQ(host::probe_gl_cached(probe), GlProbe::Hardware);
    EXPECT_EQ(host::probe_gl_cached(probe), GlProbe::Hardware);
    EXPECT_EQ(asked, 1);
    // Moved back, not on: an older time counts as a change too, so the count goes from 1 to 2.
    fs::last_write_time(lib, fs::last_write_time(lib) - std::chrono::seconds(5));
    EXPECT_EQ(host::probe_gl_cached(probe), GlProbe::Hardware);
    EXPECT_EQ(asked, 2);
    unsetenv("XDG_CACHE_HOME");
}

TEST(GlCache, TheFilesAGlAddsAreThoseNotMappedBefore) {
    EXPECT_EQ(host::files_added({"/a.so", "/c.so"}, {"/a.so", "/b.so", "/c.so", "/d.so"}), (std::vector<std::string>{"/b.so", "/d.so"}));
    // What is mapped differs from run to run, so only the order and the names are checked.
    const std::vector<std::string> now = host::mapped_files();
    EXPECT_TRUE(std::is_sorted(now.begin(), now.end()));
    for (const std::string& f : now) EXPECT_NE(f.find(".so"), std::string::npos) << f;
}

}  // namespace
