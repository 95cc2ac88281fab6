// Standard input and output on Windows.  Files and pipes are read and
// written as raw bytes through their handles, with no C-runtime text
// translation, so that the program's own text rules apply exactly once.  A
// console takes and shows characters, not bytes: it is read and written in
// UTF-16 and converted from and to the program's code page, whatever code
// page the console itself is set to.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "filter/io.h"

namespace namari {
namespace {

// The most bytes handed to a single ReadFile or WriteFile.
constexpr DWORD MOST_PER_CALL = 1 << 30;

// Reads from a file or pipe; returns what byte_source::read does, with the
// reason in `error`.
std::ptrdiff_t read_handle(HANDLE handle, char* buf, std::size_t n, int& error) {
  DWORD got = 0;
  if (ReadFile(handle, buf, static_cast<DWORD>(std::min<std::size_t>(n, MOST_PER_CALL)), &got,
               nullptr)) {
    return got;
  }
  const DWORD code = GetLastError();
  if (code == ERROR_BROKEN_PIPE) {
    return 0;  // the writer closed its end of the pipe: the end of the input
  }
  error = static_cast<int>(code);
  return -1;
}

HANDLE handle_of(const byte_source& source) {
  return reinterpret_cast<HANDLE>(source.handle());
}

class handle_source : public byte_source {
 public:
  explicit handle_source(HANDLE handle) : byte_source(reinterpret_cast<std::intptr_t>(handle)) {}

