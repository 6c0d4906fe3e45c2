// The real disk through os/ on Windows: UTF-8 paths that are not ASCII, a table replaced while
// another game reads it, the lock, a file's identity, processes that ended, the leftovers of a
// writer, and what is never read or written (a folder, a device).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "os/files.hpp"
#include "os/process.hpp"
#include "support/tempdir.hpp"

namespace {

namespace fs = std::filesystem;

// path_of turns the UTF-8 name into a path of wide characters. A plain string given to ifstream
// would be read in the local code page and miss the file.
std::string slurp(const std::string& utf8) {
    std::ifstream f(os::path_of(utf8), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Reads on from an open handle and not by name, so it still gets the file that was opened after
// the name has been replaced or removed.
std::string read_through(std::FILE* f) {
    std::string s;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    return s;
}

bool replace(const std::string& path, const std::string& text, std::string* why = nullptr) {
    return os::replace_file(path, text.data(), text.size(), why);
}

TEST(WindowsPaths, NamesThatAreNotAsciiAreWrittenReadAndFound) {
    pwtest::TempDir dir;
    // The names are spelled as UTF-8 bytes, so the encoding of the source file doesn't matter. The
    // third puts one folder inside the other, and its outer one already stands from the first
    // round.
    for (const std::string folder : {"J\xc3\xbcrgen", "\xe6\x95\xb0\xe6\x8d\xae", "J\xc3\xbcrgen/\xe6\x95\xb0\xe6\x8d\xae"}) {
        SCOPED_TRACE(folder);
        std::string why;
        ASSERT_TRUE(os::make_folders(folder, &why)) << why;
        EXPECT_EQ(os::kind_of(folder), os::Kind::folder);
        const std::string table = folder + "/score.dat";
        ASSERT_TRUE(replace(table, "first", &why)) << why;
        // The first write makes the file, this one goes over an existing file; both ways must cope
        // with the name.
        ASSERT_TRUE(replace(table, "second", &why)) << why;
        // The very name the system holds, not one of its local code page.
        EXPECT_TRUE(fs::exists(fs::path(L"" + os::path_of(table).wstring())));
        EXPECT_EQ(os::utf8_of(os::path_of(table)), table);
        os::ReadFailure failure{};
        std::FILE* f = os::open_for_reading(table, &failure, &why);
        ASSERT_NE(f, nullptr) << why;
        EXPECT_EQ(read_through(f), "second");
        std::fclose(f);
        EXPECT_TRUE(os::id_of(table).has_value());
        const os::Lock lock(table, std::chrono::milliseconds(0));
        EXPECT_TRUE(lock.held()) << lock.why();
    }
    const std::string name = "J\xc3\xbcrgen \xe6\x95\xb0\xe6\x8d\xae";
    os::set_env("PW_TEST_NAME", name);
    EXPECT_EQ(os::env("PW_TEST_NAME").value_or(""), name);
}

// Windows refuses a rename over a file another process has open: the writer asks again while
// the other game reads, and its new file takes the name once the reader is done, whole.
TEST(WindowsReplace, ATableOpenForReadingByAnotherGameIsReplacedOnceItIsRead) {
    pwtest::TempDir dir;
    ASSERT_TRUE(replace("score.dat", "old"));
    // Compared after the write: a new identity means that a new file took the name, while a write
    // in place would have kept the old one.
    const auto before = os::id_of("score.dat");
    os::ReadFailure failure{};
    std::string why;
    std::FILE* reader = os::open_for_reading("score.dat", &failure, &why);
    ASSERT_NE(reader, nullptr) << why;
    std::string seen;
    // Holds the table open until the writer is at work, so the writer's rename meets an open file.
    // The reader must run on its own thread, because replace waits on this one.
    std::thread other([&] {
        // The reader reads and lets go once the writer's temporary is there.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The ten seconds are only a way out: if no temporary ever shows, the reader still lets go
        // and the test ends.
        while (std::chrono::steady_clock::now() < until) {
            bool writing = false;
            for (const auto& e : fs::directory_iterator(".")) writing |= e.path().extension() == ".tmp";
            if (writing) break;
            std::this_thread::yield();
        }
        seen = read_through(reader);
        std::fclose(reader);
    });
    EXPECT_TRUE(replace("score.dat", "new", &why)) << why;
    // "seen" is written by the other thread and may be read only after the join.
    other.join();
    EXPECT_EQ(seen, "old");
    EXPECT_EQ(slurp("score.dat"), "new");
    EXPECT_NE(os::id_of("score.dat"), before) << "written in place instead of renamed over";
    // A file removed while another still reads it is gone from its folder at once.
    reader = os::open_for_reading("score.dat", &failure, &why);
    ASSERT_NE(reader, nullptr) << why;
    EXPECT_TRUE(os::remove_entry("score.dat", &why)) << why;
    EXPECT_FALSE(fs::exists("score.dat"));
    // The name is gone, but the open handle still gives the whole contents.
    EXPECT_EQ(read_through(reader), "new");
    std::fclose(reader);
    for (const auto& e : fs::directory_iterator(".")) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(WindowsReplace, OnlyAnEndedWritersOldTemporariesGo) {
    pwtest::TempDir dir;
    ASSERT_TRUE(replace("score.dat", "old"));
    // A process that has ended: its id is free, or names another process for a while.
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // An array and not a literal, because CreateProcessW may write into its command line.
    wchar_t cmd[] = L"cmd.exe /c exit";
    ASSERT_TRUE(CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    // Without this wait the child could still be running when its id is taken for that of an ended
    // writer.
    WaitForSingleObject(pi.hProcess, INFINITE);
    const long ended = static_cast<long>(pi.dwProcessId);
    EXPECT_TRUE(os::process_gone(ended));  // its handle still open here: ended all the same
    // An open handle keeps the process id from being given out again, so the check above could not
    // meet a stranger; from here on the id may be reused.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_FALSE(os::process_gone(os::process_id()));

    const auto age = [](const std::string& name, int minutes) {
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and one of the names
        // aged below is a folder.
        HANDLE h = CreateFileW(os::path_of(name).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
        // File times count steps of 100 ns, ten million to the second, so two minutes are
        // 1,200,000,000 steps. The subtraction is done on the joined 64 bits, where a borrow
        // passes from the low half to the high one.
        t.QuadPart -= static_cast<ULONGLONG>(minutes) * 60ull * 10'000'000ull;
        const FILETIME then{t.LowPart, t.HighPart};
        SetFileTime(h, nullptr, nullptr, &then);
        CloseHandle(h);
    };
    const std::string old_left = os::temp_name("score.dat", ended, 3);
    const std::string young = os::temp_name("score.dat", ended, 4);
    const std::string folder_named = os::temp_name("score.dat", ended, 5);
    // Just as old and from the same ended writer, but a temporary of another table: writing
    // score.dat must leave it alone.
    const std::string other_name = os::temp_name("other.dat", ended, 6);
    for (const std::string& f : {old_left, young, other_name}) std::ofstream(f) << "x";
    fs::create_directory(folder_named);
    // "young" is missing here on purpose; its fresh time is all that sets it apart from old_left.
    for (const std::string& f : {old_left, folder_named, other_name}) age(f, 2);
    ASSERT_TRUE(replace("score.dat", "new"));
    EXPECT_FALSE(fs::exists(old_left));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::is_directory(folder_named));
    EXPECT_TRUE(fs::exists(other_name));
}

TEST(WindowsLock, ASecondHolderIsToldBusyUntilTheFirstLetsGo) {
    pwtest::TempDir dir;
    {
        const os::Lock first("score.dat", std::chrono::milliseconds(0));
        ASSERT_TRUE(first.held()) << first.why();
        const os::Lock second("score.dat", std::chrono::milliseconds(20));
        EXPECT_EQ(second.state(), os::Lock::State::busy);
        EXPECT_NE(second.why().find("held by another game"), std::string::npos) << second.why();
    }
    // Taken after the block has let both locks go, with no time to wait, so the first one's
    // release must be complete by then.
    const os::Lock third("score.dat", std::chrono::milliseconds(0));
    EXPECT_TRUE(third.held()) << third.why();
    EXPECT_TRUE(fs::exists("score.dat.lock"));
}

TEST(WindowsFiles, OneFileUnderTwoNamesIsOneAndAFolderOrADeviceIsNeverAFile) {
    pwtest::TempDir dir;
    ASSERT_TRUE(replace("a", "x"));
    ASSERT_TRUE(replace("b", "x"));
    // CreateHardLinkW takes the new name first and the existing file second.
    ASSERT_TRUE(CreateHardLinkW(L"a2", L"a", nullptr));
    EXPECT_EQ(os::id_of("a"), os::id_of("a2"));
    EXPECT_NE(os::id_of("a"), os::id_of("b"));
    EXPECT_FALSE(os::id_of("missing").has_value());

    fs::create_directory("folder");
    struct Refusal {
        const char* path;
        os::ReadFailure read;
    };
    // NUL is the null device, found under that name in every folder.
    for (const Refusal& r : {Refusal{"folder", os::ReadFailure::folder}, Refusal{"NUL", os::ReadFailure::not_a_file},
                             Refusal{"missing", os::ReadFailure::missing}}) {
        SCOPED_TRACE(r.path);
        os::ReadFailure failure{};
        std::string why;
        EXPECT_EQ(os::open_for_reading(r.path, &failure, &why), nullptr);
        EXPECT_EQ(failure, r.read) << why;
        // Nothing stands at "missing", so writing there would rightly make a file; only the folder
        // and the device go on to the refusals.
        if (r.read == os::ReadFailure::missing) continue;
        EXPECT_FALSE(replace(r.path, "x", &why));
        EXPECT_NE(why.find("not a plain file"), std::string::npos) << why;
        EXPECT_EQ(os::open_for_writing(r.path, &why), nullptr);
    }
    EXPECT_EQ(os::kind_of("folder"), os::Kind::folder);
    EXPECT_EQ(os::kind_of("a"), os::Kind::file);
    EXPECT_EQ(os::kind_of("missing"), os::Kind::missing);
    EXPECT_TRUE(os::may_write_in("."));
    EXPECT_TRUE(fs::is_directory(os::path_of(os::program_folder())));
    EXPECT_FALSE(os::app_data_folder().empty());
}

TEST(WindowsNames, AFolderEndsAtEitherSlashAndADrivesNameIsItsOwn) {
    struct Case {
        const char* path;
        const char* folder;
        const char* leaf;
    };
    // The folder part keeps its last separator, so folder and leaf joined give the path back, as
    // "a/b\" and "c" do. "C:score.dat" means the current folder of drive C, so its folder is "C:"
    // with no slash added; "C:\" would be the root. A bare name has an empty folder part.
    for (const Case& c : {Case{"C:\\Users\\x\\score.dat", "C:\\Users\\x\\", "score.dat"}, Case{"a/b\\c", "a/b\\", "c"},
                          Case{"C:score.dat", "C:", "score.dat"}, Case{"score.dat", "", "score.dat"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(os::folder_of(c.path), c.folder);
        EXPECT_EQ(os::leaf_of(c.path), c.leaf);
    }
}

}  // namespace
