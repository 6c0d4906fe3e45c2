// The options screen: its key handling as a table of what a player does and what then holds, its
// picture over the game's at three window sizes, what a tap lands on, and the pad's letter picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/frame.hpp"
#include "host/options/controller.hpp"
#include "host/options/menu.hpp"
#include "host/options/picker.hpp"
#include "host/options/typist.hpp"
#include "host/options/view.hpp"
#include "host/scaler.hpp"

namespace {

using namespace host::options;

// USB usages of the keys a player presses here.
constexpr int kA = 4, kD = 7, kW = 26, kUp = 82, kDown = 81, kLeft = 80, kRight = 79, kEnter = 40, kEsc = 41,
              kDel = 76, kTab = 43, kPageUp = 75, kPageDown = 78, kF1 = 58, kF11 = 68, kF12 = 69, kPrint = 70, kShift = 225;

// A step of the player: a key ("k" usage), a pad source ("p"), or a tap on a line's slot ("t").
struct Step {
    // play() compares this with 'k', 'p' and 't'; with another letter the step would do nothing
    // and no test would say so.
    char kind;
    int usage = 0;
    std::string source = {};
    int line = 0, slot = 0;
};
Step key(int u) { return {'k', u}; }
Step pad(std::string s) { return {'p', 0, std::move(s)}; }
// Goes straight to Menu::tap as a line and slot, with no pixels involved; the way from pixels to a
// Hit is tested apart, in TapsLandOnWhatIsDrawnThere.
Step tap_line(int line, int slot = 0) { return {'t', 0, {}, line, slot}; }

// The steps act on one menu in turn, so what a key means depends on the mode the step before left
// it in. The menu is not opened here: the caller does that first.
void play(Menu& m, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (s.kind == 'k') m.key(s.usage);
        if (s.kind == 'p') m.pad(s.source);
        if (s.kind == 't') m.tap({Hit::Kind::Line, s.line, s.slot});
    }
}

std::vector<int> keys_of(const Menu& m, GameKey k) { return host::keys_of(m.values(), k); }
std::vector<std::string> pad_of(const Menu& m, GameKey k) { return host::pad_of(m.values(), k); }