  std::ptrdiff_t read(char* buf, std::size_t n) override {
    return read_handle(handle_of(*this), buf, n, error_);
  }
};

// A reader of standard output that has gone away ends the program at once
// and quietly, with status 1, as SIGPIPE ends it on POSIX.
[[noreturn]] void reader_gone() {
  ExitProcess(1);
}

// Windows reports a pipe closed by its reader as ERROR_NO_DATA or
// ERROR_BROKEN_PIPE; Wine, on a Unix pipe, as ERROR_PIPE_NOT_CONNECTED.
bool is_reader_gone(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

class handle_sink : public byte_sink {
 public:
  explicit handle_sink(HANDLE handle) : handle_(handle) {}

  bool write(const char* buf, std::size_t n) override {
    while (n > 0) {
      DWORD put = 0;
      if (!WriteFile(handle_, buf, static_cast<DWORD>(std::min<std::size_t>(n, MOST_PER_CALL)),
                     &put, nullptr)) {
        const DWORD error = GetLastError();
        if (is_reader_gone(error)) {
          reader_gone();
        }
        error_ = static_cast<int>(error);
        return false;
      }
      buf += put;
      n -= put;
    }
    return true;
  }

 private:
  HANDLE handle_;
};

// Characters typed at the console, in the program's code page.  Each
// ReadConsoleW gives at most a line; what it gives is handed out in pieces
// as the reader asks.  Ctrl-Z comes through as the SUB character.
class console_source : public byte_source {
 public:
  console_source(HANDLE handle, UINT code_page)
      : byte_source(reinterpret_cast<std::intptr_t>(handle)), code_page_(code_page) {}

  std::ptrdiff_t read(char* buf, std::size_t n) override {
    if (next_ == size_) {
      const std::ptrdiff_t got = refill();
      if (got <= 0) {
        return got;
      }
    }
    const std::size_t take = std::min(n, size_ - next_);
    std::copy_n(bytes_ + next_, take, buf);
    next_ += take;
    return static_cast<std::ptrdiff_t>(take);
  }

 private:
  static constexpr DWORD WIDE_SIZE = 256;  // one typed line, or a good part of it
  static constexpr wchar_t CTRL_Z = 0x1A;

  // Reads what the console has next and converts it.  A high surrogate
  // that ends a read is held back for its partner, which the next read
  // brings.
  std::ptrdiff_t refill() {
    for (;;) {
      DWORD got = 0;
      if (!ReadConsoleW(handle_of(*this), wide_ + held_, WIDE_SIZE - held_, &got, nullptr)) {
        error_ = static_cast<int>(GetLastError());
        return -1;
      }
      // Ctrl-Z at the start of a line is the console's own end of input,
      // whatever the program's text rules make of a SUB elsewhere.  A long
      // line comes in several reads, so the start of a read is not always
      // the start of a line.
      if (got == 0 || (line_start_ && held_ == 0 && wide_[0] == CTRL_Z)) {
        return 0;
      }
      DWORD count = held_ + got;
      held_ = IS_HIGH_SURROGATE(wide_[count - 1]) ? 1 : 0;
      count -= held_;
      int size = 0;
      if (count > 0) {
        line_start_ = wide_[count - 1] == L'\n';
        size = WideCharToMultiByte(code_page_, 0, wide_, static_cast<int>(count), bytes_,
                                   sizeof bytes_, nullptr, nullptr);
        if (size == 0) {
          error_ = static_cast<int>(GetLastError());
          return -1;
        }
      }
      if (held_ == 1) {
        wide_[0] = wide_[count];
      }
      if (size > 0) {
        size_ = static_cast<std::size_t>(size);
        next_ = 0;
        return size;
      }
    }
  }

  UINT code_page_;
  wchar_t wide_[WIDE_SIZE];
  DWORD held_ = 0;
  bool line_start_ = true;  // the next unit read starts a line
  // A UTF-16 unit becomes at most 3 bytes (UTF-8) or 2 (code page 932).
  char bytes_[3 * WIDE_SIZE];
  std::size_t size_ = 0;
  std::size_t next_ = 0;
};

// The length of the front of s that does not end inside a character of
// the code page: a character is converted whole or not yet.
std::size_t whole_characters(const char* s, std::size_t n, UINT code_page) {
  if (code_page == CP_UTF8) {
    std::size_t start = n;  // the last character's first byte
    while (start > 0 && n - start < 4 &&
           (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80) {
      --start;
    }
    if (start == 0) {
      return n;
    }
    const auto lead = static_cast<unsigned char>(s[start - 1]);
    const std::size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return n - (start - 1) < width ? start - 1 : n;
  }
  std::size_t i = 0;
  while (i < n) {
    if (IsDBCSLeadByteEx(code_page, static_cast<BYTE>(s[i]))) {
      if (i + 1 == n) {
        return i;
      }
      ++i;
    }
    ++i;
  }
  return n;
}

// Text shown at the console: the program's bytes converted to UTF-16, a
// bounded chunk at a time, each chunk ending between characters.
class console_sink : public byte_sink {
 public:
  console_sink(HANDLE handle, UINT code_page) : handle_(handle), code_page_(code_page) {}

  bool write(const char* buf, std::size_t n) override {
    while (n > 0) {
      std::size_t take = std::min<std::size_t>(n, CHUNK);
      if (take < n) {
        take = std::max<std::size_t>(whole_characters(buf, take, code_page_), 1);
      }
      // Each byte gives at most one UTF-16 unit.
      const int count = MultiByteToWideChar(code_page_, 0, buf, static_cast<int>(take), wide_,
                                            static_cast<int>(CHUNK));
      if (count == 0 || !write_wide(count)) {
        error_ = static_cast<int>(GetLastError());
        return false;
      }
      buf += take;
      n -= take;
    }
    return true;
  }

 private:
  static constexpr std::size_t CHUNK = 1024;

  bool write_wide(int count) {
    for (const wchar_t* w = wide_; count > 0;) {
      DWORD put = 0;
      if (!WriteConsoleW(handle_, w, static_cast<DWORD>(count), &put, nullptr) || put == 0) {
        return false;
      }
      w += put;
      count -= static_cast<int>(put);
    }
    return true;
  }

  HANDLE handle_;
  UINT code_page_;
  wchar_t wide_[CHUNK];
};

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

std::wstring wide_from_utf8(std::string_view text) {
  std::wstring wide(text.size(), L'\0');  // a byte gives at most one UTF-16 unit
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(n, 0)));
  return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
  std::string text(3 * wide.size(), '\0');  // a UTF-16 unit gives at most 3 bytes
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    text.data(), static_cast<int>(text.size()), nullptr, nullptr);
  text.resize(static_cast<std::size_t>(std::max(n, 0)));
  return text;
}

UINT code_page_of(encoding program) {
  return program == encoding::sjis ? 932 : CP_UTF8;
}

// A file is known by its volume's serial number and its index on the
// volume.  Wine cannot tell these for a handle made from a descriptor it
// inherited (a redirection by a Unix shell): GetFileInformationByHandle
// fails, and the 128-bit file ID comes with volume 0, which is then taken
// to be any volume.
bool same_file(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x{};
  BY_HANDLE_FILE_INFORMATION y{};
  if (GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y)) {
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
  }
  FILE_ID_INFO p{};
  FILE_ID_INFO q{};
  return GetFileInformationByHandleEx(a, FileIdInfo, &p, sizeof p) &&
         GetFileInformationByHandleEx(b, FileIdInfo, &q, sizeof q) &&
         (p.VolumeSerialNumber == q.VolumeSerialNumber || p.VolumeSerialNumber == 0 ||
          q.VolumeSerialNumber == 0) &&
         std::memcmp(&p.FileId, &q.FileId, sizeof p.FileId) == 0;
}

}  // namespace

