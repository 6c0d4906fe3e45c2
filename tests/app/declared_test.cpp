// Every setting is declared once (host/choices.cpp): its default reaches the first settings file,
// the window's and the options screen's values and the pad's bindings from there alone, and
// "Back to defaults" on each page puts back the declared defaults of that page and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "app/ini_document.hpp"
#include "app/launch.hpp"
#include "app/settings.hpp"
#include "host/choices.hpp"
#include "host/options/config.hpp"
#include "host/options/menu.hpp"

namespace {

using host::Setting;
using Kind = Setting::Kind;

// A value of each setting other than its default, each game key's bindings its own.
host::Choices all_changed() {
    host::Choices c;
    const char* keys[] = {"q", "w", "e", "r", "t", "u"};
    const char* pads[] = {"x", "leftshoulder", "rightshoulder", "leftstick", "rightstick", "misc1"};
    for (const Setting& s : host::declared()) {
        const auto k = static_cast<std::size_t>(s.game_key);
        switch (s.kind) {
        case Kind::toggle:
        case Kind::choice: s.set(c, s.words[s.words[0].file == s.fallback ? 1 : 0].file); break;
        case Kind::number: s.set(c, std::to_string(s.lo + 700 == std::stoi(s.fallback.empty() ? "0" : s.fallback) ? s.lo + 701 : s.lo + 700)); break;
        case Kind::keys: s.set(c, keys[k]); break;
        case Kind::pad: s.set(c, pads[k]); break;
        case Kind::button: s.set(c, "guide"); break;
        }
    }
    return c;
}

// Made before main, as the page's program makes its settings: the declaration holds nothing that
// needs its own file's globals made first.
const app::Settings kAtStart;
const host::WindowConfig kConfigAtStart;

TEST(Declared, SettingsMadeBeforeMainHoldTheDefaults) {
    EXPECT_EQ(kAtStart, app::Settings{});
    EXPECT_EQ(static_cast<const host::Choices&>(kConfigAtStart), app::Settings{});
    EXPECT_FALSE(host::find_setting("window", "fullscreen")->words.empty());
}

TEST(Declared, EveryDefaultComesFromItsDeclaration) {
    const app::Settings d;
    const std::string first = app::format_settings(d);
    const app::IniDocument doc = app::IniDocument::parse(first);
    for (const Setting& s : host::declared()) {
        SCOPED_TRACE(std::string(s.section) + "." + s.key);
        // Not written while unknown (the window's size and place), else its declared default.
        const auto value = s.get(d);
        EXPECT_EQ(value.value_or(""), s.fallback);
        int lines = 0;
        for (const auto& l : doc.lines())
            if (l.kind == app::IniDocument::Line::Kind::entry && l.section == s.section && l.key == s.key) {
                EXPECT_EQ(l.value(), s.fallback);
                ++lines;
            }
        EXPECT_EQ(lines, s.fallback.empty() ? 0 : 1) << first;
    }
    // The window's, the options screen's and the pad's own defaults are the same ones.
    EXPECT_EQ(static_cast<const host::Choices&>(host::WindowConfig{}), d);
    EXPECT_EQ(static_cast<const host::Choices&>(host::options::Values{}), d);
    EXPECT_EQ(host::PadConfig{}, d.pad);
    EXPECT_EQ(host::PadConfig::default_bindings(), d.pad.bindings);
}

TEST(Declared, BackToDefaultsPutsBackEachPagesDeclaredDefaultsAndNothingElse) {
    const host::Choices d, changed = all_changed();
    for (const Setting& s : host::declared())
        EXPECT_FALSE(host::same_setting(s, changed, d)) << s.key << " kept its default";
    host::WindowConfig start = app::window_config(changed, {});
    for (int p = 0; p < host::options::kPages; ++p) {
        const auto page = static_cast<host::options::Page>(p);
        if (page == host::options::Page::Recordings) continue;  // a list to watch from, no settings
        SCOPED_TRACE(host::options::page_title(page));
        using host::options::Hit;
        host::options::Menu m(host::options::values_from(start));
        m.open();
        m.tap({Hit::Kind::Tab, p});
        m.key(82);  // Up from the tabs: the page's last line, "Back to defaults"
        m.key(40);  // Enter asks
        m.key(40);  // and Enter answers Yes
        ASSERT_TRUE(m.take_changes());
        // What the window then applies and the settings keep.
        host::WindowConfig now = start;
        host::options::apply(m.values(), now);
        const app::Settings kept = app::keep_options(changed, start, now);
        for (const Setting& s : host::declared()) {
            SCOPED_TRACE(s.key);
            const bool here = s.on_screen() && s.page == page;
            EXPECT_TRUE(host::same_setting(s, m.values(), here ? d : changed));
            EXPECT_TRUE(host::same_setting(s, now, here ? d : changed));
            EXPECT_TRUE(host::same_setting(s, kept, here ? d : changed));
        }
        // And the file, edited in place, reads back as what was kept.
        std::vector<std::string> warnings;
        const std::string text = app::edit_settings(app::format_settings(changed), changed, kept);
        EXPECT_EQ(app::parse_settings(text, warnings), kept) << text;
        EXPECT_TRUE(warnings.empty());
    }
}

}  // namespace
