// "score.dat" in every state a folder can leave it in, played the way a game plays it: start-up
// reads the high score, the high-score screen reads the table, and a name entry writes the table
// back with a new first row. Each game runs in a child process of its own (as nobody when the
// case needs real permissions and the tests run as root), with a watchdog so that a file that
// would hold the game up fails the case instead of hanging the suite.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include "score_support.hpp"

namespace {

using namespace scoretest;
namespace fs = std::filesystem;

// The number of the nobody account on common Linux systems, used both as user id and as group id
// when files are handed over and when the child drops its rights.
constexpr uid_t kNobody = 65534;

// What the parent learns about one game. The status stays -1 when the fork or the wait failed, so
// a game that did not run cannot pass for one that ended with 0.
struct Played {
    int status = -1;        // 0 when the child came through; 128 + signal when it was killed
    std::int32_t read = 0;  // the first score of the table the high-score screen read
    std::string err;        // what the game said on standard error
};

// Looks at the entry itself through lstat, so a link is reported as a link, not as its target, and
// a pipe is examined without being opened. A missing path gives 0, which matches no file kind, so
// the kind tests are simply false for it.
mode_t mode_of(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

bool is_link(const std::string& path) { return S_ISLNK(mode_of(path)); }

// The shared folder of the sticky-folder case, outside the game's folder so that it stays the
// other user's (the game's folder is given to the player who plays as nobody).
std::string shared_folder() { return (fs::temp_directory_path() / ("pipewell-shared-" + std::to_string(::getpid()))).string(); }

// A process id no process has (above the kernel's largest).
constexpr long kGonePid = 9999999;

// Two minutes old, as a temporary a stopped game left a while ago.
void age(const std::string& path) {
    // Sets access and modification time alike. AT_SYMLINK_NOFOLLOW ages a link itself; without it,
    // ageing score.tmp in the link case would change precious.txt instead.
    const struct timespec times[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A directory iterator gives its entries in no fixed order, so the names are sorted to compare
// equal to a literal list.
std::vector<std::string> folder_names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The high score, 70000, is kept apart from the rows and differs from the first row's 60000 on
// purpose: a Played::read of 60000 shows that the number came from the table and not from the high
// score.
const Bytes kOurs = score_file(70000, {{"ANNA", 60000, 5}});
// WINNER stands above ANNA although 55555 is less than 60000, because play() puts its entry first
// without comparing scores. The high score stays 70000.
const Bytes kOursAfter = score_file(70000, {{"WINNER", 55555, 3}, {"ANNA", 60000, 5}});
const Bytes kDefaultsAfter = score_file(10000, {{"WINNER", 55555, 3}});

// The fill byte serves as a label: after several files have been moved around, the content tells
// which one ended up under which name.
Bytes foreign(std::uint8_t fill) { return Bytes(200, fill); }
// Start-up takes the high score from any file, ours or not: one filled with `fill` gives this.
Bytes defaults_after_foreign(std::uint8_t fill) {
    // The multiplication repeats the byte in all four places of the number, so byte order does not
    // matter: 'F' is 0x46 and gives 0x46464646, or 1179010630. The fills used with this are below
    // 0x80, which keeps the high score positive.
    return score_file(static_cast<std::int32_t>(0x01010101u * fill), {{"WINNER", 55555, 3}});
}

// Runs one game in a forked child. The child starts with a copy of the parent's memory and its
// current folder, so whatever a case prepares beforehand, in files or in memory, holds for the
// game; results come back only through the exit status and two files in side_.
class ScoreStates : public pwtest::MachineTest {
protected:
    // One game's part of the table, in a child process.
    Played play(bool as_nobody) {
        // Reports go to files rather than a pipe: the parent waits for the child to end before
        // reading, and a child that said a lot could block on a full pipe.
        const std::string errfile = (side_.path() / "stderr.txt").string();
        const std::string readfile = (side_.path() / "read.txt").string();
        if (as_nobody && ::geteuid() == 0) {
            // stderr.txt is opened while the child is still root, but read.txt is opened after the
            // change to nobody, so the folder has to be writable for everyone.
            fs::permissions(side_.path(), fs::perms::all);
            // A file left the root's would make the case another one than it says.
            const auto give_to_nobody = [](const fs::path& p) {
                // lchown changes a link and not what it points to. In the sticky-folder case
                // score.dat links to a table outside the game's folder, and that table has to keep
                // its owner for the case to mean anything.
                if (::lchown(p.c_str(), kNobody, kNobody) != 0)
                    ADD_FAILURE() << "cannot give " << p << " to nobody: " << std::strerror(errno);
            };
            // The iterator goes into subfolders but does not follow links to folders, and it does
            // not yield the starting folder, which is why that one is handed over separately
            // afterwards.
            for (const auto& e : fs::recursive_directory_iterator(dir_.path())) give_to_nobody(e.path());
            give_to_nobody(dir_.path());
        }
        // Text still buffered in the parent would be copied by the fork and then written a second
        // time when the child flushes.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(10);  // a game held up by a file is killed, and the case fails
            const int fd = ::open(errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The exit codes tell the steps of the preparation apart: 90 for redirecting standard
            // error, 91 for giving up root's rights, 92 for opening the read report. Each makes
            // the status check in the test fail.
            if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(90);
            // Groups go first and the user last, since after setuid the process no longer has the
            // right to change its groups. When the tests do not run as root nothing is changed,
            // because permission bits already bind an ordinary user.
            if (as_nobody && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(91);
            // The calls follow a game's order: start-up, then reading the table, then saving. A
            // case that expects a single message relies on all of them happening in the same
            // process.
            pw::initscrsv();
            std::vector<pw::_scr> t(11);
            pw::readtable(t.data());
            std::FILE* r = std::fopen(readfile.c_str(), "w");
            if (r == nullptr) ::_exit(92);
            std::fprintf(r, "%d", static_cast<int>(t[0].score));
            std::fclose(r);
            // The name entry ranks the new score first and writes the table back.
            for (std::size_t i = 10; i > 0; --i) t[i] = t[i - 1];
            // Starts the new first row from the default one, so the fields not set below hold
            // defined values. The rows were moved down by one before this, and the former last
            // row, t[10], has dropped out.
            t[0] = pw::default_scr();
            // Nine characters and the closing zero make up the 10 bytes copied.
            std::memcpy(t[0].name, "WINNER   ", 10);
            t[0].score = 55555;
            t[0].brdnum = 3;
            pw::filesave(t.data());
            // These messages are held in the child's memory, which is lost when it ends, so they
            // are written to the redirected standard error for the parent to read.
            const std::string said = machine_errors();
            std::fwrite(said.data(), 1, said.size(), stderr);
            // _exit does not flush stdio buffers, so without this the messages could be lost.
            // _exit itself is needed so that the child does not run the exit handlers and static
            // destructors it inherited from the test program.
            std::fflush(nullptr);
            ::_exit(0);
        }
        Played p;
        int rc = 0;
        if (pid < 0 || ::waitpid(pid, &rc, 0) != pid) return p;
        // A child killed by a signal gets 128 plus its number, as in a shell: the alarm is signal
        // 14 and gives 142, the number named in the test's failure message.
        p.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
        const Bytes got = read_file(readfile);
        // atoi gives 0 for empty text, so a game that ended before its report was written shows up
        // as 0, which no case expects as a score.
        p.read = std::atoi(std::string(got.begin(), got.end()).c_str());
        const Bytes err = read_file(errfile);
        p.err = std::string(err.begin(), err.end());
        return p;
    }

    pwtest::TempDir side_;  // the child's reports, outside the game's folder
    pwtest::TempDir dir_;   // the game's folder, current
};

// One row of the case list. Both functions run in the parent, in the game's folder: make before
// the fork, check after the child has ended with status 0.
struct StateCase {
    const char* name;
    std::function<void()> make;  // the folder before the game
    bool as_nobody;              // the case needs permissions to hold
    std::function<void(const Played&)> check;
};
// googletest finds this by its name and prints the case's name with a failure; otherwise it would
// print the bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class Table : public ScoreStates, public ::testing::WithParamInterface<StateCase> {};

TEST_P(Table, EachFileStateHasItsOutcome) {
    GetParam().make();
    const Played p = play(GetParam().as_nobody);
    // Stops here when the game failed, so check() does not judge a folder that a half-finished
    // game left.
    ASSERT_EQ(p.status, 0) << "the game did not come through (142: held up by a file)";
    GetParam().check(p);
    // Looked at after check(), so a case whose own leftovers are meant to survive the game removes
    // them in its check once it has verified them.
    EXPECT_EQ(temporaries(), std::vector<std::string>{}) << "no temporary is left behind";
}

void said_nothing(const Played& p) { EXPECT_EQ(p.err, ""); }

// One line on standard error, starting as given.
void said_once(const Played& p, const std::string& start) {
    // Searching backwards from position 0 can match only at the very start, so the result is 0 for
    // a message that begins as given and npos for anything else.
    EXPECT_EQ(p.err.rfind("pipewell: " + start, 0), 0u) << p.err;
    // Start-up, reading and saving may each meet the same trouble. Counting line ends makes a
    // message repeated by a later step fail the case.
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
}

// Fills the row of set-aside names from score.bad up to score.bad.<upto>, each with its own index
// as the fill byte: score.bad holds zeros and score.bad.3 holds threes.
void fill_aside(int upto) {
    for (int i = 0; i <= upto; ++i) write_file(i == 0 ? "score.bad" : "score.bad." + std::to_string(i), foreign(static_cast<std::uint8_t>(i)));
}

INSTANTIATE_TEST_SUITE_P(
    ScoreDat, Table,
    ::testing::Values(
        StateCase{"missing", [] {}, false,
                  [](const Played& p) {
                      EXPECT_EQ(p.read, 10000);
                      EXPECT_EQ(read_file("score.dat"), kDefaultsAfter);
                      EXPECT_FALSE(exists("score.bad"));
                      said_nothing(p);
                  }},
        StateCase{"ours_keeps_its_permissions",
                  [] {
                      write_file("score.dat", kOurs);
                      ::chmod("score.dat", 0640);
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_EQ(p.read, 60000);
                      EXPECT_EQ(read_file("score.dat"), kOursAfter);
                      // 0640 grants less than the usual 0644 for a new file, so a save that put a
                      // fresh file in place without carrying the mode over would show here.
                      EXPECT_EQ(mode_of("score.dat") & 0777, 0640u);
                      said_nothing(p);
                  }},
        StateCase{"unreadable_is_left_alone",
                  [] {
                      // Mode 0 shuts out even the owner, but not root, so this case has to be
                      // played as nobody.
                      write_file("score.dat", kOurs);
                      ::chmod("score.dat", 0);
                  },
                  true,
                  [](const Played& p) {
                      EXPECT_EQ(p.read, 10000) << "the game plays on with the defaults";
                      ::chmod("score.dat", 0600);
                      // The mode was opened up just before so that the parent can read the file
                      // when it is not root. The content must be unchanged: a table that could not
                      // be read must not be replaced by defaults and the new entry.
                      EXPECT_EQ(read_file("score.dat"), kOurs);
                      EXPECT_FALSE(exists("score.bad"));
                      said_once(p, "cannot read the high-score table");
                  }},
        StateCase{"old_shared_temporary_is_a_link_to_a_precious_file",
                  [] {
                      write_file("precious.txt", foreign('P'));
                      fs::create_symlink("precious.txt", "score.tmp");
                      age("score.tmp");
                  },
                  false,
                  [](const Played& p) {
                      // A save that opened score.tmp for writing would have followed the link and
                      // overwritten this file.
                      EXPECT_EQ(read_file("precious.txt"), foreign('P'));
                      EXPECT_TRUE(is_link("score.tmp")) << "a link is nobody's temporary";
                      // Renaming score.tmp to score.dat would have moved the link itself, leaving
                      // the table as a link to the precious file.
                      EXPECT_FALSE(is_link("score.dat"));
                      EXPECT_EQ(read_file("score.dat"), kDefaultsAfter);
                      said_nothing(p);
                  }},
        // Nothing proves an old score.tmp is a game's and not a copy the player made: it stays.
        StateCase{"old_shared_temporary_left_by_an_earlier_game_stays",
                  [] {
                      write_file("score.dat", kOurs);
                      write_file("score.tmp", foreign('T'));
                      age("score.tmp");
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_EQ(read_file("score.dat"), kOursAfter);
                      EXPECT_EQ(read_file("score.tmp"), foreign('T'));
                      // The file has served its purpose; it goes before the test looks for
                      // leftover temporaries.
                      fs::remove("score.tmp");
                      said_nothing(p);
                  }},
        // A player's copies of the table beside it, however named, are never taken for temporaries.
        StateCase{"copies_the_player_named_stay",
                  [] {
                      write_file("score.dat", kOurs);
                      // The last two names come close to a temporary's: one has a single number
                      // before .tmp, the other has two, kGonePid and 0, but goes on after .tmp.
                      // All are aged, so it is their names and not their youth that must spare
                      // them.
                      for (const char* n : {"score.dat.Backup", "score.dat.Old001", "score.dat.Mine01", "score.dat.v2Save",
                                            "score.dat.aB3xQz", "score.dat.1.tmp", "score.dat.9999999.0.tmp.old"}) {
                          write_file(n, foreign('C'));
                          age(n);
                      }
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_EQ(read_file("score.dat"), kOursAfter);
                      for (const char* n : {"score.dat.Backup", "score.dat.Old001", "score.dat.Mine01", "score.dat.v2Save",
                                            "score.dat.aB3xQz", "score.dat.1.tmp", "score.dat.9999999.0.tmp.old"}) {
                          EXPECT_EQ(read_file(n), foreign('C')) << n;
                          fs::remove(n);
                      }
                      said_nothing(p);
                  }},
        StateCase{"temporaries_of_gone_writers_go_those_of_live_ones_stay",
                  [] {
                      write_file("score.dat", kOurs);
                      // A temporary goes only when its writer is gone and it is old. This one
                      // meets both conditions; each of the others misses one and must stay.
                      const std::string gone = os::temp_name("score.dat", kGonePid, 0);
                      // The test program's own id: it is waiting for the child during the game, so
                      // this writer is alive however old the file is.
                      const std::string alive = os::temp_name("score.dat", ::getpid(), 3);
                      // Its writer is gone as well, but the file is left with its fresh time, so
                      // only its age protects it.
                      const std::string young = os::temp_name("score.dat", kGonePid, 1);
                      for (const auto& n : {gone, alive, young}) write_file(n, foreign('T'));
                      age(gone);
                      age(alive);
                      fs::create_directory(os::temp_name("score.dat", kGonePid, 2));  // not a file: not ours
                      // The folder is aged too, so that being a folder is the only thing left to
                      // protect it.
                      age(os::temp_name("score.dat", kGonePid, 2));
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_EQ(read_file("score.dat"), kOursAfter);
                      EXPECT_FALSE(exists(os::temp_name("score.dat", kGonePid, 0)));
                      for (const std::string n : {os::temp_name("score.dat", ::getpid(), 3),
                                                  os::temp_name("score.dat", kGonePid, 1),
                                                  os::temp_name("score.dat", kGonePid, 2)}) {
                          EXPECT_TRUE(exists(n)) << n;
                          fs::remove(n);
                      }
                      said_nothing(p);
                  }},
        StateCase{"link_to_a_shared_table",
                  [] {
                      fs::create_directory("shared");
                      write_file("shared/table", kOurs);
                      fs::create_symlink("shared/table", "score.dat");
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_EQ(p.read, 60000);
                      // A save has to go through the link to the table behind it. Replacing
                      // score.dat by a plain file would cut this player off from the shared table.
                      EXPECT_TRUE(is_link("score.dat"));
                      EXPECT_EQ(read_file("shared/table"), kOursAfter);
                      EXPECT_EQ(temporaries("shared"), std::vector<std::string>{});
                      said_nothing(p);
                  }},
        StateCase{"link_through_a_link_read_from_each_links_folder",
                  [] {
                      fs::create_directories("a/b");
                      write_file("a/b/table", kOurs);
                      // Resolved from a/, the link leads to a/b/table. Resolved from the game's
                      // folder it would mean b/table, which does not exist, and the game would
                      // fall back on the defaults.
                      fs::create_symlink("b/table", "a/hop");  // relative to a/, not to the game's folder
                      fs::create_symlink(fs::current_path() / "a/hop", "score.dat");
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_TRUE(is_link("score.dat"));
                      EXPECT_TRUE(is_link("a/hop"));
                      EXPECT_EQ(read_file("a/b/table"), kOursAfter);
                      said_nothing(p);
                  }},
        StateCase{"link_to_a_table_not_made_yet",
                  [] {
                      fs::create_directory("shared");
                      fs::create_symlink("shared/table", "score.dat");
                  },
                  false,
                  [](const Played& p) {
                      // The link leads nowhere before the game. The save has to create the missing
                      // target and keep the link, not treat score.dat as absent and put a file in
                      // its place.
                      EXPECT_TRUE(is_link("score.dat"));
                      EXPECT_EQ(read_file("shared/table"), kDefaultsAfter);
                      said_nothing(p);
                  }},
        StateCase{"link_to_a_foreign_file_is_left_alone",
                  [] {
                      fs::create_directory("shared");
                      write_file("shared/notes", foreign('F'));
                      fs::create_symlink("shared/notes", "score.dat");
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_EQ(p.read, 10000) << "the game plays on with the defaults";
                      EXPECT_TRUE(is_link("score.dat"));
                      EXPECT_EQ(read_file("shared/notes"), foreign('F'));
                      // The exact list of names catches a temporary, a set-aside copy or a new
                      // table alike.
                      EXPECT_EQ(folder_names("shared"), std::vector<std::string>{"notes"}) << "nothing is made beside it";
                      EXPECT_FALSE(exists("score.bad"));
                      said_once(p, "the high-score table score.dat is a link to something that is not a table");
                  }},
        StateCase{"foreign_is_kept_as_score_bad",
                  [] { write_file("score.dat", foreign('F')); }, false,
                  [](const Played& p) {
                      EXPECT_EQ(p.read, 10000);
                      EXPECT_EQ(read_file("score.bad"), foreign('F'));
                      // The rows are the defaults with the new entry on top, but the high score
                      // comes from the foreign bytes, as start-up takes it before the table is
                      // judged. Hence 10000 as the first row read, and 1179010630 as the high
                      // score saved.
                      EXPECT_EQ(read_file("score.dat"), defaults_after_foreign('F'));
                      said_nothing(p);
                  }},
        StateCase{"second_foreign_keeps_the_first",
                  [] {
                      write_file("score.bad", foreign('1'));
                      write_file("score.dat", foreign('2'));
                  },
                  false,
                  [](const Played&) {
                      // score.bad is the newest; the one that was there moves on to score.bad.1 to
                      // make room.
                      EXPECT_EQ(read_file("score.bad"), foreign('2'));
                      EXPECT_EQ(read_file("score.bad.1"), foreign('1'));
                      EXPECT_FALSE(exists("score.bad.2"));
                  }},
        StateCase{"a_gap_in_the_row_is_filled_first",
                  [] {
                      write_file("score.bad", foreign('2'));
                      write_file("score.bad.2", foreign('0'));
                      write_file("score.dat", foreign('3'));
                  },
                  false,
                  [](const Played&) {
                      // Only the files before the gap move: '2' goes from score.bad to
                      // score.bad.1, which was free, and '0' stays at score.bad.2. Shifting the
                      // whole row would have pushed it to score.bad.3 for no need.
                      EXPECT_EQ(read_file("score.bad"), foreign('3'));
                      EXPECT_EQ(read_file("score.bad.1"), foreign('2'));
                      EXPECT_EQ(read_file("score.bad.2"), foreign('0'));
                      EXPECT_FALSE(exists("score.bad.3"));
                  }},
        StateCase{"a_full_row_lets_the_oldest_go",
                  [] {
                      // Takes up all ten names, score.bad and score.bad.1 to score.bad.9, with
                      // fill bytes 0 to 9.
                      fill_aside(9);
                      write_file("score.dat", foreign('N'));
                  },
                  false,
                  [](const Played&) {
                      EXPECT_EQ(read_file("score.bad"), foreign('N'));
                      // Each file has moved one place on, so score.bad.1 holds the zeros and
                      // score.bad.9 the eights. The nines, from the end of the row, are gone.
                      for (int i = 1; i <= 9; ++i)
                          EXPECT_EQ(read_file("score.bad." + std::to_string(i)), foreign(static_cast<std::uint8_t>(i - 1))) << i;
                      EXPECT_FALSE(exists("score.bad.10"));
                      EXPECT_EQ(read_file("score.dat"), defaults_after_foreign('N'));
                  }},
        StateCase{"foreign_with_no_room_aside_is_left_alone",
                  [] {
                      // Folders with something in them cannot be removed or replaced by a rename.
                      for (int i = 0; i <= 9; ++i) {
                          const std::string d = i == 0 ? "score.bad" : "score.bad." + std::to_string(i);
                          fs::create_directory(d);
                          write_file(d + "/x", {1});
                      }
                      write_file("score.dat", foreign('F'));
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_EQ(p.read, 10000);
                      // With the foreign file stuck in place, saving would destroy the only copy
                      // of it, so this game's entry is given up instead.
                      EXPECT_EQ(read_file("score.dat"), foreign('F')) << "neither the defaults nor the entry go over it";
                      said_once(p, "the high-score table is not one of ours and cannot be moved aside");
                  }},
        StateCase{"pipe_in_its_place_is_set_aside",
                  [] { ASSERT_EQ(::mkfifo("score.dat", 0644), 0); }, false,
                  [](const Played& p) {
                      // Checked by kind and not by content: opening a pipe that has no writer
                      // blocks, and the watchdog guards only the child, not the parent.
                      EXPECT_TRUE(S_ISFIFO(mode_of("score.bad")));
                      EXPECT_EQ(read_file("score.dat"), kDefaultsAfter);
                      said_nothing(p);
                  }},
        StateCase{"link_to_a_pipe_is_left_alone",
                  [] {
                      ASSERT_EQ(::mkfifo("pipe", 0644), 0);
                      fs::create_symlink("pipe", "score.dat");
                  },
                  false,
                  [](const Played& p) {
                      EXPECT_TRUE(is_link("score.dat"));
                      EXPECT_TRUE(S_ISFIFO(mode_of("pipe")));
                      EXPECT_FALSE(exists("score.bad"));
                      // Looks at the entry itself, so a link moved aside in place of the pipe
                      // would be noticed as well.
                      EXPECT_FALSE(is_link("score.bad"));
                      said_once(p, "the high-score table score.dat is a link to something that is not a table");
                  }},
        StateCase{"folder_in_its_place_is_set_aside",
                  [] { fs::create_directory("score.dat"); }, false,
                  [](const Played&) {
                      EXPECT_TRUE(fs::is_directory("score.bad"));
                      EXPECT_EQ(read_file("score.dat"), kDefaultsAfter);
                  }},
        StateCase{"unwritable_keeps_the_old_table_and_says_so_once",
                  [] {
                      write_file("score.dat", kOurs);
                      // Set in the parent and passed on by the fork, as the child starts with a
                      // copy of this memory.
                      os::set_write_fault(ENOSPC);  // a disk that takes nothing
                  },
                  false,
                  [](const Played& p) {
                      // The child's copy ended with it, but the parent's setting is still on and
                      // would carry over into the cases that follow.
                      os::set_write_fault(0);
                      EXPECT_EQ(read_file("score.dat"), kOurs);
                      said_once(p, "cannot save the high-score table");
                  }},
        StateCase{"read_only_folder_keeps_the_old_table",
                  [] {
                      // The table sits behind a link in a folder of its own, so that only that
                      // folder refuses new files while the game's folder stays writable. Mode 0555
                      // binds nobody even as the folder's owner, but would not bind root.
                      fs::create_directory("ro");
                      write_file("ro/table", kOurs);
                      fs::create_symlink("ro/table", "score.dat");
                      ::chmod("ro", 0555);
                  },
                  true,
                  [](const Played& p) {
                      EXPECT_EQ(read_file("ro/table"), kOurs);
                      // Read before the folder is made writable again, which is needed so that a
                      // user other than root can clear it away.
                      EXPECT_EQ(temporaries("ro"), std::vector<std::string>{});
                      ::chmod("ro", 0755);
                      said_once(p, "cannot save the high-score table");
                  }},
        // A table several users share: a folder every user may write to with the sticky bit, the
        // table another user's, 0666. The folder refuses this player the rename; the table is
        // written in place (under the lock, from a whole copy) and keeps its owner and mode.
        StateCase{"shared_table_of_another_user_in_a_sticky_folder",
                  [] {
                      const std::string shared = shared_folder();
                      // The folder's name holds the process id, and ids are used again, so one
                      // left by an earlier run is cleared first. The modes are then set with chmod
                      // because the umask would trim those given at creation.
                      fs::remove_all(shared);
                      fs::create_directory(shared);
                      ::chmod(shared.c_str(), 01777);
                      write_file(shared + "/table", kOurs);
                      ::chmod((shared + "/table").c_str(), 0666);
                      fs::create_symlink(shared + "/table", "score.dat");
                  },
                  true,
                  [](const Played& p) {
                      const std::string shared = shared_folder();
                      struct stat st {};
                      ASSERT_EQ(::stat((shared + "/table").c_str(), &st), 0);
                      EXPECT_EQ(read_file(shared + "/table"), kOursAfter);
                      // The check runs in the parent, whose user made the table. When the tests
                      // run as root this differs from the player, so a table replaced by a new
                      // file of the player's would show another owner.
                      EXPECT_EQ(st.st_uid, ::geteuid()) << "still the other user's table";
                      EXPECT_EQ(st.st_mode & 07777, 0666u);
                      EXPECT_EQ(temporaries(shared), std::vector<std::string>{});
                      EXPECT_TRUE(is_link("score.dat"));
                      said_nothing(p);
                      // This folder lies outside the fixture's temporary folders, so the case
                      // removes it itself, after the last look at it.
                      fs::remove_all(shared);
                  }}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
