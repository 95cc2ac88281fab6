#include "libnamari/vocabulary_file.h"

#include <algorithm>
#include <cstring>

#include "libnamari/sjis.h"
#include "libnamari/utf8.h"

namespace namari {

std::size_t valid_character_width(encoding e, std::string_view text, std::size_t pos) {
  if (is_utf8(e)) {
    const utf8_char c = utf8_char_code(text, pos);
    return c.code < INVALID_BYTE ? c.width : 0;
  }
  const auto b = static_cast<unsigned char>(text[pos]);
  if (b <= 0x7F || (b >= 0xA1 && b <= 0xDF)) {
    return 1;
  }
  if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) || pos + 1 == text.size()) {
    return 0;
  }
  const auto second = static_cast<unsigned char>(text[pos + 1]);
  return (second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC) ? 2 : 0;
}

namespace {

// Where a row came from: a line of a source, or the base.
struct place {
  std::size_t source;  // BASE for the base's rows
  std::size_t line;
};
constexpr std::size_t BASE = static_cast<std::size_t>(-1);

// A text, or a number written in decimal, for a reason.
struct text_part {
  std::string_view text;  // when it is a text
  char digits[24];        // when it is a number: its digits end the array
  std::size_t first;
  std::string_view view() const {
    return text.data() != nullptr ? text : std::string_view(digits + first, sizeof digits - first);
  }
};

text_part as_text(std::string_view text) {
  return {text, {}, 0};
}

text_part as_text(std::size_t n) {
  text_part t{{}, {}, sizeof t.digits};
  do {
    t.digits[--t.first] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return t;
}

bool key_before(encoding e, std::string_view a, std::string_view b) {
  return is_utf8(e) ? a < b : key_less<sjis_chars>(a, b);
}

}  // namespace

// The state of one load: the rows read so far and the errors found.
class vocabulary_loader {
 public:
  vocabulary_loader(encoding e, std::span<const vocabulary_source> sources, vocabulary_table& table,
                    std::span<vocabulary_error> errors)
      : e_(e), sources_(sources), table_(table), out_(errors) {}

  std::size_t load(std::span<const vocabulary_entry> base) {
    table_.pool_.clear();
    table_.rows_.clear();
    for (const vocabulary_entry& entry : base) {
      if (!add_row({BASE, 0}, entry.key, entry.replacement)) {
        return out_of_memory();
      }
    }
    base_rows_ = table_.rows_.size();
    // Room for what the sources may hold, so that little is copied as the
    // arrays grow: every byte, and a row for each line.
    std::size_t bytes = 0;
    std::size_t lines = 0;
    for (const vocabulary_source& source : sources_) {
      bytes += source.text.size();
      lines +=
          static_cast<std::size_t>(std::count(source.text.begin(), source.text.end(), '\n')) + 1;
    }
    lines = std::min(lines, MAX_ENTRIES + 1);
    if (!table_.pool_.reserve(table_.pool_.size() + bytes + vocabulary_table::POOL_SLACK) ||
        !table_.rows_.reserve(base_rows_ + lines) || !places_.reserve(base_rows_ + lines)) {
      return out_of_memory();
    }
    for (std::size_t s = 0; s < sources_.size() && !full() && !stopped_; ++s) {
      read_source(s);
    }
    // A key twice may stand before the lines' errors: it shows only once
    // the keys are sorted, among the lines read.
    if (!stopped_) {
      sort_and_merge();
    }
    static constexpr char slack[vocabulary_table::POOL_SLACK] = {};
    if (found_ == 0 && !table_.pool_.append(slack, sizeof slack)) {
      return out_of_memory();
    }
    std::copy_n(errors_, std::min(found_, out_.size()), out_.begin());
    return found_;
  }

 private:
  bool full() const { return found_ == MAX_VOCABULARY_ERRORS; }

  // Records an error whose reason is made of `parts`, texts and numbers,
  // cut short to fit.
  template <class... Parts>
  void error(std::size_t source, std::size_t line, std::size_t column, const Parts&... parts) {
    const text_part texts[] = {as_text(parts)...};
    record({source, line}, column, texts);
  }

  // Whether the error lies after the place.
  static bool later(const vocabulary_error& e, place than) {
    return e.source != than.source ? e.source > than.source : e.line > than.line;
  }

