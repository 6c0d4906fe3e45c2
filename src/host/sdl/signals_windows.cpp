// The console's control events on Windows: Ctrl+C and Ctrl+Break end the game as an interrupt
// does, the console closed (or the session ending) as a hang-up does. The system ends the
// process as soon as the handler returns from the last of these, so the handler waits for the
// game to be over first, as long as the system lets it.
#include "host/sdl/signals.hpp"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace host {

namespace {

// The watch in force, for the handler the system calls on a thread of its own.
std::mutex g_lock;
std::condition_variable g_over;
Uint32 g_event = 0;
bool g_started = false;
bool g_watching = false;
int g_pending = 0;  // one that came before the game's window was there to hear it

void push(int code) {
    SDL_Event ev{};
    ev.type = g_event;
    ev.user.code = code;
    SDL_PushEvent(&ev);
}

BOOL WINAPI on_control(DWORD what) {
    std::unique_lock<std::mutex> l(g_lock);
    if (!g_watching) return FALSE;  // the system's own answer: the process ends
    const int code = what == CTRL_C_EVENT || what == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    if (g_started)
        push(code);
    else
        g_pending = code;
    if (what == CTRL_C_EVENT || what == CTRL_BREAK_EVENT) return TRUE;
    // Closing: the process ends when this returns, within the system's few seconds at most.
    g_over.wait_for(l, std::chrono::seconds(4), [] { return !g_watching; });
    return TRUE;
}

}  // namespace

SignalWatch::SignalWatch() {
    {
        std::lock_guard<std::mutex> l(g_lock);
        g_watching = true;
        g_started = false;
        g_pending = 0;
    }
    SetConsoleCtrlHandler(on_control, TRUE);
}

void SignalWatch::start(Uint32 event_type) {
    std::lock_guard<std::mutex> l(g_lock);
    g_event = event_type;
    g_started = true;
    if (g_pending != 0) push(g_pending);
    g_pending = 0;
}

SignalWatch::~SignalWatch() {
    {
        std::lock_guard<std::mutex> l(g_lock);
        g_watching = false;
        g_started = false;
    }
    g_over.notify_all();
    SetConsoleCtrlHandler(on_control, FALSE);
}

}  // namespace host
