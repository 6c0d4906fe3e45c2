// Where the game's bare names end up on the host, in each way a program can be laid out.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/paths.hpp"
#include "pc_support.hpp"

namespace {

namespace fs = std::filesystem;
using pctest::TempDir;

void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// The folders the cases are laid out in, under one scratch folder made current.
struct Layouts {
    TempDir dir;
    fs::path root = dir.path();
    // An installed program and its data where this build installs them (bin/ and
    // share/pipewell/, or games/ and share/games/pipewell/ in a games layout), its data found
    // from the program's folder as the installed game finds it.
    fs::path bin = root / "prefix" / fs::path(PW_INSTALL_BINDIR).relative_path();
    fs::path share = (bin / PW_DATA_FROM_BIN).lexically_normal();
    fs::path tree = root / "tree";                     // a build tree: program and data together
    fs::path loose = root / "loose";                   // an unpacked folder marked portable
    fs::path own = root / "own";                       // a data folder of the player's choosing
    fs::path home = root / "home";

    Layouts() {
        fs::create_directories(bin);
        touch(share / "screen.dax");
        touch(share / "font.bmp");
        touch(tree / "screen.dax");
        touch(loose / "screen.dax");
        touch(loose / "portable");
        touch(own / "screen.dax");
        touch(root / "font.bmp");  // the current folder holds one data file of its own
        fs::create_directories(home);
    }
    std::string at(const fs::path& p) const { return p.string(); }
};

TEST(FilePaths, EachLayoutSendsEachNameToItsFolder) {
    Layouts l;
    const std::string player_saves = l.at(l.home / ".local" / "share" / "pipewell");
    struct Case {
        const char* what;
        pc::FileLayout layout;
        pc::FileEnv env;
        std::optional<std::string> data;    // "screen.dax"
        std::optional<std::string> saved;   // "score.dat"
        std::optional<std::string> folder;  // where screenshots go
    };
    const std::vector<Case> cases = {
        {"data folder set", pc::FileLayout::Player, {l.at(l.own), "", l.at(l.home), l.at(l.bin)},
         l.at(l.own / "screen.dax"), player_saves + "/score.dat", player_saves},
        // The variable wins even over a program folder that holds data.
        {"data folder set, build tree", pc::FileLayout::Player, {l.at(l.own), "", l.at(l.home), l.at(l.tree)},
         l.at(l.own / "screen.dax"), player_saves + "/score.dat", player_saves},
        {"build tree", pc::FileLayout::Player, {"", "", l.at(l.home), l.at(l.tree)},
         l.at(l.tree / "screen.dax"), player_saves + "/score.dat", player_saves},
        {"installed", pc::FileLayout::Player, {"", "", l.at(l.home), l.at(l.bin)},
         l.at(l.share / "screen.dax"), player_saves + "/score.dat", player_saves},
        {"portable", pc::FileLayout::Player, {"", "", l.at(l.home), l.at(l.loose)},
         l.at(l.loose / "screen.dax"), l.at(l.loose / "score.dat"), l.at(l.loose)},
        {"XDG_DATA_HOME set", pc::FileLayout::Player, {"", l.at(l.root / "xdg"), l.at(l.home), l.at(l.bin)},
         l.at(l.share / "screen.dax"), l.at(l.root / "xdg" / "pipewell" / "score.dat"),
         l.at(l.root / "xdg" / "pipewell")},
        {"XDG_DATA_HOME relative, so not used", pc::FileLayout::Player, {"", "xdg", l.at(l.home), l.at(l.bin)},
         l.at(l.share / "screen.dax"), player_saves + "/score.dat", player_saves},
        {"no home at all", pc::FileLayout::Player, {"", "", "", l.at(l.bin)},
         l.at(l.share / "screen.dax"), std::nullopt, std::nullopt},
        // The replay driver: a data file missing here comes from beside the program when that
        // holds the data (an unpacked folder, a build tree), else from the installed data, and a
        // file missing from all stays a missing file here.
        {"replay, installed", pc::FileLayout::Replay, {l.at(l.own), l.at(l.root / "xdg"), l.at(l.home), l.at(l.bin)},
         l.at(l.share / "screen.dax"), "score.dat", "."},
        {"replay, build tree", pc::FileLayout::Replay, {"", "", l.at(l.home), l.at(l.tree)},
         l.at(l.tree / "screen.dax"), "score.dat", "."},
        {"replay, unpacked portable folder", pc::FileLayout::Replay, {"", "", l.at(l.home), l.at(l.loose)},
         l.at(l.loose / "screen.dax"), "score.dat", "."},
        {"replay, no data anywhere", pc::FileLayout::Replay, {"", "", l.at(l.home), l.at(l.home)},
         "screen.dax", "score.dat", "."},
        {"the emulated PC on its own", pc::FileLayout::Here, {l.at(l.own), "", l.at(l.home), l.at(l.bin)},
         "screen.dax", "score.dat", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pc::map_name(c.layout, c.env, "screen.dax", pc::FileUse::Data), c.data);
        EXPECT_EQ(pc::map_name(c.layout, c.env, "score.dat", pc::FileUse::Saved), c.saved);
        EXPECT_EQ(pc::saved_folder(c.layout, c.env), c.folder);
        if (c.layout == pc::FileLayout::Here) continue;
        // The table's companions go with it; a picture whose name starts like the table's stays
        // with the data, whatever it was asked for as.
        for (const char* companion : {"score.tmp", "score.bad", "score.bad.12"}) {
            const auto p = pc::map_name(c.layout, c.env, companion, pc::FileUse::Saved);
            ASSERT_EQ(p.has_value(), c.saved.has_value()) << companion;
            if (p) {
                EXPECT_EQ(fs::path(*p).parent_path(), fs::path(*c.saved).parent_path()) << companion;
            }
        }
        EXPECT_EQ(pc::map_name(c.layout, c.env, "screen.dax", pc::FileUse::Saved), c.data);
        // Names that would leave the folders are refused, whatever they are wanted for.
        for (const char* bad : {"../score.dat", "sub/score.dat", "/etc/passwd", "..\\score.dat", "..", ".", ""}) {
            SCOPED_TRACE(bad);
            EXPECT_EQ(pc::map_name(c.layout, c.env, bad, pc::FileUse::Data), std::nullopt);
            EXPECT_EQ(pc::map_name(c.layout, c.env, bad, pc::FileUse::Saved), std::nullopt);
        }
        EXPECT_EQ(pc::map_name(c.layout, c.env, nullptr, pc::FileUse::Data), std::nullopt);
    }
}

TEST(FilePaths, ReplayTakesWhatTheCurrentFolderHolds) {
    Layouts l;
    const pc::FileEnv env{"", "", l.at(l.home), l.at(l.bin)};
    // font.bmp is both here and installed: the one here is used, as it always was.
    EXPECT_EQ(pc::map_name(pc::FileLayout::Replay, env, "font.bmp", pc::FileUse::Data), "font.bmp");
    EXPECT_EQ(pc::map_name(pc::FileLayout::Replay, env, "water.bmp", pc::FileUse::Data), "water.bmp");
    // And before a program folder that holds data too.
    const pc::FileEnv tree{"", "", l.at(l.home), l.at(l.tree)};
    EXPECT_EQ(pc::map_name(pc::FileLayout::Replay, tree, "font.bmp", pc::FileUse::Data), "font.bmp");
}

TEST(FilePaths, TheGamesOwnFilesByName) {
    for (const char* own : {"score.dat", "score.tmp", "score.bad", "score.bad.1", "score.bad.407"})
        EXPECT_TRUE(pc::is_saved_name(own)) << own;
    for (const char* data : {"score.vor", "sco_back.vor", "score.bad.", "score.bad.x", "score.dat2", "screen.dax", ""})
        EXPECT_FALSE(pc::is_saved_name(data)) << data;
}

TEST(FilePaths, BareNames) {
    for (const char* good : {"score.dat", "screen.dax", "a", "...", "..x", "pipewell-0001.png"}) EXPECT_TRUE(pc::is_bare_name(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b", "/a", "a\\b", "../a", "a/"}) EXPECT_FALSE(pc::is_bare_name(bad)) << bad;
}

// The process's own environment: read at the time of each call, the player's folder made on first use.
class ProcessPaths : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            saved_.push_back(old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(v);
        }
    }
    void TearDown() override {
        pc::set_file_layout(pc::FileLayout::Here);
        for (std::size_t i = 0; i < std::size(kVars); ++i) {
            if (saved_[i]) ::setenv(kVars[i], saved_[i]->c_str(), 1);
            else ::unsetenv(kVars[i]);
        }
    }
    static constexpr const char* kVars[] = {"HOME", "XDG_DATA_HOME", "PIPEWELL_DATA_DIR"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(ProcessPaths, PlayerFolderIsMadeOnFirstUseAndTheDataVariableIsReadLate) {
    TempDir dir;
    ::setenv("HOME", (dir.path() / "home").c_str(), 1);
    pc::set_file_layout(pc::FileLayout::Player);
    const fs::path saves = dir.path() / "home" / ".local" / "share" / "pipewell";
    EXPECT_FALSE(fs::exists(saves));
    EXPECT_EQ(pc::host_path("score.dat", pc::FileUse::Saved), (saves / "score.dat").string());
    ASSERT_TRUE(fs::is_directory(saves));
    EXPECT_EQ(fs::status(saves).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(pc::save_folder(), saves.string());

    ::setenv("PIPEWELL_DATA_DIR", (dir.path() / "mine").c_str(), 1);
    EXPECT_EQ(pc::host_path("font.bmp", pc::FileUse::Data), (dir.path() / "mine" / "font.bmp").string());
    EXPECT_EQ(pc::host_path("../font.bmp", pc::FileUse::Data), std::nullopt);

    // A home that is not a folder leaves nowhere to keep the table.
    touch(dir.path() / "plain");
    ::setenv("HOME", (dir.path() / "plain").c_str(), 1);
    EXPECT_EQ(pc::host_path("score.dat", pc::FileUse::Saved), std::nullopt);
    EXPECT_EQ(pc::save_folder(), std::nullopt);
}

// Whether the player's folder can keep anything, looked at without making it: said with the
// folder's name, read-only apart from missing-and-unmakeable. Run by a user the permissions bind
// (nobody, when the tests run as root).
TEST_F(ProcessPaths, AFolderThatCanKeepNothingIsSaidWithItsName) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    pc::set_file_layout(pc::FileLayout::Player);
    const struct {
        const char* what;
        const char* xdg;  // under the scratch folder
        void (*make)(const fs::path& root);
        pc::SaveTrouble want;
        const char* said;  // the start of what is said, after the folder's name
    } cases[] = {
        {"there and writable", "ok", [](const fs::path& r) { fs::create_directories(r / "ok/pipewell"); }, pc::SaveTrouble::none, ""},
        {"missing, to be made", "new", [](const fs::path& r) { fs::create_directories(r / "new"); }, pc::SaveTrouble::none, ""},
        {"read-only", "ro",
         [](const fs::path& r) {
             fs::create_directories(r / "ro/pipewell");
             fs::permissions(r / "ro/pipewell", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         pc::SaveTrouble::read_only, " is read-only, so no score, screenshot or recording is saved"},
        {"missing under a read-only folder", "rop",
         [](const fs::path& r) {
             fs::create_directories(r / "rop");
             fs::permissions(r / "rop", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         pc::SaveTrouble::cannot_make, ""},
        {"a file in the way", "file", [](const fs::path& r) { touch(r / "file"); }, pc::SaveTrouble::cannot_make, ""},
    };
    for (const auto& c : cases) c.make(dir.path());
    // As root the cases are played as nobody: a file left the root's would make them other ones.
    if (::geteuid() == 0) {
        for (auto& e : fs::recursive_directory_iterator(dir.path()))
            ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0) << e.path() << ": " << std::strerror(errno);
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        int bad = 0;
        for (const auto& c : cases) {
            ::setenv("XDG_DATA_HOME", (dir.path() / c.xdg).c_str(), 1);
            const pc::SaveFolderState st = pc::save_folder_state();
            const std::string folder = (dir.path() / c.xdg / "pipewell").string();
            const bool ok = st.trouble == c.want && (c.want == pc::SaveTrouble::none ? st.said.empty() && st.folder == folder
                                                     : st.said.find("the data folder " + folder + c.said) != std::string::npos);
            if (!ok) std::fprintf(stderr, "%s: %d %s\n", c.what, static_cast<int>(st.trouble), st.said.c_str());
            bad += !ok;
        }
        std::fflush(nullptr);
        ::_exit(bad);
    }
    int rc = 0;
    ASSERT_EQ(::waitpid(child, &rc, 0), child);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "cases wrong: " << (WIFEXITED(rc) ? WEXITSTATUS(rc) : -1);
    EXPECT_FALSE(fs::exists(dir.path() / "new/pipewell")) << "only looked at, never made";
    fs::permissions(dir.path() / "ro/pipewell", fs::perms::owner_all);
    fs::permissions(dir.path() / "rop", fs::perms::owner_all);
}

TEST_F(ProcessPaths, OnItsOwnThePcOpensNamesAsGiven) {
    ASSERT_EQ(pc::file_layout(), pc::FileLayout::Here);
    EXPECT_EQ(pc::host_path("score.dat", pc::FileUse::Saved), "score.dat");
    EXPECT_EQ(pc::host_path("/dev/full", pc::FileUse::Saved), "/dev/full");
    EXPECT_EQ(pc::save_folder(), ".");
}

}  // namespace
