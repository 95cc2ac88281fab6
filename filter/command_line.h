// The command line both programs take: `[--help | --version] [FILE]...`,
// `--` ending the options and `-` naming standard input.
#ifndef NAMARI_FILTER_COMMAND_LINE_H
#define NAMARI_FILTER_COMMAND_LINE_H

#include <string_view>
#include <vector>

namespace namari {

struct command_line {
  enum class request { convert, help, version, bad_option };
  request what = request::convert;
  std::string_view bad_option;     // for bad_option: the argument as given
  std::vector<const char*> files;  // in order; none means standard input
};

// Reads argv[1, argc).  The first of --help, --version or an unknown option
// decides what is asked; operands may stand before or after options.
command_line parse_command_line(int argc, char* const* argv);

}  // namespace namari

#endif