// To the Keys page (a page keeps the line it was on), down to Turn's line, its first slot.
const std::vector<Step> kToTurn = {key(kTab), key(kDown), key(kDown)};
// Takes its first list by value, so kToTurn is copied and stays the same for the next row that
// starts from it.
std::vector<Step> then(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(OptionsMenu, KeyHandlingTable) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::function<void(const Menu&)> check;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"opens on the general page, at its first line", {},
         [](const Menu& m) {
             EXPECT_TRUE(m.is_open());
             EXPECT_EQ(m.page(), Page::General);
             EXPECT_EQ(m.line(), 0);
         }, false},
        {"up from the first line reaches the tabs, and around to the last line", {key(kUp), key(kUp)},
         [](const Menu& m) { EXPECT_EQ(m.line(), static_cast<int>(m.lines().size()) - 1); }, false},
        {"left and right on the tabs change the page, round the ends", {key(kUp), key(kLeft)},
         [](const Menu& m) { EXPECT_EQ(m.page(), Page::Pad); }, false},
        {"enter toggles full screen", {key(kEnter)}, [](const Menu& m) { EXPECT_TRUE(m.values().fullscreen); }, true},
        {"right steps the scale, left steps it back round", {key(kDown), key(kRight), key(kRight), key(kRight), key(kLeft)},
         [](const Menu& m) { EXPECT_EQ(m.values().view.scale, host::ScaleMode::Integer); }, true},
        {"a key bound to Turn", then(kToTurn, {key(kEnter), key(kW)}),
         [](const Menu& m) {
             EXPECT_EQ(keys_of(m, GameKey::Turn), std::vector<int>{kW});
             EXPECT_EQ(m.mode(), Menu::Mode::Browse);
         }, true},
        {"the second slot takes a second key", then(kToTurn, {key(kEnter), key(kW), key(kRight), key(kEnter), key(kA)}),
         [](const Menu& m) { EXPECT_EQ(keys_of(m, GameKey::Turn), (std::vector<int>{kW, kA})); }, true},
        {"Escape while waiting cancels, nothing bound", then(kToTurn, {key(kEnter), key(kEsc)}),
         [](const Menu& m) {
             EXPECT_TRUE(keys_of(m, GameKey::Turn).empty());
             EXPECT_EQ(m.mode(), Menu::Mode::Browse);
             EXPECT_TRUE(m.is_open());
         }, false},
        {"a pad button while waiting for a key cancels", then(kToTurn, {key(kEnter), pad("a")}),
         [](const Menu& m) { EXPECT_TRUE(keys_of(m, GameKey::Turn).empty()); }, false},
        {"the window's own keys are refused and the wait goes on", then(kToTurn, {key(kEnter), key(kF1), key(kF11), key(kF12), key(kPrint)}),
         [](const Menu& m) {
             EXPECT_TRUE(keys_of(m, GameKey::Turn).empty());
             EXPECT_EQ(m.mode(), Menu::Mode::WaitKey);
             EXPECT_TRUE(m.message_is_warning());
             EXPECT_NE(m.message().find("PrintScreen"), std::string::npos);
         }, false},
        {"a key the settings cannot name is refused", then(kToTurn, {key(kEnter), key(kShift)}),
         [](const Menu& m) {
             EXPECT_TRUE(keys_of(m, GameKey::Turn).empty());
             EXPECT_EQ(m.mode(), Menu::Mode::WaitKey);
         }, false},
        {"Delete clears a slot", then(kToTurn, {key(kEnter), key(kW), key(kDel)}),
         [](const Menu& m) { EXPECT_TRUE(keys_of(m, GameKey::Turn).empty()); }, true},
        {"a key taken from another game key moves", then(kToTurn, {key(kEnter), key(kA), key(kUp), key(kEnter), key(kA)}),
         [](const Menu& m) {
             EXPECT_TRUE(keys_of(m, GameKey::Turn).empty());
             EXPECT_EQ(keys_of(m, GameKey::Right), std::vector<int>{kA});
             EXPECT_NE(m.message().find("moved from Turn"), std::string::npos);
         }, true},
        {"another game key's own key is bound, shown as a clash", then(kToTurn, {key(kEnter), key(kDown)}),
         [](const Menu& m) {
             EXPECT_EQ(keys_of(m, GameKey::Turn), std::vector<int>{kDown});
             EXPECT_TRUE(m.key_clashes(GameKey::Turn, 0));
             EXPECT_TRUE(m.message_is_warning());
         }, true},
        {"a game key's own key adds nothing", then(kToTurn, {key(kEnter), key(kUp)}),
         [](const Menu& m) { EXPECT_TRUE(keys_of(m, GameKey::Turn).empty()); }, false},
        {"back to defaults asks first, and No keeps everything",
         then(kToTurn, {key(kEnter), key(kW), key(kDown), key(kDown), key(kDown), key(kDown), key(kEnter), key(kEsc)}),
         [](const Menu& m) {
             EXPECT_EQ(keys_of(m, GameKey::Turn), std::vector<int>{kW});
             EXPECT_TRUE(m.is_open());
         }, true},
        {"back to defaults, confirmed, clears the page's keys and only those",
         {key(kEnter), key(kTab), key(kEnter), key(kD), key(kUp), key(kUp), key(kEnter), key(kEnter)},
         [](const Menu& m) {
             EXPECT_TRUE(keys_of(m, GameKey::Left).empty());
             EXPECT_TRUE(m.values().fullscreen);  // another page's choice stays
         }, true},
        {"Escape closes", {key(kEsc)}, [](const Menu& m) { EXPECT_FALSE(m.is_open()); }, false},
        {"F1 closes", {key(kF1)}, [](const Menu& m) { EXPECT_FALSE(m.is_open()); }, false},
        {"B and Guide close from the pad", {pad("b")}, [](const Menu& m) { EXPECT_FALSE(m.is_open()); }, false},
        {"the pad moves and binds: RB twice to the pad page, a button for Drop",
         {pad("rightshoulder"), pad("rightshoulder"), pad("dpdown"), pad("dpdown"), pad("dpdown"),
          pad("dpright"), pad("a"), pad("x")},
         [](const Menu& m) {
             EXPECT_EQ(m.page(), Page::Pad);
             EXPECT_EQ(pad_of(m, GameKey::Drop), (std::vector<std::string>{"dpdown", "x"}));
             EXPECT_TRUE(pad_of(m, GameKey::Turn) == (std::vector<std::string>{"dpup", "a"}));
         }, true},
        {"a pad button moved from another game key", {pad("leftshoulder"), pad("dpdown"), pad("dpdown"), pad("dpdown"), pad("a"), pad("a")},
         [](const Menu& m) {
             EXPECT_EQ(pad_of(m, GameKey::Drop), (std::vector<std::string>{"a", "b"}));
             EXPECT_EQ(pad_of(m, GameKey::Turn), std::vector<std::string>{"dpup"});
         }, true},
        {"Guide is refused while waiting for a pad button", {pad("leftshoulder"), pad("dpdown"), pad("a"), pad("guide")},
         [](const Menu& m) {
             EXPECT_EQ(pad_of(m, GameKey::Left), (std::vector<std::string>{"dpleft", "leftx-"}));
             EXPECT_EQ(m.mode(), Menu::Mode::Browse);
         }, false},
        {"a stick direction is refused for the letters", {pad("leftshoulder"), pad("dpup"), pad("dpup"), pad("dpup"), pad("dpup"), pad("a"), pad("leftx-")},
         [](const Menu& m) {
             EXPECT_EQ(m.values().pad.letters, "y");
             EXPECT_EQ(m.mode(), Menu::Mode::WaitPad);
         }, false},
        {"the letters button on a game key's button is a clash",
         {pad("leftshoulder"), pad("dpup"), pad("dpup"), pad("dpup"), pad("dpup"), pad("a"), pad("a")},
         [](const Menu& m) {
             EXPECT_EQ(m.values().pad.letters, "a");
             EXPECT_TRUE(m.letters_clash());
             EXPECT_TRUE(m.pad_clashes(GameKey::Turn, 1));
         }, true},
        {"the dead zone steps by a thousand, never under it", {pad("leftshoulder"), pad("dpup"), pad("dpup"), pad("dpup"),
          key(kLeft), key(kLeft), key(kLeft), key(kLeft), key(kLeft), key(kLeft), key(kLeft), key(kLeft), key(kRight)},
         [](const Menu& m) { EXPECT_EQ(m.values().pad.dead_zone, 2000); }, true},
        {"a tap on a key slot waits for the key; a tap elsewhere cancels", {key(kTab), tap_line(1, 1), tap_line(4)},
         [](const Menu& m) {
             EXPECT_EQ(m.mode(), Menu::Mode::Browse);
             EXPECT_TRUE(keys_of(m, GameKey::Right).empty());
         }, false},
        {"a tap on a toggle changes it", {tap_line(3)}, [](const Menu& m) { EXPECT_FALSE(m.values().pause_on_focus_loss); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m;
        m.open();
        play(m, c.steps);
        c.check(m);
        EXPECT_EQ(m.take_changes(), c.changed);
    }
}

