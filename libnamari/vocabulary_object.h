// What a vocabulary of the C interface is inside the library: a built-in
// one, converted by the compiled converter, or one read at run time.
#ifndef NAMARI_LIBNAMARI_VOCABULARY_OBJECT_H
#define NAMARI_LIBNAMARI_VOCABULARY_OBJECT_H

#include <namari/namari.h>

#include <span>

#include "libnamari/runtime_vocabulary.h"
#include "libnamari/text_converter.h"

struct namari_vocabulary {
  namari::encoding chars;
  std::span<const namari::vocabulary_entry> builtin;  // a built-in one's entries
  namari::runtime_vocabulary* runtime;                // one read at run time
};

namespace namari {

inline bool is_builtin(const namari_vocabulary* v) {
  return v->runtime == nullptr;
}

// The converter over the vocabulary, for the line loop.
text_converter converter_of(const namari_vocabulary* v);

// The vocabulary read as a runtime one, which can report and mark its
// replacements: the built-in ones are indexed at the first call.  Null
// when memory runs out.
const runtime_vocabulary* runtime_of(const namari_vocabulary* v);

}  // namespace namari

#endif
