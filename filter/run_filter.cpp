#include "filter/run_filter.h"

#include <namari/version.h>

#include <cstdio>
#include <string>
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

void report(encoding program, std::string_view what, std::string_view reason) {
  std::fprintf(stderr, "%s: %.*s: %.*s\n", name_of(program), static_cast<int>(what.size()),
               what.data(), static_cast<int>(reason.size()), reason.data());
}

void report(encoding program, std::string_view what, int error) {
  report(program, what, error_text(error));
}

// An input that is standard output's own file, with bytes left to read,
// would come to read what the program writes into it: appended after them
// (`namari f >> f`), written after what an earlier input gave
// (`namari g f > f`), or written over them (`namari f 1<>f`), where a
// text that grows as it is converted outruns its reading.  Any of these
// may never end, so such an input is refused before anything is read from
// it; one at its end reads nothing and is let be (`namari f > f`, whose f
// the shell has emptied).  Output held back is written first, so that the
// file is as long as it will be when reading would begin.
outcome check_not_output(encoding program, std::string_view name, byte_source& in,
                         line_output& out) {
  if (!is_output_file(in)) {
    return outcome::done;
  }
  if (!out.flush()) {
    return outcome::write_failed;
  }
  if (has_bytes_left(in)) {
    report(program, name, "input file is output file");
    return outcome::read_failed;
  }
  return outcome::done;
}

// Converts one input, named `name` in messages, and reports a failure to
// read it.
outcome convert_source(encoding program, std::string_view name, byte_source& in, line_output& out) {
  outcome result = check_not_output(program, name, in, out);
  if (result != outcome::done) {
    return result;
  }
  result = convert_input(program, in, out);
  if (result == outcome::read_failed) {
    report(program, name, in.error());
  }
  return result;
}

// Converts the file named, or standard input for "-", and reports an input
// that cannot be opened.
outcome convert_file(encoding program, const char* file, byte_source& standard_input,
                     line_output& out) {
  if (std::string_view(file) == "-") {
    return convert_source(program, "standard input", standard_input, out);
  }
  file_source named(file);
  if (!named.opened()) {
    report(program, file, named.error());
    return outcome::read_failed;
  }
  return convert_source(program, file, named, out);
}

// Writes `text`, lines ending in LF, to standard output with the
// platform's line ends.
int show(encoding program, std::string_view text) {
  const standard_io io = open_standard_io(program);
  std::string shown;
  for (const char c : text) {
    if (c == '\n') {
      shown += TEXT_LINE_END;
    } else {
      shown += c;
    }
  }
  if (!io.out.write(shown.data(), shown.size())) {
    report(program, "write error", io.out.error());
    return 1;
  }
  return 0;
}

int help(encoding program) {
  const std::string name = name_of(program);
  return show(program, "Usage: " + name +
                           " [FILE]...\n"
                           "Rewrite Japanese text in " +
                           (program == encoding::sjis ? "Shift_JIS" : "UTF-8") +
                           " into a northern Japanese dialect.\n"
                           "Each FILE is converted in turn onto standard output; with no FILE, or\n"
                           "when FILE is -, standard input.\n"
                           "\n"
                           "  --help     show this help and exit\n"
                           "  --version  show the version and exit\n"
                           "\n"
                           "The manual page namari(1) says more.\n");
}

int version(encoding program) {
  return show(program, std::string(name_of(program)) + " " + NAMARI_VERSION + "\n");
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
