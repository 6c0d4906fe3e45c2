// Every data file of the game, drawn and encoded.
#pragma once
#include <string>
#include <vector>

#include "formats.hpp"

namespace ag {

struct DataFile {
    std::string name;
    Bytes bytes;
};

std::vector<DataFile> build_data_files();

}  // namespace ag
