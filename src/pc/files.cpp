// Files in binary mode, relative to the current directory.
#include <cerrno>
#include <climits>
#include <utility>
#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "pc/paths.hpp"
#include "pc/state.hpp"

namespace pc {

namespace {

// Data files are the game's pictures, banks, font and palette; everything else it opens is its own.
FileUse use_of(const char* name) {
    const std::string n = name != nullptr ? name : "";
    return n.rfind("score.", 0) == 0 ? FileUse::Saved : FileUse::Data;
}

}  // namespace

File File::open_read(const char* name) {
    detail::deliver();
    File f;
    if (const auto path = host_path(name, use_of(name))) f.fp_ = std::fopen(path->c_str(), "rb");
    return f;
}

File File::open_write(const char* name) {
    detail::deliver();
    File f;
    if (const auto path = host_path(name, FileUse::Saved)) f.fp_ = std::fopen(path->c_str(), "wb");
    return f;
}

std::int32_t File::length() {
    detail::deliver();
    if (fp_ == nullptr) return -1;
    const long pos = std::ftell(fp_);
    if (pos < 0 || std::fseek(fp_, 0, SEEK_END) != 0) return -1;
    const long len = std::ftell(fp_);
    if (std::fseek(fp_, pos, SEEK_SET) != 0) return -1;
    if (len < 0 || len > INT32_MAX) return -1;
    return static_cast<std::int32_t>(len);
}

bool File::seek(std::int32_t offset) {
    detail::deliver();
    if (fp_ == nullptr || offset < 0) return false;
    return std::fseek(fp_, offset, SEEK_SET) == 0;
}

std::size_t File::read(void* buf, std::size_t n) {
    detail::deliver();
    if (fp_ == nullptr || buf == nullptr || n == 0) return 0;
    return std::fread(buf, 1, n, fp_);
}

std::size_t File::write(const void* buf, std::size_t n) {
    detail::deliver();
    if (fp_ == nullptr || buf == nullptr || n == 0) return 0;
    const std::size_t done = std::fwrite(buf, 1, n, fp_);
    if (done != n) write_failed_ = true;
    return done;
}

bool File::flush() {
    detail::deliver();
    if (fp_ == nullptr) return false;
    if (std::fflush(fp_) != 0) write_failed_ = true;
#if defined(__unix__) || defined(__APPLE__)
    // fsync fails with EINVAL on pipes and such: only a failure to reach a real disk counts.
    if (!write_failed_ && ::fsync(::fileno(fp_)) != 0 && errno != EINVAL && errno != EROFS) write_failed_ = true;
#endif
    return !write_failed_;
}

bool File::close() {
    detail::deliver();
    if (fp_ == nullptr) return false;
    const bool closed = std::fclose(fp_) == 0;
    fp_ = nullptr;
    const bool ok = closed && !write_failed_;
    write_failed_ = false;
    return ok;
}

File::~File() {
    if (fp_ != nullptr) std::fclose(fp_);
}

File::File(File&& o) noexcept
    : fp_(std::exchange(o.fp_, nullptr)), write_failed_(std::exchange(o.write_failed_, false)) {}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        if (fp_ != nullptr) std::fclose(fp_);
        fp_ = std::exchange(o.fp_, nullptr);
        write_failed_ = std::exchange(o.write_failed_, false);
    }
    return *this;
}

bool rename_file(const char* from, const char* to) {
    detail::deliver();
    const auto a = host_path(from, FileUse::Saved);
    const auto b = host_path(to, FileUse::Saved);
    return a && b && std::rename(a->c_str(), b->c_str()) == 0;
}

bool remove_file(const char* name) {
    detail::deliver();
    const auto path = host_path(name, FileUse::Saved);
    return path && std::remove(path->c_str()) == 0;
}

}  // namespace pc
