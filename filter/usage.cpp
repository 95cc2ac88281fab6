#include "filter/usage.h"

#include <namari/version.h>

namespace namari {
namespace {

const char* encoding_name(encoding program) {
  return program == encoding::sjis ? "Shift_JIS" : "UTF-8";
}

// Where the whole manual is: a manual page, or on Windows, which has none,
// the README.
#ifdef _WIN32
constexpr const char* MANUAL = "The README (README.md in namari's sources) says more.";
#else
constexpr const char* MANUAL = "The manual page namari(1) says more.";
#endif

}  // namespace

const char* name_of(encoding program) {
  return program == encoding::sjis ? "namari-sjis" : "namari";
}

const char* other_name_of(encoding program) {
  return name_of(program == encoding::sjis ? encoding::utf8 : encoding::sjis);
}

std::string help_text(encoding program) {
  const std::string name = name_of(program);
  const encoding other = program == encoding::sjis ? encoding::utf8 : encoding::sjis;
  return "Usage: " + name + " [OPTION]... [FILE]...\n" + "Rewrite Japanese text in " +
         encoding_name(program) +
         " into a northern Japanese dialect,\n"
         "line by line, onto standard output.\n"
         "\n"
         "With no FILE, or when FILE is -, read standard input.\n"
         "\n"
         "  -h, --help     display this help and exit\n"
         "  -V, --version  output version information and exit\n"
         "\n"
         "For " +
         encoding_name(other) + " text, use " + name_of(other) + ".\n" + MANUAL + "\n";
}

std::string version_text(encoding program) {
  return std::string(name_of(program)) + " " + NAMARI_VERSION +
         "\n"
         "Copyright (C) 2026 the namari developers\n"
         "License MIT: the MIT License <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace namari
