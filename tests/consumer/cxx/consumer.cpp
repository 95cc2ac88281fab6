// A C++ program that uses the installed library: converts each line of
// standard input, in UTF-8 or, given the argument "sjis", in Shift_JIS.
#include <namari/namari.h>

#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  const bool sjis = argc > 1 && std::string_view(argv[1]) == "sjis";
  for (std::string line; std::getline(std::cin, line);) {
    std::cout << (sjis ? namari::convert_sjis(line) : namari::convert_utf8(line)) << '\n';
  }
}
