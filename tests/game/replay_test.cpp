// Whole scripted runs of the real pipewell-replay program: what the screen shows at chosen ticks,
// the text screen it prints at the end, its exit status and the score file it leaves.
//
// The ticks come from watching runs of the replay: the title is up from about tick 35 to 55, the
// intermission waits from about tick 90, and after a key there the play screen is up about 130
// ticks later (four fades, a second of background, the starting water and a second of number).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <fstream>
#include <vector>

#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "pc/pc.hpp"
#include "replay_support.hpp"
#include "scores/scores.hpp"

namespace {

using pwtest::Capture;
using pwtest::RunDir;
namespace fs = std::filesystem;

// A full-screen picture of the run folder as the game decodes it onto a black screen.
std::vector<std::uint8_t> picture(const RunDir& dir, const char* name, pw::sint op = 0) {
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    pc::boot_for_test();
    pw::_setcon(0x13);
    pw::pcx_to_screen(name, op);
    std::filesystem::current_path(old);
    return std::vector<std::uint8_t>(pc::vram(), pc::vram() + pc::kShownBytes);
}

bool same_picture(const Capture& c, const std::vector<std::uint8_t>& want) {
    return c.ok && c.index.size() == want.size() && c.index == want;
}

// The text drawn in colour `colour` at (x, y), n cells, read back through the run folder's font.
std::string read_text(const Capture& c, const RunDir& dir, int x, int y, int n, std::uint8_t colour) {
    const std::string font = pwtest::slurp(dir / "font.bmp");
    std::string s;
    for (int k = 0; k < n; ++k) {
        char found = '?';
        for (int g = 0; g < 64 && found == '?' && font.size() >= 512; ++g) {
            bool same = true;
            for (int r = 0; r < 8 && same; ++r)
                for (int col = 0; col < 8 && same; ++col) {
                    const bool set = (static_cast<unsigned char>(font[static_cast<std::size_t>(8 * g + r)]) >> (7 - col)) & 1;
                    same = set == (c.at(x + 8 * k + col, y + r) == colour);
                }
            if (same) found = static_cast<char>(32 + g);
        }
        s += found;
    }
    return s;
}

// A score file of low scores, so that a short game earns a place: 1000, 500, 150, 100, 90 ... 40.
void write_low_scores(const RunDir& dir) {
    const long scores[10] = {1000, 500, 150, 100, 90, 80, 70, 60, 50, 40};
    std::string bytes(reinterpret_cast<const char*>(pw::prefix), 12);
    const long hi = 1000;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((hi >> (8 * i)) & 0xFF);
    for (long s : scores) {
        pw::_scr r{};
        std::memcpy(r.name, "OLD      ", 10);
        r.score = static_cast<pw::slong>(s);
        r.brdnum = 3;
        std::memcpy(r.nouse, "               ", 16);
        unsigned char rec[pw::kScrBytes];
        pw::encode_scr(r, rec);
        bytes.append(reinterpret_cast<const char*>(rec), pw::kScrBytes);
    }
    std::ofstream(dir / "score.dat", std::ios::binary) << bytes;
}

std::vector<pw::_scr> read_scores(const RunDir& dir) {
    const std::string bytes = pwtest::slurp(dir / "score.dat");
    std::vector<pw::_scr> out;
    if (bytes.size() != pw::kScoreFileBytes) return out;
    for (std::size_t i = 0; i < 10; ++i)
        out.push_back(pw::decode_scr(reinterpret_cast<const unsigned char*>(bytes.data()) + 16 + 32 * i));
    return out;
}

TEST(Replay, StartsWithTheTitleThenTheIntermissionThenTheFirstLevel) {
    RunDir dir;
    const pwtest::Run r = dir.replay(
        "at 45 shot title.png\n"
        "at 100 shot intermission.png\n"
        "at 105 tap enter\n"
        "at 150 shot opening.png\n"
        "at 250 shot play.png\n"
        "at 255 quit\n",
        "--time 1000");
    const auto title = picture(dir, "init_2.vor", pw::kPcxTransparent);
    EXPECT_TRUE(same_picture(dir.shot("title.png"), title));
    bool drawn = false;
    for (auto v : title) drawn = drawn || v != 0;
    EXPECT_TRUE(drawn) << "the title picture is blank";

    const Capture mid = dir.shot("intermission.png");
    ASSERT_TRUE(mid.ok);
    EXPECT_EQ(read_text(mid, dir, 27, 165, 34, 100), "PIPEWELL  -  PRESS ANY KEY TO PLAY");
    EXPECT_EQ(read_text(mid, dir, 27, 180, 34, 100), "LEAD THE WATER - CLOSE EVERY PIPE!");

    EXPECT_TRUE(same_picture(dir.shot("opening.png"), picture(dir, "scrback1.vor")));

    const Capture play = dir.shot("play.png");
    ASSERT_TRUE(play.ok);
    // The empty well is painted in its own colour down to the bottom row of pipes.
    for (int y = 40; y < 150; ++y)
        for (int x = 100; x < 220; ++x) ASSERT_EQ(play.at(x, y), 1) << x << "," << y;
    EXPECT_EQ(read_text(play, dir, 30, 24, 5, 255), "0090N");
    // The water pool under the bottom row: rows 170 to 189 in the water colours.
    for (int x = 100; x < 240; x += 7) {
        EXPECT_GE(play.at(x, 180), 2);
        EXPECT_LE(play.at(x, 180), 7);
    }
    // The window closed: the Escape way out.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(pwtest::ends_with_banner(r.out)) << r.out;
    EXPECT_EQ(r.out.find("There is not"), std::string::npos);
}

TEST(Replay, EscapeAtTheIntermissionEndsAtTheFirstFadeOfTheLevel) {
    // Escape is the key that ends the wait; still down when the level's opening fades, it leaves.
    RunDir dir;
    const pwtest::Run r = dir.replay("at 100 press esc\nat 140 shot after.png\nat 200 release esc\n", "--time 1000");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(pwtest::ends_with_banner(r.out)) << r.out;
    EXPECT_EQ(r.out.size(), 56u + 10 * 80 + 10 + 1);  // the banner and nothing else (one beta: 2 bytes)
    EXPECT_FALSE(std::filesystem::exists(dir / "score.dat"));
}

TEST(Replay, EscapeInPlayEndsAtTheFirstFadeOfTheHighScoreScreen) {
    RunDir dir;
    const pwtest::Run r = dir.replay("at 100 tap enter\nat 250 press esc\nat 300 release esc\n", "--time 1000");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(pwtest::ends_with_banner(r.out)) << r.out;
    // The table is read only after the fades: a run that left in the first one wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(dir / "score.dat"));
}

// Level 0 at --time 1000 has pipes in the bottom row of columns 0, 2, 4 and 5. The script puts
// every piece into the start column or the dead columns 1 and 3, so the water leaks out of an
// open pipe top after ten landings; the lost game then earns the third place of a low table.
std::string leak_script() {
    const int lefts[12] = {0, 3, 5, 0, 3, 5, 0, 3, 5, 5, 3, 5};
    std::string s = "at 100 tap enter\n";
    int t = 240;
    for (int k : lefts) {
        if (k != 0) {
            s += "at " + std::to_string(t) + " press left\n";
            s += "at " + std::to_string(t + 2 * k) + " release left\n";
        }
        s += "at " + std::to_string(t + 2 * k + 1) + " tap down\n";
        t += 2 * k + 8;
    }
    return s;
}

TEST(Replay, AGameLostByALeakEntersTheTableWithTheTypedName) {
    RunDir dir;
    write_low_scores(dir);
    const pwtest::Run r = dir.replay(leak_script() +
                                 "at 540 shot table.png\n"
                                 "at 545 type abx\n"
                                 "at 555 tap backspace\n"
                                 "at 560 type c\n"
                                 "at 566 tap enter\n"
                                 "at 700 quit\n",
                             "--time 1000");
    const auto table = read_scores(dir);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table[1].score, 500);
    EXPECT_EQ(std::string(table[2].name), "ABC      ");
    EXPECT_GT(table[2].score, 150);
    EXPECT_LT(table[2].score, 500);
    EXPECT_EQ(table[2].brdnum, 1);
    EXPECT_EQ(table[3].score, 150);
    EXPECT_EQ(table[9].score, 50);  // the old tenth place is gone
    const Capture shot = dir.shot("table.png");
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(read_text(shot, dir, 92, 15, 9, 103), "OLD      ");
    EXPECT_EQ(read_text(shot, dir, 264, 2 * 18 + 15, 2, 103), "01");
    // Back at the intermission when the window closed.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(pwtest::ends_with_banner(r.out));
}

