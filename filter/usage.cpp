/*
 * Builds the help and version texts, and the program names used in messages, from one value: the
 * encoding the program works in. The names come from a single function, which the others call, so
 * a message, the usage line and the pointer to the sister program agree. Nothing is stored between
 * calls and nothing is written here; the caller gets a string or a pointer to a literal and prints
 * it.
 */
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
// Carries no line end of its own: help_text adds the LF after whichever variant is compiled in.
constexpr const char* MANUAL = "The manual page namari(1) says more.";
#endif

}  // namespace

// The result is a string literal, so it stays valid for the whole run and is not to be freed. Any
// value but sjis gives the UTF-8 program's name.
const char* name_of(encoding program) {
  return program == encoding::sjis ? "namari-sjis" : "namari";
}

const char* other_name_of(encoding program) {
  return name_of(program == encoding::sjis ? encoding::utf8 : encoding::sjis);
}

std::string help_text(encoding program) {
  const bool sjis = program == encoding::sjis;
  const std::string name = name_of(program);
  const encoding other = sjis ? encoding::utf8 : encoding::sjis;
  // The example's words in the program's encoding: コマンド, 学生 and がくせい.
  const std::string command = sjis ? "\x83\x52\x83\x7D\x83\x93\x83\x68" : "コマンド";
  // Shift_JIS words are spelled as byte escapes so that they do not depend on this source's own
  // encoding. They end up inside a quoted printf argument, so no second byte may be a backslash
  // (0x5C), as some Shift_JIS characters have.
  const std::string student = sjis ? "\x8A\x77\x90\xB6" : "学生";
  const std::string reading = sjis ? "\x82\xAA\x82\xAD\x82\xB9\x82\xA2" : "がくせい";
  // Doubled backslashes leave \t and \n visible in the help, for the shell's printf to turn into a
  // TAB and an LF.
  return "Usage: " + name + " [OPTION]... [FILE]...\n" + "Rewrite Japanese text in " +
         encoding_name(program) +
         " into a northern Japanese dialect,\n"
         "line by line, onto standard output.\n"
         "\n"
         "With no FILE, or when FILE is -, read standard input.\n"
         "\n"
         "      --vocabulary FILE      convert by FILE's entries instead of the built-in\n"
         "                             vocabulary (repeatable: the files' entries together)\n"
         "      --add-vocabulary FILE  add FILE's entries to the vocabulary in use, each\n"
         "                             replacing an entry of the same key (repeatable)\n"
         "      --print-vocabulary     write the vocabulary in use as a file and exit\n"
         "      --color[=WHEN]         show each replaced word in colour; WHEN is always,\n"
         "                             never or auto (the default: on a terminal, unless\n"
         "                             the environment variable NO_COLOR is set)\n"
         "  -h, --help                 display this help and exit\n"
         "  -V, --version              output version information and exit\n"
         "\n"
         "A vocabulary file is text in " +
         encoding_name(program) +
         ", one entry a line: KEY, a TAB, REPLACEMENT;\n"
         "lines that begin with # are skipped.  The longest key wins, so an entry\n"
         "that maps a word to itself keeps it as it is.  To keep a loanword and add\n"
         "a word over the built-in vocabulary:\n"
         "  printf '" +
         command + "\\t" + command + "\\n" + student + "\\t" + reading +
         "\\n' > mine.tsv\n"
         "  " +
         name +
         " --add-vocabulary mine.tsv < in.txt\n"
         "\n"
         "For " +
         encoding_name(other) + " text, use " + name_of(other) + ".\n" + MANUAL + "\n";
}

std::string version_text(encoding program) {
  // The name becomes a std::string first because + cannot join two char pointers.
  return std::string(name_of(program)) + " " + NAMARI_VERSION +
         "\n"
         "Copyright (C) 2026 the namari developers\n"
         "License MIT: the MIT License <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace namari
