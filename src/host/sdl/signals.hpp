// Hang-up, interrupt and terminate end the windowed game the way a closed window does: through
// the program's own way out, with its farewell, never in the middle of writing a file. On Windows
// the console's Ctrl+C, Ctrl+Break and its closing do the same (signals_windows.cpp).
#pragma once

#include <SDL.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <atomic>
#include <thread>

namespace host {

class SignalWatch {
public:
    // Holds SIGHUP, SIGINT and SIGTERM back from this thread and every thread it starts from
    // now on (SDL's and the machine's), so none of them is ended by one.
    SignalWatch();
    // From here each of them becomes an SDL event of this type (user.code: the signal).
    void start(Uint32 event_type);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
#ifndef _WIN32
    sigset_t set_{}, old_{};
#endif
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

}  // namespace host
