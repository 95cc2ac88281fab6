#include "libnamari/runtime_vocabulary.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace namari {

std::size_t build_vocabulary(encoding e, std::span<const vocabulary_entry> base,
                             std::span<const vocabulary_source> sources, runtime_vocabulary& v,
                             std::span<vocabulary_error> errors) {
  v.chars = e;
  const std::size_t found = load_vocabulary(e, base, sources, v.table, errors);
  if (found != 0) {
    return found;
  }
  if (!v.trie.build(e, v.table)) {
    if (!errors.empty()) {
      errors[0] = {0, 0, 0, "out of memory"};
    }
    return 1;
  }
#ifdef NAMARI_RUNTIME_INDEX
  // Without an index (the keys allow none, or memory ran out) the trie
  // converts alone, to the same bytes.
  make_runtime_index(e, v.table, v.index);
#endif
  v.growth = 1;
  for (std::size_t i = 0; i < v.table.size(); ++i) {
    const std::size_t key = v.table.key(i).size();
    const std::size_t need = (v.table.replacement(i).size() + key - 1) / key;
    v.growth = need > v.growth ? need : v.growth;
  }
  return 0;
}

std::size_t marked_growth(const runtime_vocabulary& v, const replacement_marks& marks) {
  const std::size_t added = marks.before.size() + marks.after.size();
  std::size_t growth = v.growth;
  for (std::size_t i = 0; i < v.table.size(); ++i) {
    const std::size_t key = v.table.key(i).size();
    const std::size_t need = (v.table.replacement(i).size() + added + key - 1) / key;
    growth = need > growth ? need : growth;
  }
  return growth;
}

namespace {

// The offsets a sink is given count from these; the marks go around each
// replacement.
struct reported {
  const replacement_sink* sink;
  const char* input;
  const char* output;
  const replacement_marks* marks = nullptr;
};

char* put(char* q, std::string_view bytes) {
  std::memcpy(q, bytes.data(), bytes.size());
  return q + bytes.size();
}

// The first position from `p` on, before `stop`, whose byte lies in the
// range of the bytes that begin keys; `stop` when there is none.  In
// Shift_JIS it is taken to the character start at or before it: the bytes
// skipped are below the range, and when the range begins at 0x80 or above
// they are single characters.
const char* next_candidate(const char* p, const char* stop, unsigned char lowest,
                           unsigned char highest) {
#if defined(__SSE2__)
  // A byte is in the range when b - lowest, taken modulo 256, is at most
  // highest - lowest: with 0x80 added, one signed comparison.  An empty
  // range (no keys) is left to the loop below.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - lowest));
  const __m128i limit = _mm_set1_epi8(static_cast<char>((highest - lowest) ^ 0x80));
  while (lowest <= highest && stop - p >= 16) {
    const __m128i v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), shift);
    const int in = _mm_movemask_epi8(_mm_cmpgt_epi8(v, limit)) ^ 0xFFFF;
    if (in != 0) {
      return p + __builtin_ctz(static_cast<unsigned>(in));
    }
    p += 16;
  }
#endif
  while (p < stop) {
    const auto b = static_cast<unsigned char>(*p);
    if (b >= lowest && b <= highest) {
      return p;
    }
    ++p;
  }
  return stop;
}

// The first and the last Word of n bytes, sizeof(Word) <= n <= 2 *
// sizeof(Word): both loaded before either is stored.
template <class Word>
void copy_ends(char* q, const char* from, std::size_t n) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(q, &head, sizeof(Word));
  std::memcpy(q + n - sizeof(Word), &tail, sizeof(Word));
}

// Copies `n` bytes to `q` and returns the end: a few bytes, as most runs
// and replacements are, in two loads and stores that may overlap instead
// of a call.
inline char* copy_bytes(char* q, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(q, from, n);
  } else if (n >= 8) {
    copy_ends<std::uint64_t>(q, from, n);
  } else if (n >= 4) {
    copy_ends<std::uint32_t>(q, from, n);
  } else if (n > 0) {
    const char first = from[0];
    const char middle = from[n / 2];
    const char last = from[n - 1];
    q[0] = first;
    q[n / 2] = middle;
    q[n - 1] = last;
  }
  return q + n;
}

// What the trie finds at `p`, a character start in a line that ends at
// `end`, whose first entry marks it FURTHER: a byte outside the keys'
// first bytes, or the root's children's answer.
template <encoding E>
__attribute__((always_inline)) inline trie_match resolve_further(const trie_view& trie,
                                                                 std::uint32_t entry, const char* p,
                                                                 const char* end) {
  if ((entry & trie_view::BYTES) != 0) {
    return {entry & trie_view::BYTES, 0};
  }
  const trie_view::first_character first = first_in_table<E>(trie, p, end);
  // The root stands for no key: its row is 0.
  const trie_node& node = trie.node(first.node);
  if (first.node == trie_view::ROOT || node.count == 0) {
    return {first.bytes, node.row};
  }
  return longest_key_from<E>(trie, first.node, p, first.bytes, end);
}

