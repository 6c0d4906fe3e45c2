// A settings file as the player wrote it, kept line for line: comments, blank lines, names the
// game does not know, damaged lines and their order stay byte for byte, and a change touches
// only the value it changes. Knows nothing of what the settings mean.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class IniDocument {
public:
    struct Line {
        enum class Kind { blank, comment, section, entry, damaged };
        Kind kind = Kind::blank;
        std::string text;              // the line's bytes, without its end
        std::string end;               // "\n", "\r\n", or "" for a last line without one
        std::string section;           // the section the line stands in; a section line's own name
        std::string key;               // an entry's name
        std::size_t value_at = 0;      // an entry's value: where it starts in text...
        std::size_t value_size = 0;    // ...and how long it is, without blanks or a comment after it
        int number = 0;                // counted from 1 in the text read; 0 for a line added since
        std::string_view value() const { return std::string_view(text).substr(value_at, value_size); }
    };

    // Every byte of `text` is kept: text() gives it back as it was until something is changed.
    // Lines are "NAME = VALUE" (or "NAME: VALUE"), "[section]", comments starting with # or ;,
    // blank lines; a comment may follow a value or a section after a blank. Anything else is damaged.
    static IniDocument parse(std::string_view text);
    std::string text() const;
    const std::vector<Line>& lines() const { return lines_; }

    // Puts `value` in place of entry i's value, keeping the rest of the line.
    void set_value(std::size_t i, std::string_view value);
    // Adds "key = value" after the last entry of the last [section] of that name, or makes the
    // section at the end when there is none. The index of the new line.
    std::size_t append(std::string_view section, std::string_view key, std::string_view value);

private:
    std::vector<Line> lines_;
    std::string newline_ = "\n";  // what the file's lines end with, for the lines added to it
};

// `bytes` fit to be printed in one line of a message: control bytes, and bytes that are not
// UTF-8 text, shown as \xNN.
std::string printable(std::string_view bytes);

}  // namespace app
