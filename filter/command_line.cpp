#include "filter/command_line.h"

namespace namari {

command_line parse_command_line(const std::vector<std::string>& args) {
  command_line c;
  bool options = true;
  for (const std::string& arg : args) {
    if (!options || arg == "-" || !arg.starts_with('-')) {
      c.files.push_back(arg);
    } else if (arg == "--") {
      options = false;
    } else if (c.what == command_line::request::convert) {
      if (arg == "-h" || arg == "--help") {
        c.what = command_line::request::help;
      } else if (arg == "-V" || arg == "--version") {
        c.what = command_line::request::version;
      } else {
        c.what = command_line::request::bad_option;
        c.bad_option = arg;
      }
    }
  }
  return c;
}

}  // namespace namari
