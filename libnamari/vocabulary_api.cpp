// The library's C interface to vocabularies: the built-in ones, those made
// from files in memory, and conversion with either.
#include <namari/namari.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <string_view>

#include "libnamari/line_loop.h"
#include "libnamari/runtime_vocabulary.h"
#include "libnamari/sjis_vocabulary.h"
#include "libnamari/text_converter.h"
#include "libnamari/utf8_vocabulary.h"
#include "libnamari/vocabulary_object.h"

namespace {

using namespace namari;

// The entries before the terminator.
template <std::size_t N>
constexpr std::span<const vocabulary_entry> entries_of(const vocabulary_entry (&all)[N]) {
  // The last element is the terminator with its empty key, so an array of N elements gives N - 1
  // entries; sizes and indexes in this interface leave it out.
  return std::span(all).first(N - 1);
}

// (A build without Shift_JIS has no entries for it, which no call reaches.)
const namari_vocabulary builtin[] = {
    {encoding::sjis, SJIS_BUILT ? entries_of(sjis_vocabulary) : std::span<const vocabulary_entry>(),
     nullptr},
    {encoding::utf8, entries_of(utf8_vocabulary), nullptr},
};
// Encoding numbers index builtin[] directly, and runtime_of picks a slot of indexed_builtin by the
// same numbers.
static_assert(NAMARI_SJIS == 0 && NAMARI_UTF8 == 1, "builtin[] is in their order");

// Whether `encoding` names one that this build converts.
bool converted(int encoding) {
  return encoding == NAMARI_UTF8 || (encoding == NAMARI_SJIS && SJIS_BUILT);
}

// The built-in vocabularies read as runtime ones, made when a call first
// asks where its replacements lie, which the compiled converter does not
// say.  Two threads may make one at once: the first to finish keeps its.
std::atomic<runtime_vocabulary*> indexed_builtin[2];

// Returns a vocabulary the caller owns and gives back through free_runtime, or null with `found`
// above zero. `errors` may be an empty span, as runtime_of passes it; the count is still set.
runtime_vocabulary* make_runtime(encoding e, std::span<const vocabulary_entry> base,
                                 std::span<const vocabulary_source> sources,
                                 std::span<vocabulary_error> errors, std::size_t& found) {
  // Storage from malloc with placement new makes a failed allocation a null to test here, not an
  // exception. It also means that plain delete must not be used on the result: the destructor is
  // called by hand, then free.
  void* memory = std::malloc(sizeof(runtime_vocabulary));
  if (memory == nullptr) {
    found = 1;
    if (!errors.empty()) {
      errors[0] = {0, 0, 0, "out of memory"};
    }
    return nullptr;
  }
  auto* v = new (memory) runtime_vocabulary;
  found = build_vocabulary(e, base, sources, *v, errors);
  if (found != 0) {
    v->~runtime_vocabulary();
    std::free(v);
    return nullptr;
  }
  return v;
}

void free_runtime(runtime_vocabulary* v) {
  if (v != nullptr) {
    v->~runtime_vocabulary();
    std::free(v);
  }
}

// The caller's function, with the offsets of a piece of the text.
struct c_sink {
  namari_replaced_fn replaced;
  void* context;
  std::size_t input;
  std::size_t output;
};

// The converter counts offsets from the start of the piece it was given, so the sink's offsets are
// added to make them offsets in the whole text. The struct passed on lives on this stack frame, so
// the callback must copy what it wants to keep.
void to_c(void* context, std::size_t input, std::size_t input_size, std::size_t output,
          std::size_t output_size, std::size_t row) {
  const auto* sink = static_cast<const c_sink*>(context);
  const namari_replacement r{sink->input + input, input_size, sink->output + output, output_size,
                             row};
  sink->replaced(sink->context, &r);
}

// A whole text in memory by the rules, with each replacement reported.
std::size_t filter_reported(const runtime_vocabulary& v, const text_rules& rules,
                            std::string_view text, char* out, c_sink sink) {
  // With no LF rfind gives npos, and adding 1 wraps it to 0. For "ab\ncd" the LF is at 2 and
  // `whole` is 3: "ab\n" goes through the line loop and "cd" is left as the tail.
  const std::size_t whole = text.rfind('\n') + 1;  // 0 when there is no LF
  const replacement_sink to{to_c, &sink};
  // (No substr: the library takes nothing of the C++ runtime, and substr
  // may throw.)
  const std::string_view lines(text.data(), whole);
  std::size_t n =
      rules.dos ? convert_dos_lines(v, lines, out, &to) : convert_unix_lines(v, lines, out, &to);
  if (whole == text.size() && !(rules.dos && whole == 0)) {
    return n;
  }
  // `to` holds the address of `sink`, so moving the offsets here changes what to_c reports for the
  // tail. In "ab\ncd" a replacement at offset 0 of the tail is reported at input offset 3.
  sink.input = whole;
  sink.output = n;
  n += convert_line(v, {text.data() + whole, text.size() - whole}, out + n, &to);
  if (rules.dos) {
    out[n++] = '\r';
    out[n++] = '\n';
  }
  return n;
}

}  // namespace

