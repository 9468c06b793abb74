// A large annotated WezTerm configuration for the benchmarks.
//
// scripts/bench-latency.sh writes the same text with awk; keep the two in step
// (`dialsmith_bench --write-config=PATH` writes this one for comparison).
#pragma once

#include <cstddef>
#include <string>

namespace dialsmith_bench {

// One entry per index, cycling through a slider, a select, a colour picker
// with a table-initialisation line and a theme selector (about 115 bytes
// each), between the tuner markers.
std::string generate_config(std::size_t entries);

inline constexpr std::size_t kDefaultEntries = 100000;

}  // namespace dialsmith_bench