TEST(OptionsMenu, RecordingIsOfferedOnlyWhereAHostKeepsThem) {
    Values v;
    EXPECT_EQ(lines_of(Page::General, v).size(), 6u);
    v.keeps_recordings = true;
    const auto lines = lines_of(Page::General, v);
    ASSERT_EQ(lines.size(), 7u);
    Menu m(v);
    m.open();
    m.tap({Hit::Kind::Line, 5});
    EXPECT_TRUE(m.values().record);
}

// The Recordings page lists the kept recordings where a host keeps them; Enter on one asks to
// watch it and closes the screen. Elsewhere the page is not offered at all.
TEST(OptionsMenu, TheRecordingsPageWatchesTheOneChosen) {
    const struct {
        bool keeps;
        int kept;
        std::size_t lines;
        const char* said;  // on the page, before any key
    } cases[] = {
        {true, 0, 0, "No recordings kept: with Record games on, every game is kept"},
        {true, 3, 3, ""},
        {true, 12, 12, "1-9 of 12 recordings, newest first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        Values v;
        v.keeps_recordings = c.keeps;
        for (int i = 0; i < c.kept; ++i) v.recordings.push_back("2027-01-0" + std::to_string(i % 9 + 1) + " 00:00  1:00  " + std::to_string(i));
        Menu m(v);
        m.open();
        m.tap({Hit::Kind::Tab, static_cast<int>(Page::Recordings)});
        ASSERT_EQ(m.page(), Page::Recordings);
        EXPECT_EQ(m.lines().size(), c.lines);
        EXPECT_EQ(m.notice(), c.said);
        m.key(kDown);
        m.key(kDown);  // the second one
        m.key(kEnter);
        if (c.kept < 2) {
            EXPECT_FALSE(m.take_watch());
            EXPECT_TRUE(m.is_open());
            continue;
        }
        EXPECT_EQ(m.take_watch(), 1);
        EXPECT_FALSE(m.take_watch()) << "asked once";
        EXPECT_FALSE(m.is_open());
        EXPECT_FALSE(m.take_changes()) << "no setting changed";
    }
    // Past an empty Recordings page the line chosen stays where it was.
    {
        Values v;
        v.keeps_recordings = true;
        Menu m(v);
        m.open();
        m.key(kDown);
        for (int i = 0; i < 4; ++i) m.key(kTab);  // Keys, Pad, Recordings (no lines), General
        EXPECT_EQ(m.page(), Page::General);
        EXPECT_EQ(m.line(), 1);
    }
    // Where no recordings are kept the pages go round without it, both ways.
    Menu m{Values{}};
    m.open();
    std::vector<Page> seen;
    for (int i = 0; i < 4; ++i) {
        m.key(kTab);
        seen.push_back(m.page());
    }
    EXPECT_EQ(seen, (std::vector<Page>{Page::Keys, Page::Pad, Page::General, Page::Keys}));
    while (m.line() >= 0) m.key(kUp);  // up to the tab strip
    m.key(kLeft);  // there: the page before
    m.key(kLeft);
    EXPECT_EQ(m.page(), Page::Pad);
}

// A page of n kept recordings, newest first (the best score of each is its place in the list),
// opened on the tab strip.
Menu recordings_page(int n) {
    Values v;
    v.keeps_recordings = true;
    for (int i = 0; i < n; ++i) v.recordings.push_back("2027-01-03 00:" + std::to_string(10 + i) + "  1:00  " + std::to_string(i));
    Menu m(v);
    m.open();
    m.tap({Hit::Kind::Tab, static_cast<int>(Page::Recordings)});
    return m;
}
std::vector<Step> times(int n, Step s) { return std::vector<Step>(static_cast<std::size_t>(n), s); }

// Every kept recording can be reached: the list scrolls no further than it must to show the line
// chosen, a screenful at a time with PageUp and PageDown, and the message says which are shown.
TEST(OptionsMenu, TheRecordingsListScrollsToTheChosenLine) {
    const struct {
        const char* what;
        std::vector<Step> steps;
        int line, top;
        std::string said;
    } cases[] = {
        {"as opened", {}, -1, 0, "1-9 of 30"},
        {"down to the ninth: still the first screen", times(9, key(kDown)), 8, 0, "1-9 of 30"},
        {"down to the tenth: a line on", times(10, key(kDown)), 9, 1, "2-10 of 30"},
        {"up from the tab strip: the oldest, at the foot", {key(kUp)}, 29, 21, "22-30 of 30"},
        {"down past the oldest: the tab strip, the list as it was", {key(kUp), key(kDown)}, -1, 21, "22-30 of 30"},
        {"back up from the oldest: the list moves once the top is reached",
         then({key(kUp)}, times(9, key(kUp))), 20, 20, "21-29 of 30"},
        {"PageDown from the tab strip: the last line shown", {key(kPageDown)}, 8, 0, "1-9 of 30"},
        {"PageDown from a line: a screenful on", {key(kDown), key(kDown), key(kPageDown)}, 10, 9, "10-18 of 30"},
        {"PageDown to the end: the oldest, no further", then({key(kDown)}, times(4, key(kPageDown))), 29, 21, "22-30 of 30"},
        {"PageUp from the oldest", {key(kUp), key(kPageUp)}, 20, 12, "13-21 of 30"},
        {"PageUp to the start: the newest", then({key(kUp)}, times(4, key(kPageUp))), 0, 0, "1-9 of 30"},
        {"PageUp from the tab strip: the first line shown", {key(kUp), key(kDown), key(kPageUp)}, 21, 21, "22-30 of 30"},
        {"the pad moves line by line", then(times(12, pad("dpdown")), {pad("dpup")}), 10, 3, "4-12 of 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m = recordings_page(30);
        play(m, c.steps);
        EXPECT_EQ(m.page(), Page::Recordings);
        EXPECT_EQ(m.line(), c.line);
        EXPECT_EQ(m.top(), c.top);
        EXPECT_EQ(m.notice(), c.said + " recordings, newest first");
        m.key(kEnter);
        if (c.line >= 0) EXPECT_EQ(m.take_watch(), c.line) << "the one chosen is watched, not the row it shows on";
    }
    // A list that fits says nothing of it, and PageUp and PageDown move within it.
    Menu m = recordings_page(5);
    m.key(kPageDown);
    EXPECT_EQ(m.line(), 4);
    EXPECT_EQ(m.notice(), "");
    m.key(kPageUp);
    EXPECT_EQ(m.line(), 0);
    EXPECT_EQ(m.top(), 0);
    // Another page starts its list at the top, and PageDown there still goes from page to page.
    m = recordings_page(30);
    play(m, {key(kUp), key(kTab), key(kPageDown)});
    EXPECT_EQ(m.page(), Page::Keys);
    EXPECT_EQ(m.top(), 0);
}

// A hand-edited file may give a game key three keys; the screen edits the first two, keeps the third.
TEST(OptionsMenu, KeysBeyondTheSlotsAreKept) {
    Values v;
    host::set_keys(v, GameKey::Left, {kA, kD, kW});
    Menu m(v);
    m.open();
    play(m, {key(kTab), key(kDel)});
    EXPECT_EQ(keys_of(m, GameKey::Left), (std::vector<int>{kD, kW}));
}

// A picture of noise blown up to w x h, in rows padded and followed by a guard row, as a texture
// is; the options screen is drawn over it.
struct Picture {
    // The stride counts pixels and is five more than the width; Canvas and the scaler want bytes,
    // hence the times 4 at both.
    int w, h, stride;
    std::vector<std::uint32_t> px;
    static constexpr std::uint32_t kGuard = 0x12345678u;
    // The whole buffer is filled with the guard value before the scaler writes the picture, so the
    // padding and the extra row keep it. The two divisions give 6 and 5 at 1920 x 1080, and max()
    // keeps them from reaching 0 in a picture under 320 x 200.
    Picture(int w_, int h_, const host::Frame& f) : w(w_), h(h_), stride(w_ + 5) {
        px.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h + 1), kGuard);
        host::Scaler s;
        s.configure(w, h, std::max(1, w / 320), std::max(1, h / 200), true);
        s.scale(f.pixels.data(), host::make_colour_table(f.dac.data()), px.data(), static_cast<std::size_t>(stride) * 4);
    }
    // Points into px, so the Picture must outlive the canvas and px must not be resized meanwhile.
    Canvas canvas() { return {px.data(), w, h, static_cast<std::size_t>(stride) * 4}; }
    // Does no bounds check. It may be asked for x up to stride - 1 and y up to h, which is how the
    // tests read the guard pixels.
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y * stride + x)]; }
};

