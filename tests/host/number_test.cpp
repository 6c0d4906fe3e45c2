// Whole numbers from the command line, the settings file and the scripts: the number and
// nothing else, within its range.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/number.hpp"

namespace {

// A row passes when parse_whole gives exactly its want. Several rows sit in pairs on either side
// of a limit, such as 10 and 11 against hi = 10, or "-1" with the sign refused and then allowed.
TEST(WholeNumbers, OnlyTheWholeWordWithinRange) {
    using host::Sign;
    const struct {
        const char* text;
        // The lowest int has to be written as -2147483647 - 1, because 2147483648 does not fit an
        // int before the minus is applied.
        int lo, hi;
        Sign sign;
        // An empty optional means the text is refused, which keeps a refusal apart from the value
        // 0 that the first row expects.
        std::optional<int> want;
    } cases[] = {
        {"0", 0, 10, Sign::none, 0},
        {"10", 0, 10, Sign::none, 10},
        {"11", 0, 10, Sign::none, std::nullopt},
        {"007", 0, 10, Sign::none, 7},
        {"", 0, 10, Sign::none, std::nullopt},
        {"12abc", 0, 100, Sign::none, std::nullopt},
        {" 1", 0, 10, Sign::none, std::nullopt},
        {"1 ", 0, 10, Sign::none, std::nullopt},
        {"+1", 0, 10, Sign::none, std::nullopt},
        {"-1", -10, 10, Sign::none, std::nullopt},
        {"+1", 0, 10, Sign::allowed, 1},
        {"-1", -10, 10, Sign::allowed, -1},
        {"-1", 0, 10, Sign::allowed, std::nullopt},
        {"-", -10, 10, Sign::allowed, std::nullopt},
        {"+-5", -10, 10, Sign::allowed, std::nullopt},
        {"--5", -10, 10, Sign::allowed, std::nullopt},
        {"2147483647", 0, 2147483647, Sign::none, 2147483647},
        {"2147483648", 0, 2147483647, Sign::none, std::nullopt},  // past int: no wrap
        {"-2147483648", -2147483647 - 1, 0, Sign::allowed, -2147483647 - 1},
    };
    // The quotes in the failure text make the empty word and the leading or trailing space
    // visible.
    for (const auto& c : cases)
        EXPECT_EQ(host::parse_whole<int>(c.text, c.lo, c.hi, c.sign), c.want) << '"' << c.text << '"';
    // Called without bounds or a sign, so the defaults must let the type's largest value through.
    EXPECT_EQ(host::parse_whole<std::int64_t>("9223372036854775807"), INT64_MAX);
    // One more than the largest has to be refused, not wrapped to a negative number.
    EXPECT_EQ(host::parse_whole<std::int64_t>("9223372036854775808"), std::nullopt);
}

}  // namespace
