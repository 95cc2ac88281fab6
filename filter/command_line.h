// The command line both programs take: `[-h | --help | -V | --version]
// [FILE]...`, `--` ending the options and `-` naming standard input.
#ifndef NAMARI_FILTER_COMMAND_LINE_H
#define NAMARI_FILTER_COMMAND_LINE_H

#include <string>
#include <string_view>
#include <vector>

namespace namari {

struct command_line {
  enum class request { convert, help, version, bad_option };
  request what = request::convert;
  std::string bad_option;          // for bad_option: the argument as given
  std::vector<std::string> files;  // in order; none means standard input
};

// Reads the arguments after the program's name.  The first of a help or
// version option or an unknown option decides what is asked; operands may
// stand before or after options.
command_line parse_command_line(const std::vector<std::string>& args);

}  // namespace namari

#endif
