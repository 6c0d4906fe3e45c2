// The player's options kept off the window's thread: saving them may wait for another program's
// lock on the settings file (seconds), and the window never waits with it. A change that could
// not be saved is kept and tried again, with the newest options, until it is saved.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/window_config.hpp"

namespace host {

class Keeper {
public:
    // Until a failed save is tried again (a newer change tries at once).
    static constexpr std::chrono::seconds kRetry{3};

    explicit Keeper(WindowConfig::Keep keep, std::chrono::milliseconds retry = kRetry);
    // The options as they now are: handed to the keeping thread at once; a newer one replaces
    // one not yet saved. Never waits for the save. Called from one thread (the window's).
    void keep(const WindowConfig& now);
    // The last change is tried once more if it was not saved yet, then the thread ends.
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

private:
    void run();

    WindowConfig::Keep keep_;
    std::chrono::milliseconds retry_;
    std::mutex m_;
    std::condition_variable cv_;
    std::optional<WindowConfig> pending_;
    bool stop_ = false;
    std::thread thread_;  // started at the first change (keep() is called on one thread only)
};

}  // namespace host