// What the trie finds at `p`, a character start in a line that ends at
// `end`: the bytes taken, with 1 + the row of their replacement, or row 0
// when they are kept as they stand (a character that begins no key, or a
// key cut off by the line's end).
template <encoding E>
__attribute__((always_inline)) inline trie_match resolve(const trie_view& trie, const char* p,
                                                         const char* end) {
  const std::uint32_t entry = end - p > static_cast<std::ptrdiff_t>(trie_view::PAGE_BYTES<E>)
                                  ? trie.first_entry<E>(p)
                                  : trie_view::FURTHER;
  if ((entry & trie_view::FURTHER) != 0) {
    return resolve_further<E>(trie, entry, p, end);
  }
  const std::size_t bytes = entry & trie_view::BYTES;
  const trie_node& node = trie.node(entry >> 3);
  if (node.next == 0) {
    return {bytes, node.row};  // no key goes on from the character
  }
  return longest_key_from<E>(trie, entry >> 3, p, bytes, end);
}

// The bytes a character, or its replacement, is written in at once, where
// the line has that many left; the vocabulary's bytes have as many after
// its last (vocabulary_table::POOL_SLACK).
constexpr std::size_t STEP = 16;
static_assert(STEP <= vocabulary_table::POOL_SLACK);

// Copies STEP bytes from `from` to `q` and returns q + n, n <= STEP: the
// caller has STEP to read and room for STEP.
inline char* copy_step(char* q, const char* from, std::size_t n) {
  char bytes[STEP];
  std::memcpy(bytes, from, STEP);
  std::memcpy(q, bytes, STEP);
  return q + n;
}

// The positions of `line` before `stop`, converted into `out`: at a byte
// that may begin a key the trie decides; any other character is copied.
// Until the line's last STEP bytes each character is written as it is
// decided; then, and always where replacements are reported or marked,
// bytes are copied in runs, up to each replacement.  Marked, when
// report.marks are written, is a parameter of its own so that the plain
// conversion does not even test for them.
template <encoding E, bool Marked>
convert_progress convert_until(const runtime_vocabulary& v, std::string_view line, std::size_t stop,
                               char* out, reported report) {
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* const last = p + stop;
  const char* copied = p;  // the bytes before it are written
  char* q = out;
  // Bytes below every key's first byte are skipped at once: in UTF-8 any
  // byte may be, since a character's later bytes never begin a key; in
  // Shift_JIS only when no key begins below 0x80, for then such bytes are
  // characters of their own (a second byte may be any byte).
  const bool skip = E == encoding::utf8 || v.trie.lowest_first() >= 0x80;
  const trie_view trie = v.trie.view();
  const unsigned char lowest = v.trie.lowest_first();
  const unsigned char highest = v.trie.highest_first();
  // Finds the next byte that may begin a key, from p on.
  const auto skip_run = [&]() {
    const char* next = next_candidate(p, last, lowest, highest);
    if (E == encoding::sjis) {
      // Skip only bytes below 0x80: each is a character of its own.
      const char* ascii = p;
      while (ascii < next && static_cast<unsigned char>(*ascii) < 0x80) {
        ++ascii;
      }
      next = ascii;
    }
    p = next;
  };
  const auto outside = [&](const char* at) {
    const auto b = static_cast<unsigned char>(*at);
    return skip && (b < lowest || b > highest);
  };
  if (p < last && outside(p)) {
    skip_run();
  }
  if (!Marked && report.sink == nullptr && v.table.size() != 0) {
    // While STEP bytes of the line are left (and so room for STEP in the
    // output, which has room for a byte of each byte of input left), each
    // character is written as it is resolved, its replacement or itself,
    // in one step: no test that the text decides between the two.
    const vocabulary_row* const rows = v.table.rows();
    const char* const pool = v.table.pool();
    q = copy_bytes(q, copied, static_cast<std::size_t>(p - copied));
    const std::size_t steps =
        line.size() >= STEP ? std::min(stop, line.size() - STEP + 1) : std::size_t{0};
    const char* const last_step = line.data() + steps;
    while (p < last_step) {
      const std::uint32_t entry = trie.first_entry<E>(p);
      trie_match m;
      if ((entry & trie_view::FURTHER) == 0) {
        m = first_step<E>(trie, entry, p, end);
      } else {
        // A byte outside the range of the keys' first bytes may begin a
        // run to skip: in Shift_JIS one of bytes below 0x80 alone, which
        // may be none, and the character is then resolved as any other.
        if (outside(p)) {
          const char* const run = p;
          skip_run();
          if (p != run) {
            q = copy_bytes(q, run, static_cast<std::size_t>(p - run));
            continue;
          }
        }
        m = resolve_further<E>(trie, entry, p, end);
      }
      const vocabulary_row row = rows[m.row != 0 ? m.row - 1 : 0];
      const char* const from = m.row != 0 ? pool + row.replacement : p;
      const std::size_t n = m.row != 0 ? row.replacement_size : m.size;
      q = n <= STEP ? copy_step(q, from, n) : copy_bytes(q, from, n);
      p += m.size;
    }
    copied = p;
  }
  while (p < last) {
    const trie_match m = resolve<E>(trie, p, end);
    if (m.row == 0) {
      p += m.size;
      if (p < last && outside(p)) {
        skip_run();
      }
      continue;
    }
    q = copy_bytes(q, copied, static_cast<std::size_t>(p - copied));
    const std::string_view r = v.table.replacement(m.row - 1);
    // A word that its entry keeps as it is has not changed: unmarked.
    const bool marked = Marked && r != std::string_view(p, m.size);
    if (marked) {
      q = put(q, report.marks->before);
    }
    if (report.sink != nullptr) {
      report.sink->replaced(report.sink->context, static_cast<std::size_t>(p - report.input),
                            m.size, static_cast<std::size_t>(q - report.output), r.size(),
                            m.row - 1);
    }
    q = copy_bytes(q, r.data(), r.size());
    if (marked) {
      q = put(q, report.marks->after);
    }
    p += m.size;
    copied = p;
  }
  q = copy_bytes(q, copied, static_cast<std::size_t>(p - copied));
  return {static_cast<std::size_t>(p - line.data()), static_cast<std::size_t>(q - out)};
}