host::Frame noise_frame() {
    host::Frame f;
    f.graphics = true;
    // A fixed start gives the same noise on each run, so a failure can be repeated. It must not be
    // 0, since shifting and xoring 0 gives 0 for ever.
    std::uint32_t x = 2463534242u;
    for (auto& p : f.pixels) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        p = static_cast<std::uint8_t>(x);
    }
    // The mask keeps each entry within 0 to 63: i = 10 gives 70, which becomes 6.
    for (std::size_t i = 0; i < f.dac.size(); ++i) f.dac[i] = static_cast<std::uint8_t>((i * 7) & 63);
    return f;
}

// Has to equal the colour the view writes its text in. If that changes, no text is counted and the
// minimum at the end of the page loop fails.
constexpr std::uint32_t kTextColour = 0xFFE8EDF2u;

TEST(OptionsView, EveryPageDrawsInsideThePictureAtThreeSizes) {
    const host::Frame frame = noise_frame();
    const host::Frame before = frame;
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{960, 720}, std::pair{1920, 1080}}) {
        for (int page = 0; page < kPages; ++page) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " page " + std::to_string(page));
            Menu m;
            m.open();
            // The menu opens on page 0 and one Tab goes one page on, so page 2 takes two.
            for (int i = 0; i < page; ++i) m.key(kTab);
            Picture pic(w, h, frame);
            // A copy with pixels of its own, made before the menu is drawn, to compare the shading
            // against.
            const Picture plain = pic;
            draw_menu(m, pic.canvas());
            // Worked out from the size alone, as the tap tests do too. The scale must be at least
            // 1080 / 400 = 2 in the tallest picture and 1 in the other two.
            const PanelLayout p = panel_layout(w, h);
            ASSERT_GE(p.x, 0);
            ASSERT_GE(p.y, 0);
            ASSERT_LE(p.x + p.w, w);
            ASSERT_LE(p.y + p.h, h);
            // The letters are at least as big as a quarter of the picture's height over 200 lines
            // (they grow with the window) and never smaller than the font itself.
            EXPECT_GE(p.scale, std::max(1, h / 400));
            int text = 0;
            // Runs one row past the picture, and the inner loop to the full stride, to take in the
            // guard pixels.
            for (int y = 0; y <= h; ++y) {
                for (int x = 0; x < pic.stride; ++x) {
                    const std::uint32_t now = pic.at(x, y);
                    if (y == h || x >= w) {
                        ASSERT_EQ(now, Picture::kGuard) << x << "," << y;
                        // Guard pixels are no part of the picture, so the text and shading checks
                        // must not see them.
                        continue;
                    }
                    const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                    if (now == kTextColour) {
                        ++text;
                        ASSERT_TRUE(inside) << x << "," << y;
                    }
                    // Outside the panel the picture is shaded, never painted over.
                    if (!inside) {
                        // Compares the lowest byte with the same pixel before drawing; shading can
                        // lower it or leave it.
                        ASSERT_LE(now & 0xFF, plain.at(x, y) & 0xFF) << x << "," << y;
                    }
                }
            }
            // A dot of the font becomes scale x scale pixels, so the minimum grows with the
            // square: 200 at scale 1, 800 at scale 2.
            EXPECT_GT(text, 200 * p.scale * p.scale);
        }
    }
    EXPECT_EQ(frame.pixels, before.pixels);
    EXPECT_EQ(frame.dac, before.dac);
}

