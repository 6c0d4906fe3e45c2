/*
 * Queues short notices said from any thread, hands the host the one to show at each moment, and
 * words the failures that go into them. say() appends under the mutex and then calls the host
 * back; shown() starts, times and drops the front entry, and next_change() tells when to ask
 * again. A table message from the machine's error text goes from poll() through table_notice(),
 * and its bracketed reason through reason_words() and as_reason(), before it is said.
 */
#include "host/notice.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "pc/pc.hpp"

namespace host {

void Notices::say(std::string text) {
    std::function<void()> news;
    {
        const std::lock_guard<std::mutex> lock(m_);
        if (!queue_.empty() && queue_.back().text == text) {
            queue_.back().started = false;  // stands its whole time again, from when it is next looked at
        } else {
            // With A shown and B, C, D waiting, saying E makes five entries, one over the limit,
            // so B is erased and A, C, D, E remain.
            queue_.push_back({std::move(text), 0, false});
            // The one shown stays; of those waiting, the oldest give way.
            while (queue_.size() > kNoticesWaiting + 1) queue_.erase(queue_.begin() + 1);
        }
        news = news_;
    }
    // Run from a copy and with the lock let go: a callback that calls shown() or next_change()
    // would otherwise wait on the mutex its own thread holds.
    if (news) news();
}

std::string Notices::shown(std::uint64_t now_us) {
    const std::lock_guard<std::mutex> lock(m_);
    while (!queue_.empty()) {
        Shown& s = queue_.front();
        if (!s.started) {
            s.started = true;
            s.since = now_us;
        }
        // A notice started at 1,000,000 stands through 3,999,999; at 4,000,000 it is dropped and
        // the loop starts the next one within the same call.
        if (now_us - s.since < kNoticeUs) return s.text;
        queue_.pop_front();
    }
    return {};
}

std::uint64_t Notices::next_change(std::uint64_t now_us) const {
    const std::lock_guard<std::mutex> lock(m_);
    if (queue_.empty()) return std::numeric_limits<std::uint64_t>::max();
    const Shown& s = queue_.front();
    return s.started ? s.since + kNoticeUs : now_us;
}

void Notices::on_news(std::function<void()> news) {
    const std::lock_guard<std::mutex> lock(m_);
    news_ = std::move(news);
}

void Notices::clear() {
    const std::lock_guard<std::mutex> lock(m_);
    queue_.clear();
}

Notices& notices() {
    static Notices n;
    return n;
}

std::string screenshot_notice(std::string_view file) { return "Screenshot " + std::string(file); }

std::string not_saved_notice(std::string_view what, std::string_view why) {
    return std::string(what) + " not saved: " + std::string(why);
}

std::string short_reason(int err) {
    switch (err) {
    case ENOSPC: return "disk full";
#ifdef EDQUOT  // not on Windows
    case EDQUOT: return "disk quota full";
#endif
    case EACCES:
    case EPERM: return "no permission";
    case EROFS: return "read-only disk";
    case ENOENT:
    case ENOTDIR: return "folder missing";
    case EIO: return "disk error";
    case ENAMETOOLONG: return "name too long";
    case EWOULDBLOCK: return "in use by another program";
    default: break;
    }
    return as_reason(std::strerror(err));
}

std::string reason_words(const std::string& why) {
    // The last ": " counts, so a path that has one in it is still cut off whole.
    const std::size_t colon = why.rfind(": ");
    return as_reason(colon == std::string::npos ? why : why.substr(colon + 2));
}

std::string as_reason(std::string system_words) {
    if (!system_words.empty() && system_words[0] >= 'A' && system_words[0] <= 'Z')
        system_words[0] = static_cast<char>(system_words[0] - 'A' + 'a');
    return system_words;
}

std::string table_notice(std::string_view message) {
    if (message.find("high-score table") == std::string_view::npos) return {};
    if (message.find("not one of ours") != std::string_view::npos || message.find("not a table") != std::string_view::npos)
        return not_saved_notice("Table", "not a pipewell table");
    if (message.find("another game has held") != std::string_view::npos)
        return not_saved_notice("Table", "held by another game");
    // "cannot save the high-score table (PATH: why)": the why, without the path.
    const std::size_t open = message.find('(');
    const std::size_t close = message.rfind(')');
    // The first '(' and the last ')' bound the reason, so a ')' inside the path does not end it
    // early; an empty "()" gets the general words below.
    if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1)
        return not_saved_notice("Table", reason_words(std::string(message.substr(open + 1, close - open - 1))));
    return not_saved_notice("Table", "it could not be written");
}

void TableNotices::poll() {
    const std::vector<pc::TextSpan>& errors = pc::text_screen_errors();
    if (errors.size() < seen_) seen_ = 0;  // the machine was booted again
    if (errors.size() == seen_) return;
    const std::string& text = pc::text_screen();
    for (; seen_ < errors.size(); ++seen_) {
        const pc::TextSpan& e = errors[seen_];
        // substr throws for an offset past the end, while a size past the end is only cut short;
        // the loop still counts the span as seen.
        if (e.offset > text.size()) continue;
        const std::string notice = table_notice(std::string_view(text).substr(e.offset, e.size));
        if (!notice.empty()) say(notice);
    }
}

}  // namespace host
