// The settings file: what it keeps reads back the same, a damaged one costs warnings and never
// the game, the write is whole or nothing; and which of a run's changes are kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/launch.hpp"
#include "app/settings.hpp"
#include "os/files.hpp"
#include "pc/paths.hpp"
#include "support/tempdir.hpp"

namespace {

namespace fs = std::filesystem;
using app::Settings;

// The scan code that a named key sends to the game. The lookup's result is used without a check,
// so the name has to be one that key_from_name knows.
host::ScanCode key(const char* name) { return host::key_from_name(name)->key; }
// The number that stands for the player's own key. A binding pairs the two: {usage("a"),
// key("left")} makes the A key send Left.
int usage(const char* name) { return host::key_from_name(name)->usage; }

// Read as binary, so carriage returns and control bytes reach the comparison unchanged. A file
// that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Settings parse(const std::string& text, std::vector<std::string>& warnings) { return app::parse_settings(text, warnings); }

// Settings that differ from the defaults, for the round trip through the file. The bindings stand
// in the order of the game keys (left, right, up, down, esc), because that is the order the file
// reads back in and the lists are compared in order.
Settings everything_changed() {
    Settings s;
    s.fullscreen = true;
    s.size = {1280, 960};
    s.has_position = true;
    // Left of the desktop's origin, so that the minus sign has to survive the writing and the
    // reading.
    s.x = -20;
    s.y = 44;
    s.view = {host::ScaleMode::Integer, false};
    s.pause_on_focus_loss = false;
    s.tap_assist = true;
    s.record = true;
    s.keys = {{usage("a"), key("left")}, {usage("d"), key("right")}, {usage("w"), key("up")},
              {usage("s"), key("down")}, {usage("space"), key("down")}, {usage("q"), key("esc")}};
    // This replaces the default buttons altogether. Game keys such as Up now have no button, and
    // the file has to say so: otherwise reading it back would give them their defaults again.
    s.pad.bindings = {{{host::PadSource::Kind::Button, host::pad::kX}, key("left")},
                      {{host::PadSource::Kind::AxisPlus, host::pad::kRightX}, key("right")},
                      {{host::PadSource::Kind::Button, host::pad::kY}, key("enter")}};
    s.pad.dead_zone = 12000;
    return s;
}

// Both ends are covered: settings that were never touched, and settings with nearly everything
// changed.
TEST(Settings, WhatIsWrittenReadsBackTheSame) {
    for (const Settings& s : {Settings{}, everything_changed()}) {
        std::vector<std::string> warnings;
        const std::string text = app::format_settings(s);
        EXPECT_EQ(parse(text, warnings), s) << text;
        // The message after << is evaluated only when the check fails, so front() is not reached
        // on an empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
}

TEST(Settings, TheDefaults) {
    const Settings s;
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.size, (host::Size{0, 0}));  // chosen from the desktop
    EXPECT_EQ(s.view.scale, host::ScaleMode::Sharp);
    EXPECT_TRUE(s.view.aspect);
    EXPECT_TRUE(s.pause_on_focus_loss);
    EXPECT_FALSE(s.tap_assist);
    EXPECT_TRUE(s.keys.empty());
    // Counts single bindings, not game keys: Left alone has two of them, dpleft and leftx-.
    EXPECT_EQ(s.pad.bindings.size(), 10u);
    EXPECT_EQ(s.pad.dead_zone, host::PadConfig{}.dead_zone);
}

// Each row gives a file's text, the exact warnings in the order of their lines, and the settings
// that result. A refused value leaves its setting as it was, and the good lines around it still
// count: fullscreen = maybe costs one warning while scale = nearest below it holds.
TEST(Settings, ADamagedFileGivesTheDefaultsOfWhatItSpoilsWithOneWarningEach) {
    const Settings d;
    const struct {
        std::string text;
        std::vector<std::string> warnings;  // each begins with its line number
        // Written as the defaults with the row's good lines applied, so a damaged line that
        // changed some other setting would show.
        Settings want;
    } cases[] = {
        {"", {}, d},
        {"[window]\nfullscreen = maybe\nscale = nearest\n", {"2: fullscreen is on or off, not 'maybe'"},
         [] { Settings s; s.view.scale = host::ScaleMode::Nearest; return s; }()},
        {"[window]\nwidth = wide\nheight = -3\nwidth = 800\nheight = 600\n",
         {"2: width is a whole number of pixels from 0 to 8192, not 'wide'", "3: height is a whole number of pixels from 0 to 8192, not '-3'"},
         [] { Settings s; s.size = {800, 600}; return s; }()},
        {"[window]\nx = 1e9\nsize = 3\n", {"2: x is a whole number of pixels from -100000 to 100000, not '1e9'", "3: no setting 'size' in [window]"}, d},
        {"fullscreen = on\n[colours]\nsky = blue\n",
         {"1: no setting 'fullscreen' outside a section", "3: no setting 'sky' in [colours]"}, d},
        {"[window]\nscale = blurry\n", {"2: scale is sharp, nearest or integer, not 'blurry'"}, d},
        {"[input]\ntap_assist = 2\n", {"2: tap_assist is on or off, not '2'"}, d},
        {"[game]\nrecord = always\n", {"2: record is on or off, not 'always'"}, d},
        {"[keys]\njump = space\nleft = a, ü, f13\n",
         {"2: no game key 'jump' to bind (left, right, up, down, enter, esc)",
          "3: no key 'ü' (a to z, 0 to 9, space, tab, backspace, f1 to f12, the arrows)",
          "3: no key 'f13' (a to z, 0 to 9, space, tab, backspace, f1 to f12, the arrows)"},
         [] { Settings s; s.keys = {{usage("a"), key("left")}}; return s; }()},
        {"[gamepad]\ndead_zone = 0\nup = a, rocket\n",  // the other game keys keep their buttons
         {"2: dead_zone is a whole number from 1 to 32000, not '0'",
          "3: no gamepad button or axis 'rocket' (a, b, x, y, back, start, dpleft, leftx-, ...)"},
         [] { Settings s; std::erase(s.pad.bindings, host::PadBinding{{host::PadSource::Kind::Button, host::pad::kDpadUp}, key("up")}); return s; }()},
        {"[window\nfullscreen = on\n",  // a broken section heading leaves what follows in no section
         {"1: not a setting (NAME = VALUE) nor a [section]; skipped", "2: no setting 'fullscreen' outside a section"}, d},
        {"[window]\njust words\naspect = off\n", {"2: not a setting (NAME = VALUE) nor a [section]; skipped"},
         [] { Settings s; s.view.aspect = false; return s; }()},
        // Each damaged line says where it is; what it holds is shown, its control bytes escaped.
        {"\n\n[window]\nscale = \x1b[2Jsharp\nx\x07y\n", {"4: scale is sharp, nearest or integer, not '\\x1B[2Jsharp'",
                                                           "5: not a setting (NAME = VALUE) nor a [section]; skipped"}, d},
        {"[keys]\nleft = \xc2\x9b" "31m, \xff\n", {"2: no key '\\xC2\\x9B31m' (a to z, 0 to 9, space, tab, backspace, f1 to f12, the arrows)",
                                              "2: no key '\\xFF' (a to z, 0 to 9, space, tab, backspace, f1 to f12, the arrows)"}, d},
        // A line the reader takes whole, however long: a comment's tail is never a setting.
        {"# " + std::string(300, 'n') + " fullscreen = on\n[window]\n# " + std::string(5000, 'x') + "\naspect = off\n", {},
         [] { Settings s; s.view.aspect = false; return s; }()},
        {"[window]\n" + std::string(400, 'w') + "fullscreen = on\n", {"2: no setting '" + std::string(400, 'w') + "fullscreen' in [window]"}, d},
        {"[window]\r\nfullscreen: on ; a comment\r\n  [ input ]  # the taps\r\n\ttap_assist=on\r\n", {},
         [] { Settings s; s.fullscreen = true; s.tap_assist = true; return s; }()},
        // A later line of a game key says all of it; a key named leaves the game key it had.
        {"[keys]\nleft = a, b\nright = b\nleft = c\n", {},
         [] { Settings s; s.keys = {{usage("c"), key("left")}, {usage("b"), key("right")}}; return s; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> warnings;
        const Settings got = parse(c.text, warnings);
        // The lists are compared whole, so a warning too many, one missing or two in the wrong
        // order fails the row.
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(got, c.want);
    }
}

TEST(Settings, BinaryJunkIsReadWithoutHarm) {
    std::string junk;
    // A fixed seed, so every run reads the same junk and a failure can be repeated.
    std::uint32_t v = 12345;
    for (int i = 0; i < 5000; ++i) {
        // Unsigned arithmetic wraps by definition. The byte is taken from the top of the number,
        // since the low bits of such a generator repeat after a short cycle.
        v = v * 1103515245u + 12345u;
        junk += static_cast<char>(v >> 24);
    }
    // The newline ends the junk's last line, so that [window] starts a line of its own. The length
    // of 18 is given because the text begins with two zero bytes, at which a plain C string would
    // end: two zeros, fifteen characters and a newline.
    junk += std::string(3000, 'x') + "\n[window]\n" + std::string("\0\0scale = nearest\n", 18) + "aspect = off\n";
    std::vector<std::string> warnings;
    const Settings s = parse(junk, warnings);
    EXPECT_FALSE(warnings.empty());
    EXPECT_FALSE(s.view.aspect);  // the good line after the junk still counts
}

// ---- the file, kept as the player wrote it ---------------------------------------------------

class SettingsFile : public ::testing::Test {
protected:
    // Has to stay the first member: folder and path are built from it, and members are initialised
    // in the order of their declaration. Each test has a fixture of its own, and so a folder of
    // its own.
    pwtest::TempDir dir;
    // Only named here, not made. A test that starts with no file at all relies on that.
    fs::path folder = dir.path() / "config" / "pipewell";
    fs::path path = folder / "pipewell.ini";

    // Makes the missing folders and replaces what the file held. Binary mode keeps the line
    // endings exactly as the test wrote them, and an empty `where` stands for the settings file
    // itself.
    void write(const std::string& text, const fs::path& where = {}) {
        const fs::path p = where.empty() ? path : where;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string read(const fs::path& where = {}) const { return slurp(where.empty() ? path : where); }
    // Sorted, because the folder is read in no fixed order and the callers compare whole lists.
    // The lock file and any temporaries appear in it too.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(folder)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    // What the game keeps at the end of a run in which the player made `change`.
    bool run(const std::function<void(Settings&)>& change, std::string* err = nullptr) {
        // The capture starts before the file is opened, because the warnings about its contents
        // are printed while it is read.
        testing::internal::CaptureStderr();
        app::SettingsFile file(path);
        Settings s = file.settings();
        change(s);
        std::string why;
        // True does not always mean that something was written: a save also answers true when
        // nothing changed, or when the file is one that could not be read and is left alone.
        const bool ok = file.save(s, why);
        const std::string said = testing::internal::GetCapturedStderr();
        if (err != nullptr) *err = said;
        // EXPECT and not ASSERT, which returns without a value and does not compile in a function
        // that returns bool. Callers stop the test by asserting on the result.
        EXPECT_TRUE(ok) << why;
        return ok;
    }
};

// One of everything a rewrite could spoil: CR LF line ends, uneven blanks round the equals sign, a
// comment after a value, a misspelt name, a value out of range, an unknown section and a line that
// is no setting. Reading it gives four warnings.
const std::string kHandWritten =
    "# my settings\r\n"
    "[window]\r\n"
    "fullscreen = off   # never on the laptop\r\n"
    "x=10\r\n"
    "y = 20\r\n"
    "scael = nearest\r\n"
    "\r\n"
    "; old habits\r\n"
    "[gamepad]\r\n"
    "dead_zone = 99999\r\n"
    "up = a\r\n"
    "[colours]\r\n"
    "sky = blue\r\n"
    "this is no setting\r\n";

// Each row: what the player did to the file, what the game changed, and the file after.
TEST_F(SettingsFile, AChangeRewritesOnlyItsValueAndKeepsEveryOtherByte) {
    const struct {
        const char* what;
        std::string before;
        // A function and not a finished Settings, because it is applied twice: to what the game
        // read, and further down to a fresh reading of the same text.
        std::function<void(Settings&)> change;
        // The whole file, byte for byte. A line of a game key states all its buttons, so adding x
        // to Left where the file had no such line writes the defaults out too: "left = dpleft,
        // leftx-, x".
        std::string after;
    } cases[] = {
        {"moved the window", kHandWritten, [](Settings& s) { s.x = -5; s.y = 300; },
         [] { std::string t = kHandWritten; t.replace(t.find("x=10"), 4, "x=-5"); t.replace(t.find("y = 20"), 6, "y = 300"); return t; }()},
        {"F11 pressed: the comment after the value stays", kHandWritten, [](Settings& s) { s.fullscreen = true; },
         [] { std::string t = kHandWritten; t.replace(t.find("off   #"), 3, "on"); return t; }()},
        {"resized: new lines under [window], after its last one", kHandWritten, [](Settings& s) { s.size = {800, 600}; },
         [] { std::string t = kHandWritten; t.insert(t.find("\r\n\r\n; old") + 2, "width = 800\r\nheight = 600\r\n"); return t; }()},
        {"a section made at the end", "[window]\nx = 1\ny = 2", [](Settings& s) { s.tap_assist = true; },
         "[window]\nx = 1\ny = 2\n\n[input]\ntap_assist = on\n"},
        {"a refused value stays as written; the new one holds after it", kHandWritten, [](Settings& s) { s.pad.dead_zone = 9000; },
         [] { std::string t = kHandWritten; t.insert(t.find("up = a\r\n") + 8, "dead_zone = 9000\r\n"); return t; }()},
        {"a key bound where the file names none: the section's other keys untouched", "[gamepad]\nup = a\n",
         [](Settings& s) { s.pad.bindings.push_back({{host::PadSource::Kind::Button, host::pad::kX}, key("left")}); },
         "[gamepad]\nup = a\nleft = dpleft, leftx-, x\n"},
        {"the line of the value that holds, not the one refused after it", "[window]\nx = 4\nx = far\ny = 0\n",
         [](Settings& s) { s.x = 7; }, "[window]\nx = 7\nx = far\ny = 0\n"},
        {"an empty value gets its blank", "[keys]\nleft =\n", [](Settings& s) { s.keys = {{usage("a"), key("left")}}; },
         "[keys]\nleft = a\n"},
        {"a key moved back to the game key an earlier line gave it", "[keys]\nleft = a, b\nright = a\n",
         [](Settings& s) { s.keys = {{usage("a"), key("left")}, {usage("b"), key("left")}}; }, "[keys]\nleft = a, b\nright =\n"},
        {"an earlier line of a game key counts for nothing and stays", "[keys]\nright = a, b\nleft = c\nright = d\n",
         [](Settings& s) { s.keys = {{usage("c"), key("left")}, {usage("e"), key("right")}}; },
         "[keys]\nright = a, b\nleft = c\nright = e\n"},
        {"nothing changed: the file is not touched", kHandWritten, [](Settings&) {}, kHandWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.before);
        // The file's inode is noted before the run. If it changes, the file was replaced by a new
        // one, which equal contents could not show.
        struct stat st0{};
        ::stat(path.c_str(), &st0);
        ASSERT_TRUE(run(c.change));
        EXPECT_EQ(read(), c.after);
        struct stat st1{};
        ::stat(path.c_str(), &st1);
        if (c.before == c.after) {
            EXPECT_EQ(st0.st_ino, st1.st_ino) << "written although nothing changed";
        }
        // What was written reads back as what the game kept, and says nothing new.
        std::vector<std::string> w0, w1;
        // The wanted settings come from reading the old text and applying the change to that,
        // without the rewritten file. Reading the new text has to lead to the same values.
        Settings want = parse(c.before, w0);
        c.change(want);
        const Settings got = parse(read(), w1);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.fullscreen, want.fullscreen);
        EXPECT_EQ(got.size, want.size);
        EXPECT_EQ(got.pad.dead_zone, want.pad.dead_zone);
        // The refused lines stay in the file and go on being warned about, and the lines that were
        // added bring no warning of their own. For the hand-written file that is four before and
        // four after.
        EXPECT_EQ(w1.size(), w0.size());
    }
    // Looked at once, after all the rows have saved into the same folder. The lock file stays
    // behind beside the settings.
    EXPECT_EQ(names(), (std::vector<std::string>{"pipewell.ini", "pipewell.ini.lock"})) << "no temporaries left";
}

TEST_F(SettingsFile, APartialGamepadSectionChangesOnlyWhatItNames) {
    write("[gamepad]\nleft = x\n");
    app::SettingsFile file(path);
    Settings want;
    // Builds the expected list from the defaults: Left's two bindings go and one for X takes their
    // place, so ten become nine. The new one goes in front because Left comes first among the game
    // keys and the order counts.
    std::erase_if(want.pad.bindings, [](const host::PadBinding& b) { return b.target == key("left"); });
    want.pad.bindings.insert(want.pad.bindings.begin(), {{host::PadSource::Kind::Button, host::pad::kX}, key("left")});
    EXPECT_EQ(file.settings(), want);
    // Start, Back, A and B still send what they always did.
    for (const char* b : {"start", "back", "a", "b"})
        EXPECT_TRUE(std::any_of(want.pad.bindings.begin(), want.pad.bindings.end(),
                                [&](const host::PadBinding& p) { return host::pad_source_name(p.source) == b; })) << b;
    // A change elsewhere adds its own section at the end and leaves [gamepad] with its single
    // line; the default buttons are not written into it.
    ASSERT_TRUE(run([](Settings& s) { s.fullscreen = true; }));
    EXPECT_EQ(read(), "[gamepad]\nleft = x\n\n[window]\nfullscreen = on\n");
}

// Whatever is in the file's place and cannot be read is the player's: one warning, the
// defaults, and nothing written this run, however much changes.
TEST_F(SettingsFile, WhatCannotBeReadIsNeverWrittenOver) {
    // Each row puts something other than a readable settings file in its place. Nobody writes to
    // the pipe, so an ordinary blocking open would hang on it. The large file begins with a good
    // setting, and is refused all the same.
    const struct {
        const char* what;
        // Gets the path of the settings file, whose folder exists and is empty by then.
        std::function<void(const fs::path&)> make;
        std::string warning;
    } cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "a folder, not a settings file"},
        {"a pipe nobody writes to", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a plain file"},
        {"far too large", [](const fs::path& p) { std::ofstream(p) << "[window]\nfullscreen = on\n" << std::string(100000, '#') << "\n"; },
         "larger than a settings file can be"},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the row before made, be it a folder, a pipe or a link. A link is removed
        // itself, and what it points to is not followed.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(path);
        // symlink_status looks at the link and not through it, so a link replaced by a plain file
        // would be noticed below.
        const auto before = fs::symlink_status(path).type();
        std::string err;
        // Three values change, so there is something to save, and the save still has to answer
        // true.
        ASSERT_TRUE(run([](Settings& s) { s.fullscreen = true; s.x = 3; s.has_position = true; }, &err));
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        // One line end means one message for the whole run: the save that is held back adds none
        // to the warning from the reading.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(fs::symlink_status(path).type(), before);
        // Not even a lock file is made beside it.
        EXPECT_EQ(names(), std::vector<std::string>{"pipewell.ini"});
    }
}

// Mode 000, or another player's: the game runs as somebody who may not read it (as nobody, in a
// process of its own, when the tests run as root).
TEST_F(SettingsFile, AnUnreadableFileIsLeftAsItIs) {
    write("[window]\nfullscreen = on\n");
    ::chmod(path.c_str(), 0);
    // Opens every folder from the settings' own up to the test's folder, that one included. The
    // child may run as another user, and only the file's own mode is to stop it, not a folder on
    // the way.
    for (fs::path p = folder; p != dir.path().parent_path(); p = p.parent_path()) ::chmod(p.c_str(), 0777);
    const std::string err_file = (dir.path() / "err.txt").string();
    // Output still in the buffers would be copied into the child by the fork and could then be
    // written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is changed before the user: once the process is no longer root it may not
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        // If the file can still be read, the rest would prove nothing, so the child gives up with
        // a code of its own.
        if (::access(path.c_str(), R_OK) == 0) ::_exit(91);
        // The child's warnings go to a file, where the parent can read them once the child has
        // ended.
        if (std::freopen(err_file.c_str(), "w", stderr) == nullptr) ::_exit(92);
        app::SettingsFile file(path);
        Settings s = file.settings();
        s.tap_assist = true;
        std::string why;
        // Both halves matter: the save answers true, so the game does not report a failure, and
        // writable() tells that the file is being left alone.
        const bool kept_off = file.save(s, why) && !file.writable();
        std::fflush(stderr);
        ::_exit(kept_off ? 0 : 93);
    }
    // The child cannot report a failed check to the parent's test, so it answers with its exit
    // code: 90 to 92 for a step of the preparation that failed, 93 for a wrong answer from the
    // settings.
    int rc = 0;
    ASSERT_EQ(::waitpid(pid, &rc, 0), pid);
    ASSERT_TRUE(WIFEXITED(rc));
    ASSERT_EQ(WEXITSTATUS(rc), 0);
    const std::string err = slurp(err_file);
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(read(), "[window]\nfullscreen = on\n");
    // The folder was open to everybody, so a lock or a temporary could have been made there; none
    // was.
    EXPECT_EQ(names(), std::vector<std::string>{"pipewell.ini"});
}

TEST_F(SettingsFile, ALinkIsWrittenThroughAndKeepsItsTargetsMode) {
    // The real file lies outside the config folder, as it does for players who keep such files
    // together and link to them.
    const fs::path dots = dir.path() / "dotfiles" / "pipewell.ini";
    write("[window]\nx = 1\ny = 1\n", dots);
    ::chmod(dots.c_str(), 0640);
    fs::create_directories(folder);
    fs::create_symlink(dots, path);
    ASSERT_TRUE(run([](Settings& s) { s.x = 2; }));
    // Putting a new file in the link's place would have left a plain file here and the target with
    // its old text.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(read(dots), "[window]\nx = 2\ny = 1\n");
    struct stat st{};
    ASSERT_EQ(::stat(dots.c_str(), &st), 0);
    // The mask drops the bits that give the kind of file. 0640 was set by hand above, so it has to
    // be carried over from the old file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SettingsFile, AFirstFileIsMadeWithItsFolderHonouringTheUmask) {
    // The umask belongs to the whole process, so the old one is kept and put back after the save.
    const mode_t old = ::umask(027);
    app::SettingsFile file(path);
    EXPECT_FALSE(file.existed());
    EXPECT_FALSE(fs::exists(dir.path() / "config")) << "reading makes nothing";
    std::string why;
    // Nothing was changed, yet this save writes: without a file the defaults are written out as a
    // first one.
    EXPECT_TRUE(file.save(file.settings(), why)) << why;
    ::umask(old);
    std::vector<std::string> warnings;
    EXPECT_EQ(parse(read(), warnings), Settings{});
    EXPECT_TRUE(warnings.empty());
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 0666 without the bits of umask 027 is 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // By the umask alone a folder would get 0777 less 027, which is 0750. Those made for the
    // settings are for the player only, at both levels.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dir.path() / "config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SettingsFile, TwoGamesKeepEachOthersChanges) {
    write("[window]\nx = 0\ny = 0\n");
    // Both read the file before either writes, so each goes on with x = 0 and fullscreen off as
    // its starting point.
    app::SettingsFile one(path), two(path);
    Settings a = one.settings(), b = two.settings();
    a.x = 50;
    b.fullscreen = true;
    std::string why;
    ASSERT_TRUE(one.save(a, why)) << why;
    ASSERT_TRUE(two.save(b, why)) << why;
    // The second save still holds x = 0 but did not change it, so the 50 written by the first game
    // stays. Each save puts only its own changes into the file as it is by then.
    EXPECT_EQ(read(), "[window]\nx = 50\ny = 0\nfullscreen = on\n");
}

TEST_F(SettingsFile, AWriteThatCannotHappenLeavesTheOldFileAndSaysWhy) {
    write("[window]\nfullscreen = on\n");
    app::SettingsFile file(path);
    std::string why;
    // From here on writes fail as if the disk were full. The setting outlives this object, so it
    // is put back to 0 right after the save, before anything else has to be written.
    os::set_write_fault(ENOSPC);
    Settings s = file.settings();
    s.fullscreen = false;
    EXPECT_FALSE(file.save(s, why));
    os::set_write_fault(0);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(read(), "[window]\nfullscreen = on\n");
    // A folder that cannot be made.
    const fs::path blocked = dir.path() / "blocked";
    // A plain file where a folder would have to be made, so the path below it cannot come into
    // being, whoever runs the test.
    std::ofstream(blocked) << "x";
    app::SettingsFile nowhere(blocked / "pipewell" / "pipewell.ini");
    EXPECT_FALSE(nowhere.save(Settings{}, why));
    EXPECT_FALSE(why.empty());
    // Without a place for the file a save fails as well.
    app::SettingsFile unplaced({});
    EXPECT_FALSE(unplaced.save(Settings{}, why));
}

// Temporaries an earlier game left: only the writer's exact form, of a writer that has ended,
// a minute old, goes at the next save; a player's copies never do, however they are named, and
// neither does anything beside a linked file's target but the same exact form.
TEST_F(SettingsFile, OnlyTheWritersOwnStaleTemporariesAreCleared) {
    const long alive = static_cast<long>(::getppid());  // the test's parent runs all along
    // Linux gives out no process number above 4194304, so the writers of these two names cannot be
    // running.
    const std::vector<std::string> stale = {os::temp_name("pipewell.ini", 9999999, 0), os::temp_name("pipewell.ini", 9999998, 41)};
    // Near misses of the writer's form: a word in other letters, a leading zero in one of the
    // numbers, something before or after the name. The last two have the exact form but fail
    // another condition each, a writer that still runs and an age under a minute.
    const std::vector<std::string> kept = {
        "pipewell.ini.Backup", "pipewell.ini.Old001", "pipewell.ini.Mine01", "pipewell.ini.v2Save", "pipewell.ini.aB3xQz",
        "pipewell.ini.backup", "pipewell.ini.BACKUP", "pipewell.ini.bak", "pipewell.ini.1.tmp", "pipewell.ini.x.1.tmp",
        "pipewell.ini.9999999.0.tmp.old", "pipewell.ini.09999999.0.tmp", "pipewell.ini.9999999.00.tmp", "old.pipewell.ini.9999999.0.tmp",
        os::temp_name("pipewell.ini", alive, 0) /* its writer still runs */,
        os::temp_name("pipewell.ini", 9999999, 1) /* too young */};
    struct Case {
        const char* what;
        bool linked;  // the settings file a link to one in another folder, where the temporaries are
    };
    for (const Case c : {Case{"beside the file", false}, Case{"beside a linked file's target", true}}) {
        SCOPED_TRACE(c.what);
        const fs::path where = c.linked ? dir.path() / "kept" / c.what : folder;
        // Both folders start empty in each case. Where nothing is linked they are the same one,
        // and removing it a second time does nothing.
        fs::remove_all(folder);
        fs::remove_all(where);
        fs::create_directories(where);
        write("[window]\nx = 0\n", where / "pipewell.ini");
        if (c.linked) {
            fs::create_directories(folder);
            fs::create_symlink(where / "pipewell.ini", path);
        }
        for (const auto& n : stale) write("partial", where / n);
        for (const auto& n : kept) write("mine", where / n);
        // Sets the times of access and of change 120 seconds back, well past the minute after
        // which a temporary counts as stale.
        const auto aged = [](const fs::path& p) {
            const struct timespec t[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
            ::utimensat(AT_FDCWD, p.c_str(), t, 0);
        };
        for (const auto& n : stale) aged(where / n);
        // All the player's copies are aged too, so that their names, and not their youth, are what
        // saves them. Only the entry meant to be too young keeps its time.
        for (const auto& n : kept)
            if (n != os::temp_name("pipewell.ini", 9999999, 1)) aged(where / n);
        // The change is needed: the clearing happens in the course of a save.
        ASSERT_TRUE(run([](Settings& s) { s.x = 1; }));
        std::vector<std::string> want = kept;
        want.push_back("pipewell.ini");
        // The lock is made beside the real file: in the linked case it is found in the target's
        // folder.
        want.push_back("pipewell.ini.lock");
        std::sort(want.begin(), want.end());
        std::vector<std::string> got;
        for (const auto& e : fs::directory_iterator(where)) got.push_back(e.path().filename().string());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
        // Their contents are compared too, since a name could remain while the file under it was
        // written over.
        for (const auto& n : kept) EXPECT_EQ(read(where / n), "mine") << n;
    }
}

// A game killed at any moment of its saves leaves the file as it was before or after a save,
// never half of one; the temporaries the kills leave go at the next save once they are stale.
TEST_F(SettingsFile, KillsWhileWritingLeaveTheOldFileOrTheNewAndNoTemporariesAfter) {
    // Neither of the two texts below has x = 0, so finding it later would mean that no save had
    // reached the file.
    write("# mine\n[window]\nx = 0\n");
    const std::string one = "# mine\n[window]\nx = 1\n", two = "# mine\n[window]\nx = 2\n";
    // The seed is fixed, so the numbers of saves before each kill are the same in every run; only
    // the exact moment within a save varies.
    std::uint32_t seed = 7;
    for (int kill = 0; kill < 40; ++kill) {
        // The child sends one byte through this pipe after each finished save, which lets the
        // parent count them.
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(done[0]);
            app::SettingsFile file(path);
            Settings s = file.settings();
            for (int n = 0;; ++n) {
                // Going back and forth between 1 and 2 makes each save after the first differ from
                // what the file holds, so that it really writes.
                s.x = 1 + n % 2;
                std::string why;
                if (!file.save(s, why)) ::_exit(3);
                if (::write(done[1], "s", 1) != 1) ::_exit(4);
            }
        }
        ::close(done[1]);
        // Killed after a few whole saves, somewhere inside the next one.
        seed = seed * 1103515245u + 12345u;
        // Gives 1 to 4 whole saves. At least one is needed, so that the file has left its first
        // text before the kill.
        const int saves = 1 + static_cast<int>((seed >> 16) % 4);
        char c;
        // Each read waits for one more save. If the child ends early the read returns 0 and the
        // test stops instead of hanging, because the parent has closed its own writing end.
        for (int n = 0; n < saves; ++n) ASSERT_EQ(::read(done[0], &c, 1), 1);
        ::kill(pid, SIGKILL);
        int rc = 0;
        ::waitpid(pid, &rc, 0);
        ::close(done[0]);
        // Read only after waitpid has returned, when the child is gone and nothing can change the
        // file any more.
        const std::string now = read();
        ASSERT_TRUE(now == one || now == two) << "kill " << kill << ": '" << now << "'";
    }
    int left = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        // Counted for the report only. How many temporaries the kills leave depends on timing, so
        // no number is expected.
        left += e.path().extension() == ".tmp";
        // Everything in the folder is made two minutes old instead of waiting for it to age. The
        // writers have ended already, so each temporary now counts as stale.
        const struct timespec t[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
        ::utimensat(AT_FDCWD, e.path().c_str(), t, 0);
    }
    RecordProperty("temporaries_left_by_the_kills", left);
    ASSERT_TRUE(run([](Settings& s) { s.x = 9; }));
    EXPECT_EQ(read(), "# mine\n[window]\nx = 9\n");
    // One ordinary save has cleared whatever the forty kills left behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"pipewell.ini", "pipewell.ini.lock"}));
}

// With HOME unset (or empty) the settings, like the player's data folder, go under the account's
// own home: one rule for both, never a path that starts nowhere.
TEST(SettingsPlace, FollowsTheConfigFolderOfThePlayer) {
    // The home folder from the account's own entry, which does not depend on HOME and so still
    // answers when that is unset.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string own = std::string(account->pw_dir) + "/.config/pipewell/pipewell.ini";
    // The values are copied into strings, because the pointers from getenv may no longer be good
    // after the environment is changed. Afterwards the pointers only tell whether the variable was
    // set.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved_xdg = xdg != nullptr ? xdg : "";
    const char* home = std::getenv("HOME");
    const std::string saved_home = home != nullptr ? home : "";
    const struct {
        // A null pointer means that the variable is unset, an empty text that it is set to
        // nothing. The two are different states of the environment, and the rows try both.
        const char *xdg, *home;
        std::string want;
    } cases[] = {
        {"/x/conf", "/home/ann", "/x/conf/pipewell/pipewell.ini"},
        {"", "/home/ann", "/home/ann/.config/pipewell/pipewell.ini"},
        {"relative", "/home/ann", "/home/ann/.config/pipewell/pipewell.ini"},  // only an absolute path counts
        {nullptr, "/home/ann", "/home/ann/.config/pipewell/pipewell.ini"},
        {nullptr, nullptr, own},
        {nullptr, "", own},
        {"/x/conf", nullptr, "/x/conf/pipewell/pipewell.ini"},
    };
    for (const auto& c : cases) {
        if (c.xdg != nullptr) setenv("XDG_CONFIG_HOME", c.xdg, 1); else unsetenv("XDG_CONFIG_HOME");
        if (c.home != nullptr) setenv("HOME", c.home, 1); else unsetenv("HOME");
        EXPECT_EQ(app::settings_path().string(), c.want);
        const std::string data_home = pc::FileEnv::of_process().home;
        // With XDG_CONFIG_HOME unset the settings lie under the home folder, so the data folder's
        // home can be checked against the same wanted path.
        if (c.xdg == nullptr) {
            EXPECT_EQ(data_home + "/.config/pipewell/pipewell.ini", c.want) << "the data folder's home";
        }
    }
    // Put back as they were, unset if they were unset, because the tests that follow in this
    // process see the same environment.
    if (xdg != nullptr) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
    if (home != nullptr) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

// The first half lays the command line over the settings to get the window's start; the second
// compares the window's start and end to decide what goes into the settings.
TEST(Launch, TheCommandLineCountsForOneRunAndOnlyThePlayersChangesAreKept) {
    Settings s;
    s.size = {960, 720};
    app::CommandLine cl;
    cl.fullscreen = true;
    cl.size = host::Size{640, 480};
    cl.scale = host::ScaleMode::Nearest;
    cl.aspect = false;
    cl.pause_on_focus_loss = false;
    const host::WindowConfig c = app::window_config(s, cl);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_EQ(c.size, (host::Size{640, 480}));
    EXPECT_EQ(c.view, (host::ViewOptions{host::ScaleMode::Nearest, false}));
    EXPECT_FALSE(c.pause_on_focus_loss);
    // The settings themselves were not altered by that: without options the window gets their own
    // size again.
    EXPECT_EQ(app::window_config(s, {}).size, (host::Size{960, 720}));

    // Describes a window that was opened and closed. A WindowEnd as it is made counts as no window
    // at all, so `opened` has to be set. Only x is varied; a move to the side is enough to count
    // as one.
    const auto end = [](bool fs0, bool fs1, host::Size z0, host::Size z1, int x0, int x1) {
        host::WindowEnd e;
        e.opened = true;
        e.fullscreen_at_start = fs0;
        e.fullscreen_at_end = fs1;
        e.size_at_start = z0;
        e.size_at_end = z1;
        e.x_at_start = x0;
        e.x_at_end = x1;
        return e;
    };
    const host::Size a{640, 480}, b{800, 600};
    // What matters is the difference between start and end, not the end alone. Fullscreen at both
    // is the command line's doing and is not kept, while off at the start and on at the end is the
    // player's. A final size of 0 by 0 means nothing is known, so even the move from 5 to 90 is
    // dropped.
    const struct {
        host::WindowEnd end;
        bool fullscreen;
        host::Size size;
        bool placed;
    } cases[] = {
        {end(true, true, a, a, 5, 5), false, {960, 720}, false},  // fullscreen for this run only
        {end(false, true, a, a, 5, 5), true, {960, 720}, false},  // Alt+Enter while playing
        {end(true, false, a, a, 5, 5), false, {960, 720}, false},
        {end(false, false, a, b, 5, 5), false, b, false},         // resized by the player
        {end(false, false, a, a, 5, 90), false, {960, 720}, true},  // moved
        {end(false, false, a, {0, 0}, 5, 90), false, {960, 720}, false},  // nothing known of the window
    };
    for (const auto& k : cases) {
        // Every row starts from the same s, with 960 by 720 and fullscreen off, so those values in
        // a row mean that the setting was left alone.
        const Settings kept = app::keep_changes(s, k.end);
        EXPECT_EQ(kept.fullscreen, k.fullscreen);
        EXPECT_EQ(kept.size, k.size);
        EXPECT_EQ(kept.has_position, k.placed);
    }
    EXPECT_EQ(app::keep_changes(s, host::WindowEnd{}), s);  // no window at all: nothing changes
}

}  // namespace
