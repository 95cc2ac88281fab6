#include "filter/command_line.h"

namespace namari {

command_line parse_command_line(int argc, char* const* argv) {
  command_line c;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options || arg == "-" || !arg.starts_with('-')) {
      c.files.push_back(argv[i]);
    } else if (arg == "--") {
      options = false;
    } else if (c.what == command_line::request::convert) {
      if (arg == "--help") {
        c.what = command_line::request::help;
      } else if (arg == "--version") {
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
