// The disk on Windows: CreateFileW with every sharing mode, MoveFileExW with a short bounded
// retry, FlushFileBuffers, GetFileInformationByHandle for a file's identity. A reparse point
// (a symbolic link, a junction) is a link: written through to the plain file it ends on, and
// refused otherwise, never replaced by a plain file.
#include "os/files.hpp"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <utility>

#include "os/process.hpp"
#include "os/windows/wide.hpp"

namespace os {

using windows::errno_of;
using windows::Handle;
using windows::kShareAll;
using windows::narrow;
using windows::widen;

namespace {

void set_why(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

int last_errno() { return errno_of(GetLastError()); }

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

DWORD attributes_of(const std::string& path) { return GetFileAttributesW(widen(path).c_str()); }

bool reparse(DWORD a) { return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// The file behind a handle: its volume and index.
std::optional<FileId> id_of_handle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
    return FileId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The entry at `path` itself, opened for nothing but its identity (a link not followed).
std::optional<FileId> id_of_entry(const std::string& path) {
    Handle h(CreateFileW(widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok()) return std::nullopt;
    return id_of_handle(h.get());
}

// 0 when every byte went, else the reason it stopped.
int write_all(HANDLE h, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
        DWORD done = 0;
        if (!WriteFile(h, p, chunk, &done, nullptr)) return last_errno();
        if (done == 0) return EIO;
        p += done;
        n -= done;
    }
    return 0;
}

bool flushed(HANDLE h) {
    if (FlushFileBuffers(h)) return true;
    // A pipe or the console keeps nothing to flush.
    const DWORD e = GetLastError();
    return e == ERROR_INVALID_HANDLE || e == ERROR_INVALID_FUNCTION;
}

// A C stream over a handle this function takes; null (and the handle closed) on failure.
std::FILE* stream_of(Handle h, int flags, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h.get()), flags | _O_BINARY);
    if (fd < 0) return nullptr;
    (void)h.release();  // the descriptor owns it now
    std::FILE* f = _fdopen(fd, mode);
    if (f == nullptr) _close(fd);
    return f;
}

// A temporary a writer that has ended left: exactly temp_name's form, a plain file, a minute
// old. A link or a folder of that name, or any other name, is left alone.
void clear_stale_temps(const std::string& folder, const std::string& leaf) {
    constexpr std::uint64_t kStaleAfter = 60ull * 10'000'000ull;  // in the system's 100 ns units
    WIN32_FIND_DATAW e{};
    const std::wstring pattern = widen((folder.empty() ? std::string(".\\") : folder) + leaf + ".*.tmp");
    HANDLE find = FindFirstFileW(pattern.c_str(), &e);
    if (find == INVALID_HANDLE_VALUE) return;
    FILETIME now_ft{};
    GetSystemTimeAsFileTime(&now_ft);
    const auto ticks = [](const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const long self = process_id();
    do {
        const std::string name = narrow(e.cFileName, wcslen(e.cFileName));
        const std::optional<long> pid = temp_writer(leaf, name);
        if (!pid) continue;
        if ((e.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
        if (ticks(now_ft) < ticks(e.ftLastWriteTime) + kStaleAfter) continue;
        if (*pid == self || process_gone(*pid)) (void)DeleteFileW(widen(folder + name).c_str());
    } while (FindNextFileW(find, &e));
    FindClose(find);
}

// The one rule for what may stand where a file is written (files.hpp): empty when `target`
// may be written, else why not.
std::string refused_place(const std::string& path, const std::string& target, Links links) {
    if (links == Links::refuse && kind_of(path) == Kind::link) return path + ": a link, not followed";
    const DWORD a = attributes_of(target);
    if (a == INVALID_FILE_ATTRIBUTES) {
        const int err = last_errno();
        return err == ENOENT ? std::string() : reason(target, err);
    }
    if ((a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return target + ": not a plain file";
    // A device name (NUL, CON, COM1) answers as a file too: only a file on a disk is written.
    Handle h(CreateFileW(widen(target).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (h.ok() && GetFileType(h.get()) != FILE_TYPE_DISK) return target + ": not a plain file";
    return {};
}

std::atomic<unsigned> g_seq{0};
std::atomic<int> g_fault{0};
std::atomic<int> g_rename_fault{0};

// Windows refuses to replace a file another process has open without FILE_SHARE_DELETE (an
// outside program reading the table, a virus scanner) and, for a moment, one it has just closed:
// asked again for up to two seconds.
bool move_over(const std::string& from, const std::string& to, int* err) {
    const std::wstring f = widen(from), t = widen(to);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD e = GetLastError();
        if ((e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION && e != ERROR_LOCK_VIOLATION) ||
            std::chrono::steady_clock::now() >= until) {
            *err = errno_of(e);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int rename_refusal(const std::string& from, const std::string& to) {
    if (const int err = g_rename_fault.load(); err != 0) return err;
    int err = 0;
    return move_over(from, to, &err) ? 0 : err;
}

// The rename was refused while the file itself may be written: the contents go into the file
// in place, from the whole copy already flushed beside it; cut to length once all is written.
enum class InPlace { done, untouched, cut_short };
InPlace write_in_place(const std::string& target, const void* bytes, std::size_t n, std::string* why) {
    Handle h(CreateFileW(widen(target).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok() || GetFileType(h.get()) != FILE_TYPE_DISK) {
        set_why(why, h.ok() ? target + ": not a plain file" : reason(target, last_errno()));
        return InPlace::untouched;
    }
    int err = write_all(h.get(), bytes, n);
    if (err == 0 && !SetEndOfFile(h.get())) err = last_errno();
    if (err == 0 && !flushed(h.get())) err = last_errno();
    if (err == 0) return InPlace::done;
    set_why(why, reason(target, err));
    return InPlace::cut_short;
}

}  // namespace

std::string reason(const std::string& path, int err) { return path + ": " + std::strerror(err); }

std::string folder_of(const std::string& path) {
    const auto sep = last_separator(path);
    if (sep != std::string::npos) return path.substr(0, sep + 1);
    // "C:name" is a name in the current folder of drive C.
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

std::string leaf_of(const std::string& path) {
    const auto sep = last_separator(path);
    if (sep != std::string::npos) return path.substr(sep + 1);
    return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}

Kind kind_of(const std::string& path) {
    const DWORD a = attributes_of(path);
    if (a == INVALID_FILE_ATTRIBUTES) {
        const int err = last_errno();
        return err == ENOENT || err == ENOTDIR || err == EINVAL ? Kind::missing : Kind::other;
    }
    if (reparse(a)) return Kind::link;
    if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) return Kind::folder;
    Handle h(CreateFileW(widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    return h.ok() && GetFileType(h.get()) != FILE_TYPE_DISK ? Kind::other : Kind::file;
}

std::optional<FileId> id_of(const std::string& path) {
    Handle h(CreateFileW(widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok()) return std::nullopt;
    return id_of_handle(h.get());
}

std::string contents_path(const std::string& path) {
    if (!reparse(attributes_of(path))) return path;
    // Followed to its end by the system; a plain file there is where the contents live. A link
    // that ends nowhere or on a folder is the path itself, which the writer then refuses.
    Handle h(CreateFileW(widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok() || GetFileType(h.get()) != FILE_TYPE_DISK) return path;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return path;
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return path;
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(n + 1);
    }
    // "\\?\C:\..." for a drive, "\\?\UNC\server\share\..." for a share.
    if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) buf = L"\\\\" + buf.substr(8);
    else if (buf.rfind(L"\\\\?\\", 0) == 0) buf = buf.substr(4);
    return narrow(buf);
}

std::FILE* open_for_reading(const std::string& path, ReadFailure* failure, std::string* why) {
    const auto fail = [&](ReadFailure f, std::string text) -> std::FILE* {
        if (failure != nullptr) *failure = f;
        set_why(why, std::move(text));
        return nullptr;
    };
    const DWORD a = attributes_of(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 && !reparse(a))
        return fail(ReadFailure::folder, "a folder");
    Handle h(CreateFileW(widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!h.ok()) {
        const int err = last_errno();
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(ReadFailure::folder, "a folder");
        return fail(err == ENOENT || err == ENOTDIR ? ReadFailure::missing
                    : err == ELOOP                  ? ReadFailure::not_a_file
                    : err == EACCES                 ? ReadFailure::denied
                                                    : ReadFailure::other,
                    std::strerror(err));
    }
    // A pipe or a device (CON, NUL) in the file's place is never read.
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return fail(ReadFailure::not_a_file, "not a plain file");
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return fail(ReadFailure::folder, "a folder");
    std::FILE* f = stream_of(std::move(h), _O_RDONLY, "rb");
    if (f == nullptr) return fail(ReadFailure::other, std::strerror(errno));
    if (failure != nullptr) *failure = ReadFailure::none;
    return f;
}

bool sync(std::FILE* f) {
    if (f == nullptr || std::fflush(f) != 0) return false;
    const std::intptr_t h = _get_osfhandle(_fileno(f));
    return h != -1 && flushed(reinterpret_cast<HANDLE>(h));
}

bool replace_file(const std::string& path, const void* bytes, std::size_t n, std::string* why, Links links) {
    if (path.empty() || (bytes == nullptr && n > 0)) {
        set_why(why, path + ": nothing to write");
        return false;
    }
    const std::string target = contents_path(path);
    if (std::string refused = refused_place(path, target, links); !refused.empty()) {
        set_why(why, std::move(refused));
        return false;
    }
    const std::string folder = folder_of(target);
    clear_stale_temps(folder, leaf_of(target));
    if (const int err = g_fault.load(); err != 0) {
        set_why(why, reason(target, err));
        return false;
    }
    // A name already taken (by a younger leftover of an earlier process with this id) is passed by.
    std::string tmp;
    Handle h;
    for (int tries = 0; !h.ok(); ++tries) {
        tmp = folder + temp_name(leaf_of(target), process_id(), g_seq++);
        h = Handle(CreateFileW(widen(tmp).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.ok()) {
            const int err = last_errno();
            if (err != EEXIST || tries == 16) {
                set_why(why, reason(tmp, err));
                return false;
            }
        }
    }
    const DWORD old = attributes_of(target);
    const bool had_old = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const auto ours = [&] {
        const auto mine = id_of_handle(h.get());
        return mine && mine == id_of_entry(tmp);
    };
    const auto give_up = [&](int err) {
        if (ours()) {
            h.reset();
            (void)DeleteFileW(widen(tmp).c_str());
        }
        set_why(why, reason(tmp, err));
        return false;
    };
    if (const int err = write_all(h.get(), bytes, n); err != 0) return give_up(err);
    if (!flushed(h.get())) return give_up(last_errno());
    if (!ours()) {
        set_why(why, tmp + ": replaced by another program while it was written");
        return false;
    }
    h.reset();
    if (const int err = rename_refusal(tmp, target); err != 0) {
        // Still refused: written in place when the file itself may be, the whole copy kept until
        // the file is whole, so that a write cut short still leaves every byte.
        const bool in_place = err == EACCES && had_old && (old & FILE_ATTRIBUTE_READONLY) == 0;
        const InPlace put = in_place ? write_in_place(target, bytes, n, why) : InPlace::untouched;
        if (put == InPlace::cut_short) {
            if (why != nullptr) *why += "; the whole new contents are kept in " + tmp;
            return false;
        }
        (void)DeleteFileW(widen(tmp).c_str());
        if (put == InPlace::done) return true;
        if (!in_place) set_why(why, reason(target, err));
        return false;
    }
    return true;  // MOVEFILE_WRITE_THROUGH: the rename is on the disk when it returns
}

std::FILE* open_for_writing(const std::string& path, std::string* why, Links links) {
    const std::string target = contents_path(path);
    if (std::string refused = refused_place(path, target, links); !refused.empty()) {
        set_why(why, std::move(refused));
        return nullptr;
    }
    // Never through a link: what stands there now is what was looked at.
    Handle h(CreateFileW(widen(target).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok()) {
        set_why(why, reason(target, last_errno()));
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        set_why(why, target + ": not a plain file");
        return nullptr;
    }
    if (!SetEndOfFile(h.get())) {
        set_why(why, reason(target, last_errno()));
        return nullptr;
    }
    std::FILE* f = stream_of(std::move(h), _O_WRONLY, "wb");
    if (f == nullptr) set_why(why, reason(target, errno));
    return f;
}

std::FILE* open_new_for_writing(const std::string& path, std::string* why, bool* taken) {
    if (taken != nullptr) *taken = false;
    // CREATE_NEW: made only where nothing stands, a link included (it is never followed).
    Handle h(CreateFileW(widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok()) {
        const int err = last_errno();
        if (taken != nullptr) *taken = err == EEXIST;
        set_why(why, reason(path, err));
        return nullptr;
    }
    std::FILE* f = stream_of(std::move(h), _O_WRONLY, "wb");
    if (f == nullptr) set_why(why, reason(path, errno));
    return f;
}

bool rename_over(const std::string& from, const std::string& to, std::string* why) {
    int err = 0;
    if (move_over(from, to, &err)) return true;
    set_why(why, reason(from, err));
    return false;
}

bool remove_entry(const std::string& path, std::string* why) {
    // A file another process still has open stays in its folder, under its name, until that one
    // closes it: it is renamed away first (a writer's temporary of this process, which the next
    // writer clears should the removal not finish), so that the name is free at once.
    const DWORD a = attributes_of(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
        const std::string aside = folder_of(path) + temp_name(leaf_of(path), process_id(), g_seq++);
        if (MoveFileExW(widen(path).c_str(), widen(aside).c_str(), 0)) {
            (void)DeleteFileW(widen(aside).c_str());
            return true;
        }
    }
    if (DeleteFileW(widen(path).c_str())) return true;
    set_why(why, reason(path, last_errno()));
    return false;
}

bool make_folders(const std::string& dir, std::string* why) {
    if (dir.empty()) return true;
    const DWORD a = attributes_of(dir);
    if (a != INVALID_FILE_ATTRIBUTES) {
        if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
        set_why(why, dir + ": not a folder");
        return false;
    }
    std::string parent = dir;
    while (parent.size() > 1 && is_separator(parent.back())) parent.pop_back();
    const auto sep = last_separator(parent);
    // Never above a drive's root ("C:\") or a share's ("\\server\share").
    if (sep != std::string::npos && sep > 0 && !(sep == 2 && parent[1] == ':') &&
        !make_folders(parent.substr(0, sep), why))
        return false;
    // Under %APPDATA% a new folder is the player's alone already: it inherits the profile's rights.
    if (!CreateDirectoryW(widen(dir).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        set_why(why, reason(dir, last_errno()));
        return false;
    }
    const DWORD made = attributes_of(dir);
    if (made == INVALID_FILE_ATTRIBUTES || (made & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        set_why(why, dir + ": not a folder");
        return false;
    }
    return true;
}

std::optional<std::string> make_scratch_folder(const std::string& prefix) {
    // Under %TEMP%, which is the player's own; a few random letters, made only when new.
    std::wstring tmp(MAX_PATH + 1, L'\0');
    const DWORD n = GetTempPathW(static_cast<DWORD>(tmp.size()), tmp.data());
    if (n == 0 || n >= tmp.size()) return std::nullopt;
    tmp.resize(n);
    std::random_device seed;
    std::mt19937 pick(seed());
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
        const std::string at = narrow(tmp) + name;
        if (CreateDirectoryW(widen(at).c_str(), nullptr)) return at;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

bool may_write_in(const std::string& dir) {
    // The rights of a Windows folder are only known by trying: a file of this process's own that
    // the system removes as it is closed.
    std::string folder = dir.empty() ? std::string(".") : dir;
    if (!is_separator(folder.back())) folder += '\\';
    const std::string probe = folder + temp_name(".pipewell-may-write", process_id(), g_seq++);
    Handle h(CreateFileW(widen(probe).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return h.ok();
}

void set_write_fault(int err) { g_fault = err; }
void set_rename_fault(int err) { g_rename_fault = err; }

}  // namespace os
