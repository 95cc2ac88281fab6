// The dialect vocabulary in UTF-8: the entries of sjis_vocabulary.h, each key
// and replacement the same text in UTF-8, sorted by code point.  This file
// is UTF-8, and so are the compiler's narrow string literals (GCC's and
// Clang's default); a test converts every entry of sjis_vocabulary.h with
// iconv(3) and finds this vocabulary.
#ifndef NAMARI_LIBNAMARI_UTF8_VOCABULARY_H
#define NAMARI_LIBNAMARI_UTF8_VOCABULARY_H

#include <cstddef>
#include <iterator>

#include "libnamari/sjis_vocabulary.h"
#include "libnamari/vocabulary.h"

namespace namari {

// clang-format off
inline constexpr vocabulary_entry utf8_vocabulary[] = {
    {"あなた",       "おめさま"},
    {"ありません",   "ねっす。"},
    {"ありません。", "ねえっす。"},
    {"あんな",       "あんた"},
    {"い。",         "いンだ。"},
    {"いい",         "い"},
    {"か",           "が"},
    {"き",           "ぐ"},
    {"ぎ",           "ぐ"},
    {"く",           "ぐ"},
    {"ください",     "けれ"},
    {"ください。",   "けれっす。"},
    {"くれ",         "け"},
    {"こと",         "ごど"},
    {"こんな",       "こんた"},
    {"し",           "す"},
    {"しかし",       "んだども"},
    {"します",       "するっす"},
    {"じ",           "ず"},
    {"すると",       "せば"},
    {"そうです",     "んだす"},
    {"そんな",       "そんた"},
    {"たい",         "て"},
    {"だ。",         "だ。"},
    {"だが",         "だども"},
    {"だった",       "であった"},
    {"ち",           "つ"},
    {"ぢ",           "づ"},
    {"ている",       "てら"},
    {"ている。",     "てらあずや。"},
    {"である",       "だ"},
    {"である。",     "だあ。"},
    {"でしょう。",   "だすべ。"},
    {"です",         "だす"},
    {"ですが",       "だすども"},
    {"でも",         "だども"},
    {"とても",       "たいスた"},
    {"どう",         "なんと"},
    {"どうしようも", "なンもかも"},
    {"どんな",       "どんた"},
    {"ない",         "ね"},
    {"ない。",       "ね。"},
    {"なければ",     "ねば"},
    {"なぜ",         "なスて"},
    {"なら",         "だば"},
    {"に",           "さ"},
    {"のように",     "みたぐ"},
    {"はい、",       "んだ、"},
    {"はずかし",     "しょス"},
    {"ひ",           "ひぇ"},
    {"へ",           "さ"},
    {"へた",         "へだ"},
    {"ました",       "たっす"},
    {"ます。",       "るっす。"},
    {"まず",         "まんず"},
    {"まずは",       "まんず"},
    {"ません",       "ね"},
    {"ません。",     "ねえ。"},
    {"み",           "む"},
    {"みっともない", "みったぐね"},
    {"よい",         "い"},
    {"り",           "る"},
    {"れ",           "い"},
    {"わたし",       "おい"},
    {"んな",         "んた"},
    {"カ",           "ガ"},
    {"キ",           "グ"},
    {"ギ",           "グ"},
    {"ク",           "グ"},
    {"コ",           "ゴ"},
    {"シ",           "ス"},
    {"ジ",           "ズ"},
    {"チ",           "ツ"},
    {"ヂ",           "ヅ"},
    {"ニ",           "ヌ"},
    {"ヒ",           "ヒェ"},
    {"ビ",           "ビェ"},
    {"ミ",           "ム"},
    {"リ",           "ル"},
    {"下さい",       "けれ"},
    {"下さい。",     "けれっす。"},
    {"大変",         "たいスた"},
    {"省略",         "はしょり"},
    {"省略しない",   "はしょらね"},
    {"省略します",   "はしょるっす"},
    {"省略する",     "はしょる"},
    {"省略すれ",     "はしょれ"},
    {"私",           "おい"},
    {"私は",         "おいだば"},
    {"", ""},  // the end of the vocabulary
};
// clang-format on

static_assert(std::size(utf8_vocabulary) == std::size(sjis_vocabulary), "the same entries");
// The order is checked on code points, so it can't be carried over from the Shift_JIS table: there
// 私 (8E84) stands before 省略 (8FC8) and 大変 (91E5) after it, while here 大 is U+5927, 省 U+7701 and 私
// U+79C1. A key that begins another comes first, as ない before ない。. Growth is counted in bytes,
// three to a kana: ひ to ひぇ goes from 3 to 6, just at the limit. An entry put in the wrong place,
// or a duplicate key, stops the build.
static_assert(well_formed<utf8_chars>(utf8_vocabulary, DIALECT_MAX_GROWTH),
              "keys non-empty and strictly ascending by code point, no replacement over twice "
              "its key");
// The check decodes each text and fails on the first code from INVALID_BYTE up. It also catches
// literals that reach the compiler in another encoding: the Shift_JIS bytes 82 A0 fail at once,
// because 82 is below C2 and can't start a character, so it gets the code 0x110082. The terminator
// is visited too and passes, as an empty text has no character to reject.
static_assert(every_text(utf8_vocabulary, utf8_valid_only),
              "keys and replacements are valid UTF-8, so no key starts, ends or passes through an "
              "invalid byte");

}  // namespace namari

#endif
