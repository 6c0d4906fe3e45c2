// The settings file: any bytes read without harm; what the game writes of them reads back as the
// very same settings with no warning, whether as a new file or edited into the player's; a
// change edited in reads back as that change; no change leaves every byte as it was.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/settings.hpp"

namespace {

void check_at(bool ok, int line) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_settings: the check on line %d does not hold\n", line);
    __builtin_trap();
}

// A set of choices that differs from the defaults in every setting.
app::Settings changed() {
    app::Settings s;
    s.fullscreen = true;
    s.window = {1024, 768};
    s.has_position = true;
    s.x = -7;
    s.y = 99;
    s.view = {host::ScaleMode::Integer, false};
    s.pause_on_focus_loss = false;
    s.tap_assist = true;
    s.keys = {{host::key_from_name("a")->usage, host::key_from_name("left")->key},
              {host::key_from_name("f5")->usage, host::key_from_name("esc")->key}};
    s.pad.bindings = {{{host::PadSource::Kind::Button, host::pad::kX}, host::key_from_name("up")->key},
                      {{host::PadSource::Kind::AxisPlus, host::pad::kRightY}, host::key_from_name("down")->key}};
    s.pad.dead_zone = 1234;
    return s;
}

#define check(ok) check_at((ok), __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    const app::Settings read = app::parse_settings(text, warnings);

    std::vector<std::string> again;
    check(app::parse_settings(app::format_settings(read), again) == read && again.empty());
    check(app::parse_settings(app::edit_settings("", app::Settings{}, read), again) == read && again.empty());

    check(app::edit_settings(text, read, read) == text);

    static const app::Settings other = changed();
    const std::string edited = app::edit_settings(text, read, other);
    std::vector<std::string> after;
    check(app::parse_settings(edited, after) == other);
    check(after.size() <= warnings.size());
    return 0;
}
