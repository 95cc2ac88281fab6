// Raw byte I/O under the stream layer: sources to read from and a sink to
// write to.  The platform's own file (io_posix.cpp, io_windows.cpp) makes
// them for the process's standard streams and for named files; tests make
// them over memory.
#ifndef NAMARI_FILTER_IO_H
#define NAMARI_FILTER_IO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/text_rules.h"

namespace namari {

class byte_source {
 public:
  virtual ~byte_source() = default;
  // The platform's descriptor or handle under the source, or -1 for one
  // that has none (memory).
  std::intptr_t handle() const { return handle_; }
  // Reads up to n bytes: returns how many (more than 0), 0 at the end of
  // the input, or -1 when the read failed, with the reason in error().
  virtual std::ptrdiff_t read(char* buf, std::size_t n) = 0;
  // The system's error code for the last failure, for error_text().
  int error() const { return error_; }

 protected:
  explicit byte_source(std::intptr_t handle = -1) : handle_(handle) {}

  std::intptr_t handle_;
  int error_ = 0;
};

class byte_sink {
 public:
  virtual ~byte_sink() = default;
  // Writes all n bytes, or returns false with the reason in error().
  virtual bool write(const char* buf, std::size_t n) = 0;
  int error() const { return error_; }

 protected:
  int error_ = 0;
};

// A file named on the command line, open for reading while the object
// lives.
class file_source : public byte_source {
 public:
  // Opens `path` (in UTF-8 on Windows); when that fails, opened() is false
  // and error() says why.
  explicit file_source(const char* path);
  ~file_source() override;
  file_source(const file_source&) = delete;
  file_source& operator=(const file_source&) = delete;

  bool opened() const { return opened_; }
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  bool opened_;
};

// The process's standard input and output.  `interactive` when standard
// output is a terminal or console, which is answered line by line.
struct standard_io {
  byte_source& in;
  byte_sink& out;
  bool interactive;
};

// Sets up the standard streams once, at start.  A console that takes and
// shows characters rather than bytes (Windows) is read and written in the
// program's encoding.
standard_io open_standard_io(encoding program);

// Readies standard output for the escapes that colour text, and says
// whether it takes them: a Windows console only in its virtual-terminal
// mode, which this sets until the program ends; a terminal, file or pipe
// elsewhere passes them on as they are.
bool ready_for_escapes(const standard_io& io);

// The arguments after the program's name.  On Windows they are read from
// the wide-character command line and given in UTF-8, so that a file name
// of any characters reaches the program whatever the ANSI code page.
std::vector<std::string> program_arguments(int argc, char** argv);

// Writes a message, lines ending in LF, to standard error as the platform
// shows text: a Windows console gets its characters from UTF-8, whatever
// its code page, and anything else UTF-8 with CR LF.
void write_message(std::string_view text);

// Whether `in` is a terminal or console, where a user types.
bool is_terminal(const byte_source& in);

// Whether `in` is the regular file that standard output writes to.
bool is_output_file(const byte_source& in);

// The bytes of `in`, a regular file, past its offset, into `left`; false
// when `in` is no regular file or they cannot be told.
bool bytes_left(const byte_source& in, std::uint64_t& left);

// Whether `in`, a regular file, has bytes past its offset still to read;
// true when that cannot be told.
inline bool has_bytes_left(const byte_source& in) {
  std::uint64_t left = 0;
  return !bytes_left(in, left) || left > 0;
}

// The bytes of `in` still to read when it is a regular file, else 0: a
// hint for the room to make, for a file may change while it is read.
inline std::uint64_t size_hint(const byte_source& in) {
  std::uint64_t left = 0;
  return bytes_left(in, left) ? left : 0;
}

// The line end of the text the program shows of its own (help, version,
// messages), as the platform's text has it.
#ifdef _WIN32
inline constexpr std::string_view TEXT_LINE_END = "\r\n";
#else
inline constexpr std::string_view TEXT_LINE_END = "\n";
#endif

// `text`, lines ending in LF, with TEXT_LINE_END.
inline std::string with_line_ends(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') {
      lines += TEXT_LINE_END;
    } else {
      lines += c;
    }
  }
  return lines;
}

// The system's description of an error code, without a line end, in
// UTF-8 on Windows.
std::string error_text(int code);

}  // namespace namari

#endif
