// The rules of the game loop, from whole programs run in-process on the virtual clock with the
// build's data files and a bot at the keyboard.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "game_support.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "pc/pc.hpp"
#include "platform/multikey.hpp"
#include "platform/timer.hpp"
#include "scores/scores.hpp"
#include "support/fixture.hpp"
#include "well/board.hpp"

namespace {

using pwtest::pixel;

struct Counts {
    int games = 0;
    long frames = 0;
    int max_level = 0;
};
Counts counts;
void count_frame() {
    ++counts.frames;
    if (pw::level > counts.max_level) counts.max_level = pw::level;
}
void count_game() { ++counts.games; }

class Flow : public ::testing::Test {
protected:
    void SetUp() override {
        pwtest::copy_run_files(dir.path());
        // The high-score screen as it is drawn, to tell it on the screen later.
        pwtest::boot_with(host, clock);
        pw::_setcon(0x13);
        pw::pcx_to_screen("sco_back.vor", 0);
        pw::pcx_to_screen("score.vor", pw::kPcxTransparent);
        scores_picture.assign(pc::vram(), pc::vram() + pc::kShownBytes);

        pwtest::boot_with(host, clock, 1'700'000'000);
        counts = Counts{};
        pw::frame_hook = count_frame;
        pw::game_hook = count_game;
        host.poll = [this](pc::Machine& m) { poll(m); };
    }

    // Keys queued by the test go out one byte per idle poll, after an optional pause.
    void key(std::uint8_t scan, std::uint8_t ch = 0, int hold = 3) {
        keys.push_back({scan, ch, 0});
        keys.push_back({static_cast<std::uint8_t>(scan | 0x80), 0, hold});
    }
    void poll(pc::Machine& m) {
        ++polls;
        // A stuck run must not hang the tests: half an hour on the emulated clock is far more
        // than any of them plays.
        if (m.ticks() > 18 * 60 * 30) throw pc::ExitProgram{124};
        if (counts.games != games_seen) {
            games_seen = counts.games;
            frames_at_level = counts.frames;
            at_intermission = true;
        }
        if (at_intermission && pw::sys == 1) {
            // The intermission is waiting for its key: the palette shimmers only there now.
            at_intermission = false;
            key(0x1C, 13);
        }
        if (polls % 64 == 0) watch_scores();
        if (step) step(m);
        if (!keys.empty()) {
            if (keys.front().wait > 0) {
                --keys.front().wait;
            } else {
                m.push_key_byte(keys.front().byte, keys.front().ch);
                keys.pop_front();
            }
        }
    }
    // Counts the showings of the high-score screen: most of the screen is its picture.
    void watch_scores() {
        if (!pc::graphics_mode()) return;
        int same = 0, n = 0;
        for (std::size_t i = 0; i < pc::kShownBytes; i += 13, ++n) same += pc::vram()[i] == scores_picture[i];
        const bool up = same * 10 > n * 9;
        if (up && !scores_up) ++scores_shown;
        scores_up = up;
    }

    // Plays for a leak: every piece goes to the lowest column whose bottom cell is a dead one, so
    // the pipes of the bottom row stay open until the water reaches their tops.
    void leak_bot(pc::Machine& m) {
        const bool playing = pw::end == 0 && pw::sys == 1 && counts.frames > frames_at_level;
        if (!playing || pw::dn != 0) {
            if (left_held) m.push_key_byte(static_cast<std::uint8_t>(pw::kKeyLeft | 0x80));
            left_held = false;
            return;
        }
        int target = -1;
        for (int c = 0; c < 6; ++c) {
            if (pw::board[c + 1][0] == pw::kMarker && (target < 0 || pw::brdhigh[c] < pw::brdhigh[target])) target = c;
        }
        if (target < 0) target = 6;
        if (pw::x > target && pw::y < 60) {
            if (!left_held) m.push_key_byte(pw::kKeyLeft);
            left_held = true;
        } else {
            if (left_held) m.push_key_byte(static_cast<std::uint8_t>(pw::kKeyLeft | 0x80));
            left_held = false;
            if (keys.empty()) key(pw::kKeyDown);
        }
    }
    bool left_held = false;

    struct Key { std::uint8_t byte, ch; int wait; };
    pwtest::TempDir dir;
    pc::VirtualClock clock;
    pwtest::WatchHost host;
    std::vector<std::uint8_t> scores_picture;
    std::deque<Key> keys;
    std::function<void(pc::Machine&)> step;
    long polls = 0;
    long frames_at_level = 0;
    int scores_shown = 0;
    int games_seen = 0;
    bool at_intermission = false;
    bool scores_up = false;
};

// Score file records, read back field by field.
std::vector<pw::_scr> read_scores() {
    std::ifstream f("score.dat", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<pw::_scr> out;
    if (bytes.size() != pw::kScoreFileBytes) return out;
    for (std::size_t i = 0; i < 10; ++i) out.push_back(pw::decode_scr(&bytes[16 + 32 * i]));
    return out;
}

// The number picture of the first level is up: the level's set-up is in its last second.
bool number_up() { return pw::sys == 1 && pw::y == 0 && pw::surface != 0 && pw::tank >= 10; }

TEST_F(Flow, EscapeDownWhenTheLevelBeginsPlaysNoFrameAndGoesToTheScores) {
    bool pressed = false;
    step = [&](pc::Machine& m) {
        if (!pressed && counts.games == 1 && number_up()) {
            m.push_key_byte(pw::kKeyEsc, 27);  // held from here on
            pressed = true;
        }
    };
    const int status = pwtest::run_program();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(status, 1);  // the high-score screen's first fade leaves with Escape still down
    EXPECT_EQ(counts.frames, 0);
    EXPECT_EQ(pw::level, 0);
    EXPECT_EQ(pw::sys, 0);
    EXPECT_EQ(scores_shown, 0);
    EXPECT_NE(pc::text_screen().find(std::string(56, '\n')), std::string::npos);
}

TEST_F(Flow, CompletingTheLastLevelEndsTheProgramAfterTheScores) {
    // The bot takes the well to level 11 with its floor one pixel above the bottom: the first
    // landing completes the last level.
    bool set = false, dropped = false;
    step = [&](pc::Machine&) {
        if (!set && number_up()) {
            pw::level = 11;
            pw::surface = 189;
            pw::score = 50000;
            set = true;
        }
        if (set && !dropped && counts.frames > 0) {
            key(pw::kKeyDown);
            dropped = true;
        }
        if (pw::surface == pw::kBottom && keys.empty()) key(0x2C, 'z', 2);  // the name, once the entry reads keys
    };
    const int status = pwtest::run_program();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(counts.games, 1);
    EXPECT_EQ(scores_shown, 1);
    const auto table = read_scores();
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(std::string(table[0].name), "ZZZZZZZZZ");
    EXPECT_GT(table[0].score, 50000);
    EXPECT_EQ(table[0].brdnum, 12);
    const std::string& text = pc::text_screen();
    EXPECT_EQ(text.rfind(std::string(56, '\n'), 0), 0u);
}

TEST_F(Flow, AGameOverShowsTheScoresOnceThenANewGameFromLevelZero) {
    // Game one: on level 11 the bot drops every piece into the start column until the game is
    // lost, then types its name; game two is looked at in its first frame, and left with Escape.
    bool set = false, checked = false;
    long final_score = -1;
    step = [&](pc::Machine& m) {
        if (counts.games == 1) {
            if (!set && number_up()) {
                pw::level = 11;
                pw::score = 50000;
                set = true;
            }
            if (set && pw::end == 0 && pw::y == 18 && pw::dn == 0 && keys.empty()) key(pw::kKeyDown);
            if (pw::end == 1) {
                final_score = pw::score;
                if (keys.empty()) key(0x1F, 's', 2);
            }
        }
        if (counts.games == 2 && !checked && counts.frames > frames_at_level) {
            EXPECT_EQ(pw::level, 0);
            EXPECT_EQ(pw::score, 0);
            EXPECT_EQ(pw::hiscore, final_score);
            checked = true;
            m.push_key_byte(pw::kKeyEsc, 27);
        }
    };
    const int status = pwtest::run_program();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(counts.games, 2);
    EXPECT_EQ(scores_shown, 1);
    EXPECT_LE(counts.max_level, 11);
    const auto table = read_scores();
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(std::string(table[0].name), "SSSSSSSSS");
    EXPECT_EQ(table[0].score, final_score);
    EXPECT_EQ(table[0].brdnum, 12);
}

TEST_F(Flow, EscapeHeldAsTheScoresOfALostGameCloseShowsThemOnlyOnce) {
    bool held = false;
    step = [&](pc::Machine& m) {
        if (counts.games == 1 && pw::end == 0 && counts.frames > 0 && pw::y == 18 && pw::dn == 0 && keys.empty())
            key(pw::kKeyDown);
        if (!held && scores_up) {
            m.push_key_byte(pw::kKeyEsc, 27);
            held = true;
        }
    };
    const int status = pwtest::run_program();
    EXPECT_TRUE(held);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(counts.games, 1);
    EXPECT_EQ(scores_shown, 1);
    EXPECT_NE(pc::text_screen().find(std::string(56, '\n')), std::string::npos);
}

// Every data file missing in turn: the program plays on until it needs the file, then leaves
// with the handlers removed, text mode, the message naming the file, the banner and status 1.
class MissingFile : public Flow, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingFile, EndsTheProgramWhenItIsNeeded) {
    const std::string name = GetParam();
    std::filesystem::remove(dir.path() / name);
    step = [&](pc::Machine& m) {
        leak_bot(m);
        if (pw::end == 1 && keys.empty()) key(0x1E, 'a', 2);
    };
    const int status = pwtest::run_program();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(pc::graphics_mode());
    EXPECT_FALSE(pw::keyboard_installed());
    EXPECT_FALSE(pw::timer_installed());
    EXPECT_EQ(pc::getvect(8), pc::bios_isr08());
    EXPECT_EQ(pc::getvect(9), pc::bios_isr09());
    const std::string& text = pc::text_screen();
    const std::string message = "There is not " + name + " . . .\n";
    ASSERT_EQ(text.rfind(message, 0), 0u) << pc::cp437_to_utf8(text);
    EXPECT_EQ(text.substr(message.size(), 56), std::string(56, '\n'));
    EXPECT_EQ(text.size(), message.size() + 56 + 10 * 81);  // then the ten lines of the banner
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, MissingFile,
                         ::testing::Values("screen.dax", "font.bmp", "item.bmp", "out.pcc", "init_2.vor",
                                           "scrback4.vor", "vorn2.vor", "scrback1.vor", "screen.vor",
                                           "number.bmp", "water.bmp", "end.bmp", "sco_back.vor", "score.vor"),
                         [](const auto& tp) {
                             std::string n = tp.param;
                             for (char& c : n) if (c == '.') c = '_';
                             return n;
                         });

}  // namespace