// Letters tapped faster than a tick, each press and release in the same tick as from a stalled
// host or a key-sending tool: every one reaches the name.
TEST(Replay, QuickTapsOnTheNameEntryAreAllStored) {
    RunDir dir;
    write_low_scores(dir);
    std::string taps;
    for (const char* key : {"a", "b", "c"}) taps += std::string("at 545 press ") + key + "\nat 545 release " + key + "\n";
    const pwtest::Run r = dir.replay(leak_script() + taps + "at 556 tap enter\nat 700 quit\n", "--time 1000");
    const auto table = read_scores(dir);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(std::string(table[2].name), "ABC      ");
    EXPECT_EQ(r.status, 1);
}

// A copy of the program in a folder of its own with no data beside it, as an installed program
// whose data is not installed: a file missing from the play folder is missing.
const std::string& lone_program() {
    static const RunDir bin;
    static const std::string program = [] {
        const fs::path p = bin / "pipewell-replay";
        for (const auto& e : fs::directory_iterator(bin.path())) fs::remove(e.path());
        fs::copy_file(PW_REPLAY, p);
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }();
    return program;
}

// A recording played in a folder that holds none of the data, by a program whose own folder does
// (a build tree, an unpacked folder): the data comes from beside the program, and the run is the
// same as in a folder of its own.
TEST(Replay, AFolderWithoutDataPlaysWithTheDataBesideTheProgram) {
    const std::string script = leak_script() + "at 700 quit\n";
    RunDir full;
    const pwtest::Run want = full.replay(script, "--time 1000");
    RunDir bare;
    for (const auto& e : fs::directory_iterator(bare.path())) fs::remove(e.path());
    const pwtest::Run r = bare.replay(script, "--time 1000");
    EXPECT_EQ(r.out.find("There is not"), std::string::npos) << r.out.substr(0, 80);
    EXPECT_EQ(r.status, want.status);
    EXPECT_EQ(r.out, want.out);
    EXPECT_EQ(pwtest::slurp(bare / "score.dat"), pwtest::slurp(full / "score.dat"));
}

