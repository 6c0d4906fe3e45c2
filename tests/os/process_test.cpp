// The running program and the others through os/process.hpp.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "os/process.hpp"

namespace {

TEST(Process, OnlyAnEndedProcessIsGone) {
    EXPECT_FALSE(os::process_gone(os::process_id()));
    EXPECT_FALSE(os::process_gone(static_cast<long>(::getppid())));
    EXPECT_FALSE(os::process_gone(1)) << "another user's, still running";
    // Zero and negative numbers name no single process (kill takes them for groups), so they must
    // never be reported as gone.
    EXPECT_FALSE(os::process_gone(0));
    EXPECT_FALSE(os::process_gone(-5));
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int rc = 0;
    // Until it is waited for, an ended child keeps its id as a zombie. Once it is collected, the
    // id no longer names a process.
    ASSERT_EQ(::waitpid(child, &rc, 0), child);
    EXPECT_TRUE(os::process_gone(child));
}

TEST(Process, TheProgramsFolderHoldsThisProgram) {
    const std::string dir = os::program_folder();
    ASSERT_FALSE(dir.empty());
    // Finds the folder by this test's own binary, so the program must be built under the name
    // test_os.
    EXPECT_EQ(::access((dir + "/test_os").c_str(), X_OK), 0) << dir;
}

// $HOME when it says something, else the account's home: never empty for an account that has one.
TEST(Process, TheHomeFolderFallsBackToTheAccounts) {
    const char* was = std::getenv("HOME");
    // Copied because setenv may overwrite or free the text getenv pointed to. Afterwards "was" is
    // only compared with null, to put back an unset HOME as unset.
    const std::string saved = was != nullptr ? was : "";
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const struct {
        const char* home;
        std::string want;
    } cases[] = {{"/home/ann", "/home/ann"}, {"", pw->pw_dir}, {nullptr, pw->pw_dir}};
    for (const auto& c : cases) {
        if (c.home != nullptr) ::setenv("HOME", c.home, 1); else ::unsetenv("HOME");
        EXPECT_EQ(os::home_folder(), c.want) << (c.home != nullptr ? c.home : "(unset)");
    }
    if (was != nullptr) ::setenv("HOME", saved.c_str(), 1); else ::unsetenv("HOME");
}

}  // namespace
