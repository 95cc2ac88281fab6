// A vocabulary read at run time, ready to convert with: its rows, the trie
// of its keys, and the portable converter over them, which finds the
// longest key at each character start in one walk of the trie; and, when
// its keys allow one, the index that the kernels' converter reads
// (runtime_index.h), by which it is converted unless its replacements are
// reported or marked.
#ifndef NAMARI_LIBNAMARI_RUNTIME_VOCABULARY_H
#define NAMARI_LIBNAMARI_RUNTIME_VOCABULARY_H

#include <cstddef>
#include <span>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/runtime_index.h"
#include "libnamari/vocabulary_file.h"
#include "libnamari/vocabulary_trie.h"

namespace namari {

struct runtime_vocabulary {
  encoding chars = encoding::utf8;
  vocabulary_table table;
  vocabulary_trie trie;
  runtime_index index;  // none where the keys allow none
  // A converted line is at most this many times as long as its input: the
  // most bytes of replacement for a byte of key, rounded up, and at least 1.
  std::size_t growth = 1;

  std::size_t allocated() const { return table.allocated() + trie.allocated() + index.allocated(); }
};

// Loads the sources over `base` (load_vocabulary) and indexes the rows;
// the number of errors, as load_vocabulary counts them (running out of
// memory is one).
std::size_t build_vocabulary(encoding e, std::span<const vocabulary_entry> base,
                             std::span<const vocabulary_source> sources, runtime_vocabulary& v,
                             std::span<vocabulary_error> errors);

// Where the converter reports each replacement it makes: offsets from the
// start of the input and of the output given, and the row.
struct replacement_sink {
  void (*replaced)(void* context, std::size_t input, std::size_t input_size, std::size_t output,
                   std::size_t output_size, std::size_t row);
  void* context;
};

// Bytes written before and after each replacement, such as a terminal's
// colour escapes, so that a reader sees what changed.
struct replacement_marks {
  std::string_view before;
  std::string_view after;
};

// The growth of a converted line when each replacement is marked: the most
// bytes of marked replacement for a byte of key, rounded up.
std::size_t marked_growth(const runtime_vocabulary& v, const replacement_marks& marks);

// The converter's entries over a runtime vocabulary, as line_converter
// (convert.h) says, with room for `growth` times the input (marked_growth
// with marks); the whole-line ones report each replacement to `sink` when
// there is one, and every one writes `marks` around each replacement when
// there are some.
std::size_t convert_line(const runtime_vocabulary& v, std::string_view line, char* out,
                         const replacement_sink* sink = nullptr,
                         const replacement_marks* marks = nullptr);
convert_progress convert_settled(const runtime_vocabulary& v, std::string_view front, char* out,
                                 const replacement_marks* marks = nullptr);
std::size_t convert_dos_lines(const runtime_vocabulary& v, std::string_view lines, char* out,
                              const replacement_sink* sink = nullptr,
                              const replacement_marks* marks = nullptr);
std::size_t convert_unix_lines(const runtime_vocabulary& v, std::string_view lines, char* out,
                               const replacement_sink* sink = nullptr,
                               const replacement_marks* marks = nullptr);

}  // namespace namari

#endif