namespace namari {

text_converter converter_of(const namari_vocabulary* v) {
  if (is_builtin(v)) {
    return converter_of(v->chars);
  }
  return text_converter(*v->runtime);
}

// For a loaded vocabulary this is the one it owns. For a built-in one it is made on first use and
// shared by later calls, so callers must not free it; null means that making it failed.
const runtime_vocabulary* runtime_of(const namari_vocabulary* v) {
  if (!is_builtin(v)) {
    return v->runtime;
  }
  std::atomic<runtime_vocabulary*>& slot = indexed_builtin[v == &builtin[NAMARI_UTF8]];
  // The acquire load pairs with the release in the exchange below: a thread that sees the pointer
  // also sees the finished object behind it.
  runtime_vocabulary* made = slot.load(std::memory_order_acquire);
  if (made == nullptr) {
    std::size_t found = 0;
    made = make_runtime(v->chars, v->builtin, {}, {}, found);
    runtime_vocabulary* expected = nullptr;
    if (made == nullptr) {
      // The slot stays empty, so a later call tries again.
      return nullptr;
    }
    // On failure the exchange writes the pointer already in the slot into `expected`. This thread
    // then frees its own copy, which no other thread has seen, and uses the one stored first.
    if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
      free_runtime(made);
      made = expected;
    }
  }
  return made;
}

}  // namespace namari

const namari_vocabulary* namari_vocabulary_builtin(int encoding) {
  return converted(encoding) ? &builtin[encoding] : nullptr;
}

size_t namari_vocabulary_size(const namari_vocabulary* vocabulary) {
  return is_builtin(vocabulary) ? vocabulary->builtin.size() : vocabulary->runtime->table.size();
}

int namari_vocabulary_entry(const namari_vocabulary* vocabulary, size_t index, const char** key,
                            size_t* key_size, const char** replacement, size_t* replacement_size) {
  if (index >= namari_vocabulary_size(vocabulary)) {
    return -1;
  }
  // The entry is a pair of views, so the caller gets pointers into the vocabulary's own bytes. In
  // a loaded one a replacement follows its key with no NUL between, so the sizes must be used; the
  // pointers die with the vocabulary.
  const vocabulary_entry entry =
      is_builtin(vocabulary) ? vocabulary->builtin[index]
                             : vocabulary_entry{vocabulary->runtime->table.key(index),
                                                vocabulary->runtime->table.replacement(index)};
  *key = entry.key.data();
  *key_size = entry.key.size();
  *replacement = entry.replacement.data();
  *replacement_size = entry.replacement.size();
  return 0;
}

int namari_vocabulary_encoding(const namari_vocabulary* vocabulary) {
  return is_sjis(vocabulary->chars) ? NAMARI_SJIS : NAMARI_UTF8;
}

namari_vocabulary* namari_vocabulary_new(int encoding, const namari_vocabulary* base,
                                         const struct namari_source* sources, size_t count,
                                         struct namari_vocabulary_error* errors,
                                         size_t* error_count) {
  vocabulary_error found[MAX_VOCABULARY_ERRORS];
  std::size_t n = 0;
  const auto fail = [&](const char* reason) {
    // The reason is zeroed first and strncpy is given one byte less than its size, so the text
    // ends in a NUL even when cut short.
    found[0] = {0, 0, 0, {}};
    std::strncpy(found[0].reason, reason, sizeof found[0].reason - 1);
    n = 1;
  };
  heap_array<vocabulary_source> named;
  heap_array<vocabulary_entry> base_entries;
  namari_vocabulary* made = nullptr;
  // Any number other than NAMARI_SJIS becomes utf8 here, which does no harm because converted()
  // turns unknown numbers away before `e` is used.
  const auto e = encoding == NAMARI_SJIS ? encoding::sjis : encoding::utf8;
  if (!converted(encoding)) {
    fail("no such encoding");
  } else if (base != nullptr && base->chars != e) {
    fail("the base vocabulary is in another encoding");
  } else if (!named.reserve(count) ||
             !base_entries.reserve(base == nullptr ? 0 : namari_vocabulary_size(base))) {
    fail("out of memory");
  } else {
    // Both arrays were reserved to their final sizes in the condition above, so the results of
    // push_back are not tested in these two loops.
    for (std::size_t i = 0; i < count; ++i) {
      named.push_back({sources[i].name, {sources[i].text, sources[i].size}});
    }
    for (std::size_t i = 0; base != nullptr && i < namari_vocabulary_size(base); ++i) {
      base_entries.push_back(
          is_builtin(base)
              ? base->builtin[i]
              : vocabulary_entry{base->runtime->table.key(i), base->runtime->table.replacement(i)});
    }
    runtime_vocabulary* v = make_runtime(e, {base_entries.data(), base_entries.size()},
                                         {named.data(), named.size()}, found, n);
    // When the build failed there is nothing to wrap, and `found` and `n` already hold its errors;
    // the branches below must leave them alone.
    void* memory = v == nullptr ? nullptr : std::malloc(sizeof(namari_vocabulary));
    if (memory != nullptr) {
      // The new object takes over `v`, which namari_vocabulary_free later releases along with it.
      made = new (memory) namari_vocabulary{e, {}, v};
    } else if (v != nullptr) {
      free_runtime(v);
      fail("out of memory");
    }
  }
  // A caller may pass null for `errors`, for `error_count` or for both. At most NAMARI_MAX_ERRORS
  // elements are written, and elements past the errors found are left untouched.
  for (std::size_t i = 0; errors != nullptr && i < n && i < NAMARI_MAX_ERRORS; ++i) {
    errors[i].source = found[i].source;
    errors[i].line = found[i].line;
    errors[i].column = found[i].column;
    static_assert(sizeof errors[i].reason == sizeof found[i].reason);
    std::memcpy(errors[i].reason, found[i].reason, sizeof errors[i].reason);
  }
  if (error_count != nullptr) {
    *error_count = n;
  }
  return made;
}

