// A vocabulary and a text, both from the input, converted over the
// vocabulary as a line, as a line in two pieces and as a program's whole
// text, must give what the plain model gives.  The input's first byte
// chooses the encoding and where the line is cut; the vocabulary is the
// bytes before the first NUL NUL, the text those after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "libnamari/runtime_vocabulary.h"
#include "tests/model.h"

namespace {

using namespace namari;

std::string line_of(const runtime_vocabulary& v, std::string_view line) {
  std::string out(v.growth * line.size(), '\0');
  out.resize(convert_line(v, line, out.data()));
  return out;
}

std::string in_two(const runtime_vocabulary& v, std::string_view line, std::size_t cut) {
  std::string out(v.growth * line.size(), '\0');
  const convert_progress front = convert_settled(v, line.substr(0, cut), out.data());
  if (front.consumed > cut) {
    std::abort();
  }
  out.resize(front.written +
             convert_line(v, line.substr(front.consumed), out.data() + front.written));
  return out;
}

// The whole lines of the text, as the line loop hands them on: in DOS text
// only up to the first SUB, and without CRs.
std::string lines_of(const runtime_vocabulary& v, std::string_view text, encoding e) {
  if (e == encoding::sjis) {
    text = text.substr(0, text.find('\x1a'));
  }
  std::string lines;
  for (const char c : text.substr(0, text.rfind('\n') + 1)) {
    if (e == encoding::utf8 || c != '\r') {
      lines += c;
    }
  }
  std::string out(2 * v.growth * lines.size(), '\0');
  out.resize(e == encoding::sjis ? convert_dos_lines(v, lines, out.data())
                                 : convert_unix_lines(v, lines, out.data()));
  return out;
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
  const std::string_view line = text.substr(0, text.find('\n'));
  const std::string expected = model.convert(line);
  if (line_of(v, line) != expected ||
      in_two(v, line, (data[0] >> 1) % (line.size() + 1)) != expected) {
    std::abort();
  }
  std::string_view whole = text.substr(0, e == encoding::sjis ? text.find('\x1a') : text.size());
  whole = whole.substr(0, whole.rfind('\n') + 1);
  if (lines_of(v, text, e) != model::program_output(e, model, whole)) {
    std::abort();
  }
  return 0;
}
