// record = on: the names recordings are kept under, two games at once, and the tidying that keeps
// only the newest.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/recording_run.hpp"
#include "app/settings.hpp"
#include "host/notice.hpp"
#include "support/tempdir.hpp"

namespace {

namespace fs = std::filesystem;

// Opening cuts an existing file to nothing. The stream is a temporary that ends with the
// statement, so the file is written and closed before the caller goes on.
void touch(const fs::path& p) { std::ofstream(p) << "x\n"; }

// Takes every kind of entry, folders and links included, by its last name only. The set sorts
// them, because a directory is read in no fixed order.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// The name the next game takes in a folder already holding `there`.
std::string next_in(const std::vector<std::string>& there) {
    // A new folder for every call, so no row sees the names that an earlier one left.
    pwtest::TempDir dir;
    for (const std::string& n : there) touch(dir.path() / n);
    host::RecordingFile file;
    std::string why;
    // A refusal comes back as text in place of a name. The prefix is nine characters long, which
    // is what the substr(9) further down cuts off again.
    if (!app::take_recording_name(dir.path(), file, 1, "1.0", std::nullopt, why)) return "refused: " + why;
    return file.path().filename().string();
}

// The next number is one past the highest in the folder, not the count of files: 2 and 7 give 8. A
// name without four digits, or with anything after .txt, does not count, so 3 beside 12 and
// 0040.txt.bak gives 4.
TEST(RecordingNames, TheNextIsNumberedAfterTheNewestSoTheOrderIsTheOrderPlayed) {
    const struct {
        std::vector<std::string> there;
        std::string next;
    } cases[] = {
        {{}, "recording-0001.txt"},
        {{"recording-0001.txt", "recording-0002.txt"}, "recording-0003.txt"},
        {{"recording-0002.txt", "recording-0007.txt"}, "recording-0008.txt"},  // a gap is not filled in
        {{"recording-0003.txt", "recording-12.txt", "recording-0040.txt.bak", "notes.txt"}, "recording-0004.txt"},
        {{"recording-9998.txt"}, "recording-9999.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        EXPECT_EQ(next_in(c.there), c.next);
    }
    // 9999 is the last number four digits can hold, and the game is then refused a name rather
    // than given a longer one or an earlier gap.
    const std::string full = next_in({"recording-9999.txt"});
    EXPECT_EQ(full.rfind("refused: this game is not recorded: the data folder holds recording-9999.txt", 0), 0u) << full;
    // Said on the picture too, in its few words.
    EXPECT_EQ(app::recording_refused_notice(full.substr(9)), host::kRecordingsFullNotice);
    // A folder that does not exist is the other way to fail, and its notice begins differently
    // from the one for a full folder.
    host::RecordingFile file;
    std::string why;
    EXPECT_FALSE(app::take_recording_name("/nowhere/at/all", file, 1, "1.0", std::nullopt, why));
    EXPECT_EQ(app::recording_refused_notice(why).rfind("Recording not saved: ", 0), 0u) << app::recording_refused_notice(why);
}

// Two games started at the same moment each take a name of their own, every time.
TEST(RecordingNames, TwoGamesAtOnceNeverShareOne) {
    // A clash depends on timing, so one round could pass by luck; each of the twenty starts with
    // an empty folder.
    for (int round = 0; round < 20; ++round) {
        pwtest::TempDir dir;
        // The pipe is a starting gate. Nothing is ever written to it: a child's read returns only
        // when the last copy of the writing end is closed.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> games;
        for (int g = 0; g < 2; ++g) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // The child closes its own copy of the writing end first, or its read would wait
                // for itself. It leaves through _exit, which runs no destructors, so the parent's
                // folder is not touched from here.
                char c;
                ::close(go[1]);
                if (::read(go[0], &c, 1) < 0) ::_exit(2);  // both wait for the same moment: the end of the pipe
                host::RecordingFile file;
                std::string why;
                const bool ok = app::take_recording_name(dir.path(), file, 1, "1.0", std::nullopt, why);
                std::string why_close;
                ::_exit(ok && file.close(why_close) ? 0 : 1);
            }
            games.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);  // both wake at once
        for (const pid_t pid : games) {
            int st = 0;
            ::waitpid(pid, &st, 0);
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
        }
        // A shared name would leave one file here, and a skipped number would leave a different
        // second one.
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"recording-0001.txt", "recording-0002.txt"}));
    }
}

