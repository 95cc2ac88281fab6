/*
 * namari: rewrites Japanese text into a northern dialect, one line at a
 * time, in Shift_JIS (code page 932) or in UTF-8.
 *
 * At each position of the line the longest word of the built-in vocabulary
 * that starts there is replaced; every other byte is copied unchanged.  A
 * line is its bytes without the line end; NUL is an ordinary byte.  A word
 * cut off by the end of the given line is copied as it stands (a line
 * ending in "でしょ" keeps it, since "でしょう。" might have followed), so
 * pass whole lines, not pieces of them.
 *
 * The functions allocate nothing, keep no state and may be called from
 * many threads at once.
 *
 * C:
 *
 *     #include <namari/namari.h>
 *     #include <stdio.h>
 *     #include <string.h>
 *
 *     const char *line = "私は学生です。";  // UTF-8
 *     char out[NAMARI_MAX_GROWTH * 64];
 *     size_t n = namari_convert_utf8(line, strlen(line), out);
 *     printf("%.*s\n", (int)n, out);  // おいだば学生だす。
 *
 * C++:
 *
 *     std::string s = namari::convert_utf8("私は学生です。");
 *
 * Build with `pkg-config --cflags --libs namari`, or in CMake with
 * find_package(namari) and the target namari::namari.
 */
#ifndef NAMARI_NAMARI_H
#define NAMARI_NAMARI_H

#include <namari/version.h>
#include <stddef.h>

/* Marks the library's functions: the shared library exports these alone. */
#if defined(__GNUC__) && !defined(_WIN32)
#define NAMARI_EXPORT __attribute__((visibility("default")))
#else
#define NAMARI_EXPORT
#endif

/* A converted line is at most this many times as long as its input. */
#define NAMARI_MAX_GROWTH 2

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The library's version, "MAJOR.MINOR.PATCH": that of the library the
 * program runs with, where NAMARI_VERSION is that of the headers it was
 * built with.
 */
NAMARI_EXPORT const char* namari_version(void);

/*
 * Convert the `size` bytes at `line`, one line of Shift_JIS or of UTF-8
 * text, into `out`, which must hold NAMARI_MAX_GROWTH * size bytes; return
 * the number of bytes written.  Nothing is terminated with a NUL.  With a
 * size of 0, nothing is read or written and `line` and `out` may be null.
 *
 * In Shift_JIS a lead byte (0x80-0x9F, 0xE0-0xFF) that is the line's last
 * byte stands alone.  In UTF-8 a byte that does not begin a valid,
 * shortest-form sequence is a character of its own; no word is matched
 * through it.  Either way such bytes are copied unchanged.
 */
NAMARI_EXPORT size_t namari_convert_sjis(const char* line, size_t size, char* out);
NAMARI_EXPORT size_t namari_convert_utf8(const char* line, size_t size, char* out);

/*
 * The most bytes namari_filter_sjis or namari_filter_utf8 writes for
 * `size` bytes of text: every byte may double (a key and its longer
 * replacement, LF written as CR LF), and namari-sjis ends an unterminated last
 * line with CR LF.
 */
#define NAMARI_FILTER_BOUND(size) (2 * (size) + 2)

/*
 * Convert a whole text of `size` bytes at `text` into `out`, which must hold
 * NAMARI_FILTER_BOUND(size) bytes, and return the number of bytes written:
 * exactly the bytes the program writes when given that text as its input.
 * Nothing is terminated with a NUL.  With a size of 0, nothing is read and
 * `text` may be null.
 *
 * namari_filter_sjis follows namari-sjis's text rules, from DOS text files:
 * every CR is removed wherever it stands, the first SUB (0x1A) ends the
 * text, and every line, the last one too, is written with CR LF.
 *
 * namari_filter_utf8 follows namari's, Unix text: a line ends at an
 * LF, or at CR LF, and its line end is written back as it was read; a last
 * line without an LF gets none; every other byte, CR and SUB included, is
 * an ordinary character.
 */
NAMARI_EXPORT size_t namari_filter_sjis(const char* text, size_t size, char* out);
NAMARI_EXPORT size_t namari_filter_utf8(const char* text, size_t size, char* out);

#ifdef __cplusplus
}

#include <string>
#include <string_view>

namespace namari {

/* The converted line, as the C functions give it. */
inline std::string convert_sjis(std::string_view line) {
  std::string out(NAMARI_MAX_GROWTH * line.size(), '\0');
  out.resize(namari_convert_sjis(line.data(), line.size(), out.data()));
  return out;
}

inline std::string convert_utf8(std::string_view line) {
  std::string out(NAMARI_MAX_GROWTH * line.size(), '\0');
  out.resize(namari_convert_utf8(line.data(), line.size(), out.data()));
  return out;
}

/* The converted text, as the C functions give it. */
inline std::string filter_sjis(std::string_view text) {
  std::string out(NAMARI_FILTER_BOUND(text.size()), '\0');
  out.resize(namari_filter_sjis(text.data(), text.size(), out.data()));
  return out;
}

inline std::string filter_utf8(std::string_view text) {
  std::string out(NAMARI_FILTER_BOUND(text.size()), '\0');
  out.resize(namari_filter_utf8(text.data(), text.size(), out.data()));
  return out;
}

}  // namespace namari
#endif

#endif
