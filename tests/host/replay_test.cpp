// The pipewell-replay program from the outside: refused scripts and options, and two runs of one
// script giving the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/script.hpp"
#include "host_support.hpp"
#include "support/fixture.hpp"

namespace {

using hosttest::fs::path;
using hosttest::run;
using hosttest::sh_quote;

// Builds shell commands for the replay program, runs them as child processes and judges them by
// exit status, output, error text and the files left behind. Scripts are written into a temporary
// folder first; runs that play the game also need the data files copied in, or the test is
// skipped. Refused input is expected to give status 2. Runs that must match get separate folders,
// so no file of one can reach the other. Recordings are made by one run and handed to the next as
// its script, whole or altered.
std::string replay_cmd(const std::string& args) { return sh_quote(PW_REPLAY) + " " + args; }

TEST(ReplayProgram, RefusesABadScriptLineBeforeRunning) {
    pwtest::TempDir dir;
    const struct {
        const char* line;
        int number;
    } cases[] = {
        {"at 1 hop", 3},
        {"at  press enter", 3},
        {"at 1 tap capslock", 3},
        {"at 1 shot", 3},
        {"at 1 type \x01", 3},
        {"wait 20", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The capture before the bad line must not be taken: nothing runs.
        hosttest::write_file(dir.path() / "bad.txt", std::string("at 0 shot early.png\n# note\n") + c.line + "\n");
        const hosttest::Run r = run(replay_cmd("bad.txt"), dir.path());
        EXPECT_EQ(r.status, 2);
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the file and line number.
        EXPECT_EQ(r.err.rfind("bad.txt:" + std::to_string(c.number) + ": ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(hosttest::fs::exists(dir.path() / "early.png"));
    }
}

TEST(ReplayProgram, BadOptionsGiveTheUsage) {
    pwtest::TempDir dir;
    hosttest::write_file(dir.path() / "ok.txt", "at 0 quit\n");
    for (const char* args : {"", "--dir", "--time", "--time x ok.txt", "--time -5 ok.txt", "--max-ticks 1e3 ok.txt",
                             "--speed 2 ok.txt", "-v ok.txt", "ok.txt ok.txt", "--dir= ok.txt"}) {
        SCOPED_TRACE(args);
        const hosttest::Run r = run(replay_cmd(args), dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: pipewell-replay [--dir DIR] [--time SECONDS] [--max-ticks N] [--record FILE] SCRIPT"),
                  std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// --help and --version as the window program takes them: whole, shortened, by letter, and
// before or after a script.
TEST(ReplayProgram, HelpAndVersionAsBothProgramsTakeThem) {
    pwtest::TempDir dir;
    hosttest::write_file(dir.path() / "ok.txt", "at 0 quit\n");
    const struct {
        const char* args;
        const char* out_starts;
    } cases[] = {
        {"--help", "usage: pipewell-replay "},
        {"--he", "usage: pipewell-replay "},
        {"-h", "usage: pipewell-replay "},
        {"ok.txt --help", "usage: pipewell-replay "},
        {"--version", "pipewell-replay "},
        {"--vers", "pipewell-replay "},
        {"-V", "pipewell-replay "},
        {"--dir . --version ok.txt", "pipewell-replay "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const hosttest::Run r = run(replay_cmd(c.args), dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(ReplayProgram, AMissingScriptOrFolderIsReported) {
    pwtest::TempDir dir;
    hosttest::write_file(dir.path() / "ok.txt", "at 0 quit\n");
    hosttest::Run r = run(replay_cmd("nowhere.txt"), dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read nowhere.txt"), std::string::npos) << r.err;
    r = run(replay_cmd("--dir no-such-folder ok.txt"), dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot enter no-such-folder"), std::string::npos) << r.err;
}

// The data files of the build, when the build has made them.
bool copy_run_files(const path& to) {
    bool any = false;
    std::error_code ec;
    // With ec given, a folder that cannot be opened gives an empty walk, not an exception, and the
    // caller gets false and skips.
    for (const auto& e : hosttest::fs::directory_iterator(PW_RUN_DIR, ec)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".vor" || ext == ".bmp" || ext == ".pcc" || ext == ".dax")) {
            // This form of copy_file throws when the target exists, so the folder must not hold
            // files of these names yet.
            hosttest::fs::copy_file(e.path(), to / e.path().filename());
            any = true;
        }
    }
    // Other data files alone are not enough: without screen.dax a half-made build counts as no
    // build.
    return any && hosttest::fs::exists(to / "screen.dax");
}

TEST(ReplayProgram, TheSameScriptGivesTheSameBytes) {
    pwtest::TempDir scratch;
    const path a = scratch.path() / "a", b = scratch.path() / "b";
    hosttest::fs::create_directories(a);
    hosttest::fs::create_directories(b);
    if (!copy_run_files(a) || !copy_run_files(b)) GTEST_SKIP() << "no data files in " << PW_RUN_DIR;
    // The title, the first key, a few moves and turns in the well, then the window closed.
    const std::string script =
        "at 30 shot s1.png\n"
        "at 60 tap enter\n"
        "at 120 tap space\n"
        "at 200 shot s2.png\n"
        "at 220 press left\n"
        "at 240 release left\n"
        "at 250 tap up\n"
        "at 300 press down\n"
        "at 330 release down\n"
        "at 400 shot s3.png\n"
        "at 700 shot s4.png\n"
        "at 720 quit\n";
    hosttest::write_file(scratch.path() / "game.txt", script);
    // Both runs are given the same start time. The tick limit lies far above the script's last
    // tick, 720, so it matters only to a run that fails to quit.
    const std::string args = "--time 1234567 --max-ticks 20000 " + sh_quote((scratch.path() / "game.txt").string());
    const hosttest::Run ra = run(replay_cmd("--dir " + sh_quote(a.string()) + " " + args), scratch.path());
    const hosttest::Run rb = run(replay_cmd("--dir " + sh_quote(b.string()) + " " + args), scratch.path());
    EXPECT_EQ(ra.status, rb.status);
    // Two runs that both hang would agree with each other, so a run that did not end is ruled out
    // by its status.
    EXPECT_NE(ra.status, 124) << "the run did not end: " << ra.err;
    EXPECT_EQ(ra.out, rb.out);
    EXPECT_EQ(ra.err, rb.err);
    for (const char* shot : {"s1.png", "s2.png", "s3.png", "s4.png"}) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(hosttest::fs::exists(a / shot));
        EXPECT_EQ(hosttest::slurp(a / shot), hosttest::slurp(b / shot));
    }
}

// The latest start time the machine can count is taken and plays as any other; one second later,
// or a number past 64 bits, is refused before anything runs.
TEST(ReplayProgram, AStartTimeIsRefusedOnlyPastWhatTheMachineCanCount) {
    pwtest::TempDir scratch;
    if (!copy_run_files(scratch.path())) GTEST_SKIP() << "no data files in " << PW_RUN_DIR;
    hosttest::write_file(scratch.path() / "game.txt", "at 60 tap enter\nat 120 tap space\nat 300 quit\n");
    const hosttest::Run usual = run(replay_cmd("--time 1000 game.txt"), scratch.path());
    const hosttest::Run latest = run(replay_cmd("--time 9223353590110702098 game.txt"), scratch.path());
    EXPECT_EQ(latest.status, usual.status) << latest.err;
    EXPECT_EQ(latest.err, "");
    // In turn: the first second past the limit, the largest signed 64-bit integer, and a number no
    // 64-bit integer can hold.
    for (const char* t : {"9223353590110702099", "9223372036854775807", "99999999999999999999999"}) {
        SCOPED_TRACE(t);
        const hosttest::Run r = run(replay_cmd(std::string("--time ") + t + " game.txt"), scratch.path());
        EXPECT_EQ(r.status, 2);
        // The message must repeat the argument as it was typed, which for the third value means it
        // cannot be printed from a parsed 64-bit number.
        EXPECT_EQ(r.err.rfind(std::string("pipewell-replay: --time ") + t + " is later than the machine can count: at most 9223353590110702098 seconds\n", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A capture onto a pipe nobody reads would wait for ever: it is refused and the run ends with 2.
TEST(ReplayProgram, ACaptureOntoAPipeIsAnError) {
    pwtest::TempDir dir;
    if (!copy_run_files(dir.path())) GTEST_SKIP() << "no data files in " << PW_RUN_DIR;
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0644), 0);
    hosttest::write_file(dir.path() / "shot.txt", "at 10 shot pipe.png\nat 11 shot plain.png\nat 12 quit\n");
    // Opening a pipe for writing blocks until a reader comes; if the program did that, timeout
    // would end it after 60 seconds with status 124 and the test would fail instead of hanging.
    const hosttest::Run r = run("timeout 60 " + replay_cmd("shot.txt"), dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write pipe.png: not a plain file"), std::string::npos) << r.err;
    // The pipe fails at tick 10 and this capture comes at tick 11, so one failed capture must not
    // stop the run, only turn its status to 2.
    EXPECT_TRUE(hosttest::read_png(dir.path() / "plain.png").ok) << "the other capture is still taken";
}

// Writes a recording of `body` with an end line like `end` but with the check fitting the body.
void host_check_and_write(const path& file, const std::string& body, const std::string& end) {
    // The check covers the body alone, up to and with the newline before the end line, not the end
    // line itself.
    host::RecordingCheck check;
    check.add(body);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(check.value()));
    hosttest::write_file(file, body + end.substr(0, end.find(" check ")) + " check " + hex + "\n");
}

// A table of our own: the signature, a high score of 1000 and ten low records.
std::string low_table() {
    std::string t("\x01\x00\x01\x09\x02\x00\x03\x00\x06\x00\x00\x01", 12);
    const auto le32 = [&t](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) t += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    le32(1000);
    for (const std::uint32_t score : {1000u, 500u, 150u, 100u, 90u, 80u, 70u, 60u, 50u, 40u}) {
        t += std::string(9, ' ') + '\0';
        le32(score);
        t += std::string("\x03\x00", 2) + std::string(15, ' ') + '\0';
    }
    return t;
}

// A run kept with --record over a table of the player's own plays again in a folder without
// that table to the same bytes: the text screen, the status, the table and every capture, with no
// warning that it ended elsewhere. The recording brings its table.
TEST(ReplayProgram, ARecordingPlaysAgainToTheSameBytes) {
    pwtest::TempDir scratch;
    const path a = scratch.path() / "a", b = scratch.path() / "b";
    hosttest::fs::create_directories(a);
    hosttest::fs::create_directories(b);
    if (!copy_run_files(a) || !copy_run_files(b)) GTEST_SKIP() << "no data files in " << PW_RUN_DIR;
    hosttest::write_file(a / "score.dat", low_table());
    hosttest::write_file(scratch.path() / "game.txt",
                         "at 60 tap enter\nat 120 tap space\nat 230 press left\nat 236 release left\nat 240 tap up\n"
                         "at 260 shot s1.png\nat 300 press down\nat 301 release down\nat 420 shot s2.png\n"
                         "at 430 quit\n");
    const hosttest::Run ra = run(replay_cmd("--dir " + sh_quote(a.string()) + " --time 4321 --record rec.txt game.txt"), scratch.path());
    ASSERT_NE(ra.status, 124) << ra.err;
    const std::string rec = hosttest::slurp(scratch.path() / "rec.txt");
    EXPECT_NE(rec.find("\ntime 4321\n"), std::string::npos) << rec;
    EXPECT_NE(rec.find("us shot s1.png\n"), std::string::npos) << rec;
    EXPECT_NE(rec.find("\ntable 336 "), std::string::npos) << rec;
    ASSERT_FALSE(hosttest::fs::exists(b / "score.dat"));
    const hosttest::Run rb = run(replay_cmd("--dir " + sh_quote(b.string()) + " rec.txt"), scratch.path());
    EXPECT_EQ(rb.status, ra.status);
    EXPECT_EQ(rb.out, ra.out);
    EXPECT_EQ(rb.err, "");
    ASSERT_TRUE(hosttest::fs::exists(a / "s1.png"));
    for (const auto& e : hosttest::fs::directory_iterator(a)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".png" && ext != ".dat") continue;
        SCOPED_TRACE(e.path().filename().string());
        EXPECT_EQ(hosttest::slurp(b / e.path().filename()), hosttest::slurp(e.path()));
    }
}

// What cannot be a script is refused with status 2 before anything runs, in a message whose
// bytes from the file are escaped: a device without end, a recording cut before its format line,
// a start time the clock cannot count, a line of escape sequences.
TEST(ReplayProgram, WhatCannotBeAScriptIsRefusedAtOnce) {
    pwtest::TempDir dir;
    hosttest::write_file(dir.path() / "cut.txt", "# pipewell recording: play it again with pipewell-replay FILE, watch it with pipewell --watch FILE\n");
    hosttest::write_file(dir.path() / "late.txt", "time 9223372036854775807\nat 0 shot early.png\n");
    hosttest::write_file(dir.path() / "escape.txt", "at 0 shot early.png\nat 1 tap \x1b[2J\x1b]0;owned\x07\n");
    const struct {
        const char* script;
        const char* said;
    } cases[] = {
        {"/dev/zero", "cannot read /dev/zero: larger than 16 MiB, the most a script or recording may be\n"},
        {"cut.txt", "cut.txt:1: the recording stops before its format line: it was cut short"},
        {"late.txt", "late.txt:1: start time '9223372036854775807' is later than the machine can count"},
        {"escape.txt", "escape.txt:2: unknown key '\\x1B[2J\\x1B]0;owned\\x07'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const hosttest::Run r = run("timeout 60 " + replay_cmd(c.script), dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << "a control byte reached the terminal";
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(hosttest::fs::exists(dir.path() / "early.png"));
    }
}

// A recording that was cut short, changed or made by a newer program is refused before anything
// runs, naming the line, with status 2; one from another version plays with a warning.
TEST(ReplayProgram, ABadRecordingIsRefusedBeforeAnythingRuns) {
    pwtest::TempDir dir;
    if (!copy_run_files(dir.path())) GTEST_SKIP() << "no data files in " << PW_RUN_DIR;
    hosttest::write_file(dir.path() / "game.txt", "at 10 shot early.png\nat 60 tap enter\nat 300 quit\n");
    ASSERT_EQ(run(replay_cmd("--record rec.txt game.txt"), dir.path()).status, 1);
    hosttest::fs::remove(dir.path() / "early.png");
    const std::string rec = hosttest::slurp(dir.path() / "rec.txt");
    std::string edited = rec;
    edited.replace(edited.find("press enter"), 11, "press space");
    std::string newer = rec;
    newer.replace(newer.find("readers 2"), 9, "readers 7");
    newer.replace(newer.find("recording 2"), 11, "recording 7");
    const struct {
        const char* name;
        std::string text;
        const char* what;
    } cases[] = {
        {"cut short", rec.substr(0, rec.find("\nend ") + 1), ": the recording stops here without its end line"},
        {"cut in a line", rec.substr(0, rec.find("ress enter")), ": the recording stops in the middle of this line: it was cut short"},
        {"edited", edited, ": the recording was changed after it was made"},
        {"newer", newer, ":2: made by a newer pipewell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hosttest::write_file(dir.path() / "bad.txt", c.text);
        const hosttest::Run r = run(replay_cmd("bad.txt"), dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("bad.txt:", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(hosttest::fs::exists(dir.path() / "early.png"));
    }
    std::string other = rec;
    const std::size_t made_by = other.find("\nrecording 2 pipewell ") + 22;
    other.replace(made_by, other.find(" readers", made_by) - made_by, "0.1");
    // Another version, with a check that fits: it plays, with a warning.
    const std::string body = other.substr(0, other.find("\nend ") + 1);
    const std::string status = rec.substr(rec.find("\nend ") + 1);
    host_check_and_write(dir.path() / "other.txt", body, status);
    const hosttest::Run r = run(replay_cmd("other.txt"), dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("other.txt:2: warning: made by pipewell 0.1"), std::string::npos) << r.err;
}

}  // namespace