  // The first errors by place are kept, in the order of their places as
  // they come: after those of the lines before, and of the same line found
  // earlier.  When they are full, one before the last takes its room.  One
  // function for every kind of reason, and out of line, so that the loops
  // that find errors are compiled as they were without it.
  [[gnu::noinline]] void record(place at, std::size_t column, std::span<const text_part> parts) {
    if (full() && !later(errors_[found_ - 1], at)) {
      return;
    }
    std::size_t i = full() ? found_ - 1 : found_++;
    for (; i > 0 && later(errors_[i - 1], at); --i) {
      errors_[i] = errors_[i - 1];
    }
    vocabulary_error& e = errors_[i];
    e.source = at.source;
    e.line = at.line;
    e.column = column;
    std::size_t used = 0;
    for (const text_part& part : parts) {
      const std::string_view text = part.view();
      const std::size_t n = std::min(text.size(), sizeof e.reason - 1 - used);
      std::memcpy(e.reason + used, text.data(), n);
      used += n;
    }
    e.reason[used] = '\0';
  }

  std::size_t out_of_memory() {
    stopped_ = true;
    found_ = 0;
    error(0, 0, 0, "out of memory");
    return found_;
  }

  bool add_row(place at, std::string_view key, std::string_view replacement) {
    const vocabulary_row row{static_cast<std::uint32_t>(table_.pool_.size()),
                             static_cast<std::uint32_t>(table_.pool_.size() + key.size()),
                             static_cast<std::uint8_t>(key.size()),
                             static_cast<std::uint8_t>(replacement.size())};
    return table_.pool_.append(key.data(), key.size()) &&
           table_.pool_.append(replacement.data(), replacement.size()) &&
           table_.rows_.push_back(row) && places_.push_back(at);
  }

  void read_source(std::size_t s) {
    std::string_view text = sources_[s].text;
    if (text.starts_with(UTF8_BOM)) {
      if (is_sjis(e_)) {
        error(s, 1, 1, "a UTF-8 byte order mark: the vocabulary must be in Shift_JIS");
        return;
      }
      text.remove_prefix(UTF8_BOM.size());
    }
    std::size_t line = 0;
    while (!text.empty() && !full() && !stopped_) {
      ++line;
      const std::size_t lf = text.find('\n');
      std::string_view bytes(text.data(), lf == std::string_view::npos ? text.size() : lf);
      text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
      if (lf != std::string_view::npos && bytes.ends_with('\r')) {
        bytes.remove_suffix(1);
      }
      read_line(s, line, bytes);
    }
  }

  void read_line(std::size_t s, std::size_t line, std::string_view bytes) {
    if (bytes.empty() || bytes[0] == '#') {
      return;
    }
    std::size_t tab = std::string_view::npos;
    std::size_t column = 1;
    for (std::size_t i = 0; i < bytes.size(); ++column) {
      const char c = bytes[i];
      // Most bytes are ASCII, each a character.
      const std::size_t width =
          static_cast<unsigned char>(c) < 0x80 ? 1 : valid_character_width(e_, bytes, i);
      if (width == 0) {
        return error(s, line, column, "invalid ", is_utf8(e_) ? "UTF-8" : "Shift_JIS",
                     " at column ", column);
      }
      if (c == '\0') {
        return error(s, line, column, "NUL at column ", column);
      }
      if (c == '\r') {
        return error(s, line, column, "CR at column ", column, ", not part of a line end");
      }
      if (c == '\t') {
        if (tab != std::string_view::npos) {
          return error(s, line, column, "a second TAB at column ", column);
        }
        tab = i;
      }
      i += width;
    }
    if (tab == std::string_view::npos) {
      return error(s, line, 0, "no TAB between the key and the replacement");
    }
    const std::string_view key(bytes.data(), tab);
    const std::string_view replacement(bytes.data() + tab + 1, bytes.size() - tab - 1);
    if (key.empty()) {
      return error(s, line, 0, "an empty key");
    }
    if (key.size() > MAX_ENTRY_BYTES || replacement.size() > MAX_ENTRY_BYTES) {
      return error(s, line, 0, key.size() > MAX_ENTRY_BYTES ? "a key of " : "a replacement of ",
                   std::max(key.size(), replacement.size()), " bytes, more than ", MAX_ENTRY_BYTES);
    }
    if (table_.rows_.size() - base_rows_ == MAX_ENTRIES) {
      stopped_ = true;
      return error(s, line, 0, "more than ", MAX_ENTRIES, " entries");
    }
    if (!add_row({s, line}, key, replacement)) {
      out_of_memory();
    }
  }

