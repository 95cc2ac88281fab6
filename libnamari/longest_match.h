// The longest-match converter over a vocabulary's index (index.h), compiled
// in (compiled_index.h) or made at run time (runtime_index.h), in Shift_JIS
// or UTF-8 by the vocabulary's character rules, written once over a kernel
// (kernels/interface.h) that scans, compares and copies with one
// instruction set.  docs/design.md tells how it works and why.
#ifndef NAMARI_LIBNAMARI_LONGEST_MATCH_H
#define NAMARI_LIBNAMARI_LONGEST_MATCH_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "libnamari/convert.h"
#include "libnamari/index.h"
#include "libnamari/kernels/interface.h"
#include "libnamari/kernels/tables.h"
#include "libnamari/runtime_index.h"

namespace namari {

// How the lines of a text end, when one call converts many.
enum class line_ends {
  none,  // the text is one line: an LF in it is an ordinary byte
  crlf,  // each LF ends a line and is written as CR LF
  kept,  // each LF, or CR LF, ends a line and is written as it stands
};

// An object of a compiled index's type, which stands for it.
template <class Index>
inline constexpr Index compiled_index{};

// One conversion by the index: a compiled index's tables are static
// constants, which the compiler folds in wherever they are read; a runtime
// one's are read through `ix`, a copy of what it holds.
template <class Index, class Kernel>
class longest_match {
  using chars = typename Index::chars;
  using bytes16 = typename Kernel::bytes16;
  using block = typename Kernel::block;
  static constexpr std::size_t width = Index::first_width;
  static constexpr std::size_t CHUNK = 64;
  // The reads and writes a chunk makes in place reach this far past its
  // start: the chunk, a lookup's sixteen bytes after a first character or
  // the scan's after the chunk, and a copy's or a replacement's 32 written.
  static constexpr std::size_t REACH = CHUNK + 32;
  static_assert(width + MAX_KEY_TAIL < 32 && MAX_REPLACEMENT <= 32);
  // A mark's first two characters come in one eight-byte load.
  static_assert(width <= 4);
  // The bytes of a character of the keys.
  static constexpr std::uint32_t CODE_MASK =
      width >= 4 ? 0xFFFFFFFFu : (std::uint32_t{1} << (8 * width)) - 1;
  // Where the conversion stands: the input before `p` is converted into
  // the output before `q`, and no key is looked for before `p`.  In
  // Shift_JIS, `trail` is 1 when the byte at the next chunk's start is the
  // second byte of a character.
  struct cursor {
    const char* p;
    char* q;
    std::uint64_t trail;
  };

  // Copies n bytes a block at a time: up to a block less one byte more is
  // read and written, which the callers leave room for.
  static void copy(const char* from, char* to, std::size_t n) {
    std::size_t i = 0;
    do {
      block::move(from + i, to + i);
      i += block::size;
    } while (i < n);
  }

