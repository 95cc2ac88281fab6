// convert_line on real text, line by line, as the filter calls it.  The
// texts are the files named by NAMARI_BENCH_TEXT (Shift_JIS) and
// NAMARI_BENCH_TEXT_UTF8 (bench/make-text makes both); the Shift_JIS
// benchmarks fall back on the sample text, the UTF-8 ones are skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.h"

namespace {

std::vector<std::string> load_lines(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

const std::vector<std::string>& sjis_text() {
  static const std::vector<std::string> lines = [] {
    const char* path = std::getenv("NAMARI_BENCH_TEXT");
    return load_lines(path != nullptr ? path : NAMARI_SAMPLE_TEXT);
  }();
  return lines;
}

const std::vector<std::string>& utf8_text() {
  static const std::vector<std::string> lines = [] {
    const char* path = std::getenv("NAMARI_BENCH_TEXT_UTF8");
    return path != nullptr ? load_lines(path) : std::vector<std::string>{};
  }();
  return lines;
}

template <class Table>
void convert_text(benchmark::State& state, const std::vector<std::string>& lines,
                  const Table& table) {
  if (lines.empty()) {
    state.SkipWithError("no text: set NAMARI_BENCH_TEXT_UTF8");
    return;
  }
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
  convert_text(state, sjis_text(), namari::vocabulary);
}

void BM_ConvertVocabularyUtf8(benchmark::State& state) {
  convert_text(state, utf8_text(), namari::vocabulary_utf8);
}

// The same walks over tables with no keys: the cost of the loop alone.
void BM_ConvertNoKeys(benchmark::State& state) {
  static constexpr namari::dialect_entry rows[] = {{"", ""}};
  static constexpr auto first_codes = namari::first_codes_of<namari::sjis_chars>(rows);
  convert_text(state, sjis_text(), namari::dialect{rows, first_codes});
}

void BM_ConvertNoKeysUtf8(benchmark::State& state) {
  static constexpr namari::dialect_entry rows[] = {{"", ""}};
  static constexpr auto first_codes = namari::first_codes_of<namari::utf8_chars>(rows);
  convert_text(state, utf8_text(), namari::utf8_dialect{rows, first_codes});
}

BENCHMARK(BM_ConvertVocabulary);
BENCHMARK(BM_ConvertVocabularyUtf8);
BENCHMARK(BM_ConvertNoKeys);
BENCHMARK(BM_ConvertNoKeysUtf8);

}  // namespace

BENCHMARK_MAIN();
