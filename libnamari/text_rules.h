// How each program reads and writes the text around its lines: which bytes
// end a line, which end the text, what line end is written, and the block
// sizes that go with them.
#ifndef NAMARI_LIBNAMARI_TEXT_RULES_H
#define NAMARI_LIBNAMARI_TEXT_RULES_H

#include <cstddef>

namespace namari {

// Which program this is: namari-sjis reads and writes Shift_JIS, namari
// UTF-8.  The encoding brings the text rules and a console's code page.
enum class encoding { sjis, utf8 };

// Whether this build converts Shift_JIS.  The WebAssembly module converts
// UTF-8 alone (the page decodes a Shift_JIS file into a string first): with
// is_sjis and is_utf8 known there, the module holds no Shift_JIS code or
// tables.  Every test of an encoding that chooses code goes through one.
#ifdef __EMSCRIPTEN__
inline constexpr bool SJIS_BUILT = false;
#else
inline constexpr bool SJIS_BUILT = true;
#endif

constexpr bool is_sjis(encoding e) {
  return SJIS_BUILT && e == encoding::sjis;
}
constexpr bool is_utf8(encoding e) {
  return !SJIS_BUILT || e == encoding::utf8;
}

struct text_rules {
  // DOS text (namari-sjis): every CR is removed wherever it stands, the first
  // SUB (0x1A) ends the text, and every line, the last one too, is written
  // with CR LF.  Otherwise Unix text (namari): a line ends at LF, or
  // at CR LF, and its line end is written back as it was read; a last line
  // without LF gets none; every other byte is an ordinary character.
  bool dos;
  std::size_t read_size;    // the most bytes taken in one read
  std::size_t output_size;  // output to a file or pipe goes out in blocks this big
  std::size_t line_size;    // the line buffer; a longer line passes in pieces
};

// The byte that ends a DOS text.
inline constexpr char SUB = '\x1a';

// namari-sjis reads and writes 512 bytes at a time, as the DOS runtime it comes
// from did, and keeps its lines in a 15000-byte buffer.
inline constexpr std::size_t DOS_BLOCK_SIZE = 512;
inline constexpr std::size_t LINE_BUFFER_SIZE = 15000;

// namari moves 64 KiB per system call, and its line buffer holds a
// whole read beside the line pending before it.
inline constexpr std::size_t UNIX_BLOCK_SIZE = 64 * 1024;
inline constexpr std::size_t UNIX_LINE_BUFFER_SIZE = 2 * UNIX_BLOCK_SIZE;

inline constexpr text_rules dos_text{true, DOS_BLOCK_SIZE, DOS_BLOCK_SIZE, LINE_BUFFER_SIZE};
inline constexpr text_rules unix_text{false, UNIX_BLOCK_SIZE, UNIX_BLOCK_SIZE,
                                      UNIX_LINE_BUFFER_SIZE};

constexpr const text_rules& text_rules_of(encoding e) {
  return is_sjis(e) ? dos_text : unix_text;
}

}  // namespace namari

#endif
