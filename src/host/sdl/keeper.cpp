#include "host/sdl/keeper.hpp"

#include <utility>

#include "host/notice.hpp"

namespace host {
Keeper::Keeper(WindowConfig::Keep keep, std::chrono::milliseconds retry) : keep_(std::move(keep)), retry_(retry) {}

void Keeper::keep(const WindowConfig& now) {
    if (!keep_) return;
    {
        const std::lock_guard<std::mutex> lock(m_);
        pending_ = now;
    }
    // Started at the first change: most games change nothing and need no thread for it.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    cv_.notify_one();
}

Keeper::~Keeper() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
}

void Keeper::run() {
    using clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_);
    std::optional<WindowConfig> unsaved;  // the newest change, not saved yet
    clock::time_point retry_at{};
    bool failing = false;
    for (;;) {
        if (pending_) {
            unsaved = std::move(pending_);
            pending_.reset();
        } else if (!unsaved) {
            if (stop_) return;
            cv_.wait(lock);
            continue;
        } else if (!stop_ && clock::now() < retry_at) {
            cv_.wait_until(lock, retry_at);
            continue;
        }
        const WindowConfig now = *unsaved;
        const bool last_try = stop_;
        lock.unlock();
        std::string why;
        const bool saved = keep_(now, why);
        lock.lock();
        if (saved) {
            if (failing) say("Settings saved");
            failing = false;
            unsaved.reset();
            continue;
        }
        if (!failing) say(not_saved_notice("Settings", reason_words(why) + "; trying again"));
        failing = true;
        if (last_try && !pending_) return;  // the program is ending
        // Ending since this try began, one more comes at once.
        retry_at = stop_ ? clock::now() : clock::now() + retry_;
    }
}

}  // namespace host
