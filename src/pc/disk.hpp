// The real disk under the player's files (the score table, the settings): one way to put new
// contents in place of a file whole or not at all, one way to make the game's folders, and one
// lock that two games sharing a file take around read-change-write. Paths here are real paths;
// the game's bare names are mapped to them before (pc/paths.hpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace pc::disk {

// "PATH: what errno says"; *why set to text (when why is not null); a path's folder with its
// last '/' (empty for a bare name) and its last part.
std::string reason(const std::string& path, int err);
void set_why(std::string* why, std::string text);
std::string folder_of(const std::string& path);
std::string leaf_of(const std::string& path);

// Where the contents behind `path` live: `path` itself, or, when it is a link, the end of its
// links, each read relative to the folder of the link that names it. A link to a file that is
// not made yet ends there too. A link that ends on something other than a plain file (a folder,
// a device), or goes round in circles, is not followed: then `path` itself is the answer.
std::string contents_path(const std::string& path);

// True when `path` itself is a symbolic link.
bool is_link(const std::string& path);

// A name the game once used for its temporaries before the writer below took over; those left
// behind are cleared away like the writer's own.
using LegacyTemp = bool (*)(std::string_view leaf, std::string_view entry);

// New contents for the file at `path`, whole or not at all: written to a temporary beside the
// contents (a name of this process's own, made with O_EXCL|O_NOFOLLOW, so no link or file
// already there is ever written through), synced, renamed over the contents and the folder
// synced. A link to a plain file is written through: the new file goes beside its target and
// the link stays. An existing file keeps its mode; a new one takes 0666 less the umask.
// Before the write, temporaries of this pattern older than a minute whose writer is gone are
// removed. false, with "PATH: reason" in *why, when the old file is left as it was.
bool replace_contents(const std::string& path, const void* bytes, std::size_t n, std::string* why,
                      LegacyTemp legacy = nullptr);

// Tests: every replace_contents fails with `err` (0: none), as on a disk that takes nothing.
void set_write_fault(int err);

// The temporary a writer with process id `pid` uses for its `seq`th write beside `leaf`.
std::string temp_name(std::string_view leaf, long pid, unsigned seq);

// Makes `dir` and every missing folder above it; those made here are the player's alone (0700).
bool make_folders(const std::string& dir, std::string* why);

// An exclusive lock on "<contents>.lock" beside the contents of `path`, held while it lives.
// The lock file is made (0666 less the umask) when missing and never removed, so that every game
// locks the same file. Waits at most `wait` for another holder to let go.
class Lock {
public:
    enum class State { held, busy, failed };
    Lock(const std::string& path, std::chrono::milliseconds wait);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    State state() const { return state_; }
    bool held() const { return state_ == State::held; }
    const std::string& why() const { return why_; }  // when not held

private:
    int fd_ = -1;
    State state_ = State::failed;
    std::string why_;
};

}  // namespace pc::disk