// Of 1, 2, 3, 5 and 8 the newest two are 5 and 8. The link numbered 6 and the folder numbered 7
// neither go nor use up a place, or 5 would have been removed.
TEST(RecordingNames, OnlyTheNewestAreKeptAndNothingElseIsTakenAway) {
    pwtest::TempDir dir;
    for (int n : {1, 2, 3, 5, 8}) {
        char name[32];
        std::snprintf(name, sizeof name, "recording-%04d.txt", n);
        touch(dir.path() / name);
    }
    touch(dir.path() / "recording-0004.txt.bak");
    touch(dir.path() / "notes.txt");
    touch(dir.path() / "outside.txt");
    fs::create_symlink(dir.path() / "outside.txt", dir.path() / "recording-0000.txt");  // no number of ours
    fs::create_symlink(dir.path() / "outside.txt", dir.path() / "recording-0006.txt");  // a link, not ours
    fs::create_directory(dir.path() / "recording-0007.txt");
    app::keep_newest_recordings(dir.path(), 2);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"recording-0005.txt", "recording-0008.txt", "recording-0004.txt.bak",
                                                            "notes.txt", "outside.txt", "recording-0000.txt", "recording-0006.txt",
                                                            "recording-0007.txt"}));
    // With room for more than there are nothing goes: the two recordings and the six other entries
    // remain.
    app::keep_newest_recordings(dir.path(), 100);
    EXPECT_EQ(names_in(dir.path()).size(), 8u);
}

}  // namespace

namespace {

// What a list of the kept recordings shows, newest first: the date, the length, the best score.
TEST(RecordingNames, TheKeptRecordingsAreListedNewestFirst) {
    pwtest::TempDir dir;
    // Writes a recording through the real Recorder. Its sink opens the file anew for each piece of
    // text, so it has to append. The start is in seconds since 1970 and the end in microseconds:
    // 205,000,000 is 205 seconds, shown as 3:25.
    const auto keep = [&](const char* name, std::int64_t start, std::optional<std::int64_t> score, std::uint64_t end) {
        host::Recorder rec(start, "1.0", std::nullopt, [&, name](std::string_view l) { std::ofstream(dir.path() / name, std::ios::app) << l; });
        if (score) rec.set_score([score] { return score; });
        rec.finish(end, 1);
    };
    keep("recording-0001.txt", 1798934400, 2150, 205'000'000);  // 2027-01-03 00:00, 3:25
    keep("recording-0003.txt", 1798938000, std::nullopt, 5'000'000);
    std::ofstream(dir.path() / "recording-0004.txt") << "# pipewell recording\nrecording 2 pipewell 1.0 readers 2\n";
    touch(dir.path() / "notes.txt");
    const std::vector<app::KeptRecording> list = app::kept_recordings(dir.path());
    // The damaged file 4 is listed with dashes instead of being left out, and notes.txt is not
    // listed. This stops the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].number, 4);
    EXPECT_EQ(list[0].summary(), "-  -  -  (damaged)");
    EXPECT_EQ(list[1].summary(), "2027-01-03 01:00  0:05  -");
    EXPECT_EQ(list[2].summary(), "2027-01-03 00:00  3:25  2150");
}

// A count of 0, one of 10000 and a word each bring a warning and leave the default of 100.
TEST(RecordingNames, HowManyAreKeptIsASettingOfItsOwn) {
    EXPECT_EQ(app::Settings().keep_recordings, 100);
    const struct {
        const char* text;
        int kept;
        bool warned;
    } cases[] = {{"[game]\nkeep_recordings = 5\n", 5, false}, {"[game]\nkeep_recordings = 0\n", 100, true},
                 {"[game]\nkeep_recordings = 10000\n", 100, true}, {"[game]\nkeep_recordings = many\n", 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> warnings;
        EXPECT_EQ(app::parse_settings(c.text, warnings).keep_recordings, c.kept);
        EXPECT_EQ(!warnings.empty(), c.warned);
    }
}

}  // namespace
