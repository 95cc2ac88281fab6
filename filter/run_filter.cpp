#include "filter/run_filter.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "filter/command_line.h"
#include "filter/converted_output.h"
#include "filter/io.h"
#include "filter/line_output.h"
#include "filter/text_guess.h"
#include "filter/usage.h"
#include "filter/vocabulary_files.h"
#include "libnamari/implementation.h"
#include "libnamari/line_loop.h"
#include "libnamari/vocabulary_object.h"

namespace namari {
namespace {

// The process's memory for the whole run, the same whatever the input: the
// line loop's buffers, sized for the larger rules, and the output block.
line_buffers<UNIX_LINE_BUFFER_SIZE> lines;
char output_block[UNIX_BLOCK_SIZE];

static_assert(LINE_BUFFER_SIZE <= UNIX_LINE_BUFFER_SIZE);
static_assert(DOS_BLOCK_SIZE <= sizeof output_block);

// The converter over the vocabulary in use, set once, before any input is
// read.
text_converter converter = converter_of(encoding::utf8);

// Each replaced word in green, as diff colours what was added, when the
// output is coloured.
constexpr replacement_marks COLOUR{"\x1b[32m", "\x1b[m"};

enum class outcome { done, read_failed, write_failed };

void report(encoding program, std::string_view what, std::string_view reason) {
  write_message(std::string(name_of(program)) + ": " + std::string(what) + ": " +
                std::string(reason) + "\n");
}

void report(encoding program, std::string_view what, int error) {
  report(program, what, error_text(error));
}

// Says so when an input looks like the other program's text; the output
// stays what it is.
void tell_guess(encoding program, std::string_view name, const text_guess& guess) {
  if (guess.other_text()) {
    write_message(std::string(name_of(program)) + ": " + std::string(name) + " looks like " +
                  (program == encoding::sjis ? "UTF-8" : "Shift_JIS") +
                  " text: " + other_name_of(program) + " converts it\n");
  }
}

// A regular file's lines are written by a second thread, in batches; any
// other input's by the thread that reads them, for a read from a pipe or
// a terminal may wait for ever, and a failed write must not wait with it.
converted_output::mode how_to_hand_on(const byte_source& in) {
  std::uint64_t left = 0;
  return bytes_left(in, left) ? converted_output::mode::batched : converted_output::mode::now;
}

// Takes the bytes just read: converted here, or as read where the
// output's second thread is to convert them.
bool take_read(line_loop& loop, std::size_t got, converted_output& out) {
  loop.convert_into(out.next());
  if (!out.converts_later()) {
    return out.put(loop.take(got));
  }
  bool converted = false;
  const std::string_view piece = loop.take_unconverted(got, converted);
  return converted ? out.put(piece) : out.put_lines(piece);
}

// Converts one input to its end, as if it alone were standard input, and
// tells once whether it looks like the other program's text: when the
// first bytes that make the guess have passed, or at the input's end.
// Typed input is not second-guessed.
outcome convert_input(encoding program, std::string_view name, byte_source& in,
                      converted_output& out) {
  if (!out.hand_on(how_to_hand_on(in))) {
    return outcome::write_failed;
  }
  // Each piece is converted into the memory the output gives just then.
  line_loop loop(converter, text_rules_of(program), lines.line, nullptr);
  text_guess guess(program);
  bool told = is_terminal(in);
  std::ptrdiff_t got = 0;
  while (!loop.ended()) {
    const std::span<char> space = loop.space();
    got = in.read(space.data(), space.size());
    if (got <= 0) {
      break;
    }
    if (!told) {
      // Bytes after the end of a DOS text are not its text.
      guess.see(
          text_of_read(text_rules_of(program), {space.data(), static_cast<std::size_t>(got)}));
      if (guess.settled()) {
        if (!out.settle()) {
          return outcome::write_failed;
        }
        tell_guess(program, name, guess);
        told = true;
      }
    }
    if (!take_read(loop, static_cast<std::size_t>(got), out)) {
      return outcome::write_failed;
    }
  }
  if (!told) {
    if (!out.settle()) {
      return outcome::write_failed;
    }
    tell_guess(program, name, guess);
  }
  // After a failed read the line read so far is still converted.
  loop.convert_into(out.next());
  if (!out.put(loop.finish())) {
    return outcome::write_failed;
  }
  return got < 0 ? outcome::read_failed : outcome::done;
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
                         converted_output& out) {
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
// read it after the output before it.
outcome convert_source(encoding program, std::string_view name, byte_source& in,
                       converted_output& out) {
  outcome result = check_not_output(program, name, in, out);
  if (result != outcome::done) {
    return result;
  }
  result = convert_input(program, name, in, out);
  if (result == outcome::read_failed) {
    if (!out.settle()) {
      return outcome::write_failed;
    }
    report(program, name, in.error());
  }
  return result;
}

// Converts the file named, or standard input for "-", and reports an input
// that cannot be opened.
outcome convert_file(encoding program, const std::string& file, byte_source& standard_input,
                     converted_output& out) {
  if (file == "-") {
    return convert_source(program, "standard input", standard_input, out);
  }
  file_source named(file.c_str());
  if (!named.opened()) {
    if (!out.settle()) {
      return outcome::write_failed;
    }
    report(program, file, named.error());
    return outcome::read_failed;
  }
  return convert_source(program, file, named, out);
}

// Writes `text`, lines ending in LF, to standard output as the platform's
// text.
int show(encoding program, std::string_view text) {
  const standard_io io = open_standard_io(program);
  const std::string shown = with_line_ends(text);
  if (!io.out.write(shown.data(), shown.size())) {
    report(program, "write error", io.out.error());
    return 1;
  }
  return 0;
}

// What is wrong with the command line, for its message.
std::string fault_of(command_line::request what, const std::string& option) {
  if (what == command_line::request::bad_option) {
    return "unknown option '" + option + "'";
  }
  if (what == command_line::request::missing_argument) {
    return "a FILE must follow '" + option + "'";
  }
  return option + ": WHEN must be always, never or auto";
}

int bad_option(encoding program, command_line::request what, const std::string& option) {
  const std::string name = name_of(program);
  write_message(name + ": " + fault_of(what, option) + "\nTry '" + name + " --help'.\n");
  return 2;
}

// Whether replaced words are coloured: always, or by default when standard
// output is a terminal and NO_COLOR is unset or empty, and then only where
// the output takes the escapes.
bool coloured(const command_line& command, const standard_io& io) {
  const char* no_colour = std::getenv("NO_COLOR");
  const bool wanted = command.when == command_line::colour::always ||
                      (command.when == command_line::colour::automatic && io.interactive &&
                       (no_colour == nullptr || *no_colour == '\0'));
  return wanted && ready_for_escapes(io);
}

// Whether the kernel NAMARI_KERNEL names, if any, runs here; if not, says
// so with the names of those that do.  A run on another kernel than the
// one asked for would pass for a run on it.
bool kernel_runs_here(encoding program) {
  const std::string_view unmet = unmet_kernel_request();
  if (unmet.empty()) {
    return true;
  }
  std::string kernels;
  for (const implementation* i : runnable_implementations()) {
    kernels += (kernels.empty() ? "" : ", ") + std::string(i->name);
  }
  write_message(std::string(name_of(program)) + ": NAMARI_KERNEL=" + std::string(unmet) +
                ": not a kernel this processor runs (" + kernels + ")\n");
  return false;
}

// Writes the vocabulary in use as a file.
int print(encoding program, const namari_vocabulary* vocabulary) {
  const standard_io io = open_standard_io(program);
  if (!print_vocabulary(vocabulary, io.out)) {
    report(program, "write error", io.out.error());
    return 1;
  }
  return 0;
}

}  // namespace

int run_filter(encoding program, int argc, char** argv) {
  command_line command = parse_command_line(program_arguments(argc, argv));
  switch (command.what) {
    case command_line::request::help:
      return show(program, help_text(program));
    case command_line::request::version:
      return show(program, version_text(program));
    case command_line::request::bad_option:
    case command_line::request::missing_argument:
    case command_line::request::bad_argument:
      return bad_option(program, command.what, command.bad_option);
    case command_line::request::print_vocabulary:
    case command_line::request::convert:
      break;
  }
  // The vocabulary is read before any input, and a fault in it stops
  // everything: nothing is converted and nothing written.
  vocabulary_files vocabulary;
  if (!vocabulary.load(program, command)) {
    return 2;
  }
  if (command.what == command_line::request::print_vocabulary) {
    return print(program, vocabulary.in_use());
  }
  if (!kernel_runs_here(program)) {
    return 2;
  }
  const standard_io io = open_standard_io(program);
  converter = converter_of(vocabulary.in_use());
  // Colour goes through the converter that can mark its replacements,
  // leaving the plain one as it is.
  if (coloured(command, io)) {
    if (const runtime_vocabulary* v = runtime_of(vocabulary.in_use())) {
      converter = text_converter(*v, COLOUR);
    }
  }
  // Where the line loop puts its output: lines.converted, or a buffer of
  // the vocabulary's growth times the line buffer.  Left unfilled: the
  // line loop writes each byte before it is read, and pages of it that a
  // short input never reaches are never touched.
  std::span<char> converted = lines.converted;
  std::unique_ptr<char[]> grown;
  if (converter.growth() > DIALECT_MAX_GROWTH) {
    const std::size_t size = converter.growth() * UNIX_LINE_BUFFER_SIZE + 2;
    grown.reset(new (std::nothrow) char[size]);
    if (!grown) {
      write_message(std::string(name_of(program)) + ": out of memory\n");
      return 2;
    }
    converted = {grown.get(), size};
  }
  if (command.files.empty()) {
    command.files.emplace_back("-");
  }
  // A terminal gets each line as soon as it is converted.
  line_output blocks(io.out,
                     {output_block, io.interactive ? 0 : text_rules_of(program).output_size});
  // The UTF-8 program may write a regular file's conversion from a second
  // thread, which converts part of it too, so that reading and converting
  // go on meanwhile; without the memory for it, one thread does it all.
  // The Shift_JIS program keeps to one, reading and writing 512 bytes in
  // turn.
  std::unique_ptr<char[]> slots;
  std::size_t slots_size = 0;
  if (program == encoding::utf8 && !io.interactive) {
    slots_size = converted_output::slots_size(converted.size());
    slots.reset(new (std::nothrow) char[slots_size]);
    slots_size = slots ? slots_size : 0;
  }
  converted_output out(blocks, converted, {slots.get(), slots_size}, converter,
                       text_rules_of(program));
  int status = 0;
  for (const std::string& file : command.files) {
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
