// Throughput of the annotation language over a ~12 MB generated
// configuration of 100,000 annotated entries: the whole scan (collecting,
// counting), the decorator parser alone (building, checking), the JSON the
// parse command prints (from held entries, and streamed as the scan goes),
// and how the streamed JSON scales with the file (1, 10 and 50 MB).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "../src-core/src/decorator/quick_decorator.h"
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

// The first walk of parse and validate: counts, builds nothing.
void BM_CountAnnotations(benchmark::State& state) {
  const std::string& text = config_text();
  for (auto _ : state) {
    auto counts = dialsmith_core::parser::count_annotations(text);
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CountAnnotations)->Unit(benchmark::kMillisecond);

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

std::vector<std::string_view> decorator_lines(std::size_t& bytes) {
  std::vector<std::string_view> decorators;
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
  return decorators;
}

void BM_CheckDecoratorLine(benchmark::State& state) {
  std::size_t bytes = 0;
  const std::vector<std::string_view> decorators = decorator_lines(bytes);
  for (auto _ : state) {
    for (const std::string_view decorator : decorators) {
      auto checked = dialsmith_core::parser::check_decorator_line(decorator);
      benchmark::DoNotOptimize(checked);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CheckDecoratorLine)->Unit(benchmark::kMillisecond);

// The parser's quick path over the same decorators: the check validate's
// count makes, and the annotation JSON parse --format json writes.
void BM_QuickCheckDecoratorLine(benchmark::State& state) {
  std::size_t bytes = 0;
  const std::vector<std::string_view> decorators = decorator_lines(bytes);
  for (auto _ : state) {
    for (const std::string_view decorator : decorators) {
      benchmark::DoNotOptimize(dialsmith_core::parser::quick_check_decorator_line(decorator));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_QuickCheckDecoratorLine)->Unit(benchmark::kMillisecond);

void BM_QuickAnnotationJson(benchmark::State& state) {
  std::size_t bytes = 0;
  const std::vector<std::string_view> decorators = decorator_lines(bytes);
  std::string json;
  for (auto _ : state) {
    for (const std::string_view decorator : decorators) {
      json.clear();
      benchmark::DoNotOptimize(dialsmith_core::parser::quick_annotation_json(decorator, 2, json));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_QuickAnnotationJson)->Unit(benchmark::kMillisecond);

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

// What `parse --format json` does after reading: count, then stream the JSON
// (here into a sink that keeps only its length). Bytes are the file's.
void stream_json(benchmark::State& state, const std::string& text,
                 const dialsmith_core::parser::ScanThreads& threads = {}) {
  std::size_t json_bytes = 0;
  for (auto _ : state) {
    json_bytes = 0;
    auto counts = dialsmith_core::parser::write_counted_json_annotations(
        text, [](const dialsmith_core::parser::ScanCounts& counted) { benchmark::DoNotOptimize(counted); },
        [&](std::string_view piece) { json_bytes += piece.size(); }, threads);
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["json_MB"] = static_cast<double>(json_bytes) / 1e6;
  // Milliseconds per megabyte of file: flat across sizes when the cost is linear.
  state.counters["ms_per_MB"] = benchmark::Counter(static_cast<double>(text.size()) / 1e6 / 1e3,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_StreamJson(benchmark::State& state) { stream_json(state, config_text()); }
BENCHMARK(BM_StreamJson)->Unit(benchmark::kMillisecond);

// The same on 1 to 4 threads, in pieces of 16 to 256 KiB: what the
// threads gain, and what the piece size costs.
void BM_StreamJsonThreads(benchmark::State& state) {
  stream_json(state, config_text(),
              {.threads = static_cast<std::size_t>(state.range(0)),
               .piece_bytes = static_cast<std::size_t>(state.range(1)) * 1024});
}
BENCHMARK(BM_StreamJsonThreads)
    ->ArgsProduct({{1, 2, 4}, {16, 64, 256}})
    ->ArgNames({"threads", "piece_KiB"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same over files of 1, 10 and 50 MB (about 120 bytes per entry).
void BM_StreamJsonScaling(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  const std::string text = dialsmith_bench::generate_config(megabytes * 1000000 / 120);
  stream_json(state, text);
}
BENCHMARK(BM_StreamJsonScaling)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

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