// The letters drawn on one row of the panel, read back glyph by glyph (in either of the message's
// colours; a cell with none of them reads as a space), trailing spaces dropped.
std::string read_row(const Picture& pic, const PanelLayout& p, int row, const std::vector<std::uint32_t>& colours = {0xFFFFC864u, 0xFF9CDDA4u}) {
    const auto lit = [&](int x, int y) { return std::find(colours.begin(), colours.end(), pic.at(x, y)) != colours.end(); };
    std::string out;
    for (int col = 0; col < kPanelCols; ++col) {
        const int x0 = p.cell_x(col), y0 = p.cell_y(row) + p.scale;
        char got = ' ';
        for (char ch = '!'; ch <= '~' && got == ' '; ++ch) {
            bool same = true;
            for (int gy = 0; gy < kGlyphH && same; ++gy)
                for (int gx = 0; gx < kGlyphW && same; ++gx)
                    same = lit(x0 + gx * p.scale + p.scale / 2, y0 + gy * p.scale + p.scale / 2) == glyph_pixel(ch, gx, gy);
            if (same) got = ch;
        }
        out += got;
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

// The messages longer than a line (a key of another game key, a key the window keeps, a pad
// button's wait, no pad on the Pad page) wrap between words onto the second line, whole, at
// every size, and the hint stays below them.
TEST(OptionsView, LongMessagesWrapBetweenWordsAtThreeSizes) {
    constexpr int kLabelCol = 2;  // where the labels and the message begin
    const host::Frame frame = noise_frame();
    const struct {
        const char* what;
        std::vector<Step> steps;
        int pads;
        std::string want;
    } cases[] = {
        {"a clash", {key(kTab), key(kEnter), key(kDown)}, -1, "Clash: Down is Drop's own key and now Left too"},
        {"a key the window keeps", {key(kTab), key(kEnter), key(kPrint)}, -1, "PrintScreen is kept by the window: choose another key"},
        {"a pad button's wait", {key(kTab), key(kTab), key(kDown), key(kDown), key(kDown), key(kDown), key(kDown), key(kEnter)}, -1,
         "Press a pad button for Escape (Guide or Esc: cancel)"},
        {"no pad connected", {key(kTab), key(kTab)}, 0, "No pad is connected: plug one in to bind its buttons"},
        {"a pad connected says nothing", {key(kTab), key(kTab)}, 1, ""},
        {"a host that does not say says nothing", {key(kTab), key(kTab)}, -1, ""},
    };
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{960, 720}, std::pair{1920, 1080}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + c.what);
            Menu m;
            m.set_pads(c.pads);
            m.open();
            play(m, c.steps);
            Picture pic(w, h, frame);
            draw_menu(m, pic.canvas());
            const PanelLayout p = panel_layout(w, h);
            const std::string first = read_row(pic, p, kMessageRow), second = read_row(pic, p, kMessageRow + 1);
            if (c.want.empty()) {
                EXPECT_EQ(first + second, "");
                continue;
            }
            ASSERT_FALSE(second.empty()) << "fits one line: no wrap tested";
            const std::string margin(kLabelCol, ' ');
            EXPECT_EQ(first.substr(0, kLabelCol), margin);
            EXPECT_EQ(second.substr(0, kLabelCol), margin);
            EXPECT_EQ(first.substr(kLabelCol) + " " + second.substr(kLabelCol), c.want);
        }
    }
}

// The rows drawn are the lines shown: each recording in its columns, read back from the picture
// at three sizes, the range above the hint, and a tap on a shown row watches the one it shows.
TEST(OptionsView, TheRecordingsListDrawsAndTapsTheLinesShown) {
    const host::Frame frame = noise_frame();
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{960, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Menu m = recordings_page(30);
        play(m, {key(kDown), key(kDown), key(kPageDown)});  // the eleventh chosen, the tenth on top
        ASSERT_EQ(m.top(), 9);
        Picture pic(w, h, frame);
        draw_menu(m, pic.canvas());
        const PanelLayout p = panel_layout(w, h);
        for (int r = 0; r <= kShownLines; ++r) {
            const int i = m.top() + r;
            const std::string want = r == kShownLines ? "" : "  2027-01-03 00:" + std::to_string(10 + i) + "    1:00    " + std::to_string(i);
            EXPECT_EQ(read_row(pic, p, kFirstItemRow + r, {0xFFE8EDF2u}), want) << "row " << r;
        }
        EXPECT_EQ(read_row(pic, p, kMessageRow), "  10-18 of 30 recordings, newest first");
        const auto at_row = [&](int row) { return hit_menu(m, w, h, p.cell_x(5), p.cell_y(row) + p.scale); };
        EXPECT_EQ(at_row(kFirstItemRow + 3), (Hit{Hit::Kind::Line, 12, 0}));
        EXPECT_EQ(at_row(kFirstItemRow + kShownLines), Hit{}) << "below the shown rows";
        m.tap(at_row(kFirstItemRow + 3));
        EXPECT_EQ(m.take_watch(), 12);
    }
}

