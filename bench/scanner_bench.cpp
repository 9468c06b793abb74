// Throughput of the annotation language over a ~10 MB generated
// configuration of 100,000 annotated entries: the whole scan, the decorator
// parser alone, and the JSON the parse command prints.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/parser.h"
#include "generate_config.h"

namespace {

const std::string& config_text() {
  static const std::string text = dialsmith_bench::generate_config(dialsmith_bench::kDefaultEntries);
  return text;
}

void BM_ParseAnnotations(benchmark::State& state) {
  const std::string& text = config_text();
  std::size_t entries = 0;
  for (auto _ : state) {
    auto result = dialsmith_core::parser::parse_annotations(text);
    if (!result) {
      state.SkipWithError(result.error().message().c_str());
      return;
    }
    entries = result->size();
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseAnnotations)->Unit(benchmark::kMillisecond);

void BM_ParseDecoratorLine(benchmark::State& state) {
  std::vector<std::string_view> decorators;
  std::size_t bytes = 0;
  std::string_view rest = config_text();
  while (!rest.empty()) {
    const std::size_t feed = rest.find('\n');
    const std::string_view line = rest.substr(0, feed);
    if (line.starts_with("-- @ui:")) {
      decorators.push_back(line);
      bytes += line.size();
    }
    rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
  }
  for (auto _ : state) {
    for (const std::string_view decorator : decorators) {
      auto annotation = dialsmith_core::parser::parse_decorator_line(decorator);
      benchmark::DoNotOptimize(annotation);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["decorators"] = static_cast<double>(decorators.size());
}
BENCHMARK(BM_ParseDecoratorLine)->Unit(benchmark::kMillisecond);

void BM_EntriesToJson(benchmark::State& state) {
  const auto entries = dialsmith_core::parser::parse_annotations(config_text());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string json = dialsmith_core::parser::to_json_string(*entries);
    bytes = json.size();
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["json_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_EntriesToJson)->Unit(benchmark::kMillisecond);

}  // namespace

// `--write-config=PATH` writes the generated configuration and exits (to
// compare it with the file scripts/bench-latency.sh generates); every other
// argument goes to Google Benchmark.
int main(int argc, char** argv) {
  constexpr std::string_view kWriteConfig = "--write-config=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kWriteConfig)) {
      std::ofstream out(std::string(arg.substr(kWriteConfig.size())), std::ios::binary);
      out << config_text();
      return out.good() ? 0 : 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
