// The vocabulary a program converts by: the built-in one, or the files the
// command line names, read once before any input.
#ifndef NAMARI_FILTER_VOCABULARY_FILES_H
#define NAMARI_FILTER_VOCABULARY_FILES_H

#include <namari/namari.h>

#include <vector>

#include "filter/command_line.h"
#include "filter/io.h"
#include "libnamari/text_rules.h"

namespace namari {

class vocabulary_files {
 public:
  vocabulary_files() = default;
  ~vocabulary_files();
  vocabulary_files(const vocabulary_files&) = delete;
  vocabulary_files& operator=(const vocabulary_files&) = delete;

  // Reads the --vocabulary files, which replace the built-in vocabulary,
  // and the --add-vocabulary files over what is then in use.  Returns
  // false after reporting each error as `PROGRAM: FILE:LINE: reason`.
  bool load(encoding program, const command_line& command);

  const namari_vocabulary* in_use() const { return in_use_; }

 private:
  const namari_vocabulary* in_use_ = nullptr;
  std::vector<namari_vocabulary*> made_;
};

// Writes the vocabulary's entries as a vocabulary file; false when the
// write failed, with the reason in out.error().
bool print_vocabulary(const namari_vocabulary* vocabulary, byte_sink& out);

}  // namespace namari

#endif