TEST(OptionsView, WrapKeepsWordsWhole) {
    const struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"one two three", 7, {"one two", "three"}},
        {"  spaced   out  ", 20, {"spaced out"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},  // a word longer than a line alone is broken
        {"a abcdefgh b", 4, {"a", "abcd", "efgh", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrap_words(c.text, c.width), c.lines);
    }
}

// "Put this page back to its defaults?": Left and Right move between Yes and No, Enter answers
// the one shown chosen; Escape, or any other key, is No.
TEST(OptionsMenu, BackToDefaultsIsAChoiceLeftAndRightMoveBetween) {
    const struct {
        const char* what;
        std::vector<Step> then;
        bool yes_chosen;  // before the last step
        bool restored;
    } cases[] = {
        {"Enter at once: Yes", {key(kEnter)}, true, true},
        {"Right, then Enter: No", {key(kRight), key(kEnter)}, false, false},
        {"Right, Left, then Enter: Yes", {key(kRight), key(kLeft), key(kEnter)}, true, true},
        {"the pad's D-pad and A alike", {pad("dpright"), pad("a")}, false, false},
        {"Escape: No", {key(kEsc)}, true, false},
        {"Down: No", {key(kDown)}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m;
        m.open();
        play(m, {key(kTab), key(kEnter), key(kW), key(kUp), key(kUp), key(kEnter)});  // W for Left, then ask
        ASSERT_EQ(m.mode(), Menu::Mode::Confirm);
        ASSERT_TRUE(m.confirm_yes());
        m.take_changes();
        play(m, {c.then.begin(), c.then.end() - 1});
        EXPECT_EQ(m.mode(), Menu::Mode::Confirm) << "moving between the answers answers nothing";
        const host::Frame frame = noise_frame();
        Picture pic(960, 720, frame);
        draw_menu(m, pic.canvas());
        const PanelLayout p = panel_layout(960, 720);
        // The chosen answer's box in the highlight, the other in the bar's colour.
        const std::uint32_t chosen = 0xFF3A72C8u, other = 0xFF26446Eu;
        const int y = p.cell_y(kHintRow) - p.scale / 2;
        EXPECT_EQ(m.confirm_yes(), c.yes_chosen);
        EXPECT_EQ(pic.at(p.cell_x(2) - p.scale, y), c.yes_chosen ? chosen : other);
        EXPECT_EQ(pic.at(p.cell_x(11) - p.scale, y), c.yes_chosen ? other : chosen);
        play(m, {c.then.back()});
        EXPECT_EQ(m.mode(), Menu::Mode::Browse);
        EXPECT_EQ(keys_of(m, GameKey::Left).empty(), c.restored);
        EXPECT_EQ(m.message(), c.restored ? "Back to the defaults" : "Kept as it was");
        EXPECT_EQ(m.take_changes(), c.restored);
    }
}

TEST(OptionsView, ClosedDrawsNothing) {
    const host::Frame frame = noise_frame();
    Picture pic(640, 480, frame);
    const auto before = pic.px;
    // A Menu that was never opened. The whole buffer is compared afterwards, guard pixels
    // included.
    draw_menu(Menu{}, pic.canvas());
    EXPECT_EQ(pic.px, before);
}

// A tap finds what is drawn where it lands, at any size: each line by its label, the second slot
// by its column, the tabs, outside.
TEST(OptionsView, TapsLandOnWhatIsDrawnThere) {
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{1280, 960}, std::pair{1000, 562}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Menu m;
        m.open();
        m.key(kTab);
        const PanelLayout p = panel_layout(w, h);
        // Half a cell, added to a cell's corner so that the taps land in its middle, clear of
        // rounding at the edges.
        const int half_w = kCellW * p.scale / 2, half_h = kCellH * p.scale / 2;
        for (int line = 0; line < static_cast<int>(m.lines().size()); ++line) {
            // Column 3 lies in the label, and a tap there counts as the line's first slot.
            EXPECT_EQ(hit_menu(m, w, h, p.cell_x(3) + half_w, p.cell_y(kFirstItemRow + line) + half_h),
                      (Hit{Hit::Kind::Line, line, 0}));
        }
        EXPECT_EQ(hit_menu(m, w, h, p.cell_x(35) + half_w, p.cell_y(kFirstItemRow) + half_h), (Hit{Hit::Kind::Line, 0, 1}));
        // For a tab, the second member of Hit carries the tab's number where it otherwise carries
        // the line.
        EXPECT_EQ(hit_menu(m, w, h, p.cell_x(20) + half_w, p.cell_y(0) + half_h), (Hit{Hit::Kind::Tab, 2}));
        EXPECT_EQ(hit_menu(m, w, h, p.cell_x(41) + half_w, p.cell_y(0) + half_h).kind, Hit::Kind::Close);
        // A panel as wide as the picture starts at x = 0 and leaves no point to its left to try.
        if (p.x > 0) {
            EXPECT_EQ(hit_menu(m, w, h, p.x - 1, h / 2).kind, Hit::Kind::Outside);
        }
    }
}

