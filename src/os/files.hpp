// The real disk: what is at a path, plain files read without waiting, new contents put in place
// whole or not at all, folders, and the lock games sharing a file take. Paths are the host's own
// (the game's bare names are mapped to them in pc/paths.hpp). Failures come back as "PATH: reason"
// in *why where a caller shows them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// ---- names ----------------------------------------------------------------------------------
// A path's folder with its last separator (empty for a bare name), and its last part.
std::string folder_of(const std::string& path);
std::string leaf_of(const std::string& path);

// "PATH: what the system says about the failure `err`" (an errno value).
std::string reason(const std::string& path, int err);

// ---- what is there --------------------------------------------------------------------------
// The entry at `path` itself, a link not followed.
enum class Kind { missing, file, folder, link, other };
Kind kind_of(const std::string& path);
inline bool exists(const std::string& path) { return kind_of(path) != Kind::missing; }
inline bool is_link(const std::string& path) { return kind_of(path) == Kind::link; }

// Which file an entry is, on which volume: two paths with the same id are one file.
struct FileId {
    std::uint64_t volume = 0, index = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};
std::optional<FileId> id_of(const std::string& path);  // links followed; nothing when missing

// Where the contents behind `path` live: `path` itself, or, when it is a link, the end of its
// links, each read relative to the folder of the link that names it. A link to a file that is
// not made yet ends there too. A link that ends on something other than a plain file (a folder,
// a device), or goes round in circles, is not followed: then `path` itself is the answer.
std::string contents_path(const std::string& path);

// ---- reading --------------------------------------------------------------------------------
// A plain file opened for reading in binary ("rb"), never waiting: a pipe or a device in its
// place is refused, not opened. Null on failure, with why and a reason without the path.
enum class ReadFailure { none, missing, denied, folder, not_a_file, other };
std::FILE* open_for_reading(const std::string& path, ReadFailure* failure, std::string* why);

// What was written to `f` is on the disk; false only when it did not get there (a file system
// that keeps nothing to sync, a pipe, counts as done).
bool sync(std::FILE* f);

// ---- writing: the one writer ----------------------------------------------------------------
// Every file the program makes goes through these two, under one rule for what may already
// stand at the path: nothing, or a plain file, is written; anything else (a folder, a pipe, a
// device, links in circles) is refused as "not a plain file" and left as it is. A link is
// written through to where its links end (a plain file, or a file not made yet there), and the
// link stays, when the name is the player's own or the program's (the table, the settings, a
// screenshot, a recording named on the command line: Links::follow). A name that comes from a
// script or a recording, which is outside input, is never followed: a link there is refused as
// "a link, not followed" (Links::refuse).
enum class Links { follow, refuse };

// New contents for the file at `path`, whole or not at all: written to a temporary of this
// process's own beside the contents (never through a link or a file already there), synced,
// renamed over the contents and the folder synced. An existing file keeps its mode; a new one
// takes 0666 less the umask. Where the folder refuses the rename but the file itself may be
// written (a table in a shared folder with the sticky bit, made by another user), the synced
// temporary is a whole copy and the file is then written in place and synced; the copy goes
// once the file is whole. Before the write, temporaries of this path that a writer which has
// ended left (temp_name's exact form, a minute old, a plain file) are removed; no other name
// ever is. false, with "PATH: reason" in *why, when the old file is left as it was.
bool replace_file(const std::string& path, const void* bytes, std::size_t n, std::string* why,
                  Links links = Links::follow);

// A file written as a run goes (a recording): made or emptied, under the same rule, opened
// without waiting. Null with "PATH: reason" in *why when refused.
std::FILE* open_for_writing(const std::string& path, std::string* why, Links links = Links::follow);

// A file that must be new (the next free recording name): made only where nothing stands at
// all, not even a link, so that two games started together never share one. Null with
// "PATH: reason" in *why, and *taken set when the name was already taken.
std::FILE* open_new_for_writing(const std::string& path, std::string* why, bool* taken);

// The temporary a writer with process id `pid` uses for its `seq`th write beside `leaf`, and
// the writer's id when `entry` is exactly such a name beside `leaf` (else nothing).
std::string temp_name(std::string_view leaf, long pid, unsigned seq);
std::optional<long> temp_writer(std::string_view leaf, std::string_view entry);

// ---- other entries --------------------------------------------------------------------------
// Renames `from` to `to`, replacing `to` at once; removes an entry (not a folder).
bool rename_over(const std::string& from, const std::string& to, std::string* why);
bool remove_entry(const std::string& path, std::string* why);

// Makes `dir` and every missing folder above it; those made here are the player's alone (0700).
bool make_folders(const std::string& dir, std::string* why);

// A new folder of this process's alone (0700) under the system's folder for temporary files,
// named `prefix` and a few random letters; nothing when none can be made.
std::optional<std::string> make_scratch_folder(const std::string& prefix);

// True when this process may make files in the folder `dir` (which exists).
bool may_write_in(const std::string& dir);

// ---- locks ----------------------------------------------------------------------------------
// An exclusive lock on "<contents>.lock" beside the contents of `path`, held while it lives.
// The lock file is made (0666 less the umask) when missing and never removed, so that every game
// locks the same file; one that others made and this user may only read is locked all the same.
// Waits at most `wait` for another holder to let go.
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
    std::intptr_t handle_ = -1;  // the system's own: a descriptor, or a handle
    State state_ = State::failed;
    std::string why_;
};

// ---- for tests ------------------------------------------------------------------------------
// Every replace_file fails with `err` (0: none), as on a disk that takes nothing.
void set_write_fault(int err);
// Every rename replace_file asks for is refused with `err` (0: none), as a folder with the
// sticky bit refuses it to a user who owns neither the folder nor the file.
void set_rename_fault(int err);

}  // namespace os