convert_progress convert_until(const runtime_vocabulary& v, std::string_view line, std::size_t stop,
                               char* out, reported report = {}) {
  if (report.marks != nullptr) {
    return is_utf8(v.chars) ? convert_until<encoding::utf8, true>(v, line, stop, out, report)
                            : convert_until<encoding::sjis, true>(v, line, stop, out, report);
  }
  return is_utf8(v.chars) ? convert_until<encoding::utf8, false>(v, line, stop, out, report)
                          : convert_until<encoding::sjis, false>(v, line, stop, out, report);
}

// Each line of `lines` (each ending in LF) converted and written with its
// line end: CR LF for DOS text, as it was for Unix text.
std::size_t convert_lines(const runtime_vocabulary& v, std::string_view lines, char* out, bool dos,
                          const replacement_sink* sink, const replacement_marks* marks) {
  const reported report{sink, lines.data(), out, marks};
  char* q = out;
  while (!lines.empty()) {
    const std::size_t lf = lines.find('\n');
    std::size_t size = lf == std::string_view::npos ? lines.size() : lf;
    const bool cr = !dos && lf != std::string_view::npos && size > 0 && lines[size - 1] == '\r';
    size -= cr ? 1 : 0;
    q += convert_until(v, {lines.data(), size}, size, q, report).written;
    if (lf == std::string_view::npos) {
      break;
    }
    if (dos || cr) {
      *q++ = '\r';
    }
    *q++ = '\n';
    lines.remove_prefix(lf + 1);
  }
  return static_cast<std::size_t>(q - out);
}

}  // namespace

std::size_t convert_line(const runtime_vocabulary& v, std::string_view line, char* out,
                         const replacement_sink* sink, const replacement_marks* marks) {
  return convert_until(v, line, line.size(), out, {sink, line.data(), out, marks}).written;
}

// A position is settled once the longest key, and the bytes that tell
// whether the character at its end is whole, fit before the end of the
// front; the last position is taken to a character boundary.
convert_progress convert_settled(const runtime_vocabulary& v, std::string_view front, char* out,
                                 const replacement_marks* marks) {
  const std::size_t margin = (v.trie.longest() > 0 ? v.trie.longest() : 1) + 3;
  const std::size_t stop = front.size() >= margin ? front.size() - margin + 1 : 0;
  return convert_until(v, front, stop, out, {nullptr, front.data(), out, marks});
}

std::size_t convert_dos_lines(const runtime_vocabulary& v, std::string_view lines, char* out,
                              const replacement_sink* sink, const replacement_marks* marks) {
  return convert_lines(v, lines, out, true, sink, marks);
}

std::size_t convert_unix_lines(const runtime_vocabulary& v, std::string_view lines, char* out,
                               const replacement_sink* sink, const replacement_marks* marks) {
  return convert_lines(v, lines, out, false, sink, marks);
}

}  // namespace namari
