// A vocabulary and a text, both from the input, converted over the
// vocabulary as a line, as a line in two pieces and as a program's whole
// text, by its trie and, where it has one, by its index on every kernel,
// must give what the plain model gives.  The input's first byte
// chooses the encoding and where the line is cut; the vocabulary is the
// bytes before the first NUL NUL, the text those after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/implementation.h"
#include "libnamari/runtime_vocabulary.h"
#include "libnamari/text_converter.h"
#include "tests/model.h"
#include "tests/runtime_converted.h"

namespace {

using namespace namari;

// The line whole and in two, and the text's whole lines, by one converter.
template <class Converter>
bool agrees(const Converter& c, const model::converter& model, encoding e, std::string_view text,
            std::size_t cut) {
  const std::string_view line = text.substr(0, text.find('\n'));
  const std::string expected = model.convert(line);
  std::string_view whole = text.substr(0, e == encoding::sjis ? text.find('\x1a') : text.size());
  whole = whole.substr(0, whole.rfind('\n') + 1);
  return by(c, line) == expected && in_two_by(c, line, cut % (line.size() + 1)) == expected &&
         lines_by(c, text, e) == model::program_output(e, model, whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const encoding e = data[0] & 1 ? encoding::sjis : encoding::utf8;
  const std::size_t split = input.find(std::string_view("\0\0", 2));
  if (split == std::string_view::npos) {
    return 0;
  }
  const vocabulary_source sources[] = {{"fuzz", input.substr(0, split)}};
  vocabulary_error errors[MAX_VOCABULARY_ERRORS];
  runtime_vocabulary v;
  if (build_vocabulary(e, {}, sources, v, errors) != 0) {
    return 0;
  }
  std::vector<vocabulary_entry> entries;
  for (std::size_t i = 0; i < v.table.size(); ++i) {
    entries.push_back({v.table.key(i), v.table.replacement(i)});
  }
  const model::converter model = model::converter_of(e, entries);
  const std::string_view text = input.substr(split + 2);
  if (!agrees(trie_of{v}, model, e, text, data[0] >> 1)) {
    std::abort();
  }
  // By the vocabulary's index, where it has one, on every kernel.
  for (const implementation* kernel : runnable_implementations()) {
    set_active_implementation(*kernel);
    if (!agrees(text_converter(v), model, e, text, data[0] >> 1)) {
      std::abort();
    }
  }
  return 0;
}
