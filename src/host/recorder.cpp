/*
 * Turns key bytes and events, each with its emulated moment, into the lines of a replay script.
 * Key bytes of one moment wait together, so that a prefix and its code can become one named
 * action. A new moment or another event writes them out first, which keeps the lines in the order
 * of the calls. The end line closes the recording, and later calls do nothing.
 */
#include "host/recorder.hpp"

#include <cstdio>
#include <utility>

namespace host {

namespace {

std::string moment(std::uint64_t us) { return "at " + std::to_string(us) + "us "; }

// The bytes taken in at one moment, as the script's own words where a key name says exactly
// what they are (a press or release of one named key, its usual character), else as raw bytes.
std::vector<std::string> actions(const std::vector<RawByte>& keys) {
    std::vector<std::string> out;
    std::string raw;
    // Neighbouring raw bytes share one "bytes" line. It has to go out before a named action is
    // added, or the bytes would change order.
    const auto flush_raw = [&] {
        if (!raw.empty()) out.push_back("bytes" + raw);
        raw.clear();
    };
    for (std::size_t i = 0; i < keys.size();) {
        // A prefix pairs with the next byte only if that came at the same moment and the prefix
        // carries no character.
        const bool extended = keys[i].byte == kExtendedPrefix && keys[i].ch == 0 && i + 1 < keys.size();
        const RawByte& code = keys[extended ? i + 1 : i];
        const bool release = (code.byte & kBreakBit) != 0;
        const ScanCode key{static_cast<std::uint8_t>(code.byte & ~kBreakBit), extended};
        // A prefix in the code's place is no key, so it is left to the raw form.
        const auto name = code.byte == kExtendedPrefix ? std::nullopt : key_name(key);
        // A release must carry no character and a press the key's usual one; the named form would
        // lose anything else.
        const bool plain = name && code.ch == (release ? 0 : name->ch);
        if (plain) {
            flush_raw();
            out.push_back((release ? "release " : "press ") + name->name);
            i += extended ? 2 : 1;
            continue;
        }
        // Room for the longest form: byte 0x1e with character 0x61 gives " 1e:61", six characters
        // and the terminator.
        char b[8];
        if (keys[i].ch != 0)
            std::snprintf(b, sizeof b, " %02x:%02x", keys[i].byte, keys[i].ch);
        else
            std::snprintf(b, sizeof b, " %02x", keys[i].byte);
        raw += b;
        // One byte only, even after a prefix: the code byte is looked at afresh in the next round.
        ++i;
    }
    flush_raw();
    return out;
}

}  // namespace

Recorder::Recorder(std::int64_t start_time, const std::string& version, Sink sink) : sink_(std::move(sink)) {
    line("# pipewell recording: play it again with pipewell-replay FILE, watch it with pipewell --watch FILE");
    line("recording " + std::to_string(kRecordingFormat) + " pipewell " + (version.empty() ? std::string("unknown") : version));
    line("time " + std::to_string(start_time));
}

void Recorder::line(const std::string& l) {
    const std::string whole = l + "\n";
    // The check takes in the line break too, and the opening lines pass through here like the
    // rest.
    check_.add(whole);
    text_ += whole;
    if (sink_) sink_(whole);
}

void Recorder::flush_keys() {
    if (keys_.empty()) return;
    for (const std::string& a : actions(keys_)) line(moment(keys_us_) + a);
    keys_.clear();
}

void Recorder::key_byte(std::uint64_t us, std::uint8_t byte, std::uint8_t ch) {
    if (finished_) return;
    // Must come before keys_us_ changes, since flush_keys stamps the waiting bytes with it.
    if (!keys_.empty() && us != keys_us_) flush_keys();
    keys_us_ = us;
    keys_.push_back({byte, ch});
}

void Recorder::quit(std::uint64_t us) {
    if (finished_) return;
    flush_keys();
    line(moment(us) + "quit");
}

void Recorder::shot(std::uint64_t us, const std::string& file) {
    if (finished_) return;
    flush_keys();
    line(moment(us) + "shot " + file);
}

void Recorder::finish(std::uint64_t us, int status) {
    if (finished_) return;
    flush_keys();
    char check[16];
    // Read after the last keys are flushed, so it covers them. The end line bypasses line()
    // because it carries the check and cannot be part of it.
    std::snprintf(check, sizeof check, "%08x", static_cast<unsigned>(check_.value()));
    const std::string end = "end " + std::to_string(us) + "us status " + std::to_string(status) + " check " + check + "\n";
    text_ += end;
    if (sink_) sink_(end);
    finished_ = true;
}

}  // namespace host
