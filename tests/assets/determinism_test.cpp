// The generator writes the same bytes on every run, and exactly the files the game reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "asset_reader.hpp"
#include "support/tempdir.hpp"

namespace {

using namespace assettest;
namespace fs = std::filesystem;

// Owns one scratch folder for the length of a test and removes it with its contents, even when an
// ASSERT returns early.
class Scratch {
public:
    Scratch() : path_(pwtest::TempDir::make("pipewell-assets-")) {}
    ~Scratch() {
        // Taking the error code keeps remove_all from throwing on a file system error, which in a
        // destructor would end the test program.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Gives back the raw std::system value, whose encoding differs between platforms, so callers only
// compare it with 0.
int run_assetgen(const fs::path& out) {
#ifdef _WIN32
    // cmd.exe: double quotes, and the whole line quoted once more.
    const std::string cmd = std::string("\"\"") + PW_ASSETGEN + "\" \"" + out.string() + "\"\"";
#else
    const std::string cmd = std::string("'") + PW_ASSETGEN + "' '" + out.string() + "'";
#endif
    return std::system(cmd.c_str());
}

TEST(Determinism, TwoRunsWriteTheSameBytesAsTheBuild) {
    Scratch a, b;
    ASSERT_FALSE(a.path().empty());
    ASSERT_FALSE(b.path().empty());
    ASSERT_EQ(run_assetgen(a.path()), 0);
    ASSERT_EQ(run_assetgen(b.path()), 0);
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(a.path())) written.insert(e.path().filename().string());
    // Comparing sets catches a missing file as well as an extra one, whatever order the folder
    // lists them in.
    EXPECT_EQ(written, std::set<std::string>(all_files().begin(), all_files().end()));
    for (const std::string& n : all_files()) {
        SCOPED_TRACE(n);
        const Bytes first = read_file(a.path() / n);
        // read_file returns no bytes for a file it cannot open, so without this check missing
        // files would compare equal.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, read_file(b.path() / n));
        EXPECT_EQ(first, read_file(asset(n))) << "the build's copy is not what the generator writes";
    }
}

TEST(Determinism, AFolderThatCannotBeMadeIsAFailure) {
    Scratch a;
    ASSERT_FALSE(a.path().empty());
    // A plain file cannot be the parent of a folder, so creating "below" under it fails whatever
    // the user's permissions.
    const fs::path file = a.path() / "plain-file";
    { std::ofstream(file) << "x"; }
    EXPECT_NE(run_assetgen(file / "below"), 0);
}

}  // namespace
