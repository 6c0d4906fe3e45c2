// Hang-up, interrupt and terminate end the windowed game the way a closed window does: through
// the program's own way out, with its farewell, never in the middle of writing a file. On Windows
// the console's Ctrl+C, Ctrl+Break and its closing do the same (signals_windows.cpp).
#pragma once

#include <SDL.h>
#include <atomic>
#include <memory>
#include <thread>

namespace host {

class SignalWatch {
public:
    // Holds SIGHUP, SIGINT and SIGTERM back from this thread and every thread it starts from
    // now on (SDL's and the machine's), so none of them is ended by one. (On Windows: takes the
    // console's control events instead of the default, which ends the process at once.)
    SignalWatch();
    // From here each of them becomes an SDL event of this type (user.code: the signal).
    void start(Uint32 event_type);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    struct Held;  // what the system needs kept for the watch
    std::unique_ptr<Held> held_;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

}  // namespace host
