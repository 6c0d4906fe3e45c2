// The writer's temporaries are named so that only this form is ever taken for one: the file's
// name, the writer's process id, a count, ".tmp". The same on every operating system.
#include "os/files.hpp"

namespace os {
namespace {

bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

}  // namespace

std::string temp_name(std::string_view leaf, long pid, unsigned seq) {
    return std::string(leaf) + "." + std::to_string(pid) + "." + std::to_string(seq) + ".tmp";
}

std::optional<long> temp_writer(std::string_view leaf, std::string_view entry) {
    constexpr std::string_view kEnd = ".tmp";
    if (leaf.empty() || entry.size() <= leaf.size() + 1 + kEnd.size() || entry.substr(0, leaf.size()) != leaf ||
        entry[leaf.size()] != '.' || entry.substr(entry.size() - kEnd.size()) != kEnd)
        return std::nullopt;
    const std::string_view mid = entry.substr(leaf.size() + 1, entry.size() - leaf.size() - 1 - kEnd.size());
    const auto dot = mid.find('.');
    // At most nine digits of id (any process id fits), at most ten of count (an unsigned).
    if (dot == std::string_view::npos || dot > 9 || !all_digits(mid.substr(0, dot)) ||
        !all_digits(mid.substr(dot + 1)) || mid.size() - dot - 1 > 10)
        return std::nullopt;
    // The exact form temp_name gives: no leading zeros, which it never writes.
    if ((mid[0] == '0' && dot > 1) || (mid[dot + 1] == '0' && mid.size() - dot - 1 > 1)) return std::nullopt;
    return std::stol(std::string(mid.substr(0, dot)));
}

}  // namespace os
