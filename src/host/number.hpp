// Whole numbers as people write them on a command line, in a settings file or a script: the
// number and nothing else, checked for range, never a silent wrap or a number read off the
// front of a word ("12abc" is no number).
#pragma once

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace host {

enum class Sign { none, allowed };  // allowed: one '+' or '-' in front

template <typename T>
std::optional<T> parse_whole(std::string_view s, T lo = std::numeric_limits<T>::min(),
                             T hi = std::numeric_limits<T>::max(), Sign sign = Sign::none) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    bool negative = false;
    if (sign == Sign::allowed && b != e && (*b == '+' || *b == '-')) negative = *b++ == '-';
    // from_chars takes a '-' of its own; a sign is ours to allow, and digits must follow it.
    if (b == e || *b < '0' || *b > '9') return std::nullopt;
    T v = 0;
    std::from_chars_result r{};
    if (negative) {
        // Read with the minus so that the most negative value of T is still a number.
        std::string_view digits(b - 1, static_cast<std::size_t>(e - b + 1));
        r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    } else {
        r = std::from_chars(b, e, v);
    }
    if (r.ec != std::errc() || r.ptr != e || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace host
