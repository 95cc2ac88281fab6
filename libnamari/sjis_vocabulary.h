// The dialect vocabulary: standard-Japanese words, verb endings and
// syllables, each with its northern form.  Keys and replacements are
// Shift_JIS bytes; the comment on each entry gives the same bytes as text.
#ifndef NAMARI_LIBNAMARI_SJIS_VOCABULARY_H
#define NAMARI_LIBNAMARI_SJIS_VOCABULARY_H

#include <cstddef>
#include <iterator>

#include "libnamari/vocabulary.h"

namespace namari {

// clang-format off
inline constexpr vocabulary_entry sjis_vocabulary[] = {
    // key                                              replacement                                          entry
    {"\x82\xA0\x82\xC8\x82\xBD",                         "\x82\xA8\x82\xDF\x82\xB3\x82\xDC"},                 //  1 あなた → おめさま
    {"\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1",         "\x82\xCB\x82\xC1\x82\xB7\x81\x42"},                 //  2 ありません → ねっす。
    {"\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42", "\x82\xCB\x82\xA6\x82\xC1\x82\xB7\x81\x42"},         //  3 ありません。 → ねえっす。
    {"\x82\xA0\x82\xF1\x82\xC8",                         "\x82\xA0\x82\xF1\x82\xBD"},                         //  4 あんな → あんた
    {"\x82\xA2\x81\x42",                                 "\x82\xA2\x83\x93\x82\xBE\x81\x42"},                 //  5 い。 → いンだ。
    {"\x82\xA2\x82\xA2",                                 "\x82\xA2"},                                         //  6 いい → い
    {"\x82\xA9",                                         "\x82\xAA"},                                         //  7 か → が
    {"\x82\xAB",                                         "\x82\xAE"},                                         //  8 き → ぐ
    {"\x82\xAC",                                         "\x82\xAE"},                                         //  9 ぎ → ぐ
    {"\x82\xAD",                                         "\x82\xAE"},                                         // 10 く → ぐ
    {"\x82\xAD\x82\xBE\x82\xB3\x82\xA2",                 "\x82\xAF\x82\xEA"},                                 // 11 ください → けれ
    {"\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42",         "\x82\xAF\x82\xEA\x82\xC1\x82\xB7\x81\x42"},         // 12 ください。 → けれっす。
    {"\x82\xAD\x82\xEA",                                 "\x82\xAF"},                                         // 13 くれ → け
    {"\x82\xB1\x82\xC6",                                 "\x82\xB2\x82\xC7"},                                 // 14 こと → ごど
    {"\x82\xB1\x82\xF1\x82\xC8",                         "\x82\xB1\x82\xF1\x82\xBD"},                         // 15 こんな → こんた
    {"\x82\xB5",                                         "\x82\xB7"},                                         // 16 し → す
    {"\x82\xB5\x82\xA9\x82\xB5",                         "\x82\xF1\x82\xBE\x82\xC7\x82\xE0"},                 // 17 しかし → んだども
    {"\x82\xB5\x82\xDC\x82\xB7",                         "\x82\xB7\x82\xE9\x82\xC1\x82\xB7"},                 // 18 します → するっす
    {"\x82\xB6",                                         "\x82\xB8"},                                         // 19 じ → ず
    {"\x82\xB7\x82\xE9\x82\xC6",                         "\x82\xB9\x82\xCE"},                                 // 20 すると → せば
    {"\x82\xBB\x82\xA4\x82\xC5\x82\xB7",                 "\x82\xF1\x82\xBE\x82\xB7"},                         // 21 そうです → んだす
    {"\x82\xBB\x82\xF1\x82\xC8",                         "\x82\xBB\x82\xF1\x82\xBD"},                         // 22 そんな → そんた
    {"\x82\xBD\x82\xA2",                                 "\x82\xC4"},                                         // 23 たい → て
    {"\x82\xBE\x81\x42",                                 "\x82\xBE\x81\x42"},                                 // 24 だ。 → だ。
    {"\x82\xBE\x82\xAA",                                 "\x82\xBE\x82\xC7\x82\xE0"},                         // 25 だが → だども
    {"\x82\xBE\x82\xC1\x82\xBD",                         "\x82\xC5\x82\xA0\x82\xC1\x82\xBD"},                 // 26 だった → であった
    {"\x82\xBF",                                         "\x82\xC2"},                                         // 27 ち → つ
    {"\x82\xC0",                                         "\x82\xC3"},                                         // 28 ぢ → づ
    {"\x82\xC4\x82\xA2\x82\xE9",                         "\x82\xC4\x82\xE7"},                                 // 29 ている → てら
    {"\x82\xC4\x82\xA2\x82\xE9\x81\x42",                 "\x82\xC4\x82\xE7\x82\xA0\x82\xB8\x82\xE2\x81\x42"}, // 30 ている。 → てらあずや。
    {"\x82\xC5\x82\xA0\x82\xE9",                         "\x82\xBE"},                                         // 31 である → だ
    {"\x82\xC5\x82\xA0\x82\xE9\x81\x42",                 "\x82\xBE\x82\xA0\x81\x42"},                         // 32 である。 → だあ。
    {"\x82\xC5\x82\xB5\x82\xE5\x82\xA4\x81\x42",         "\x82\xBE\x82\xB7\x82\xD7\x81\x42"},                 // 33 でしょう。 → だすべ。
    {"\x82\xC5\x82\xB7",                                 "\x82\xBE\x82\xB7"},                                 // 34 です → だす
    {"\x82\xC5\x82\xB7\x82\xAA",                         "\x82\xBE\x82\xB7\x82\xC7\x82\xE0"},                 // 35 ですが → だすども
    {"\x82\xC5\x82\xE0",                                 "\x82\xBE\x82\xC7\x82\xE0"},                         // 36 でも → だども
    {"\x82\xC6\x82\xC4\x82\xE0",                         "\x82\xBD\x82\xA2\x83\x58\x82\xBD"},                 // 37 とても → たいスた
    {"\x82\xC7\x82\xA4",                                 "\x82\xC8\x82\xF1\x82\xC6"},                         // 38 どう → なんと
    {"\x82\xC7\x82\xA4\x82\xB5\x82\xE6\x82\xA4\x82\xE0", "\x82\xC8\x83\x93\x82\xE0\x82\xA9\x82\xE0"},         // 39 どうしようも → なンもかも
    {"\x82\xC7\x82\xF1\x82\xC8",                         "\x82\xC7\x82\xF1\x82\xBD"},                         // 40 どんな → どんた
    {"\x82\xC8\x82\xA2",                                 "\x82\xCB"},                                         // 41 ない → ね
    {"\x82\xC8\x82\xA2\x81\x42",                         "\x82\xCB\x81\x42"},                                 // 42 ない。 → ね。
    {"\x82\xC8\x82\xAF\x82\xEA\x82\xCE",                 "\x82\xCB\x82\xCE"},                                 // 43 なければ → ねば
    {"\x82\xC8\x82\xBA",                                 "\x82\xC8\x83\x58\x82\xC4"},                         // 44 なぜ → なスて
    {"\x82\xC8\x82\xE7",                                 "\x82\xBE\x82\xCE"},                                 // 45 なら → だば
    {"\x82\xC9",                                         "\x82\xB3"},                                         // 46 に → さ
    {"\x82\xCC\x82\xE6\x82\xA4\x82\xC9",                 "\x82\xDD\x82\xBD\x82\xAE"},                         // 47 のように → みたぐ
    {"\x82\xCD\x82\xA2\x81\x41",                         "\x82\xF1\x82\xBE\x81\x41"},                         // 48 はい、 → んだ、
    {"\x82\xCD\x82\xB8\x82\xA9\x82\xB5",                 "\x82\xB5\x82\xE5\x83\x58"},                         // 49 はずかし → しょス
    {"\x82\xD0",                                         "\x82\xD0\x82\xA5"},                                 // 50 ひ → ひぇ
    {"\x82\xD6",                                         "\x82\xB3"},                                         // 51 へ → さ
    {"\x82\xD6\x82\xBD",                                 "\x82\xD6\x82\xBE"},                                 // 52 へた → へだ
    {"\x82\xDC\x82\xB5\x82\xBD",                         "\x82\xBD\x82\xC1\x82\xB7"},                         // 53 ました → たっす
    {"\x82\xDC\x82\xB7\x81\x42",                         "\x82\xE9\x82\xC1\x82\xB7\x81\x42"},                 // 54 ます。 → るっす。
    {"\x82\xDC\x82\xB8",                                 "\x82\xDC\x82\xF1\x82\xB8"},                         // 55 まず → まんず
    {"\x82\xDC\x82\xB8\x82\xCD",                         "\x82\xDC\x82\xF1\x82\xB8"},                         // 56 まずは → まんず
    {"\x82\xDC\x82\xB9\x82\xF1",                         "\x82\xCB"},                                         // 57 ません → ね
    {"\x82\xDC\x82\xB9\x82\xF1\x81\x42",                 "\x82\xCB\x82\xA6\x81\x42"},                         // 58 ません。 → ねえ。
    {"\x82\xDD",                                         "\x82\xDE"},                                         // 59 み → む
    {"\x82\xDD\x82\xC1\x82\xC6\x82\xE0\x82\xC8\x82\xA2", "\x82\xDD\x82\xC1\x82\xBD\x82\xAE\x82\xCB"},         // 60 みっともない → みったぐね
    {"\x82\xE6\x82\xA2",                                 "\x82\xA2"},                                         // 61 よい → い
    {"\x82\xE8",                                         "\x82\xE9"},                                         // 62 り → る
    {"\x82\xEA",                                         "\x82\xA2"},                                         // 63 れ → い
    {"\x82\xED\x82\xBD\x82\xB5",                         "\x82\xA8\x82\xA2"},                                 // 64 わたし → おい
    {"\x82\xF1\x82\xC8",                                 "\x82\xF1\x82\xBD"},                                 // 65 んな → んた
    {"\x83\x4A",                                         "\x83\x4B"},                                         // 66 カ → ガ
    {"\x83\x4C",                                         "\x83\x4F"},                                         // 67 キ → グ
    {"\x83\x4D",                                         "\x83\x4F"},                                         // 68 ギ → グ
    {"\x83\x4E",                                         "\x83\x4F"},                                         // 69 ク → グ
    {"\x83\x52",                                         "\x83\x53"},                                         // 70 コ → ゴ
    {"\x83\x56",                                         "\x83\x58"},                                         // 71 シ → ス
    {"\x83\x57",                                         "\x83\x59"},                                         // 72 ジ → ズ
    {"\x83\x60",                                         "\x83\x63"},                                         // 73 チ → ツ
    {"\x83\x61",                                         "\x83\x64"},                                         // 74 ヂ → ヅ
    {"\x83\x6A",                                         "\x83\x6B"},                                         // 75 ニ → ヌ
    {"\x83\x71",                                         "\x83\x71\x83\x46"},                                 // 76 ヒ → ヒェ
    {"\x83\x72",                                         "\x83\x72\x83\x46"},                                 // 77 ビ → ビェ
    {"\x83\x7E",                                         "\x83\x80"},                                         // 78 ミ → ム
    {"\x83\x8A",                                         "\x83\x8B"},                                         // 79 リ → ル
    {"\x89\xBA\x82\xB3\x82\xA2",                         "\x82\xAF\x82\xEA"},                                 // 80 下さい → けれ
    {"\x89\xBA\x82\xB3\x82\xA2\x81\x42",                 "\x82\xAF\x82\xEA\x82\xC1\x82\xB7\x81\x42"},         // 81 下さい。 → けれっす。
    {"\x8E\x84",                                         "\x82\xA8\x82\xA2"},                                 // 82 私 → おい
    {"\x8E\x84\x82\xCD",                                 "\x82\xA8\x82\xA2\x82\xBE\x82\xCE"},                 // 83 私は → おいだば
    {"\x8F\xC8\x97\xAA",                                 "\x82\xCD\x82\xB5\x82\xE5\x82\xE8"},                 // 84 省略 → はしょり
    {"\x8F\xC8\x97\xAA\x82\xB5\x82\xC8\x82\xA2",         "\x82\xCD\x82\xB5\x82\xE5\x82\xE7\x82\xCB"},         // 85 省略しない → はしょらね
    {"\x8F\xC8\x97\xAA\x82\xB5\x82\xDC\x82\xB7",         "\x82\xCD\x82\xB5\x82\xE5\x82\xE9\x82\xC1\x82\xB7"}, // 86 省略します → はしょるっす
    {"\x8F\xC8\x97\xAA\x82\xB7\x82\xE9",                 "\x82\xCD\x82\xB5\x82\xE5\x82\xE9"},                 // 87 省略する → はしょる
    {"\x8F\xC8\x97\xAA\x82\xB7\x82\xEA",                 "\x82\xCD\x82\xB5\x82\xE5\x82\xEA"},                 // 88 省略すれ → はしょれ
    {"\x91\xE5\x95\xCF",                                 "\x82\xBD\x82\xA2\x83\x58\x82\xBD"},                 // 89 大変 → たいスた
    {"",                                                 ""},                                                 // 90 the end of the vocabulary
};
// clang-format on

static_assert(std::size(sjis_vocabulary) == 90, "89 entries and the terminator");
static_assert(well_formed<sjis_chars>(sjis_vocabulary, DIALECT_MAX_GROWTH),
              "keys non-empty and strictly ascending, no replacement over twice its key");
static_assert(
    every_text(sjis_vocabulary, sjis_two_byte_only),
    "keys and replacements are whole two-byte characters, so a one-byte character starts no key");

}  // namespace namari

#endif
