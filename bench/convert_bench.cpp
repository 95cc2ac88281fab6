// convert_line on real text, line by line, as the filter calls it.  The
// text is the file named by NAMARI_BENCH_TEXT (bench/make-text makes one),
// or the sample text when that is not set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.h"

namespace {

std::vector<std::string> load_lines() {
  const char* path = std::getenv("NAMARI_BENCH_TEXT");
  std::ifstream file(path != nullptr ? path : NAMARI_SAMPLE_TEXT, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

void convert_text(benchmark::State& state, const namari::dialect& table) {
  static const std::vector<std::string> lines = load_lines();
  std::size_t bytes = 0;
  std::size_t longest = 0;
  for (const std::string& line : lines) {
    bytes += line.size();
    longest = std::max(longest, line.size());
  }
  std::string out(namari::DIALECT_MAX_GROWTH * longest, '\0');
  for (auto _ : state) {
    for (const std::string& line : lines) {
      benchmark::DoNotOptimize(namari::convert_line(line, out.data(), table));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ConvertVocabulary(benchmark::State& state) {
  convert_text(state, namari::vocabulary);
}

// The same walk over a table with no keys: the cost of the loop alone.
void BM_ConvertNoKeys(benchmark::State& state) {
  static constexpr namari::dialect_entry rows[] = {{"", ""}};
  static constexpr auto first_codes = namari::first_codes_of<namari::sjis_chars>(rows);
  convert_text(state, {rows, first_codes});
}

BENCHMARK(BM_ConvertVocabulary);
BENCHMARK(BM_ConvertNoKeys);

}  // namespace

BENCHMARK_MAIN();
