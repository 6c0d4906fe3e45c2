// The real disk through os/files.hpp: what each writer does with what stands at the path, which
// names are taken for a writer's temporaries, the in-place write a shared folder calls for, and
// the lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "os/files.hpp"
#include "os/process.hpp"
#include "support/tempdir.hpp"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as "", the same as an empty one, so comparing the result with
// a non-empty text also proves that the file is there.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Cuts the file to nothing first and writes through a link if one stands at the path. The stream
// is a temporary that closes at the end of the statement, so the text is on the file before the
// caller's next line.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Gives the streamed writer the shape of os::replace_file, so one table of cases can drive both.
// The file is closed even after a short write, because fclose stands first in the return; its
// result counts too, since buffered bytes may fail only when they are flushed there.
bool write_stream(const std::string& path, const std::string& text, std::string* why) {
    std::FILE* f = os::open_for_writing(path, why);
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Both writers under the one rule: what stood at "out" before, what each must leave.
struct Place {
    const char* what;
    // Sets the scene with names relative to the current folder, so it must run after the case's
    // TempDir is made.
    std::function<void()> make;
    const char* refused;    // the reason said, or null when written
    // For a link this is the file at its end, not "out", so reading it shows that the write went
    // through.
    const char* written;    // the file that then holds the new contents
};

class OneRule : public ::testing::TestWithParam<bool> {};  // true: the streamed writer

TEST_P(OneRule, EachPlaceIsWrittenOrRefusedAlike) {
    const Place places[] = {
        {"nothing", [] {}, nullptr, "out"},
        {"a plain file", [] { put("out", "old contents, longer"); }, nullptr, "out"},
        {"a link to a file", [] { put("target", "old"); fs::create_symlink("target", "out"); }, nullptr, "target"},
        {"a link to where a file is to be", [] { fs::create_symlink("later", "out"); }, nullptr, "later"},
        {"a link to a link to a file in another folder",
         [] {
             // "d/hop" holds the bare name "t", which counts from the folder the link is in: out
             // leads to d/hop, then to d/t. A writer that took "t" from the current folder would
             // leave "old" in d/t and fail here.
             fs::create_directory("d");
             put("d/t", "old");
             fs::create_symlink("t", "d/hop");
             fs::create_symlink("d/hop", "out");
         },
         nullptr, "d/t"},
        {"a folder", [] { fs::create_directory("out"); }, "out: not a plain file", nullptr},
        {"a pipe", [] { ASSERT_EQ(::mkfifo("out", 0644), 0); }, "out: not a plain file", nullptr},
        {"a link to a pipe", [] { ASSERT_EQ(::mkfifo("p", 0644), 0); fs::create_symlink("p", "out"); }, "out: not a plain file", nullptr},
        {"a link to a device", [] { fs::create_symlink("/dev/null", "out"); }, "out: not a plain file", nullptr},
        {"links in a circle", [] { fs::create_symlink("b", "out"); fs::create_symlink("out", "b"); }, "out: not a plain file", nullptr},
    };
    for (const Place& c : places) {
        SCOPED_TRACE(c.what);
        pwtest::TempDir dir;
        c.make();
        // symlink_status looks at the entry itself, so a link counts as a link even when it
        // dangles or runs in a circle. Taken before the write, it is what the checks below compare
        // with.
        const auto before = fs::symlink_status("out").type();
        std::string why;
        const bool ok = GetParam() ? write_stream("out", "new", &why) : os::replace_file("out", "new", 3, &why);
        if (c.refused != nullptr) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(why, c.refused);
            EXPECT_EQ(fs::symlink_status("out").type(), before) << "left as it was";
        } else {
            ASSERT_TRUE(ok) << why;
            EXPECT_EQ(slurp(c.written), "new");
            // Only an empty place may change its type, from not_found to regular. A link must
            // still be a link afterwards, so a writer that renames over "out" instead of over the
            // link's target fails.
            EXPECT_EQ(fs::symlink_status("out").type(), before == fs::file_type::not_found ? fs::file_type::regular : before);
        }
        // No temporary may stay, whether the write was done or refused. An entry ending in .tmp is
        // compared with ".none" and fails; every other entry is compared with its own extension
        // and passes. The walk goes into subfolders because a temporary may lie beside the target,
        // as in d/.
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            EXPECT_EQ(e.path().extension(), e.path().extension() == ".tmp" ? ".none" : e.path().extension()) << e.path();
    }
}

// Runs each case twice: false, named Whole, goes through os::replace_file, and true, named
// Streamed, through write_stream.
INSTANTIATE_TEST_SUITE_P(Writers, OneRule, ::testing::Values(false, true),
                         [](const auto& tp) { return std::string(tp.param ? "Streamed" : "Whole"); });

