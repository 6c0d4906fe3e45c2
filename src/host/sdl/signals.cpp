#include "host/sdl/signals.hpp"

#include <pthread.h>

#include <ctime>

namespace host {

SignalWatch::SignalWatch() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGHUP);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
}

void SignalWatch::start(Uint32 event_type) {
    watcher_ = std::thread([this, event_type] {
        // Asleep until a signal comes: nothing else wakes it, and the end of the game is told by
        // one sent to this thread alone.
        for (;;) {
            const int sig = sigwaitinfo(&set_, nullptr);
            if (stop_.load(std::memory_order_acquire)) return;
            if (sig <= 0) continue;
            SDL_Event ev{};
            ev.type = event_type;
            ev.user.code = sig;
            SDL_PushEvent(&ev);
        }
    });
}

SignalWatch::~SignalWatch() {
    stop_.store(true, std::memory_order_release);
    if (watcher_.joinable()) {
        pthread_kill(watcher_.native_handle(), SIGHUP);  // held back, it only ends the wait
        watcher_.join();
    }
    // One that came as the game was ending has had its answer: the game is ending.
    const timespec none{0, 0};
    while (sigtimedwait(&set_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace host
