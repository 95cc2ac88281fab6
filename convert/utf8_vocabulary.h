// The dialect vocabulary in UTF-8: the entries of sjis_vocabulary.h, each key
// and replacement the same text in UTF-8, sorted by code point.  The
// number after each key is its entry in sjis_vocabulary.h; a test converts
// every entry there with iconv(3) and finds this vocabulary.
#ifndef NAMARI_CONVERT_UTF8_VOCABULARY_H
#define NAMARI_CONVERT_UTF8_VOCABULARY_H

#include <cstddef>
#include <iterator>

#include "convert/sjis_vocabulary.h"
#include "convert/vocabulary.h"

namespace namari {

// clang-format off
inline constexpr vocabulary_entry utf8_vocabulary[] = {
    // key, then replacement                                                   entry in sjis_vocabulary
    {"\xE3\x81\x82\xE3\x81\xAA\xE3\x81\x9F",                                     //  1 あなた
     "\xE3\x81\x8A\xE3\x82\x81\xE3\x81\x95\xE3\x81\xBE"},                        //    → おめさま
    {"\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93",             //  2 ありません
     "\xE3\x81\xAD\xE3\x81\xA3\xE3\x81\x99\xE3\x80\x82"},                        //    → ねっす。
    {"\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82", //  3 ありません。
     "\xE3\x81\xAD\xE3\x81\x88\xE3\x81\xA3\xE3\x81\x99\xE3\x80\x82"},            //    → ねえっす。
    {"\xE3\x81\x82\xE3\x82\x93\xE3\x81\xAA",                                     //  4 あんな
     "\xE3\x81\x82\xE3\x82\x93\xE3\x81\x9F"},                                    //    → あんた
    {"\xE3\x81\x84\xE3\x80\x82",                                                 //  5 い。
     "\xE3\x81\x84\xE3\x83\xB3\xE3\x81\xA0\xE3\x80\x82"},                        //    → いンだ。
    {"\xE3\x81\x84\xE3\x81\x84",                                                 //  6 いい
     "\xE3\x81\x84"},                                                            //    → い
    {"\xE3\x81\x8B",                                                             //  7 か
     "\xE3\x81\x8C"},                                                            //    → が
    {"\xE3\x81\x8D",                                                             //  8 き
     "\xE3\x81\x90"},                                                            //    → ぐ
    {"\xE3\x81\x8E",                                                             //  9 ぎ
     "\xE3\x81\x90"},                                                            //    → ぐ
    {"\xE3\x81\x8F",                                                             // 10 く
     "\xE3\x81\x90"},                                                            //    → ぐ
    {"\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84",                         // 11 ください
     "\xE3\x81\x91\xE3\x82\x8C"},                                                //    → けれ
    {"\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",             // 12 ください。
     "\xE3\x81\x91\xE3\x82\x8C\xE3\x81\xA3\xE3\x81\x99\xE3\x80\x82"},            //    → けれっす。
    {"\xE3\x81\x8F\xE3\x82\x8C",                                                 // 13 くれ
     "\xE3\x81\x91"},                                                            //    → け
    {"\xE3\x81\x93\xE3\x81\xA8",                                                 // 14 こと
     "\xE3\x81\x94\xE3\x81\xA9"},                                                //    → ごど
    {"\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAA",                                     // 15 こんな
     "\xE3\x81\x93\xE3\x82\x93\xE3\x81\x9F"},                                    //    → こんた
    {"\xE3\x81\x97",                                                             // 16 し
     "\xE3\x81\x99"},                                                            //    → す
    {"\xE3\x81\x97\xE3\x81\x8B\xE3\x81\x97",                                     // 17 しかし
     "\xE3\x82\x93\xE3\x81\xA0\xE3\x81\xA9\xE3\x82\x82"},                        //    → んだども
    {"\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99",                                     // 18 します
     "\xE3\x81\x99\xE3\x82\x8B\xE3\x81\xA3\xE3\x81\x99"},                        //    → するっす
    {"\xE3\x81\x98",                                                             // 19 じ
     "\xE3\x81\x9A"},                                                            //    → ず
    {"\xE3\x81\x99\xE3\x82\x8B\xE3\x81\xA8",                                     // 20 すると
     "\xE3\x81\x9B\xE3\x81\xB0"},                                                //    → せば
    {"\xE3\x81\x9D\xE3\x81\x86\xE3\x81\xA7\xE3\x81\x99",                         // 21 そうです
     "\xE3\x82\x93\xE3\x81\xA0\xE3\x81\x99"},                                    //    → んだす
    {"\xE3\x81\x9D\xE3\x82\x93\xE3\x81\xAA",                                     // 22 そんな
     "\xE3\x81\x9D\xE3\x82\x93\xE3\x81\x9F"},                                    //    → そんた
    {"\xE3\x81\x9F\xE3\x81\x84",                                                 // 23 たい
     "\xE3\x81\xA6"},                                                            //    → て
    {"\xE3\x81\xA0\xE3\x80\x82",                                                 // 24 だ。
     "\xE3\x81\xA0\xE3\x80\x82"},                                                //    → だ。
    {"\xE3\x81\xA0\xE3\x81\x8C",                                                 // 25 だが
     "\xE3\x81\xA0\xE3\x81\xA9\xE3\x82\x82"},                                    //    → だども
    {"\xE3\x81\xA0\xE3\x81\xA3\xE3\x81\x9F",                                     // 26 だった
     "\xE3\x81\xA7\xE3\x81\x82\xE3\x81\xA3\xE3\x81\x9F"},                        //    → であった
    {"\xE3\x81\xA1",                                                             // 27 ち
     "\xE3\x81\xA4"},                                                            //    → つ
    {"\xE3\x81\xA2",                                                             // 28 ぢ
     "\xE3\x81\xA5"},                                                            //    → づ
    {"\xE3\x81\xA6\xE3\x81\x84\xE3\x82\x8B",                                     // 29 ている
     "\xE3\x81\xA6\xE3\x82\x89"},                                                //    → てら
    {"\xE3\x81\xA6\xE3\x81\x84\xE3\x82\x8B\xE3\x80\x82",                         // 30 ている。
     "\xE3\x81\xA6\xE3\x82\x89\xE3\x81\x82\xE3\x81\x9A\xE3\x82\x84\xE3\x80\x82"}, //    → てらあずや。
    {"\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B",                                     // 31 である
     "\xE3\x81\xA0"},                                                            //    → だ
    {"\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B\xE3\x80\x82",                         // 32 である。
     "\xE3\x81\xA0\xE3\x81\x82\xE3\x80\x82"},                                    //    → だあ。
    {"\xE3\x81\xA7\xE3\x81\x97\xE3\x82\x87\xE3\x81\x86\xE3\x80\x82",             // 33 でしょう。
     "\xE3\x81\xA0\xE3\x81\x99\xE3\x81\xB9\xE3\x80\x82"},                        //    → だすべ。
    {"\xE3\x81\xA7\xE3\x81\x99",                                                 // 34 です
     "\xE3\x81\xA0\xE3\x81\x99"},                                                //    → だす
    {"\xE3\x81\xA7\xE3\x81\x99\xE3\x81\x8C",                                     // 35 ですが
     "\xE3\x81\xA0\xE3\x81\x99\xE3\x81\xA9\xE3\x82\x82"},                        //    → だすども
    {"\xE3\x81\xA7\xE3\x82\x82",                                                 // 36 でも
     "\xE3\x81\xA0\xE3\x81\xA9\xE3\x82\x82"},                                    //    → だども
    {"\xE3\x81\xA8\xE3\x81\xA6\xE3\x82\x82",                                     // 37 とても
     "\xE3\x81\x9F\xE3\x81\x84\xE3\x82\xB9\xE3\x81\x9F"},                        //    → たいスた
    {"\xE3\x81\xA9\xE3\x81\x86",                                                 // 38 どう
     "\xE3\x81\xAA\xE3\x82\x93\xE3\x81\xA8"},                                    //    → なんと
    {"\xE3\x81\xA9\xE3\x81\x86\xE3\x81\x97\xE3\x82\x88\xE3\x81\x86\xE3\x82\x82", // 39 どうしようも
     "\xE3\x81\xAA\xE3\x83\xB3\xE3\x82\x82\xE3\x81\x8B\xE3\x82\x82"},            //    → なンもかも
    {"\xE3\x81\xA9\xE3\x82\x93\xE3\x81\xAA",                                     // 40 どんな
     "\xE3\x81\xA9\xE3\x82\x93\xE3\x81\x9F"},                                    //    → どんた
    {"\xE3\x81\xAA\xE3\x81\x84",                                                 // 41 ない
     "\xE3\x81\xAD"},                                                            //    → ね
    {"\xE3\x81\xAA\xE3\x81\x84\xE3\x80\x82",                                     // 42 ない。
     "\xE3\x81\xAD\xE3\x80\x82"},                                                //    → ね。
    {"\xE3\x81\xAA\xE3\x81\x91\xE3\x82\x8C\xE3\x81\xB0",                         // 43 なければ
     "\xE3\x81\xAD\xE3\x81\xB0"},                                                //    → ねば
    {"\xE3\x81\xAA\xE3\x81\x9C",                                                 // 44 なぜ
     "\xE3\x81\xAA\xE3\x82\xB9\xE3\x81\xA6"},                                    //    → なスて
    {"\xE3\x81\xAA\xE3\x82\x89",                                                 // 45 なら
     "\xE3\x81\xA0\xE3\x81\xB0"},                                                //    → だば
    {"\xE3\x81\xAB",                                                             // 46 に
     "\xE3\x81\x95"},                                                            //    → さ
    {"\xE3\x81\xAE\xE3\x82\x88\xE3\x81\x86\xE3\x81\xAB",                         // 47 のように
     "\xE3\x81\xBF\xE3\x81\x9F\xE3\x81\x90"},                                    //    → みたぐ
    {"\xE3\x81\xAF\xE3\x81\x84\xE3\x80\x81",                                     // 48 はい、
     "\xE3\x82\x93\xE3\x81\xA0\xE3\x80\x81"},                                    //    → んだ、
    {"\xE3\x81\xAF\xE3\x81\x9A\xE3\x81\x8B\xE3\x81\x97",                         // 49 はずかし
     "\xE3\x81\x97\xE3\x82\x87\xE3\x82\xB9"},                                    //    → しょス
    {"\xE3\x81\xB2",                                                             // 50 ひ
     "\xE3\x81\xB2\xE3\x81\x87"},                                                //    → ひぇ
    {"\xE3\x81\xB8",                                                             // 51 へ
     "\xE3\x81\x95"},                                                            //    → さ
    {"\xE3\x81\xB8\xE3\x81\x9F",                                                 // 52 へた
     "\xE3\x81\xB8\xE3\x81\xA0"},                                                //    → へだ
    {"\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F",                                     // 53 ました
     "\xE3\x81\x9F\xE3\x81\xA3\xE3\x81\x99"},                                    //    → たっす
    {"\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82",                                     // 54 ます。
     "\xE3\x82\x8B\xE3\x81\xA3\xE3\x81\x99\xE3\x80\x82"},                        //    → るっす。
    {"\xE3\x81\xBE\xE3\x81\x9A",                                                 // 55 まず
     "\xE3\x81\xBE\xE3\x82\x93\xE3\x81\x9A"},                                    //    → まんず
    {"\xE3\x81\xBE\xE3\x81\x9A\xE3\x81\xAF",                                     // 56 まずは
     "\xE3\x81\xBE\xE3\x82\x93\xE3\x81\x9A"},                                    //    → まんず
    {"\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93",                                     // 57 ません
     "\xE3\x81\xAD"},                                                            //    → ね
    {"\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82",                         // 58 ません。
     "\xE3\x81\xAD\xE3\x81\x88\xE3\x80\x82"},                                    //    → ねえ。
    {"\xE3\x81\xBF",                                                             // 59 み
     "\xE3\x82\x80"},                                                            //    → む
    {"\xE3\x81\xBF\xE3\x81\xA3\xE3\x81\xA8\xE3\x82\x82\xE3\x81\xAA\xE3\x81\x84", // 60 みっともない
     "\xE3\x81\xBF\xE3\x81\xA3\xE3\x81\x9F\xE3\x81\x90\xE3\x81\xAD"},            //    → みったぐね
    {"\xE3\x82\x88\xE3\x81\x84",                                                 // 61 よい
     "\xE3\x81\x84"},                                                            //    → い
    {"\xE3\x82\x8A",                                                             // 62 り
     "\xE3\x82\x8B"},                                                            //    → る
    {"\xE3\x82\x8C",                                                             // 63 れ
     "\xE3\x81\x84"},                                                            //    → い
    {"\xE3\x82\x8F\xE3\x81\x9F\xE3\x81\x97",                                     // 64 わたし
     "\xE3\x81\x8A\xE3\x81\x84"},                                                //    → おい
    {"\xE3\x82\x93\xE3\x81\xAA",                                                 // 65 んな
     "\xE3\x82\x93\xE3\x81\x9F"},                                                //    → んた
    {"\xE3\x82\xAB",                                                             // 66 カ
     "\xE3\x82\xAC"},                                                            //    → ガ
    {"\xE3\x82\xAD",                                                             // 67 キ
     "\xE3\x82\xB0"},                                                            //    → グ
    {"\xE3\x82\xAE",                                                             // 68 ギ
     "\xE3\x82\xB0"},                                                            //    → グ
    {"\xE3\x82\xAF",                                                             // 69 ク
     "\xE3\x82\xB0"},                                                            //    → グ
    {"\xE3\x82\xB3",                                                             // 70 コ
     "\xE3\x82\xB4"},                                                            //    → ゴ
    {"\xE3\x82\xB7",                                                             // 71 シ
     "\xE3\x82\xB9"},                                                            //    → ス
    {"\xE3\x82\xB8",                                                             // 72 ジ
     "\xE3\x82\xBA"},                                                            //    → ズ
    {"\xE3\x83\x81",                                                             // 73 チ
     "\xE3\x83\x84"},                                                            //    → ツ
    {"\xE3\x83\x82",                                                             // 74 ヂ
     "\xE3\x83\x85"},                                                            //    → ヅ
    {"\xE3\x83\x8B",                                                             // 75 ニ
     "\xE3\x83\x8C"},                                                            //    → ヌ
    {"\xE3\x83\x92",                                                             // 76 ヒ
     "\xE3\x83\x92\xE3\x82\xA7"},                                                //    → ヒェ
    {"\xE3\x83\x93",                                                             // 77 ビ
     "\xE3\x83\x93\xE3\x82\xA7"},                                                //    → ビェ
    {"\xE3\x83\x9F",                                                             // 78 ミ
     "\xE3\x83\xA0"},                                                            //    → ム
    {"\xE3\x83\xAA",                                                             // 79 リ
     "\xE3\x83\xAB"},                                                            //    → ル
    {"\xE4\xB8\x8B\xE3\x81\x95\xE3\x81\x84",                                     // 80 下さい
     "\xE3\x81\x91\xE3\x82\x8C"},                                                //    → けれ
    {"\xE4\xB8\x8B\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",                         // 81 下さい。
     "\xE3\x81\x91\xE3\x82\x8C\xE3\x81\xA3\xE3\x81\x99\xE3\x80\x82"},            //    → けれっす。
    {"\xE5\xA4\xA7\xE5\xA4\x89",                                                 // 89 大変
     "\xE3\x81\x9F\xE3\x81\x84\xE3\x82\xB9\xE3\x81\x9F"},                        //    → たいスた
    {"\xE7\x9C\x81\xE7\x95\xA5",                                                 // 84 省略
     "\xE3\x81\xAF\xE3\x81\x97\xE3\x82\x87\xE3\x82\x8A"},                        //    → はしょり
    {"\xE7\x9C\x81\xE7\x95\xA5\xE3\x81\x97\xE3\x81\xAA\xE3\x81\x84",             // 85 省略しない
     "\xE3\x81\xAF\xE3\x81\x97\xE3\x82\x87\xE3\x82\x89\xE3\x81\xAD"},            //    → はしょらね
    {"\xE7\x9C\x81\xE7\x95\xA5\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99",             // 86 省略します
     "\xE3\x81\xAF\xE3\x81\x97\xE3\x82\x87\xE3\x82\x8B\xE3\x81\xA3\xE3\x81\x99"}, //    → はしょるっす
    {"\xE7\x9C\x81\xE7\x95\xA5\xE3\x81\x99\xE3\x82\x8B",                         // 87 省略する
     "\xE3\x81\xAF\xE3\x81\x97\xE3\x82\x87\xE3\x82\x8B"},                        //    → はしょる
    {"\xE7\x9C\x81\xE7\x95\xA5\xE3\x81\x99\xE3\x82\x8C",                         // 88 省略すれ
     "\xE3\x81\xAF\xE3\x81\x97\xE3\x82\x87\xE3\x82\x8C"},                        //    → はしょれ
    {"\xE7\xA7\x81",                                                             // 82 私
     "\xE3\x81\x8A\xE3\x81\x84"},                                                //    → おい
    {"\xE7\xA7\x81\xE3\x81\xAF",                                                 // 83 私は
     "\xE3\x81\x8A\xE3\x81\x84\xE3\x81\xA0\xE3\x81\xB0"},                        //    → おいだば
    {"", ""},                                                                  // the end of the vocabulary
};
// clang-format on

static_assert(std::size(utf8_vocabulary) == std::size(sjis_vocabulary), "the same entries");
// Rows go by code point, not by their Shift_JIS entry number: 大変 (U+5927), entry 89, stands before
// 省略 (省 is U+7701), entry 84, and that before 私 (U+79C1), entry 82. A proper prefix comes first,
// so く precedes ください, which precedes ください。 with its full stop. A repeated key fails as well, since
// neither of two equal keys is less than the other. The growth limit lets a caller size `out` from
// the input length alone: ひ, 3 bytes, becomes ひぇ, 6 bytes, exactly at the limit, and one more
// character there would stop the build.
static_assert(well_formed<utf8_chars>(utf8_vocabulary, DIALECT_MAX_GROWTH),
              "keys non-empty and strictly ascending by code point, no replacement over twice "
              "its key");
// The order check alone could let a broken sequence through, because utf8_chars gives an invalid
// byte a code too and compares it like the others. か, E3 81 8B, decodes as 3, then 0xC1, then
// 0x304B. With its last byte lost, E3 has too few bytes after it and gets 0x110000 + 0xE3 =
// 0x1100E3, a code that a stray E3 in a line would equal. With whole characters in the keys, a
// match starts and ends on character boundaries, and valid replacements keep valid text valid.
static_assert(every_text(utf8_vocabulary, utf8_valid_only),
              "keys and replacements are valid UTF-8, so no key starts, ends or passes through an "
              "invalid byte");

}  // namespace namari

#endif