// A name from a script or a recording (Links::refuse): every link is refused and left, whatever
// it leads to, by both writers; a plain file or nothing is written as for any other name.
TEST(OneRule, ANameFromOutsideNeverFollowsALink) {
    const struct {
        const char* what;
        void (*make)();
        bool written;
    } places[] = {
        {"nothing", [] {}, true},
        {"a plain file", [] { put("out", "old"); }, true},
        {"a link to a file", [] { put("target", "old"); fs::create_symlink("target", "out"); }, false},
        {"a link to where a file is to be", [] { fs::create_symlink("later", "out"); }, false},
        {"a link to a pipe", [] { ASSERT_EQ(::mkfifo("p", 0644), 0); fs::create_symlink("p", "out"); }, false},
    };
    for (const bool streamed : {false, true})
        for (const auto& c : places) {
            SCOPED_TRACE(std::string(c.what) + (streamed ? ", streamed" : ", whole"));
            pwtest::TempDir dir;
            c.make();
            std::string why;
            bool ok = false;
            if (streamed) {
                std::FILE* f = os::open_for_writing("out", &why, os::Links::refuse);
                ok = f != nullptr && std::fputs("new", f) >= 0;
                // Closes whatever was opened, even after a failed fputs, and a failed close turns
                // the result to false. With no file opened, ok is already false.
                if (f != nullptr) ok = std::fclose(f) == 0 && ok;
            } else {
                ok = os::replace_file("out", "new", 3, &why, os::Links::refuse);
            }
            EXPECT_EQ(ok, c.written) << why;
            if (c.written) {
                EXPECT_EQ(slurp("out"), "new");
            } else {
                EXPECT_EQ(why, "out: a link, not followed");
                EXPECT_TRUE(fs::is_symlink("out"));
                // Following the dangling link would have created "later", so its absence shows
                // that the link was not even opened for writing.
                EXPECT_FALSE(fs::exists("later"));
                // Only the case of a link to a file makes "target"; the other refused cases have
                // nothing to compare.
                if (fs::exists("target")) {
                    EXPECT_EQ(slurp("target"), "old");
                }
            }
        }
}

// A file that must be new is made only where nothing at all stands, a dangling link included.
TEST(OneRule, ANewFileIsMadeOnlyWhereNothingStands) {
    pwtest::TempDir dir;
    put("file", "old");
    fs::create_symlink("nowhere", "dangling");
    for (const char* name : {"file", "dangling"}) {
        std::string why;
        // Starts as the opposite of what is expected, here and in the success case below, so the
        // call itself has to set it.
        bool taken = false;
        EXPECT_EQ(os::open_new_for_writing(name, &why, &taken), nullptr) << name;
        EXPECT_TRUE(taken) << name;
    }
    EXPECT_EQ(slurp("file"), "old");
    EXPECT_FALSE(fs::exists("nowhere"));
    std::string why;
    bool taken = true;
    std::FILE* f = os::open_new_for_writing("fresh", &why, &taken);
    ASSERT_NE(f, nullptr) << why;
    EXPECT_FALSE(taken);
    std::fputs("new", f);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(slurp("fresh"), "new");
    // A failure that has nothing to do with the name: the parent folder is missing. The null
    // result is the same as for a taken name, and only the flag tells the two apart.
    EXPECT_EQ(os::open_new_for_writing("no/such/folder/x", &why, &taken), nullptr);
    EXPECT_FALSE(taken);
}

// Only temp_name's exact form is a writer's temporary; every other name is somebody's.
TEST(Temporaries, OnlyTheExactFormNamesAWriter) {
    // The accepted form is the file's name, a process id, a counter and "tmp", parted by dots.
    // Both numbers are plain decimal without a leading zero, so 0 passes while 00 and 0123 do not.
    // Their length limits differ: the ten digits of 4294967295 pass as a counter, but the ten of
    // 1234567890 are refused as an id.
    const struct {
        const char* entry;
        long pid;  // -1: not a temporary
    } cases[] = {
        {"score.dat.123.0.tmp", 123},   {"score.dat.9999999.41.tmp", 9999999}, {"score.dat.1.4294967295.tmp", 1},
        {"score.dat.tmp", -1},          {"score.dat.123.tmp", -1},            {"score.dat.123..tmp", -1},
        {"score.dat..0.tmp", -1},       {"score.dat.0123.0.tmp", -1},         {"score.dat.123.00.tmp", -1},
        {"score.dat.12a.0.tmp", -1},    {"score.dat.123.0.tmp.old", -1},      {"score.dat.123.0.TMP", -1},
        {"score.dat.Backup", -1},       {"score.dat.Old001", -1},             {"score.dat.Mine01", -1},
        {"score.dat.v2Save", -1},       {"score.dat.aB3xQz", -1},             {"xscore.dat.1.0.tmp", -1},
        {"score.datx.1.0.tmp", -1},     {"score.dat.1234567890.0.tmp", -1},   {"score.dat.1.12345678901.tmp", -1},
        {"score.dat.-1.0.tmp", -1},
    };
    for (const auto& c : cases) {
        const std::optional<long> got = os::temp_writer("score.dat", c.entry);
        EXPECT_EQ(got.value_or(-1), c.pid) << c.entry;
    }
    // The maker and the recogniser of names must stay in step: a name built for process 4242 with
    // counter 7 has to give 4242 back. If they drift apart, leftovers are no longer known for what
    // they are.
    EXPECT_EQ(os::temp_writer("score.dat", os::temp_name("score.dat", 4242, 7)).value_or(-1), 4242);
}

