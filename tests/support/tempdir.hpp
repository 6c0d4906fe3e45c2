// A scratch folder made current for the life of the object, removed afterwards.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace pwtest {

class TempDir {
public:
    TempDir() {
        old_ = std::filesystem::current_path();
        // mkdtemp overwrites the six X's in place, so the template has to be a writable string
        // rather than a literal.
        std::string tmpl = (std::filesystem::temp_directory_path() / "pipewell-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        // The error_code overloads keep this destructor from throwing; the old folder is made
        // current again before the scratch one is deleted.
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would delete the folder while the original still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
private:
    std::filesystem::path old_, path_;
};

}  // namespace pwtest
