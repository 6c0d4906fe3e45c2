// A scratch folder made current for the life of the object, removed afterwards.
#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace pwtest {

class TempDir {
public:
    TempDir() : TempDir("pipewell-test-") {}
    // A new folder of this name and a random ending under the system's temporary folder, made
    // current.
    explicit TempDir(const std::string& stem) : old_(std::filesystem::current_path()), path_(make(stem)) {
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Makes a new folder of that stem, the player's alone, as mkdtemp does (on every system).
    static std::filesystem::path make(const std::string& stem) {
        namespace fs = std::filesystem;
        std::random_device seed;
        std::mt19937_64 pick(seed());
        for (;;) {
            const fs::path p = fs::temp_directory_path() / (stem + std::to_string(pick() % 1000000000));
            std::error_code ec;
            if (fs::create_directory(p, ec)) {
                fs::permissions(p, fs::perms::owner_all, ec);
                return p;
            }
            if (ec && ec != std::errc::file_exists) throw fs::filesystem_error("cannot make a scratch folder", p, ec);
        }
    }

private:
    std::filesystem::path old_, path_;
};

}  // namespace pwtest
