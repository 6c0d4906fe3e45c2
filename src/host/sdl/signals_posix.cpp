#include "host/sdl/signals.hpp"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace host {

struct SignalWatch::Held {
    sigset_t set_{}, old_{};
};

SignalWatch::SignalWatch() : held_(std::make_unique<Held>()) {
    sigset_t& set_ = held_->set_;
    sigemptyset(&set_);
    sigaddset(&set_, SIGHUP);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, &held_->old_);
}

void SignalWatch::start(Uint32 event_type) {
    watcher_ = std::thread([this, event_type] {
        // A short wait at a time, so the watcher notices when the game is over.
        const timespec slice{0, 100'000'000};
        while (!stop_.load(std::memory_order_acquire)) {
            const int sig = sigtimedwait(&held_->set_, nullptr, &slice);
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
    if (watcher_.joinable()) watcher_.join();
    // One that came as the game was ending has had its answer: the game is ending.
    const timespec none{0, 0};
    while (sigtimedwait(&held_->set_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &held_->old_, nullptr);
}

}  // namespace host
