// Two copies of the table, one place that keeps it: the page's tabs each play with a copy, and
// each keeps its own into the browser's storage, where another tab may have kept one since.
#pragma once

#include <cstdint>
#include <vector>

namespace app {

using Bytes = std::vector<std::uint8_t>;

// Whether the bytes are a whole table file, signature and all.
bool is_table(const Bytes& b);

// `mine` (the table this game wrote) ranked into `kept` (the one kept now) by the game's own
// ranking: the entries this game added to the tables it may have read (`known`: every table it
// has seen) go below every entry of an equal or higher score, the tenth falls out; the higher of
// the two high scores stays. `mine` itself when either is not a table or both are the same,
// `kept` when this game added nothing to it.
Bytes merge_tables(const Bytes& mine, const Bytes& kept, const std::vector<Bytes>& known);

}  // namespace app