// The C runtime's argv is in the ANSI code page, where a name outside it
// is lost; the wide command line keeps every character.
std::vector<std::string> program_arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    args.push_back(utf8_from_wide(wide[i]));
  }
  LocalFree(wide);
  return args;
}

void write_message(std::string_view text) {
  const std::string lines = with_line_ends(text);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD put = 0;
  if (is_console(err)) {
    const std::wstring wide = wide_from_utf8(lines);
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr);
  } else {
    WriteFile(err, lines.data(), static_cast<DWORD>(lines.size()), &put, nullptr);
  }
}

bool is_terminal(const byte_source& in) {
  return is_console(handle_of(in));
}

file_source::file_source(const char* path)
    : byte_source(reinterpret_cast<std::intptr_t>(CreateFileW(
          wide_from_utf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))),
      opened_(handle_of(*this) != INVALID_HANDLE_VALUE) {
  if (!opened_) {
    error_ = static_cast<int>(GetLastError());
  }
}

file_source::~file_source() {
  if (opened_) {
    CloseHandle(handle_of(*this));
  }
}

std::ptrdiff_t file_source::read(char* buf, std::size_t n) {
  return read_handle(handle_of(*this), buf, n, error_);
}

// A console is told apart by GetConsoleMode, which fails on files, pipes
// and the NUL device.  The streams are made once, at the first call.
standard_io open_standard_io(encoding program) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const UINT code_page = code_page_of(program);
  static handle_source file_in(in);
  static console_source console_in(in, code_page);
  static handle_sink file_out(out);
  static console_sink console_out(out, code_page);
  const bool interactive = is_console(out);
  return {is_console(in) ? static_cast<byte_source&>(console_in) : file_in,
          interactive ? static_cast<byte_sink&>(console_out) : file_out, interactive};
}

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

// The console's mode before the program set its virtual-terminal mode, put
// back at the end: the console outlives the program.
DWORD console_mode = 0;

void restore_console_mode() {
  SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), console_mode);
}

}  // namespace

bool ready_for_escapes(const standard_io& io) {
  if (!io.interactive) {
    return true;
  }
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(out, &console_mode)) {
    return false;
  }
  if ((console_mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
    return true;
  }
  if (!SetConsoleMode(out, console_mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  std::atexit(restore_console_mode);
  return true;
}

bool bytes_left(const byte_source& in, std::uint64_t& left) {
  LARGE_INTEGER offset{};
  LARGE_INTEGER size{};
  if (GetFileType(handle_of(in)) != FILE_TYPE_DISK ||
      !SetFilePointerEx(handle_of(in), {}, &offset, FILE_CURRENT) ||
      !GetFileSizeEx(handle_of(in), &size)) {
    return false;
  }
  left = size.QuadPart > offset.QuadPart
             ? static_cast<std::uint64_t>(size.QuadPart - offset.QuadPart)
             : 0;
  return true;
}

bool is_output_file(const byte_source& in) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return GetFileType(out) == FILE_TYPE_DISK && same_file(handle_of(in), out);
}

std::string error_text(int code) {
  wchar_t text[512];
  DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              static_cast<DWORD>(code), 0, text, 512, nullptr);
  while (size > 0 &&
         (text[size - 1] == L'\n' || text[size - 1] == L'\r' || text[size - 1] == L' ')) {
    --size;
  }
  if (size == 0) {
    return "error " + std::to_string(code);
  }
  return utf8_from_wide({text, size});
}

}  // namespace namari
