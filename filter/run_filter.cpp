#include "filter/run_filter.h"

#include <namari/version.h>

#include <cstdio>
#include <string_view>

#include "filter/command_line.h"
#include "filter/io.h"
#include "filter/line_loop.h"
#include "filter/line_output.h"

namespace namari {
namespace {

// The process's memory for the whole run, the same whatever the input: the
// line loop's buffers, sized for the larger rules, and the output block.
line_buffers<UNIX_LINE_BUFFER_SIZE> lines;
char output_block[UNIX_BLOCK_SIZE];

static_assert(LINE_BUFFER_SIZE <= UNIX_LINE_BUFFER_SIZE);
static_assert(DOS_BLOCK_SIZE <= sizeof output_block);

const char* name_of(encoding program) {
  return program == encoding::sjis ? "namari-sjis" : "namari";
}

enum class outcome { done, read_failed, write_failed };

// Converts one input to its end, as if it alone were standard input.
outcome convert_input(encoding program, byte_source& in, line_output& out) {
  line_loop loop(program, lines);
  std::ptrdiff_t got = 0;
  while (!loop.ended()) {
    const std::span<char> space = loop.space();
    got = in.read(space.data(), space.size());
    if (got <= 0) {
      break;
    }
    if (!out.put(loop.take(static_cast<std::size_t>(got)))) {
      return outcome::write_failed;
    }
  }
  // After a failed read the line read so far is still converted.
  if (!out.put(loop.finish())) {
    return outcome::write_failed;
  }
  return got < 0 ? outcome::read_failed : outcome::done;
}

void report(encoding program, std::string_view what, int error) {
  std::fprintf(stderr, "%s: %.*s: %s\n", name_of(program), static_cast<int>(what.size()),
               what.data(), error_text(error).c_str());
}

// Converts the file named, or standard input for "-", and reports an input
// that cannot be opened or read.
outcome convert_file(encoding program, const char* file, byte_source& standard_input,
                     line_output& out) {
  if (std::string_view(file) == "-") {
    const outcome result = convert_input(program, standard_input, out);
    if (result == outcome::read_failed) {
      report(program, "standard input", standard_input.error());
    }
    return result;
  }
  file_source named(file);
  if (!named.opened()) {
    report(program, file, named.error());
    return outcome::read_failed;
  }
  const outcome result = convert_input(program, named, out);
  if (result == outcome::read_failed) {
    report(program, file, named.error());
  }
  return result;
}

int help(encoding program) {
  const char* name = name_of(program);
  std::printf(
      "Usage: %s [FILE]...\n"
      "Rewrite Japanese text in %s into a northern Japanese dialect.\n"
      "Each FILE is converted in turn onto standard output; with no FILE, or\n"
      "when FILE is -, standard input.\n"
      "\n"
      "  --help     show this help and exit\n"
      "  --version  show the version and exit\n"
      "\n"
      "The manual page namari(1) says more.\n",
      name, program == encoding::sjis ? "Shift_JIS" : "UTF-8");
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int version(encoding program) {
  std::printf("%s %s\n", name_of(program), NAMARI_VERSION);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int bad_option(encoding program, std::string_view option) {
  std::fprintf(stderr, "%s: unknown option '%.*s'\nTry '%s --help'.\n", name_of(program),
               static_cast<int>(option.size()), option.data(), name_of(program));
  return 2;
}

}  // namespace

int run_filter(encoding program, int argc, char** argv) {
  command_line command = parse_command_line(argc, argv);
  switch (command.what) {
    case command_line::request::help:
      return help(program);
    case command_line::request::version:
      return version(program);
    case command_line::request::bad_option:
      return bad_option(program, command.bad_option);
    case command_line::request::convert:
      break;
  }
  if (command.files.empty()) {
    command.files.push_back("-");
  }
  const standard_io io = open_standard_io(program);
  // A terminal gets each line as soon as it is converted.
  line_output out(io.out, {output_block, io.interactive ? 0 : text_rules_of(program).output_size});
  int status = 0;
  for (const char* file : command.files) {
    const outcome result = convert_file(program, file, io.in, out);
    if (result == outcome::write_failed) {
      report(program, "write error", out.error());
      return 1;
    }
    if (result == outcome::read_failed) {
      status = 1;
    }
  }
  if (!out.flush()) {
    report(program, "write error", out.error());
    return 1;
  }
  return status;
}

}  // namespace namari
