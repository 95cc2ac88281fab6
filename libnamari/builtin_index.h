// The built-in vocabularies as the converter looks them up.
#ifndef NAMARI_LIBNAMARI_BUILTIN_INDEX_H
#define NAMARI_LIBNAMARI_BUILTIN_INDEX_H

#include "libnamari/compiled_index.h"
#include "libnamari/sjis_vocabulary.h"
#include "libnamari/utf8_vocabulary.h"

namespace namari {

using sjis_index = vocabulary_index<sjis_chars, sjis_vocabulary>;
using utf8_index = vocabulary_index<utf8_chars, utf8_vocabulary>;

}  // namespace namari

#endif
