// Vocabularies as data: the text of a vocabulary file read into a table of
// rows, checked line by line, the sources' entries put over a base
// vocabulary's.
//
// The file is in the encoding of the text it converts.  One entry a line,
// KEY<TAB>REPLACEMENT; LF or CR LF ends a line; an empty line and one whose
// first character is '#' are skipped; a UTF-8 byte order mark at the start
// is skipped, and in Shift_JIS an error, since the file is UTF-8.  Keys and
// replacements are whole valid characters with no TAB, CR, LF or NUL, at
// most 255 bytes; a key has at least one character.
// The same key twice among the sources is an error that names both places;
// a key of the sources that the base has too replaces the base's entry.
#ifndef NAMARI_LIBNAMARI_VOCABULARY_FILE_H
#define NAMARI_LIBNAMARI_VOCABULARY_FILE_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "libnamari/heap_array.h"
#include "libnamari/text_rules.h"
#include "libnamari/vocabulary.h"

namespace namari {

inline constexpr std::size_t MAX_ENTRY_BYTES = 255;
inline constexpr std::size_t MAX_ENTRIES = 1000000;
// A loader reports the first this many errors, by place.
inline constexpr std::size_t MAX_VOCABULARY_ERRORS = 20;
// A UTF-8 byte order mark, skipped at the start of a file: a file written
// from a vocabulary whose first key begins with these bytes must begin
// with something else.
inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
inline constexpr std::size_t VOCABULARY_REASON_SIZE = 256;

// A file's bytes and the name that messages give it.
struct vocabulary_source {
  std::string_view name;
  std::string_view text;
};

struct vocabulary_error {
  std::size_t source;  // which of the sources
  std::size_t line;    // from 1
  std::size_t column;  // from 1, in characters; 0 when the line as a whole is wrong
  char reason[VOCABULARY_REASON_SIZE];  // what is wrong, with the column where one is
};

// A row's key and replacement, as places in its table's pool of bytes.
struct vocabulary_row {
  std::uint32_t key;
  std::uint32_t replacement;
  std::uint8_t key_size;
  std::uint8_t replacement_size;
};

// The rows of a vocabulary, sorted by key in the character order of its
// encoding (key_less), each key once.
class vocabulary_table {
 public:
  std::size_t size() const { return rows_.size(); }
  std::string_view key(std::size_t i) const {
    return {pool_.data() + rows_[i].key, rows_[i].key_size};
  }
  std::string_view replacement(std::size_t i) const {
    return {pool_.data() + rows_[i].replacement, rows_[i].replacement_size};
  }
  std::size_t allocated() const { return pool_.allocated() + rows_.allocated(); }

  // The rows and the bytes they point into, for a converter that reads
  // them in its own variables; the bytes have POOL_SLACK more after the
  // last row's, so that a replacement may be read in one 16-byte step.
  static constexpr std::size_t POOL_SLACK = 16;
  const vocabulary_row* rows() const { return rows_.data(); }
  const char* pool() const { return pool_.data(); }

 private:
  friend class vocabulary_loader;
  heap_array<char> pool_;
  heap_array<vocabulary_row> rows_;
};

// Reads the sources, in order, over the base's entries into `table`.
// Returns the number of errors found, at most MAX_VOCABULARY_ERRORS, and
// writes as many of them as fit into `errors`, in the order of their
// places; the table is complete only when there are none.
std::size_t load_vocabulary(encoding e, std::span<const vocabulary_entry> base,
                            std::span<const vocabulary_source> sources, vocabulary_table& table,
                            std::span<vocabulary_error> errors);

// The width of the valid character of the encoding at text[pos], or 0 when
// the bytes there start none.  Shift_JIS: a one-byte character is 0x00-0x7F
// or 0xA1-0xDF; a two-byte one a lead byte 0x81-0x9F or 0xE0-0xFC and a
// second byte 0x40-0x7E or 0x80-0xFC.
std::size_t valid_character_width(encoding e, std::string_view text, std::size_t pos);

}  // namespace namari

#endif