void namari_vocabulary_free(namari_vocabulary* vocabulary) {
  // Built-in vocabularies are static objects that were never allocated, so freeing one does
  // nothing.
  if (vocabulary == nullptr || is_builtin(vocabulary)) {
    return;
  }
  free_runtime(vocabulary->runtime);
  std::free(vocabulary);
}

int namari_vocabulary_bound(const namari_vocabulary* vocabulary, size_t size, size_t* bound) {
  const std::size_t growth = std::max<std::size_t>(converter_of(vocabulary).growth(), 2);
  // Dividing first keeps the test itself from overflowing: any size that passes has growth * size
  // + 2 within SIZE_MAX. With a growth of 2, a size of 10 gives a bound of 22. On -1 `bound` is
  // not written.
  if (size > (SIZE_MAX - 2) / growth) {
    return -1;
  }
  *bound = growth * size + 2;
  return 0;
}

size_t namari_convert(const namari_vocabulary* vocabulary, const char* line, size_t size, char* out,
                      namari_replaced_fn replaced, void* context) {
  if (size == 0) {
    return 0;
  }
  // Without a callback no offsets are needed, so the compiled converter does the work and no
  // runtime copy of the built-in vocabulary is made.
  if (replaced == nullptr && is_builtin(vocabulary)) {
    return is_sjis(vocabulary->chars) ? namari_convert_sjis(line, size, out)
                                      : namari_convert_utf8(line, size, out);
  }
  if (replaced == nullptr) {
    return text_converter(*vocabulary->runtime).convert_line({line, size}, out);
  }
  const runtime_vocabulary* v = runtime_of(vocabulary);
  if (v == nullptr) {
    // Only a built-in vocabulary whose runtime copy could not be made comes here: the line is
    // still converted, but `replaced` is not called.
    return is_sjis(vocabulary->chars) ? namari_convert_sjis(line, size, out)
                                      : namari_convert_utf8(line, size, out);
  }
  // The line is converted as one piece, so both offsets start at zero and stay there.
  c_sink sink{replaced, context, 0, 0};
  const replacement_sink to{to_c, &sink};
  return convert_line(*v, {line, size}, out, &to);
}

size_t namari_convert_front(const namari_vocabulary* vocabulary, const char* front, size_t size,
                            char* out, size_t* consumed) {
  // An empty front skips the converter and reports nothing consumed and nothing written.
  const convert_progress done = size == 0
                                    ? convert_progress{0, 0}
                                    : converter_of(vocabulary).convert_settled({front, size}, out);
  *consumed = done.consumed;
  return done.written;
}

size_t namari_filter(const namari_vocabulary* vocabulary, const char* text, size_t size, char* out,
                     namari_replaced_fn replaced, void* context) {
  if (size == 0) {
    return 0;
  }
  const bool sjis = is_sjis(vocabulary->chars);
  if ((replaced == nullptr || sjis) && is_builtin(vocabulary)) {
    return sjis ? namari_filter_sjis(text, size, out) : namari_filter_utf8(text, size, out);
  }
  if (sjis) {
    return filter_dos_text(text_converter(*vocabulary->runtime), {text, size}, out);
  }
  // What remains is UTF-8: a loaded vocabulary with or without a callback, or the built-in one
  // with a callback.
  const runtime_vocabulary* v = runtime_of(vocabulary);
  if (v == nullptr) {
    return namari_filter_utf8(text, size, out);  // out of memory: the same bytes, unreported
  }
  if (replaced == nullptr) {
    return convert_text(text_converter(*v), unix_text, {text, size}, out);
  }
  // The sink starts at offset zero for the whole lines; filter_reported moves it on for a last
  // line without LF.
  return filter_reported(*v, unix_text, {text, size}, out, {replaced, context, 0, 0});
}
