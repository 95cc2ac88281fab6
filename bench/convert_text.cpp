// Converts a whole text in memory, as a library caller does, and prints how
// fast: MB/s of input, the best of a number of rounds, by the wall clock and
// by the thread's CPU time (which leaves out the time other processes had
// the processor, on a shared machine).  Under callgrind,
// give one round and --toggle-collect=namari_bench_pass to count only the
// conversion.
// Usage: convert_text MODE FILE [ROUNDS]
//   MODE: memcpy (the same bytes copied, the yardstick), sjis-lines or
//   utf8-lines (the one-line functions, a call for each line), sjis-text or
//   utf8-text (the whole-text functions, one call).
#include <namari/namari.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct pass_input {
  std::string_view text;
  std::vector<std::string_view> lines;  // the text's lines, without their LF
  std::vector<char>* out;
};

using pass_function = std::size_t (*)(const pass_input&);

std::size_t copy_text(const pass_input& in) {
  std::memcpy(in.out->data(), in.text.data(), in.text.size());
  return in.text.size();
}

template <std::size_t (*convert)(const char*, std::size_t, char*)>
std::size_t each_line(const pass_input& in) {
  std::size_t written = 0;
  for (const std::string_view line : in.lines) {
    written += convert(line.data(), line.size(), in.out->data());
  }
  return written;
}

template <std::size_t (*filter)(const char*, std::size_t, char*)>
std::size_t whole_text(const pass_input& in) {
  return filter(in.text.data(), in.text.size(), in.out->data());
}

struct mode {
  const char* name;
  pass_function pass;
};

const mode modes[] = {
    {"memcpy", copy_text},
    {"sjis-lines", each_line<namari_convert_sjis>},
    {"utf8-lines", each_line<namari_convert_utf8>},
    {"sjis-text", whole_text<namari_filter_sjis>},
    {"utf8-text", whole_text<namari_filter_utf8>},
};

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

// One pass over the text, on its own so that callgrind can count it alone.
extern "C" __attribute__((noinline)) std::size_t namari_bench_pass(pass_function pass,
                                                                   const pass_input& in) {
  return pass(in);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: convert_text MODE FILE [ROUNDS]\n");
    return 2;
  }
  const auto found = std::find_if(std::begin(modes), std::end(modes),
                                  [&](const mode& m) { return std::strcmp(m.name, argv[1]) == 0; });
  std::ifstream file(argv[2], std::ios::binary);
  if (found == std::end(modes) || !file) {
    std::fprintf(stderr, "convert_text: no mode %s or no file %s\n", argv[1], argv[2]);
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;

  pass_input in{text, {}, nullptr};
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    in.lines.push_back(in.text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char> out(NAMARI_FILTER_BOUND(text.size()));
  in.out = &out;

  double best = 1e30;
  double best_cpu = 1e30;
  std::size_t written = 0;
  for (int r = 0; r < rounds; ++r) {
    const double cpu_start = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    written = namari_bench_pass(found->pass, in);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
    best_cpu = std::min(best_cpu, cpu_seconds() - cpu_start);
  }
  const auto size = static_cast<double>(text.size());
  std::printf("%s %zu bytes in, %zu out: %.0f MB/s, %.0f MB/s in CPU time\n", found->name,
              text.size(), written, size / best / 1e6, size / best_cpu / 1e6);
  return 0;
}
