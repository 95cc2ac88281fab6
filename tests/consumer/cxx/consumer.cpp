// A C++ program that uses the installed library: converts each line of
// standard input, in UTF-8 or, given the argument "sjis", in Shift_JIS;
// given "text" or "sjis-text", the whole input at once, as namari or
// namari-sjis would.  Given "version", prints the library's version.
#include <namari/namari.h>

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "version") {
    std::cout << namari_version() << '\n';
    return 0;
  }
  if (mode == "text" || mode == "sjis-text") {
    const std::string text(std::istreambuf_iterator<char>(std::cin), {});
    std::cout << (mode == "text" ? namari::filter_utf8(text) : namari::filter_sjis(text));
    return 0;
  }
  for (std::string line; std::getline(std::cin, line);) {
    std::cout << (mode == "sjis" ? namari::convert_sjis(line) : namari::convert_utf8(line)) << '\n';
  }
}
