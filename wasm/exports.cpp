// What the WebAssembly module exports besides the library's functions, over
// its public header alone: the output bound, a macro that a loader cannot
// read, and a whole text's replacements gathered into one array, since
// JavaScript cannot be called back from the module without emscripten's
// runtime.  Converted text is read in UTF-16 by utf16.cpp.
#include <namari/namari.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {

size_t namari_wasm_filter_bound(size_t size) {
  return NAMARI_FILTER_BOUND(size);
}
}

// The layouts converter.js reads from memory, as a 32-bit module has them.
static_assert(sizeof(size_t) == 4);
static_assert(offsetof(namari_vocabulary_error, line) == 4 &&
              offsetof(namari_vocabulary_error, column) == 8 &&
              offsetof(namari_vocabulary_error, reason) == 12 &&
              sizeof(namari_vocabulary_error) == 268);
static_assert(sizeof(namari_replacement) == 20);

namespace {

// The replacements of one call, in an array that grows as they come, and
// the place of the line being converted in the text and in the output.
struct gathered {
  namari_replacement* all;
  size_t count;
  size_t room;
  bool failed;
  size_t input;
  size_t output;
};

void gather(void* context, const namari_replacement* replacement) {
  auto* g = static_cast<gathered*>(context);
  if (g->failed) {
    return;
  }
  if (g->count == g->room) {
    const size_t room = g->room == 0 ? 64 : 2 * g->room;
    void* grown = std::realloc(g->all, room * sizeof *g->all);
    if (grown == nullptr) {
      g->failed = true;
      return;
    }
    g->all = static_cast<namari_replacement*>(grown);
    g->room = room;
  }
  namari_replacement& r = g->all[g->count++];
  r = *replacement;
  r.input += g->input;
  r.output += g->output;
}

}  // namespace

extern "C" {

// Converts a whole UTF-8 text with the vocabulary into `out`, which holds
// its bound, by namari's text rules, as namari_filter does: a line ends at
// LF or CR LF, which is written back as it was read.  Line by line through
// namari_convert: namari_filter reaches the built-in converter through one
// chosen at run time, which would keep all its entries, Shift_JIS ones too,
// in the module (36 KB more).  Stores at `found` the bytes written
// and, when `found[1]` is not 0 on the call, an array of the replacements
// made (for the caller to free) and their number.  Returns 0, or -1 when
// memory for the array ran out.
int namari_wasm_filter(const namari_vocabulary* vocabulary, const char* text, size_t size,
                       char* out, size_t found[3]) {
  gathered g{nullptr, 0, 0, false, 0, 0};
  const namari_replaced_fn replaced = found[1] != 0 ? gather : nullptr;
  size_t written = 0;
  for (size_t at = 0; at < size;) {
    // The line without its end (LF, CR LF, or none at the end of the text).
    const auto* lf = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
    const size_t next = lf != nullptr ? static_cast<size_t>(lf - text) + 1 : size;
    size_t line = next - at - (lf != nullptr ? 1 : 0);
    if (lf != nullptr && line > 0 && text[at + line - 1] == '\r') {
      --line;
    }
    g.input = at;
    g.output = written;
    written += namari_convert(vocabulary, text + at, line, out + written, replaced, &g);
    std::memcpy(out + written, text + at + line, next - at - line);
    written += next - at - line;
    at = next;
  }
  if (g.failed) {
    std::free(g.all);
    return -1;
  }
  found[0] = written;
  found[1] = reinterpret_cast<size_t>(g.all);
  found[2] = g.count;
  return 0;
}
}