// Each data file missing in turn, with a run that needs every one of them: the message names it,
// the banner follows, status 1.
TEST(Replay, EveryMissingDataFileIsNamed) {
    const char* files[] = {"screen.dax", "font.bmp", "item.bmp", "out.pcc", "init_2.vor", "scrback4.vor",
                           "vorn2.vor", "scrback1.vor", "screen.vor", "number.bmp", "water.bmp", "end.bmp",
                           "sco_back.vor", "score.vor"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        RunDir dir;
        write_low_scores(dir);
        std::filesystem::remove(dir / name);
        const pwtest::Run r = dir.replay(leak_script() + "at 700 quit\n", "--time 1000", lone_program());
        EXPECT_EQ(r.status, 1);
        const std::string message = std::string("There is not ") + name + " . . .\n";
        EXPECT_EQ(r.out.rfind(message, 0), 0u) << r.out.substr(0, 80);
        EXPECT_TRUE(pwtest::ends_with_banner(r.out));
    }
}

// A pipe or a folder where a data file should be is no file of the game's: the run says it is not
// there, as for a missing one, and never waits on the pipe.
TEST(Replay, ADataFileThatIsNoPlainFileIsNamedAsMissing) {
    for (const char* name : {"screen.dax", "font.bmp", "init_2.vor"}) {
        for (const bool pipe : {true, false}) {
            SCOPED_TRACE(std::string(name) + (pipe ? " as a pipe" : " as a folder"));
            RunDir dir;
            std::filesystem::remove(dir / name);
            if (pipe) {
                ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
            } else {
                std::filesystem::create_directory(dir / name);
            }
            const pwtest::Run r = dir.replay(leak_script() + "at 700 quit\n", "--time 1000");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out.rfind(std::string("There is not ") + name + " . . .\n", 0), 0u) << r.out.substr(0, 80);
        }
    }
}

