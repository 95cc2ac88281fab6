// The command line both programs take: `[OPTION]... [FILE]...`, `--`
// ending the options and `-` naming standard input.  The options: -h,
// --help, -V, --version, --print-vocabulary, --vocabulary FILE and
// --add-vocabulary FILE (each repeatable, also as --vocabulary=FILE), and
// --color[=WHEN] (or --colour).
#ifndef NAMARI_FILTER_COMMAND_LINE_H
#define NAMARI_FILTER_COMMAND_LINE_H

#include <string>
#include <string_view>
#include <vector>

namespace namari {

struct command_line {
  enum class request {
    convert,
    help,
    version,
    print_vocabulary,
    bad_option,
    missing_argument,
    bad_argument
  };
  // When replaced words are coloured: always, never, or only on a terminal.
  enum class colour { automatic, always, never };
  request what = request::convert;
  std::string bad_option;  // for bad_option, missing_argument and bad_argument: as given
  colour when = colour::automatic;
  std::vector<std::string> files;               // in order; none means standard input
  std::vector<std::string> vocabularies;        // --vocabulary: the vocabulary instead
  std::vector<std::string> added_vocabularies;  // --add-vocabulary: entries over it
};

// Reads the arguments after the program's name.  The first of a help,
// version or --print-vocabulary option or a wrong option decides what is
// asked; operands may stand before or after options.
command_line parse_command_line(const std::vector<std::string>& args);

}  // namespace namari

#endif