  std::string_view key_of(std::uint32_t row) const {
    return {table_.pool_.data() + table_.rows_[row].key, table_.rows_[row].key_size};
  }

  // The first bytes of a key as one number that sorts as the key does:
  // in UTF-8 its first eight bytes; in Shift_JIS its first four
  // characters, each as two bytes (a one-byte character after a zero, so
  // that it sorts before the two-byte ones).  Zeros fill a short key's,
  // and no key holds a NUL.
  std::uint64_t sort_prefix(std::string_view key) const {
    std::uint64_t prefix = 0;
    unsigned filled = 0;
    for (std::size_t i = 0; i < key.size() && filled < 8;) {
      const auto b = static_cast<unsigned char>(key[i]);
      const bool pair = is_sjis(e_);
      const bool two = pair && sjis_lead_byte(b) && i + 1 < key.size();
      if (pair) {
        prefix = prefix << 8 | (two ? b : 0);
        ++filled;
      }
      prefix = prefix << 8 | (two ? static_cast<unsigned char>(key[i + 1]) : b);
      ++filled;
      i += two ? 2 : 1;
    }
    return prefix << (8 * (8 - filled));
  }

  struct sort_item {
    std::uint64_t prefix;
    std::uint32_t row;
  };

  // Sorts the rows by key; where a key is twice among the sources, an
  // error at the later place names the first; where the base has it too,
  // the sources' row replaces the base's.
  void sort_and_merge() {
    heap_array<sort_item> items;
    heap_array<std::uint32_t> order;
    if (!items.reserve(table_.rows_.size()) || !order.reserve(table_.rows_.size())) {
      out_of_memory();
      return;
    }
    for (std::size_t i = 0; i < table_.rows_.size(); ++i) {
      const auto row = static_cast<std::uint32_t>(i);
      items.push_back({sort_prefix(key_of(row)), row});
    }
    // Rows in their first-come order among equal keys: the base's, then
    // each source's in turn.
    const auto before = [this](const sort_item& a, const sort_item& b) {
      if (a.prefix != b.prefix) {
        return a.prefix < b.prefix;
      }
      const std::string_view ka = key_of(a.row);
      const std::string_view kb = key_of(b.row);
      return ka != kb ? key_before(e_, ka, kb) : a.row < b.row;
    };
    if (!std::is_sorted(items.begin(), items.end(), before)) {
      std::sort(items.begin(), items.end(), before);
    }
    for (const sort_item& i : items) {
      order.push_back(i.row);
    }
    heap_array<vocabulary_row> rows;
    if (!rows.reserve(order.size())) {
      out_of_memory();
      return;
    }
    for (std::size_t i = 0; i < order.size();) {
      std::size_t j = i + 1;
      while (j < order.size() && key_of(order[j]) == key_of(order[i])) {
        ++j;
      }
      // The base's row comes first and the first of the sources' wins.
      const std::size_t first = places_[order[i]].source == BASE && j - i > 1 ? i + 1 : i;
      for (std::size_t k = first + 1; k < j; ++k) {
        duplicate(places_[order[k]], places_[order[first]]);
      }
      rows.push_back(table_.rows_[order[first]]);
      i = j;
    }
    if (rows.size() > MAX_ENTRIES && found_ == 0) {
      const place last = places_[places_.size() - 1];
      error(last.source, last.line, 0, "more than ", MAX_ENTRIES,
            " entries with the base vocabulary's");
    }
    table_.rows_ = static_cast<heap_array<vocabulary_row>&&>(rows);
  }

  void duplicate(place again, place first) {
    if (again.source == first.source) {
      error(again.source, again.line, 0, "the same key as on line ", first.line);
    } else {
      const std::string_view name = sources_[first.source].name;
      error(again.source, again.line, 0, "the same key as ", name, ":", first.line);
    }
  }

  encoding e_;
  std::span<const vocabulary_source> sources_;
  vocabulary_table& table_;
  std::span<vocabulary_error> out_;
  vocabulary_error errors_[MAX_VOCABULARY_ERRORS];
  heap_array<place> places_;
  std::size_t base_rows_ = 0;
  std::size_t found_ = 0;
  bool stopped_ = false;
};

std::size_t load_vocabulary(encoding e, std::span<const vocabulary_entry> base,
                            std::span<const vocabulary_source> sources, vocabulary_table& table,
                            std::span<vocabulary_error> errors) {
  return vocabulary_loader(e, sources, table, errors).load(base);
}

}  // namespace namari
