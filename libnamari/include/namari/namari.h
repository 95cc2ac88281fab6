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

/*
 * A vocabulary: the words looked for and what each becomes.  Opaque and
 * immutable: any number of threads may read one at once.
 */
typedef struct namari_vocabulary namari_vocabulary;

/* The encodings of text, as the functions that take one number them. */
enum { NAMARI_SJIS = 0, NAMARI_UTF8 = 1 };

/*
 * The built-in vocabulary, the one the functions above convert by, in
 * `encoding` (NAMARI_SJIS or NAMARI_UTF8); null for any other number.  It
 * lives as long as the program and is never freed.
 */
NAMARI_EXPORT const namari_vocabulary* namari_vocabulary_builtin(int encoding);

/* The number of entries of the vocabulary. */
NAMARI_EXPORT size_t namari_vocabulary_size(const namari_vocabulary* vocabulary);

/*
 * Entry `index` of the vocabulary, counted from 0 in the vocabulary's order
 * (by key): points *key and *replacement at its bytes, which end in no NUL
 * and live as long as the vocabulary, sets *key_size and *replacement_size
 * to their sizes and returns 0.  Returns -1, and sets nothing, when `index`
 * is not below the vocabulary's size.
 */
NAMARI_EXPORT int namari_vocabulary_entry(const namari_vocabulary* vocabulary, size_t index,
                                          const char** key, size_t* key_size,
                                          const char** replacement, size_t* replacement_size);

/* The encoding of the vocabulary's keys and of the text it converts. */
NAMARI_EXPORT int namari_vocabulary_encoding(const namari_vocabulary* vocabulary);

/* The text of a vocabulary file and the name that messages give it. */
struct namari_source {
  const char* name; /* a NUL-terminated string, a file's name for instance */
  const char* text; /* `size` bytes, in the vocabulary's encoding */
  size_t size;
};

/* namari_vocabulary_new reports this many errors at most. */
#define NAMARI_MAX_ERRORS 20

struct namari_vocabulary_error {
  size_t source;    /* the source, by its index among those given */
  size_t line;      /* from 1 */
  size_t column;    /* from 1, in characters; 0 when the line as a whole is wrong */
  char reason[256]; /* what is wrong, e.g. "invalid UTF-8 at column 3"; NUL-terminated */
};

/*
 * A vocabulary made of the entries of `count` vocabulary files in memory,
 * in `encoding`, put over the entries of `base` (another vocabulary of
 * that encoding, the built-in one for instance) or over none when `base`
 * is null: an entry of the sources replaces the base's entry of the same
 * key.  Free it with namari_vocabulary_free.
 *
 * A file has one entry a line, KEY<TAB>REPLACEMENT, ended by LF or CR LF;
 * empty lines and lines that begin with '#' are skipped, and so is a UTF-8
 * byte order mark at the start (in Shift_JIS an error: the file is
 * UTF-8).  Keys and replacements are whole, valid
 * characters of the encoding, at most 255 bytes, with no TAB, CR, LF or
 * NUL; a key is not empty and stands once among the sources.  There are at
 * most 1,000,000 entries.
 *
 * When the sources break a rule, or memory runs out, no vocabulary is made:
 * null is returned, the errors (the first NAMARI_MAX_ERRORS by place, in
 * the order of their places) are written to `errors`, which has room for
 * that many unless it is null, and their number to *error_count unless it
 * is null (0 when a vocabulary is made).
 */
NAMARI_EXPORT namari_vocabulary* namari_vocabulary_new(int encoding, const namari_vocabulary* base,
                                                       const struct namari_source* sources,
                                                       size_t count,
                                                       struct namari_vocabulary_error* errors,
                                                       size_t* error_count);

/* Frees a vocabulary namari_vocabulary_new made; null does nothing. */
NAMARI_EXPORT void namari_vocabulary_free(namari_vocabulary* vocabulary);

/*
 * Sets *bound to the most bytes namari_convert or namari_filter writes for
 * `size` bytes of input with the vocabulary, and returns 0; returns -1,
 * setting nothing, when that number does not fit in a size_t.  A key of
 * one byte may become a replacement of 255: the bound is the largest
 * growth of a key's bytes (at least 2, for CR LF) times the size, plus 2.
 */