TEST(LetterPicker, PadWalksTheGridAndTypes) {
    LetterPicker p;
    // 0 stands for no character, for a closed picker as for an empty cell.
    EXPECT_EQ(p.pad("a"), 0);  // closed: nothing typed
    p.open();
    EXPECT_EQ(p.pad("a"), 'A');
    p.pad("dpright");
    EXPECT_EQ(p.pad("a"), 'B');
    // From B on column 1, the first step goes back to A and the second round the edge to J, the
    // tenth and last column.
    p.pad("dpleft");
    p.pad("dpleft");  // round the left edge
    EXPECT_EQ(p.pad("a"), 'J');
    p.pad("dpup");  // round the top: the bottom row's last cell is empty and stepped over
    // The grid's 39 characters in rows of ten leave the fortieth cell empty, just where going up
    // from J would land. Resting there, A would type nothing.
    EXPECT_NE(picker_char(p.col(), p.row()), 0);
    // x and start type their character wherever the cursor stands.
    EXPECT_EQ(p.pad("x"), kPickBackspace);
    EXPECT_EQ(p.pad("start"), kPickEnter);
    p.pad("b");
    EXPECT_FALSE(p.is_open());
    // Every character a name takes is in the grid, once.
    std::string all;
    for (int r = 0; r < kPickerRows; ++r)
        for (int c = 0; c < kPickerCols; ++c)
            if (char ch = picker_char(c, r)) all += ch;
    // Comparing the whole string also fixes the order, row by row, and would show a character that
    // is there twice.
    EXPECT_EQ(all, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ") + kPickBackspace + kPickEnter);
}

TEST(LetterPicker, DrawnInsideThePictureAndTappedWhereDrawn) {
    const host::Frame frame = noise_frame();
    for (const auto& [w, h] : {std::pair{320, 240}, std::pair{960, 720}, std::pair{1920, 1080}}) {
        for (bool top : {false, true}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (top ? " top" : " bottom"));
            LetterPicker p;
            p.open();
            // The picker opens in the lower half, and this button puts it in the upper one.
            if (top) p.pad("rightshoulder");
            Picture pic(w, h, frame);
            const Picture plain = pic;
            draw_picker(p, pic.canvas());
            // Both start outside the picture, so the first changed row sets them both.
            int changed_top = h, changed_bottom = -1;
            for (int y = 0; y <= h; ++y)
                for (int x = 0; x < pic.stride; ++x) {
                    if (y == h || x >= w) {
                        ASSERT_EQ(pic.at(x, y), Picture::kGuard);
                        continue;
                    }
                    // What the picker drew is found by comparing with the copy, whatever its
                    // colours. Shading the whole picture, as the menu does, would break the height
                    // limit below, which is 97 rows at a height of 240.
                    if (pic.at(x, y) != plain.at(x, y)) {
                        changed_top = std::min(changed_top, y);
                        changed_bottom = std::max(changed_bottom, y);
                    }
                }
            // No more than two fifths of the picture, at the half it was put in.
            EXPECT_LE(changed_bottom - changed_top + 1, h * 2 / 5 + 1);
            EXPECT_EQ(top, changed_top < h / 2);
            // The middle of every labelled cell is found again by a tap.
            int hits = 0;
            // Taps on a coarse grid, five rows and six columns apart at 1920 x 1080, which keeps
            // the test short and still meets the cells.
            for (int y = 0; y < h; y += std::max(1, h / 200))
                for (int x = 0; x < w; x += std::max(1, w / 320)) {
                    int c = 0, r = 0;
                    // c and r are read only after a hit.
                    if (hit_picker(p, w, h, x, y, c, r)) {
                        ++hits;
                        ASSERT_NE(picker_char(c, r), 0);
                        // A tap may find a cell only in rows where something was drawn.
                        ASSERT_TRUE(y >= changed_top && y <= changed_bottom);
                    }
                }
            EXPECT_GT(hits, 0);
        }
    }
}

}  // namespace

namespace {

struct Sent {
    std::uint64_t at;
    // byte is a PC keyboard scan code, where a release is the press with the top bit set: 0x1E
    // down, 0x9E up. ch is 0 for Shift and for releases.
    std::uint8_t byte, ch;
    bool operator==(const Sent&) const = default;
    // The casts to int matter, as a uint8_t would print as a character. std::dec at the end is
    // needed because std::hex stays on the stream and would turn the next time printed into hex.
    friend std::ostream& operator<<(std::ostream& o, const Sent& x) {
        return o << x.at << ":" << std::hex << int(x.byte) << "/" << int(x.ch) << std::dec;
    }
};

// What a picked character sends, and when: each key down for two ticks, a tick between two keys,
// never a press and its release at one poll, however late the polls come.
TEST(Typist, TypesEachCharacterAsAKeyHeldAndLetGo) {
    using host::options::Typist;
    Typist t;
    for (char c : std::string("Ab!\b\r\x01")) t.type(c);  // \x01 types nothing
    std::vector<Sent> sent;
    // Polls come 1000 microseconds apart, and the upper bound ends the loop if the typist never
    // runs empty. The times wanted below can be met exactly only while kHoldUs and kGapUs are
    // multiples of 1000.
    for (std::uint64_t now = 1000; t.busy() && now < 5000000; now += 1000)
        t.pass(now, [&](std::uint8_t b, std::uint8_t ch) { sent.push_back({now, b, ch}); });
    // Counting from 0, key n goes down at 1000 + n * (H + G) and up H later. Shift goes down
    // before its key and up after it, at the same poll.
    const std::uint64_t H = Typist::kHoldUs, G = Typist::kGapUs;
    // 'A' is Shift and the A key, as a keyboard types it; 'b' the B key alone; '!' Shift and 1.
    const std::vector<Sent> want = {
        {1000, 0x2A, 0}, {1000, 0x1E, 'A'}, {1000 + H, 0x9E, 0}, {1000 + H, 0xAA, 0},
        {1000 + H + G, 0x30, 'b'}, {1000 + 2 * H + G, 0xB0, 0},
        {1000 + 2 * H + 2 * G, 0x2A, 0}, {1000 + 2 * H + 2 * G, 0x02, '!'}, {1000 + 3 * H + 2 * G, 0x82, 0}, {1000 + 3 * H + 2 * G, 0xAA, 0},
        {1000 + 3 * H + 3 * G, 0x0E, 0x08}, {1000 + 4 * H + 3 * G, 0x8E, 0},
        {1000 + 4 * H + 4 * G, 0x1C, 0x0D}, {1000 + 5 * H + 4 * G, 0x9C, 0},
    };
    EXPECT_EQ(sent, want);

    // Picks that come long after the last: typed at once, held again for the whole time.
    t.type('z');
    sent.clear();
    t.pass(9000000, [&](std::uint8_t b, std::uint8_t ch) { sent.push_back({9000000, b, ch}); });
    // One microsecond before the hold is over: the release 0xAC must not be sent yet, which shows
    // the hold is counted from this press and not from the earlier schedule.
    t.pass(9000000 + H - 1, [&](std::uint8_t b, std::uint8_t ch) { sent.push_back({9000000 + H - 1, b, ch}); });
    EXPECT_EQ(sent, (std::vector<Sent>{{9000000, 0x2C, 'z'}}));
}

}  // namespace

