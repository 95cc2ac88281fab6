"""namari.Vocabulary: made from text, bytes or a file, over the built-in
vocabulary or none, its errors, pickling, and the functions given one,
against namari itself."""

from __future__ import annotations

import os
import pickle
import subprocess
import weakref

import pytest

import namari


def test_builtin_rows():
    builtin = namari.Vocabulary.builtin()
    assert len(builtin) == 89
    assert builtin[33] == ("です", "だす")
    assert builtin[-89] == builtin[0]
    for past in (89, -90, 2**64):
        with pytest.raises(IndexError):
            builtin[past]
    assert builtin.is_builtin
    sjis = namari.Vocabulary.builtin("shift_jis")
    assert sjis[33] == ("です".encode("cp932"), "だす".encode("cp932"))


def test_own_words_over_the_builtin_ones():
    mine = namari.Vocabulary("コマンド\tコマンド\n学生\tがくせい\n", base=namari.Vocabulary.builtin())
    assert namari.filter_utf8("コマンドの学生です。\n", vocabulary=mine) == "コマンドのがくせいだす。\n"
    assert namari.convert_utf8("コマンド", vocabulary=mine) == "コマンド"
    assert namari.filter_utf8_bytes("学生".encode(), vocabulary=mine) == "がくせい".encode()
    alone = namari.Vocabulary("学生\tがくせい\n")
    assert namari.filter_utf8("私は学生です。", vocabulary=alone) == "私はがくせいです。"
    sjis = namari.Vocabulary("学生\tがくせい\n", "shift_jis")
    assert namari.filter_sjis("学生\n".encode("cp932"), vocabulary=sjis) == "がくせい\r\n".encode("cp932")
    assert namari.convert_sjis("学生".encode("cp932"), vocabulary=sjis) == "がくせい".encode("cp932")


def test_errors_name_their_lines():
    with pytest.raises(ValueError, match=r"^mine.tsv:2: no TAB between the key and the replacement\n"
                                         r"mine.tsv:3: invalid UTF-8 at column 1$"):
        namari.Vocabulary(b"a\tb\nno tab\n\xff\tx\n", name="mine.tsv")
    with pytest.raises(ValueError, match="encoding"):
        namari.Vocabulary("a\tb\n", "latin-1")
    with pytest.raises(ValueError, match="Shift_JIS vocabulary"):
        namari.filter_sjis(b"a", vocabulary=namari.Vocabulary("a\tb\n"))
    with pytest.raises(TypeError, match=r"^filter_utf8\(\) takes a namari.Vocabulary as "
                                        r"vocabulary, not str$"):
        namari.filter_utf8("a", vocabulary="a\tb\n")
    with pytest.raises(TypeError, match="as base, not str"):
        namari.Vocabulary("a\tb\n", base="builtin")


def test_load_and_pickle(tmp_path):
    path = tmp_path / "mine.tsv"
    path.write_bytes("学生\tがくせい\n".encode("cp932"))
    v = namari.Vocabulary.load(path, "shift_jis")
    again = pickle.loads(pickle.dumps(v))
    assert isinstance(again, namari.Vocabulary)
    assert again.to_bytes() == v.to_bytes() == path.read_bytes()
    assert pickle.loads(pickle.dumps(namari.Vocabulary.builtin())).is_builtin
    # Unpickled again, it is the same one, not built twice: while the first
    # is in use, and after, for the last ones.
    assert pickle.loads(pickle.dumps(v)) is again
    first = weakref.ref(again)
    del again
    assert pickle.loads(pickle.dumps(v)) is first()
    path.write_bytes(b"x\n")
    with pytest.raises(ValueError, match=f"^{path}:1: no TAB"):
        namari.Vocabulary.load(path)
    # A first key that begins with the bytes of a UTF-8 byte order mark
    # comes back the same.
    for marked in (namari.Vocabulary(b"#\n\xef\xbb\xbfx\ty\n"),
                   namari.Vocabulary(b"#\n\xef\xbb\xbfx\ty\n", "shift_jis")):
        assert list(pickle.loads(pickle.dumps(marked))) == list(marked)


def test_a_file_name_that_is_not_utf8(tmp_path):
    path = tmp_path / os.fsdecode(b"mine-\xff.tsv")
    path.write_bytes(b"a\tb\n")
    assert namari.filter_utf8("a", vocabulary=namari.Vocabulary.load(path)) == "b"
    path.write_bytes(b"x\n")
    with pytest.raises(ValueError) as error:
        namari.Vocabulary.load(path)
    assert str(error.value) == f"{path}:1: no TAB between the key and the replacement"


def test_files_together(tmp_path):
    (tmp_path / "one.tsv").write_text("学生\tがくせい\n")
    (tmp_path / "two.tsv").write_text("# more\nです\tでがんす\n")
    both = namari.Vocabulary.load_files([tmp_path / "one.tsv", tmp_path / "two.tsv"])
    assert namari.filter_utf8("学生です", vocabulary=both) == "がくせいでがんす"
    (tmp_path / "two.tsv").write_text("\n学生\tせいと\n")
    with pytest.raises(ValueError, match=f"^{tmp_path}/two.tsv:2: the same key as "
                                         f"{tmp_path}/one.tsv:1$"):
        namari.Vocabulary.load_files([tmp_path / "one.tsv", tmp_path / "two.tsv"])
    with pytest.raises(FileNotFoundError):
        namari.Vocabulary.load_files([tmp_path / "missing.tsv"])


def test_the_same_bytes_as_the_program(tmp_path, programs):
    vocabulary = tmp_path / "v.tsv"
    vocabulary.write_text("です\tでがんす\nコマンド\tコマンド\na\t" + "b" * 255 + "\n")
    text = "コマンドです。\nabc\r\nでで\n" * 50
    expected = subprocess.run([programs["utf-8"], "--vocabulary", str(vocabulary)],
                              input=text.encode(), capture_output=True, check=True).stdout
    v = namari.Vocabulary.load(vocabulary)
    assert namari.filter_utf8_bytes(text.encode(), vocabulary=v) == expected
    assert namari.filter_utf8(text, vocabulary=v).encode() == expected
