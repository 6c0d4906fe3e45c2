// The command line: any words, split from the input at NUL bytes, give a run's options or one
// error naming the option, never more.
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words = {"pipewell"};
    std::string word;
    for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const app::CommandLine cl = app::parse_command_line(static_cast<int>(words.size()), argv.data());
    if ((cl.action == app::CommandLine::Action::Error) == cl.error.empty()) __builtin_trap();
    if (cl.error.find('\n') != std::string::npos) __builtin_trap();
    if (cl.size && (cl.size->w <= 0 || cl.size->h <= 0)) __builtin_trap();
    return 0;
}