// The writer clears what a writer that ended left, a minute old, and nothing else.
TEST(Temporaries, OnlyAStoppedWritersOldTemporariesGo) {
    pwtest::TempDir dir;
    put("f", "old");
    // Sets access and modification times two minutes back, well past the one-minute limit.
    // AT_SYMLINK_NOFOLLOW makes the link itself old; without it the times would go to "f", and the
    // link would survive merely for being young.
    const auto aged = [](const std::string& n) {
        const struct timespec t[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, n.c_str(), t, AT_SYMLINK_NOFOLLOW), 0);
    };
    // 9999999 stands for a writer that ended, being above the highest process id Linux gives out
    // (4194304). The parent process is sure to be running while the test does. Each survivor
    // breaks one condition only: too young, writer alive, a folder, a link, or a name not of the
    // exact form.
    const std::string gone = os::temp_name("f", 9999999, 0), young = os::temp_name("f", 9999999, 1),
                      alive = os::temp_name("f", static_cast<long>(::getppid()), 0), folder = os::temp_name("f", 9999999, 2),
                      link = os::temp_name("f", 9999999, 3);
    for (const auto& n : {gone, young, alive, std::string("f.Backup")}) put(n, "x");
    fs::create_directory(folder);
    fs::create_symlink("f", link);
    // "young" is left out on purpose: it differs from "gone" only in its counter and its age.
    for (const auto& n : {gone, alive, folder, link, std::string("f.Backup")}) aged(n);
    std::string why;
    // The clearing is part of an ordinary write; no separate call asks for it.
    ASSERT_TRUE(os::replace_file("f", "new", 3, &why)) << why;
    EXPECT_FALSE(os::exists(gone));
    for (const auto& n : {young, alive, folder, link, std::string("f.Backup")}) EXPECT_TRUE(os::exists(n)) << n;
    EXPECT_EQ(slurp("f"), "new");
}

