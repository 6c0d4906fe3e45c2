// The options kept off the window's thread: handing them on never waits for a save that waits
// for a lock, the newest change replaces one not yet saved, a failed save is tried again with the
// newest options until it is saved, and the last one is tried once more as the program ends.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "host/notice.hpp"
#include "host/sdl/keeper.hpp"

namespace {

host::WindowConfig numbered(int n) {
    host::WindowConfig c;
    c.size = {n, n};
    return c;
}

// A save that the test lets through, fails, or holds, one call at a time. While `locked` every
// save fails (another game holds the settings' lock), however often it is tried.
struct FakeSave {
    std::mutex m;
    std::condition_variable cv;
    bool hold = false;
    bool locked = false;
    int failures_left = 0;
    std::vector<int> tried, saved;

    host::WindowConfig::Keep keep() {
        return [this](const host::WindowConfig& c, std::string& why) {
            std::unique_lock<std::mutex> lock(m);
            tried.push_back(c.size.w);
            cv.notify_all();
            cv.wait(lock, [this] { return !hold; });
            if (locked || failures_left > 0) {
                if (!locked) --failures_left;
                why = "/home/p/.config/pipewell.ini.lock: held by another game";
                return false;
            }
            saved.push_back(c.size.w);
            cv.notify_all();
            return true;
        };
    }
    template <class Pred>
    void wait(Pred p) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, p);
    }
    void release() {
        const std::lock_guard<std::mutex> lock(m);
        hold = false;
        cv.notify_all();
    }
    void unlock() {
        const std::lock_guard<std::mutex> lock(m);
        locked = false;
    }
};

TEST(Keeper, AHeldSaveNeverHoldsTheWindowAndTheNewestChangeIsSaved) {
    FakeSave f;
    f.hold = true;
    {
        host::Keeper k(f.keep());
        k.keep(numbered(1));
        f.wait([&] { return f.tried.size() == 1; });  // the save of 1 now waits for its lock
        k.keep(numbered(2));  // each returns at once, the save still held
        k.keep(numbered(3));
        f.release();
        f.wait([&] { return f.saved.size() == 2; });
    }
    EXPECT_EQ(f.saved, (std::vector<int>{1, 3}));
}

TEST(Keeper, AFailedSaveIsTriedAgainWithTheNewestUntilSavedAndSaidOnThePicture) {
    host::notices().clear();
    FakeSave f;
    f.locked = true;
    {
        host::Keeper k(f.keep(), std::chrono::milliseconds(1));
        k.keep(numbered(1));
        f.wait([&] { return f.tried.size() >= 2; });  // tried again, and failing still
        k.keep(numbered(2));
        // Once 2 is tried, 1 never is again; the lock freed only then, so 1 is never saved
        // however the retries fall.
        f.wait([&] { return f.tried.back() == 2; });
        f.unlock();
        f.wait([&] { return !f.saved.empty(); });
    }
    EXPECT_EQ(f.saved, (std::vector<int>{2}));
    EXPECT_EQ(f.tried.back(), 2);
    // Said once when it first failed, and once saved; the path left out.
    EXPECT_EQ(host::notices().shown(0), "Settings not saved: held by another game; trying again");
    EXPECT_EQ(host::notices().shown(host::kNoticeUs), "Settings saved");
    host::notices().clear();
}

TEST(Keeper, TheLastChangeIsTriedOnceMoreAsTheProgramEnds) {
    FakeSave f;
    f.failures_left = 1;
    {
        host::Keeper k(f.keep(), std::chrono::hours(1));  // no retry of its own before the end
        k.keep(numbered(7));
        f.wait([&] { return f.tried.size() == 1; });
    }
    EXPECT_EQ(f.tried, (std::vector<int>{7, 7}));
    EXPECT_EQ(f.saved, (std::vector<int>{7}));
    host::notices().clear();
}

}  // namespace
