// The text screen as a terminal gets it when the program has ended: UTF-8, and what the program
// wrote as error messages on the error stream, so that a message is not lost in the farewell
// banner's screenful of blank lines nor mixed into what a script reads from standard output.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.hpp"

namespace host {

struct TextOut {
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// Splits the screen's code page 437 bytes by the error spans (spans past the end are cut to it).
TextOut split_text_screen(const std::string& bytes, const std::vector<pc::TextSpan>& errors);

// Writes the standard output's part, then the error messages, so that they are the last lines a
// player sees in a terminal.
void write_text_screen(const std::string& bytes, const std::vector<pc::TextSpan>& errors, std::FILE* out = stdout,
                       std::FILE* err = stderr);

// `bytes` fit to be printed in one line of a message: control bytes, and bytes that are not
// UTF-8 text, shown as \xNN. Every line that comes from a file is shown so.
std::string printable(std::string_view bytes);

}  // namespace host
