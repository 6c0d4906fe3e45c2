/*
 * Walks the error spans once, front to back, sorting bytes into two strings, then converts and
 * writes each.
 */
#include "host/text_out.hpp"

#include <algorithm>

namespace host {

TextOut split_text_screen(const std::string& bytes, const std::vector<pc::TextSpan>& errors) {
    std::string out, err;
    std::size_t at = 0;
    for (const pc::TextSpan& e : errors) {
        const std::size_t from = std::clamp(e.offset, at, bytes.size());
        // Capping the size by what remains avoids overflow: in 100 bytes, a span at 90 sized 20
        // ends at 100.
        const std::size_t to = from + std::min(e.size, bytes.size() - from);
        out.append(bytes, at, from - at);
        err.append(bytes, from, to - from);
        at = to;
    }
    // `at` never exceeds the size, so this cannot throw.
    out.append(bytes, at, std::string::npos);
    return {pc::cp437_to_utf8(out), pc::cp437_to_utf8(err)};
}

void write_text_screen(const std::string& bytes, const std::vector<pc::TextSpan>& errors, std::FILE* out, std::FILE* err) {
    const TextOut t = split_text_screen(bytes, errors);
    std::fwrite(t.out.data(), 1, t.out.size(), out);
    // Flushed first, or buffered output could land after the errors.
    std::fflush(out);
    if (t.err.empty()) return;
    std::fwrite(t.err.data(), 1, t.err.size(), err);
    std::fflush(err);
}

}  // namespace host