// A folder that refuses the rename (the sticky bit, a file of another user) while the file may be
// written: the file is written in place, the same file still, cut to its new length, and no
// temporary stays. One that may not be written either is left as it was.
TEST(SharedFolder, ARefusedRenameWritesAWritableFileInPlace) {
    pwtest::TempDir dir;
    put("table", "the old table, longer than the new");
    // Identity, not contents, tells the two ways of writing apart: a rename puts another file
    // under the name, while a write in place keeps this one.
    const std::optional<os::FileId> before = os::id_of("table");
    ASSERT_TRUE(before);
    // Makes the rename inside replace_file fail as a sticky folder would. The fault holds until it
    // is set back to 0, so it covers both writes below.
    os::set_rename_fault(EPERM);
    std::string why;
    const bool ok = os::replace_file("table", "new table", 9, &why);
    EXPECT_TRUE(ok) << why;
    // The old text has 34 bytes and the new one 9. Without the cut to the new length, 25 bytes of
    // the old table would follow "new table".
    EXPECT_EQ(slurp("table"), "new table");
    EXPECT_EQ(os::id_of("table"), before) << "written in place, not replaced";

    ::chmod("table", 0444);
    // Root may write a file whatever its mode says, so 0444 stops nothing there. The refusal is
    // checked only where the mode really bites.
    const bool writable_as_root = ::access("table", W_OK) == 0;
    const bool second = os::replace_file("table", "newer", 5, &why);
    // Cleared before the checks, so that the fault can't leak into later tests of the same
    // process.
    os::set_rename_fault(0);
    if (!writable_as_root) {
        EXPECT_FALSE(second);
        // The reason given is that of the refused rename (EPERM), not the "Permission denied" of
        // the attempt to open the file.
        EXPECT_EQ(why, "table: Operation not permitted");
        EXPECT_EQ(slurp("table"), "new table");
    }
    for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// The same for real where the tests run as root: a sticky folder, a table of another user, the
// game as a third.
TEST(SharedFolder, AStickyFolderOfAnotherUserKeepsEveryonesWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play two users";
    pwtest::TempDir dir;
    constexpr uid_t kOwner = 65533, kPlayer = 65534;
    ::chmod(dir.path().c_str(), 0755);
    // With the sticky bit anyone may create files here, but only a file's owner, the folder's
    // owner or root may rename over them. The folder is root's and the table kOwner's, so kPlayer
    // can write the table (mode 0666) but not replace it.
    fs::create_directory("shared");
    ::chmod("shared", 01777);
    put("shared/table", "old");
    ::chmod("shared/table", 0666);
    ASSERT_EQ(::chown("shared/table", kOwner, kOwner), 0);
    // Empties the buffers before the fork, so the child holds no copy of output the parent has yet
    // to write.
    std::fflush(nullptr);
    // Giving up root can't be undone, so a child does it and the parent stays root for the checks
    // and the clearing up.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The user id goes last, because dropping the groups and setting the group id still need
        // root. Status 2 means the change of user failed, 1 that the write did. _exit keeps the
        // child from running on into the rest of the test.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kPlayer) != 0 || ::setuid(kPlayer) != 0) ::_exit(2);
        std::string why;
        ::_exit(os::replace_file("shared/table", "everyone's", 10, &why) ? 0 : 1);
    }
    int rc = 0;
    ASSERT_EQ(::waitpid(pid, &rc, 0), pid);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
    EXPECT_EQ(slurp("shared/table"), "everyone's");
    struct stat st {};
    ASSERT_EQ(::stat("shared/table", &st), 0);
    // A new file renamed into place would belong to kPlayer; the old owner shows that the table
    // was written in place.
    EXPECT_EQ(st.st_uid, kOwner);
    for (const auto& e : fs::directory_iterator("shared")) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(Lock, ASecondHolderWaitsItsTimeAndIsToldBusy) {
    pwtest::TempDir dir;
    put("f", "x");
    // Held until the test ends. The second lock below is refused within this same process, so the
    // lock counts holders, not processes.
    os::Lock first("f", std::chrono::milliseconds(0));
    ASSERT_TRUE(first.held()) << first.why();
    {
        os::Lock second("f", std::chrono::milliseconds(20));
        EXPECT_EQ(second.state(), os::Lock::State::busy);
        EXPECT_EQ(second.why(), "f.lock: held by another game");
    }
    // The lock of "g" is the file "g.lock". A folder under that name can't be used as one, which
    // is reported as failed and not as busy: no other holder is there to wait for.
    fs::create_directory("g.lock");
    os::Lock refused("g", std::chrono::milliseconds(0));
    EXPECT_EQ(refused.state(), os::Lock::State::failed);
}

TEST(FileId, TwoNamesOfOneFileAreOne) {
    pwtest::TempDir dir;
    put("a", "x");
    // The same contents as "a", so that equal bytes can't pass for one file.
    put("b", "x");
    fs::create_hard_link("a", "a2");
    fs::create_symlink("a", "la");
    EXPECT_EQ(os::id_of("a"), os::id_of("a2"));
    EXPECT_EQ(os::id_of("a"), os::id_of("la"));
    EXPECT_NE(os::id_of("a"), os::id_of("b"));
    EXPECT_FALSE(os::id_of("none"));
}

TEST(Folders, AScratchFolderIsNewAndThisUsersAlone) {
    const std::optional<std::string> a = os::make_scratch_folder("pipewell-os-test-");
    const std::optional<std::string> b = os::make_scratch_folder("pipewell-os-test-");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    struct stat st {};
    ASSERT_EQ(::stat(a->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the bits of group and others: 0700 gives 0 and passes, 0750 would give 050
    // and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(os::leaf_of(*a).rfind("pipewell-os-test-", 0), 0u);
    // No TempDir covers these two folders, so the test removes them itself.
    fs::remove_all(*a);
    fs::remove_all(*b);
}

TEST(Folders, MadeWholeAndSaidWhenAFileIsInTheWay) {
    pwtest::TempDir dir;
    std::string why;
    EXPECT_TRUE(os::make_folders("a/b/c", &why)) << why;
    EXPECT_EQ(os::kind_of("a/b/c"), os::Kind::folder);
    struct stat st {};
    // Looks at a folder in the middle, since the ones made on the way must be as private as the
    // last.
    ASSERT_EQ(::stat("a/b", &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the player's alone";
    put("file", "x");
    EXPECT_FALSE(os::make_folders("file/sub", &why));
    // The reason names the part of the path that is in the way, not the whole path asked for.
    EXPECT_EQ(why, "file: not a folder");
}

}  // namespace
