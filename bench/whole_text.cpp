// One call of namari_filter_utf8 on a whole text, timed as bench/wasm.mjs
// times the WebAssembly module in Node: the median wall time of a number of
// rounds.  Writes the converted text to OUT, for the two to be compared.
// Usage: whole_text TEXT ROUNDS OUT
#include <namari/namari.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: whole_text TEXT ROUNDS OUT\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string out(NAMARI_FILTER_BOUND(text.size()), '\0');
  std::vector<double> ms;
  std::size_t written = 0;
  for (int round = std::atoi(argv[2]); round > 0; --round) {
    const auto start = std::chrono::steady_clock::now();
    written = namari_filter_utf8(text.data(), text.size(), out.data());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  std::ofstream(argv[3], std::ios::binary).write(out.data(), static_cast<std::streamsize>(written));
  std::printf("%.3f\n", ms[ms.size() / 2]);
  return in && !ms.empty() ? 0 : 1;
}