  // Copies exactly n bytes, the last of them in overlapping moves: a block
  // at a time, and sixteen bytes at each end of fewer than a block.
  static void copy_exact(const char* from, char* to, std::size_t n) {
    if (n >= block::size) {
      for (std::size_t i = 0; i + block::size < n; i += block::size) {
        block::move(from + i, to + i);
      }
      block::move(from + n - block::size, to + n - block::size);
    } else if (n >= 16) {
      bytes16::load(from).store(to);
      bytes16::load(from + n - 16).store(to + n - 16);
    } else if (n >= 8) {
      move<8>(from, to);
      move<8>(from + n - 8, to + n - 8);
    } else if (n >= 4) {
      move<4>(from, to);
      move<4>(from + n - 4, to + n - 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

  // Copies a line shorter than a chunk that holds no byte of 0x80 or
  // above, and with it no key, since every key starts with such a byte;
  // tells whether it did.  The bytes are read once, sixteen at a time and
  // the last sixteen overlapping, and written only when none is that high.
  static bool copy_if_plain(const char* from, char* to, std::size_t n) {
    if (n >= 16) {
      const std::size_t blocks = (n - 1) / 16;  // whole blocks before the last, 0 to 3
      bytes16 v[3] = {bytes16::zeros(), bytes16::zeros(), bytes16::zeros()};
      const bytes16 last = bytes16::load(from + n - 16);
      bytes16 any = last;
      for (std::size_t i = 0; i < blocks; ++i) {
        v[i] = bytes16::load(from + 16 * i);
        any = any | v[i];
      }
      if (any.bits() != 0) {
        return false;
      }
      for (std::size_t i = 0; i < blocks; ++i) {
        v[i].store(to + 16 * i);
      }
      last.store(to + n - 16);
      return true;
    }
    if (n >= 4) {
      return n >= 8 ? copy_plain_ends<std::uint64_t>(from, to, n)
                    : copy_plain_ends<std::uint32_t>(from, to, n);
    }
    const char a = from[0];
    const char b = from[n / 2];
    const char z = from[n - 1];
    if (((a | b | z) & 0x80) != 0) {
      return false;
    }
    to[0] = a;
    to[n / 2] = b;
    to[n - 1] = z;
    return true;
  }

  // The same for sizeof(Word) <= n <= 2 * sizeof(Word): the first and the
  // last Word of the line.
  template <class Word>
  static bool copy_plain_ends(const char* from, char* to, std::size_t n) {
    constexpr auto HIGH = static_cast<Word>(0x8080808080808080u);
    Word first;
    Word last;
    std::memcpy(&first, from, sizeof(Word));
    std::memcpy(&last, from + n - sizeof(Word), sizeof(Word));
    if (((first | last) & HIGH) != 0) {
      return false;
    }
    std::memcpy(to, &first, sizeof(Word));
    std::memcpy(to + n - sizeof(Word), &last, sizeof(Word));
    return true;
  }

  template <std::size_t N>
  static void move(const char* from, char* to) {
    char bytes[N];
    std::memcpy(bytes, from, N);
    std::memcpy(to, bytes, N);
  }

  static std::uint64_t load64(const char* at) {
    std::uint64_t x;
    std::memcpy(&x, at, 8);
    return x;
  }

  // Shift_JIS: the lead bytes among 64 that start a character, from the
  // lead bytes and whether the first position is a second byte (`trail`,
  // updated for the next 64).  A run of lead bytes starts where a character
  // starts, since the byte before it ends one; in the run, characters start
  // at every other byte.  Adding a run's first bit carries through the run
  // when the run starts on an even position and clears it, so what is left
  // of the runs is those that start on odd positions.
  static std::uint64_t character_starts(std::uint64_t leads, std::uint64_t& trail) {
    constexpr std::uint64_t EVEN = 0x5555555555555555u;
    const std::uint64_t runs = leads & ~trail;
    const std::uint64_t starts = runs & ~(runs << 1);
    const std::uint64_t odd_runs = (runs + (starts & EVEN)) & runs;
    const std::uint64_t firsts = ((runs & ~odd_runs) & EVEN) | (odd_runs & ~EVEN);
    trail = firsts >> 63;
    return firsts;
  }

  // What a key lookup at a mark found: `size` input bytes replaced by
  // `replacement`, or, when `replacement` is null, the line's rest to be
  // copied as it stands (it begins a key it is too short for); nothing when
  // `size` is 0.
  struct found {
    std::size_t size;
    const char* replacement;
    std::size_t replacement_size;
  };

  const typename Index::data ix;

  std::uint32_t slot_of(std::uint32_t code) const {
    return (code * ix.hash.multiplier) >> (32 - ix.hash.bits);
  }

  // Whether a longer key of slot `s` may start at a mark whose eight bytes
  // are `word`: not when the next character has no bit in the slot's
  // filter, and then the first character alone decides.
  bool may_be_longer(std::uint32_t s, std::uint64_t word) const {
    constexpr unsigned last_of_second = 8 * (2 * width - 1);
    return (ix.tables.seconds[s] >> ((word >> last_of_second) & 63) & 1) != 0;
  }

  // The lookup among all the keys of the slot at `at`, where a character
  // starts, with at most `rest` bytes left in the line (when lines end at
  // LFs, the first LF after the first character ends it sooner, or a CR
  // right before that LF).  It reads MAX_KEY_TAIL bytes after the first
  // character, one more where lines end at LFs, whatever `rest` is.
  template <line_ends Ends>
  found lookup_longer(const first_char_slot& slot, const char* at, std::size_t rest) const {
    const auto& t = ix.tables;
    const indexed_key* key = t.keys + slot.keys;
    const indexed_key* end = key + slot.longer;
    const bytes16 text = bytes16::load(at + width);
    if constexpr (Ends != line_ends::none) {
      // No key holds an LF or a CR, so only a line that ends in reach of
      // the tail matters: keys longer than the line must not match.  With
      // no LF in reach the line counts as a byte longer than any key.
      // Worked out with no branch, whose outcome the text decides.
      const std::uint32_t lfs = text.equal('\n').bits() | std::uint32_t{1} << (MAX_KEY_TAIL + 1);
      std::size_t line = width + static_cast<std::size_t>(__builtin_ctz(lfs));
      if constexpr (Ends == line_ends::kept) {
        // A CR before the LF ends the line too; the byte before the first
        // character's end is its own, never a CR.
        line -= static_cast<std::size_t>(at[line - 1] == '\r');
      }
      rest = line < rest ? line : rest;
    }
    for (; key != end; ++key) {
      const std::uint32_t same = text.equal(bytes16::load(key->tail)).bits();
      if ((same & key->tail_mask) == key->tail_mask && key->size <= rest) {
        return {key->size, t.pool + key->replacement, key->replacement_size};
      }
    }
    if (slot.single) {
      return {width, t.pool + slot.single_replacement, slot.single_size};
    }
    if (rest < slot.longest) {
      // The line ends inside the reach of a longer key: its rest counts as
      // that key's start if every byte agrees and a character of the key
      // ends where the line does.
      const std::uint32_t present = (std::uint32_t{1} << (rest - width)) - 1;
      for (key = t.keys + slot.keys; key != end; ++key) {
        const std::uint32_t same = text.equal(bytes16::load(key->tail)).bits();
        if (key->size > rest && (same & present) == present &&
            (key->whole_prefixes >> rest & 1) != 0) {
          return {rest, nullptr, 0};
        }
      }
    }
    return {0, nullptr, 0};
  }

  static std::uint64_t from(std::size_t offset) {
    return offset >= CHUNK ? 0 : ~std::uint64_t{0} << offset;
  }

  // Writes the text from c.p to `to` as it stands.
  static void copy_to(const char* to, cursor& c) {
    copy(c.p, c.q, static_cast<std::size_t>(to - c.p));
    c.q += to - c.p;
    c.p = to;
  }

  // Writes the text before `key` as it stands and then the replacement of
  // the key's `size` bytes.
  void replace(const char* key, std::size_t size, const char* replacement,
               std::size_t replacement_size, cursor& c) const {
    copy_to(key, c);
    block::move(replacement, c.q);
    if (ix.tables.longest_replacement > block::size) {
      block::move(replacement + block::size, c.q + block::size);
    }
    c.q += replacement_size;
    c.p = key + size;
  }

  // Converts the marks of the 64 bytes at `chunk` that lie before `stop`;
  // the text ends at `end`.
  // In a padded copy, a chunk whose marks all lie in its first half has
  // only that half scanned.  Compiled into each of its callers' loops, so
  // that the scan's constants and the cursor stay in registers.
  template <line_ends Ends, bool Padded>
  __attribute__((always_inline)) cursor convert_chunk(const char* chunk, const char* end,
                                                      const char* stop, cursor c) const {
    const auto& t = ix.tables;
    constexpr bool crlf = Ends == line_ends::crlf;
    chunk_bits bits;
    if (Padded && stop - chunk <= static_cast<std::ptrdiff_t>(CHUNK / 2)) {
      bits = Kernel::template scan<Index, crlf, true>(ix, chunk);
    } else {
      bits = Kernel::template scan<Index, crlf, false>(ix, chunk);
    }
    std::uint64_t marks = bits.marks;
    if constexpr (!chars::self_synchronizing) {
      marks &= character_starts(bits.leads, c.trail);
    }
    if constexpr (crlf) {
      marks |= bits.lfs;  // each written as CR LF
    }
    if (stop - chunk < static_cast<std::ptrdiff_t>(CHUNK)) {
      marks &= ~from(static_cast<std::size_t>(stop - chunk));
    }
    if (c.p > chunk) {
      marks &= from(static_cast<std::size_t>(c.p - chunk));
    }
    while (marks != 0) {
      const auto at = static_cast<unsigned>(__builtin_ctzll(marks));
      marks &= marks - 1;
      const char* m = chunk + at;
      const std::uint64_t word = load64(m);
      if (crlf && static_cast<char>(word) == '\n') {
        copy_to(m, c);
        std::memcpy(c.q, "\r\n", 2);
        c.q += 2;
        c.p = m + 1;
        continue;
      }
      const auto code = static_cast<std::uint32_t>(word & CODE_MASK);
      const std::uint32_t s = slot_of(code);
      if (t.codes[s] != code) {
        continue;
      }
      const first_char_slot& slot = t.slots[s];
      if (!may_be_longer(s, word)) {
        // Its replacement, or the character itself where it is no key alone:
        // written either way, with no test that the text could not predict.
        marks &= ~(((std::uint64_t{1} << width) - 1) << at);
        replace(m, width, t.pool + slot.single_replacement, slot.single_size, c);
        continue;
      }
      const found f = lookup_longer<Ends>(slot, m, static_cast<std::size_t>(end - m));
      if (f.size == 0) {
        continue;
      }
      // No key is looked for inside this one.
      marks &= ~(((std::uint64_t{1} << f.size) - 1) << at);
      if (f.replacement != nullptr) {
        replace(m, f.size, f.replacement, f.replacement_size, c);
      } else {
        copy_to(m, c);
        copy_exact(m, c.q, f.size);
        c.q += f.size;
        c.p = m + f.size;
      }
    }
    return c;
  }

 public:
  explicit longest_match(const typename Index::data& index) : ix(index) {}

  // The output may be this many times as long as the input: the most for
  // any vocabulary of the index's kind, for the converter's own buffers.
  static constexpr std::size_t growth = Index::growth;

  // Converts the positions of `line` before `stop` and returns where the
  // next position starts (a character boundary at or after `stop`) and how
  // much was written.  `out` has room for growth * line.size() bytes.
  // With line ends other than none, `line` is a text of lines, each ending
  // at an LF or the text's end, and stop is its end.
  template <line_ends Ends = line_ends::none>
  convert_progress convert(std::string_view line, std::size_t stop, char* out) const {
    const char* in = line.data();
    const std::size_t n = line.size();
    cursor c{in, out, 0};
    std::size_t base = 0;
    // The loop's own copy, which no call outside it sees.
    const longest_match loop{ix};
    for (; base < stop && base + REACH <= n; base += CHUNK) {
      c = loop.convert_chunk<Ends, false>(in + base, in + n, in + stop, c);
    }
    if (base >= stop) {
      const std::size_t to = finish_at(line, stop, static_cast<std::size_t>(c.p - in));
      copy_exact(c.p, c.q, static_cast<std::size_t>(in + to - c.p));
      return {to, static_cast<std::size_t>(c.q + (in + to - c.p) - out)};
    }
    // The last key's end is where a character starts; the bytes before the
    // rest, written out first, may end inside one.
    const auto settled = static_cast<std::size_t>(c.p - in);
    if (c.p < in + base) {
      copy_to(in + base, c);
    }
    return convert_tail<Ends>(line, base, stop, settled, c, out);
  }

 private:
  // A padded copy of the last n bytes of a text, fewer than REACH: zeros
  // after them, where no key is found, since no key holds a NUL.
  struct padded {
    alignas(16) char text[REACH + CHUNK + 32];
  };

  static void pad(const char* in, std::size_t n, padded& p) {
    copy_exact(in, p.text, n);
    // Unrolled, so that the compiler makes no call or string instruction of
    // these few stores.
#pragma GCC unroll 8
    for (std::size_t i = 0; i < REACH; i += block::size) {
      block::zero(p.text + n + i);
    }
  }

  // The last bytes of `line`, from `base` on, fewer than REACH, converted
  // from the cursor `c` as far as `stop` in a padded copy, into a buffer of
  // their own and then written out after the output's first `out`.  Kept
  // out of the loops of convert, which it would crowd.
  //
  // A character starts at `settled`, the end of the last key replaced
  // before `base` (or the line's start): as far back as finish_at may look
  // when no key is replaced after it.
  template <line_ends Ends>
  __attribute__((noinline)) convert_progress convert_tail(std::string_view line, std::size_t base,
                                                          std::size_t stop, std::size_t settled,
                                                          cursor c, char* out) const {
    padded in;
    alignas(16) char converted[growth * REACH + 64];
    const std::size_t left = line.size() - base;
    pad(line.data() + base, left, in);
    const char* start = in.text + (c.p - (line.data() + base));
    cursor local{start, converted, c.trail};
    for (std::size_t b = 0; b < stop - base; b += CHUNK) {
      local =
          convert_chunk<Ends, true>(in.text + b, in.text + left, in.text + (stop - base), local);
    }
    if (local.p > start) {
      settled = base + static_cast<std::size_t>(local.p - in.text);
    }
    const std::size_t to = finish_at(line, stop, settled);
    copy_to(in.text + (to - base), local);
    const auto written = static_cast<std::size_t>(local.q - converted);
    copy_exact(converted, c.q, written);
    return {to, static_cast<std::size_t>(c.q - out) + written};
  }

  // A whole line shorter than a chunk, the same way in one chunk: it needs
  // nothing of the longer lines' loops.
  __attribute__((noinline)) std::size_t convert_short(const char* line, std::size_t n,
                                                      char* out) const {
    padded in;
    alignas(16) char converted[growth * CHUNK + 32];
    pad(line, n, in);
    cursor c = convert_chunk<line_ends::none, true>(in.text, in.text + n, in.text + n,
                                                    {in.text, converted, 0});
    copy_to(in.text + n, c);
    const auto written = static_cast<std::size_t>(c.q - converted);
    copy_exact(converted, out, written);
    return written;
  }

 public:
  // The converter's entries, as line_converter (convert.h) says.
  std::size_t convert_line(std::string_view line, char* out) const {
    // A line shorter than REACH needs none of convert's loops.
    const std::size_t n = line.size();
    if (n >= REACH) {
      return convert(line, n, out).written;
    }
    if (n == 0) {
      return 0;
    }
    if (n < CHUNK && copy_if_plain(line.data(), out, n)) {
      return n;
    }
    if (n < CHUNK) {
      return convert_short(line.data(), n, out);
    }
    return convert_tail<line_ends::none>(line, 0, n, 0, {line.data(), out, 0}, out).written;
  }

  convert_progress convert_settled(std::string_view front, char* out) const {
    // Deciding p looks at the characters that start within the longest
    // key's bytes; the last of them reaches at most max_width - 1 bytes
    // further, and one more byte tells a character cut by the end of
    // `front` from a whole one.
    const std::size_t longest = ix.tables.longest > 0 ? ix.tables.longest : 1;
    const std::size_t margin = longest + chars::max_width - 1;
    const std::size_t stop = front.size() >= margin ? front.size() - margin + 1 : 0;
    return convert(front, stop, out);
  }

  std::size_t convert_dos_lines(std::string_view lines, char* out) const {
    return convert<line_ends::crlf>(lines, lines.size(), out).written;
  }

  std::size_t convert_unix_lines(std::string_view lines, char* out) const {
    return convert<line_ends::kept>(lines, lines.size(), out).written;
  }

  // The same for a compiled index, called through a pointer with no
  // object: its object holds nothing.
  static std::size_t compiled_line(std::string_view line, char* out) {
    return longest_match(compiled_index<Index>).convert_line(line, out);
  }
  static convert_progress compiled_settled(std::string_view front, char* out) {
    return longest_match(compiled_index<Index>).convert_settled(front, out);
  }
  static std::size_t compiled_dos_lines(std::string_view lines, char* out) {
    return compiled_lines<line_ends::crlf>(lines, out);
  }
  static std::size_t compiled_unix_lines(std::string_view lines, char* out) {
    return compiled_lines<line_ends::kept>(lines, out);
  }

 private:
  // The compiled index's many-line loops, each a function of its own,
  // which measured faster than the loop compiled into its entry.
  template <line_ends Ends>
  __attribute__((noinline)) static std::size_t compiled_lines(std::string_view lines, char* out) {
    return longest_match(compiled_index<Index>).convert<Ends>(lines, lines.size(), out).written;
  }

 public:
  // Where conversion stops: at `p`, past a key that reaches `stop`, or else
  // at the first character boundary at or after `stop`.  A character starts
  // at `p`.
  static std::size_t finish_at(std::string_view line, std::size_t stop, std::size_t p) {
    if (p >= stop || stop >= line.size()) {
      return p >= stop ? p : line.size();
    }
    if constexpr (chars::self_synchronizing) {
      // A valid character that started up to three bytes before `stop`
      // covers it; any other byte starts a character.
      for (std::size_t back = 1; back <= 3 && back <= stop - p; ++back) {
        const auto ch = chars::at(line, stop - back);
        if (ch.width > back) {
          return stop - back + ch.width;
        }
      }
      return stop;
    } else {
      // An odd run of lead bytes right before `stop`, after a boundary,
      // makes `stop` a second byte.
      std::size_t run = 0;
      while (stop - run > p && sjis_lead_byte(static_cast<unsigned char>(line[stop - run - 1]))) {
        ++run;
      }
      return stop + run % 2;
    }
  }
};

// The converter's entries for one compiled vocabulary and one kernel.
template <class Index, class Kernel>
constexpr line_converter line_converter_of() {
  using match = longest_match<Index, Kernel>;
  return {match::compiled_line, match::compiled_settled, match::compiled_dos_lines,
          match::compiled_unix_lines};
}

#ifdef NAMARI_RUNTIME_INDEX
// The converter's entries for the runtime indexes of one encoding
// (runtime_index.h) and one kernel.
template <class Index, class Kernel>
constexpr indexed_converter indexed_converter_of() {
  using match = longest_match<Index, Kernel>;
  return {
      [](const runtime_index& ix, std::string_view line, char* out) {
        return match{runtime_index_view(ix)}.convert_line(line, out);
      },
      [](const runtime_index& ix, std::string_view front, char* out) {
        return match{runtime_index_view(ix)}.convert_settled(front, out);
      },
      [](const runtime_index& ix, std::string_view lines, char* out) {
        return match{runtime_index_view(ix)}.convert_dos_lines(lines, out);
      },
      [](const runtime_index& ix, std::string_view lines, char* out) {
        return match{runtime_index_view(ix)}.convert_unix_lines(lines, out);
      },
  };
}
#endif

}  // namespace namari

#endif
