/*
 * Gamepad buttons and axis directions are turned into words and back. Both ways use the same two
 * name tables, whose positions are the pad enum values, so an index from find_name is the number a
 * PadSource holds. A sign at the end of a word is what tells an axis from a button.
 */
#include "host/pad_binding.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace host {
namespace {

// Keep the order of pad::Button: the array's size catches a surplus name, not a swapped one.
constexpr std::array<std::string_view, pad::kButtonCount> kButtonNames = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};
constexpr std::array<std::string_view, pad::kAxisCount> kAxisNames = {"leftx", "lefty", "rightx", "righty",
                                                                      "lefttrigger", "righttrigger"};

template <std::size_t N>
std::optional<int> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
    // Only the caller's text is lowered, so table entries must be lower case. Lengths are compared
    // first because std::equal reads n.size() characters from name.
    const auto same = [name](std::string_view n) {
        return n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    for (std::size_t i = 0; i < N; ++i)
        if (same(names[i])) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

std::optional<PadSource> pad_source_from_name(std::string_view name) {
    if (name.empty() || name.size() > 32) return std::nullopt;
    const char last = name.back();
    if (last == '-' || last == '+') {
        // The last sign decides: "-leftx+" loses its front sign and becomes AxisPlus of index 0. A
        // bare "leftx" is looked up among the buttons and refused.
        std::string_view axis = name.substr(0, name.size() - 1);
        // An axis may be written with a sign in front as well ("+leftx+"), as the controller
        // library's own mapping strings write it.
        if (!axis.empty() && (axis.front() == '+' || axis.front() == '-')) axis.remove_prefix(1);
        const auto a = find_name(kAxisNames, axis);
        if (!a) return std::nullopt;
        return PadSource{last == '-' ? PadSource::Kind::AxisMinus : PadSource::Kind::AxisPlus, *a};
    }
    const auto b = find_name(kButtonNames, name);
    if (!b) return std::nullopt;
    return PadSource{PadSource::Kind::Button, *b};
}

// An index outside its table gives an empty name for a button and a bare sign for an axis; neither
// reads back.
std::string pad_source_name(const PadSource& s) {
    if (s.kind == PadSource::Kind::Button)
        return s.index >= 0 && s.index < pad::kButtonCount ? std::string(kButtonNames[static_cast<std::size_t>(s.index)]) : "";
    const std::string axis =
        s.index >= 0 && s.index < pad::kAxisCount ? std::string(kAxisNames[static_cast<std::size_t>(s.index)]) : "";
    return axis + (s.kind == PadSource::Kind::AxisMinus ? "-" : "+");
}

}  // namespace host