NAMARI_EXPORT int namari_vocabulary_bound(const namari_vocabulary* vocabulary, size_t size,
                                          size_t* bound);

/*
 * One replacement made: `input_size` bytes at byte `input` of the input
 * were written as `output_size` bytes at byte `output` of the output, by
 * entry `entry` of the vocabulary (as namari_vocabulary_entry counts).
 */
struct namari_replacement {
  size_t input;
  size_t input_size;
  size_t output;
  size_t output_size;
  size_t entry;
};

/* Called for each replacement, in order, with the context given. */
typedef void (*namari_replaced_fn)(void* context, const struct namari_replacement* replacement);

/*
 * namari_convert converts one line as namari_convert_sjis or
 * namari_convert_utf8 do, and namari_filter a whole text as
 * namari_filter_sjis or namari_filter_utf8 do, with the vocabulary, by its
 * encoding's rules; `out` holds the bound namari_vocabulary_bound gives.
 * Each returns the number of bytes written.  Unless `replaced` is null, it
 * is called for each replacement, except by namari_filter with a Shift_JIS
 * vocabulary: the DOS text rules remove and add bytes that no replacement
 * stands for, so convert such a text line by line to see where each
 * replacement lies.  Nothing is allocated, but the first call with
 * `replaced` and a built-in vocabulary indexes its entries once.
 */
NAMARI_EXPORT size_t namari_convert(const namari_vocabulary* vocabulary, const char* line,
                                    size_t size, char* out, namari_replaced_fn replaced,
                                    void* context);
NAMARI_EXPORT size_t namari_filter(const namari_vocabulary* vocabulary, const char* text,
                                   size_t size, char* out, namari_replaced_fn replaced,
                                   void* context);

/*
 * Converts the front of a line whose end has not come yet, as far as no
 * byte that may follow can change it, so that a line of any length is
 * converted a piece at a time: the `size` bytes at `front`, with the
 * vocabulary, into `out`, which holds the bound namari_vocabulary_bound
 * gives for `size`.  Stores at *consumed the number of bytes converted,
 * from the front, and returns the number of bytes written, which are
 * those that namari_convert writes first for any line that begins with
 * `front`; it writes next what it writes for the rest of the line, from
 * *consumed on.  So give those bytes again, followed by what comes after
 * them, and the line's last bytes to namari_convert.  The bytes left are
 * at most the longest key and a character: *consumed is at least
 * size - 257.  An LF is an ordinary byte, as in namari_convert.  With a
 * size of 0, nothing is read or written, *consumed is 0, and `front` and
 * `out` may be null.
 */
NAMARI_EXPORT size_t namari_convert_front(const namari_vocabulary* vocabulary, const char* front,
                                          size_t size, char* out, size_t* consumed);

#ifdef __cplusplus
}

/* The C++ functions take std::string_view, of C++17; before it, C++ has
   the C functions alone. */
#if __cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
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

/*
 * The same with a vocabulary.  A bound too large for a size_t asks for a
 * string no string can be, which throws std::length_error.
 */
inline size_t bound_of(const namari_vocabulary* vocabulary, size_t size) {
  size_t bound = 0;
  return namari_vocabulary_bound(vocabulary, size, &bound) == 0 ? bound : static_cast<size_t>(-1);
}

inline std::string convert(const namari_vocabulary* vocabulary, std::string_view line) {
  std::string out(bound_of(vocabulary, line.size()), '\0');
  out.resize(namari_convert(vocabulary, line.data(), line.size(), out.data(), nullptr, nullptr));
  return out;
}

inline std::string filter(const namari_vocabulary* vocabulary, std::string_view text) {
  std::string out(bound_of(vocabulary, text.size()), '\0');
  out.resize(namari_filter(vocabulary, text.data(), text.size(), out.data(), nullptr, nullptr));
  return out;
}

} /* namespace namari */
#endif
#endif

#endif
