#include "filter/vocabulary_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "filter/usage.h"
#include "libnamari/vocabulary_file.h"

namespace namari {
namespace {

void report(encoding program, std::string_view what, std::string_view reason) {
  write_message(std::string(name_of(program)) + ": " + std::string(what) + ": " +
                std::string(reason) + "\n");
}

// The most room made for a file before it is read: far more than a
// vocabulary of the most entries, of the longest keys and replacements.
constexpr std::uint64_t MOST_RESERVED = std::uint64_t{1} << 30;

// Reads the whole of an open file into `text`; false when a read failed.
// Throws std::bad_alloc where the file outgrows memory.
bool read_whole(file_source& file, std::string& text) {
  // Room for the whole file at once, as far as a vocabulary may need:
  // growing it as it comes copies what was read again at each step.
  text.reserve(static_cast<std::size_t>(std::min(size_hint(file), MOST_RESERVED)) + 1);
  char block[64 * 1024];
  std::ptrdiff_t got = 0;
  while ((got = file.read(block, sizeof block)) > 0) {
    text.append(block, static_cast<std::size_t>(got));
  }
  return got == 0;
}

// The whole of a file, or false after reporting why it cannot be read.
bool read_file(encoding program, const std::string& path, std::string& text) {
  file_source file(path.c_str());
  try {
    if (file.opened() && read_whole(file, text)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
    report(program, path, "out of memory");
    return false;
  }
  report(program, path, error_text(file.error()));
  return false;
}

// A vocabulary of the files over `base`, or null after reporting why not.
namari_vocabulary* make(encoding program, const namari_vocabulary* base,
                        const std::vector<std::string>& paths) {
  std::vector<std::string> texts(paths.size());
  std::vector<namari_source> sources;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!read_file(program, paths[i], texts[i])) {
      return nullptr;
    }
    sources.push_back({paths[i].c_str(), texts[i].data(), texts[i].size()});
  }
  namari_vocabulary_error errors[NAMARI_MAX_ERRORS];
  std::size_t found = 0;
  namari_vocabulary* v =
      namari_vocabulary_new(program == encoding::sjis ? NAMARI_SJIS : NAMARI_UTF8, base,
                            sources.data(), sources.size(), errors, &found);
  for (std::size_t i = 0; i < found; ++i) {
    const namari_vocabulary_error& e = errors[i];
    if (e.line == 0) {
      write_message(std::string(name_of(program)) + ": " + e.reason + "\n");
    } else {
      report(program, paths[e.source] + ":" + std::to_string(e.line), e.reason);
    }
  }
  return v;
}

}  // namespace

vocabulary_files::~vocabulary_files() {
  for (namari_vocabulary* v : made_) {
    namari_vocabulary_free(v);
  }
}

bool vocabulary_files::load(encoding program, const command_line& command) {
  in_use_ = namari_vocabulary_builtin(program == encoding::sjis ? NAMARI_SJIS : NAMARI_UTF8);
  for (const auto* files : {&command.vocabularies, &command.added_vocabularies}) {
    if (files->empty()) {
      continue;
    }
    const namari_vocabulary* base = files == &command.vocabularies ? nullptr : in_use_;
    namari_vocabulary* v = make(program, base, *files);
    if (v == nullptr) {
      return false;
    }
    made_.push_back(v);
    in_use_ = v;
  }
  return true;
}

bool print_vocabulary(const namari_vocabulary* vocabulary, byte_sink& out) {
  std::string text;
  for (std::size_t i = 0; i < namari_vocabulary_size(vocabulary); ++i) {
    const char* key;
    const char* replacement;
    std::size_t key_size;
    std::size_t replacement_size;
    namari_vocabulary_entry(vocabulary, i, &key, &key_size, &replacement, &replacement_size);
    // A file that began with a key's bytes EF BB BF would be read back
    // as one with a UTF-8 byte order mark: a comment line goes first.
    if (i == 0 && std::string_view(key, key_size).starts_with(UTF8_BOM)) {
      text = "#\n";
    }
    text.append(key, key_size).append("\t").append(replacement, replacement_size).append("\n");
  }
  return out.write(text.data(), text.size());
}

}  // namespace namari