// Level 0 at --time 1000 + 2 has pipes in the bottom row of columns 3, 5 and 6, and the pieces
// that come can close them: the first elbow (bottom and left) on column 6, the next elbow turned
// to right and bottom on column 3, a tee turned to left, right and bottom on column 5 and a
// straight pipe laid flat on column 4; the others go onto the dead columns 0 and 1. With no open
// end left the water fills the pipes into the tank and the tank is paid into the score.
TEST(Replay, AClosedNetworkWinsTheLevelAndPaysTheTank) {
    struct Piece { int turns, lefts; };
    const Piece plan[] = {{0, 0}, {1, 3}, {0, 6}, {0, 5}, {2, 1}, {0, 6}, {0, 5}, {1, 2}};
    std::string script = "at 100 tap enter\n";
    int t = 240;
    for (const Piece& p : plan) {
        for (int i = 0; i < p.turns; ++i, t += 2) script += "at " + std::to_string(t) + " tap up\n";
        if (p.lefts > 0) {
            script += "at " + std::to_string(t) + " press left\n";
            script += "at " + std::to_string(t + 2 * p.lefts) + " release left\n";
            t += 2 * p.lefts;
        }
        script += "at " + std::to_string(t + 1) + " tap down\n";
        t += 7;
    }
    script +=
        "at 380 shot bonus.png\n"
        "at 440 shot paid.png\n"
        "at 496 shot open1.png\nat 500 shot open2.png\nat 504 shot open3.png\nat 508 shot open4.png\n"
        "at 600 shot level1.png\n"
        "at 610 quit\n";
    RunDir dir;
    const pwtest::Run r = dir.replay(script, "--time 1002");

    const Capture bonus = dir.shot("bonus.png");
    ASSERT_TRUE(bonus.ok);
    EXPECT_EQ(read_text(bonus, dir, 142, 68, 5, 255), "F=170");
    EXPECT_EQ(read_text(bonus, dir, 142, 77, 4, 255), "W=30");
    EXPECT_EQ(read_text(bonus, dir, 142, 95, 7, 255), "0005100");
    EXPECT_EQ(read_text(bonus, dir, 30, 24, 5, 255), "0170N");
    const long before = std::stol(read_text(bonus, dir, 228, 2, 7, 255));

    const Capture paid = dir.shot("paid.png");
    ASSERT_TRUE(paid.ok);
    EXPECT_EQ(read_text(paid, dir, 142, 95, 7, 255), "0000000");
    EXPECT_EQ(std::stol(read_text(paid, dir, 228, 2, 7, 255)), before + 5100);

    const auto opening = picture(dir, "scrback2.vor");
    bool seen = false;
    for (const char* name : {"open1.png", "open2.png", "open3.png", "open4.png"})
        seen = seen || same_picture(dir.shot(name), opening);
    EXPECT_TRUE(seen) << "the second level's background was not shown";

    const Capture next = dir.shot("level1.png");
    ASSERT_TRUE(next.ok);
    EXPECT_EQ(std::stol(read_text(next, dir, 228, 2, 7, 255)), before + 5100);
    EXPECT_EQ(read_text(next, dir, 30, 24, 5, 255), "0090N");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(pwtest::ends_with_banner(r.out));
}

}  // namespace
