/*
 * Checks that a text screen's bytes are divided by error spans into ordinary output and error
 * text, first on strings in memory, then through two temporary streams read back from their start.
 */
#include "host/text_out.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

struct SplitCase {
    const char* name;
    std::string bytes;
    // Each span is an offset and a length in bytes of the unconverted screen: {2, 5} in
    // "a\nERR1\nb\nERR2\n" takes "ERR1\n".
    std::vector<pc::TextSpan> errors;
    std::string out, err;
};

TEST(TextOut, ErrorMessagesGoApartFromTheRest) {
    const std::string banner = std::string(3, '\n') + "line\n";
    const SplitCase cases[] = {
        {"nothing but the banner", banner, {}, banner, ""},
        {"a message before the banner", "There is not font.bmp . . .\n" + banner, {{0, 28}}, banner,
         "There is not font.bmp . . .\n"},
        {"two messages with text between", "a\nERR1\nb\nERR2\n", {{2, 5}, {9, 5}}, "a\nb\n", "ERR1\nERR2\n"},
        {"the whole screen an error", "\n\nmemory alloc error\a\n", {{0, 22}}, "", "\n\nmemory alloc error\a\n"},
        // Spans reaching past the end are cut to it, never read past it.
        {"a span past the end", "ab", {{1, 50}, {7, 3}}, "a", "b"},
        {"an empty span", "ab", {{1, 0}}, "ab", ""},
        // Code page 437 becomes UTF-8 on both streams.
        {"code page 437", "\xE1\n\xE1!", {{2, 2}}, "ß\n", "ß!"},
    };
    for (const SplitCase& c : cases) {
        const host::TextOut t = host::split_text_screen(c.bytes, c.errors);
        EXPECT_EQ(t.out, c.out) << c.name;
        EXPECT_EQ(t.err, c.err) << c.name;
    }
}

struct FileCloser {
    // unique_ptr skips its deleter for a null pointer, so a failed tmpfile never gets to fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string read_all(std::FILE* f) {
    // Writing leaves the position at the end; rewinding also permits the switch from writing to
    // reading.
    std::rewind(f);
    std::string s;
    // An int keeps the byte 0xFF distinct from EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    return s;
}

TEST(TextOut, WritesEachPartToItsStream) {
    std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile()), err(std::tmpfile());
    ASSERT_TRUE(out && err);
    host::write_text_screen("There is not x . . .\nbye\n", {{0, 21}}, out.get(), err.get());
    EXPECT_EQ(read_all(out.get()), "bye\n");
    EXPECT_EQ(read_all(err.get()), "There is not x . . .\n");
}

}  // namespace
