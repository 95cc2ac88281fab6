/*
 * Turns the arguments into one command_line in a single pass from left to right. File names and
 * settings are gathered as they are met, while a request other than convert goes through `decide`,
 * which keeps the first. Nothing is opened or printed here: a wrong option is only recorded, and
 * the scan goes on to the end.
 */
#include "filter/command_line.h"

#include <string_view>

namespace namari {
namespace {

// Whether `arg` is the option, as --option or --option=FILE.
bool is_option(std::string_view option, std::string_view arg) {
  // Past the equality test, an arg that starts with option is longer than it, so the index is in
  // range. --colour=never fails for --color, having 'u' there.
  return arg == option || (arg.starts_with(option) && arg[option.size()] == '=');
}

// The WHEN of --color=WHEN; false for another word.
bool colour_of(std::string_view when, command_line::colour& c) {
  if (when == "always") {
    c = command_line::colour::always;
  } else if (when == "never") {
    c = command_line::colour::never;
  } else if (when == "auto") {
    c = command_line::colour::automatic;
  } else {
    return false;
  }
  return true;
}

}  // namespace

command_line parse_command_line(const std::vector<std::string>& args) {
  command_line c;
  bool options = true;
  const auto decide = [&c](command_line::request r, const std::string& arg) {
    if (c.what == command_line::request::convert) {
      c.what = r;
      c.bad_option = arg;
    }
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options || arg == "-" || !arg.starts_with('-')) {
      c.files.push_back(arg);
    } else if (arg == "--") {
      options = false;
    } else if (is_option("--vocabulary", arg) || is_option("--add-vocabulary", arg)) {
      // is_option let only two names through, so this prefix tells them apart.
      auto& files = arg.starts_with("--add") ? c.added_vocabularies : c.vocabularies;
      const std::size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        files.push_back(arg.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, even -- or -h, and the loop then
        // skips it.
        files.push_back(args[++i]);
      } else {
        decide(command_line::request::missing_argument, arg);
      }
    } else if (is_option("--color", arg) || is_option("--colour", arg)) {
      const std::size_t equals = arg.find('=');
      if (equals == std::string::npos) {
        // A bare --color undoes an earlier --color=always.
        c.when = command_line::colour::automatic;
      } else if (!colour_of(std::string_view(arg).substr(equals + 1), c.when)) {
        decide(command_line::request::bad_argument, arg);
      }
    } else if (arg == "-h" || arg == "--help") {
      decide(command_line::request::help, {});
    } else if (arg == "-V" || arg == "--version") {
      decide(command_line::request::version, {});
    } else if (arg == "--print-vocabulary") {
      decide(command_line::request::print_vocabulary, {});
    } else {
      decide(command_line::request::bad_option, arg);
    }
  }
  return c;
}

}  // namespace namari