namespace {

using host::options::Controller;

// Which presses are the host's and which the game's, in a row of what a player does.
TEST(OptionsController, TakesItsOwnKeysAndButtonsAndLeavesTheGameTheRest) {
    struct Case {
        const char* what;
        std::function<bool(Controller&)> act;
        bool taken, menu, picker;
    };
    const auto keys = [](std::vector<int> us) {
        return [us](Controller& c) {
            bool taken = false;
            for (int u : us) {
                taken = c.key_down(u);
                c.key_up(u);
            }
            return taken;
        };
    };
    const auto pads = [](std::vector<std::string> ss, bool release = true) {
        return [ss, release](Controller& c) {
            bool taken = false;
            for (const std::string& s : ss) {
                taken = c.pad_down(s);
                if (release) c.pad_up(s);
            }
            return taken;
        };
    };
    const std::vector<Case> cases = {
        {"a game key goes to the game", keys({kLeft}), false, false, false},
        {"F1 opens the screen", keys({kF1}), true, true, false},
        {"and then every key is the screen's", keys({kF1, kLeft}), true, true, false},
        {"F1 again closes it", keys({kF1, kF1}), true, false, false},
        {"Escape closes it and is not the game's", keys({kF1, kEsc}), true, false, false},
        {"F1 held down opens once, its repeats change nothing",
         [](Controller& c) { return c.key_down(kF1) && c.key_down(kF1) && c.key_down(kF1); }, true, true, false},
        {"Guide opens the screen", pads({"guide"}), true, true, false},
        {"Back alone waits to be let go, then is the game's whole",
         [](Controller& c) { return c.pad_down("back") && c.pad_up("back"); }, true, false, false},
        {"Back then Start opens the screen, and Back never reaches the game",
         [](Controller& c) { return c.pad_down("back") && c.pad_down("start") && !c.pad_up("back"); }, true, true, false},
        {"Back over the open screen closes it and is not the game's",
         [](Controller& c) { c.pad_down("guide"); return c.pad_down("back") && !c.pad_up("back"); }, true, false, false},
        {"Back with Start held opens the screen", [](Controller& c) { return c.pad_down("start") | c.pad_down("back"); }, true, true, false},
        {"Start after Back let go is the game's", pads({"back", "start"}), false, false, false},
        {"Y opens the letters", pads({"y"}), true, false, true},
        {"then the D-pad is the picker's", pads({"y", "dpleft"}), true, false, true},
        {"Y again closes them", pads({"y", "y"}), true, false, false},
        {"Guide over the letters opens the screen instead", pads({"y", "guide"}), true, true, false},
        {"OK (Start, the picker's Enter) types Enter and closes the letters", pads({"y", "start"}), true, false, false},
        {"a name's letter on the keyboard is the game's and leaves the letters open",
         [](Controller& c) { c.pad_down("y"); return c.key_down(kA) || c.key_down(kD); }, false, false, true},
        {"a game key outside the name closes the letters and goes to the game",
         [](Controller& c) { c.pad_down("y"); return c.key_down(kLeft); }, false, false, false},
        {"Enter on the keyboard ends the name and closes the letters",
         [](Controller& c) { c.pad_down("y"); return c.key_down(kEnter); }, false, false, false},
        {"a touch button opens the letters", [](Controller& c) { c.open_picker(false); return false; }, false, false, true},
        {"but not over the screen", [](Controller& c) { c.key_down(kF1); c.open_picker(true); return false; }, false, true, false},
        {"a tap outside the screen closes it",
         [](Controller& c) { c.key_down(kF1); return c.tap(0, 0, 960, 720); }, true, false, false},
        {"a tap with nothing open is the game's", [](Controller& c) { return c.tap(480, 360, 960, 720); }, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Controller c;
        EXPECT_EQ(k.act(c), k.taken);
        EXPECT_EQ(c.menu_open(), k.menu);
        EXPECT_EQ(c.picker_open(), k.picker);
    }
}

TEST(OptionsController, ThePickerTypesWhatItPicksAndALettersButtonOfTheirOwn) {
    Values v;
    v.pad.letters = "rightshoulder";
    Controller c(v);
    EXPECT_FALSE(c.pad_down("y"));  // not the letters button now: the game's, unbound there
    EXPECT_TRUE(c.pad_down("rightshoulder"));
    EXPECT_TRUE(c.pad_down("a"));
    EXPECT_TRUE(c.pad_down("dpright"));
    EXPECT_TRUE(c.pad_down("a"));
    std::string typed;
    for (std::uint64_t t = 0; c.typist().busy(); t += 1000)
        c.typist().pass(t, [&](std::uint8_t, std::uint8_t ch) {
            if (ch != 0) typed += static_cast<char>(ch);
        });
    EXPECT_EQ(typed, "AB");
}

}  // namespace
