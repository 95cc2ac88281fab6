// namari._namari: the library's whole-text and one-line functions for
// Python, over str (UTF-8) and bytes.  The conversion itself runs without
// the GIL, so threads convert at once.
#include <namari/namari.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using convert_function = std::size_t (*)(const char*, std::size_t, char*);
using bound_function = std::size_t (*)(std::size_t);

// A str, and any contiguous bytes-like object, as the functions take them.
struct str_argument {
  py::handle object;
};
struct buffer_argument {
  py::handle object;
};
struct text_argument {
  py::handle object;
};

std::size_t line_bound(std::size_t size) {
  return NAMARI_MAX_GROWTH * size;
}

std::size_t filter_bound(std::size_t size) {
  return NAMARI_FILTER_BOUND(size);
}

// The output bound of `size` bytes, or MemoryError when it cannot be
// allocated as one Python object.
std::size_t checked_bound(std::size_t size, bound_function bound) {
  if (size > (PY_SSIZE_T_MAX - 2) / 2) {
    throw std::bad_alloc();
  }
  return bound(size);
}

// The bytes of a bytes-like object, held while they are read.
class byte_view {
 public:
  byte_view(py::handle data, const char* name) {
    if (PyUnicode_Check(data.ptr())) {
      throw py::type_error(std::string(name) + "() takes bytes, not str");
    }
    if (PyObject_GetBuffer(data.ptr(), &view_, PyBUF_SIMPLE) != 0) {
      throw py::error_already_set();
    }
  }
  ~byte_view() { PyBuffer_Release(&view_); }
  byte_view(const byte_view&) = delete;
  byte_view& operator=(const byte_view&) = delete;

  const char* data() const { return static_cast<const char*>(view_.buf); }
  std::size_t size() const { return static_cast<std::size_t>(view_.len); }

 private:
  Py_buffer view_{};
};

// The UTF-8 bytes of a str; a lone surrogate raises UnicodeEncodeError.
class utf8_view {
 public:
  utf8_view(py::handle text, const char* name) {
    if (!PyUnicode_Check(text.ptr())) {
      throw py::type_error(std::string(name) + "() takes str, not " + Py_TYPE(text.ptr())->tp_name);
    }
    // Plain ASCII is its own UTF-8 and is read in place; anything else is
    // encoded into a bytes object of our own rather than cached on the str.
    Py_ssize_t size = 0;
    const char* data = nullptr;
    if (PyUnicode_IS_ASCII(text.ptr())) {
      data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    } else {
      encoded_ = py::reinterpret_steal<py::object>(PyUnicode_AsUTF8String(text.ptr()));
      if (encoded_) {
        data = PyBytes_AS_STRING(encoded_.ptr());
        size = PyBytes_GET_SIZE(encoded_.ptr());
      }
    }
    if (data == nullptr) {
      throw py::error_already_set();
    }
    data_ = data;
    size_ = static_cast<std::size_t>(size);
  }

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  py::object encoded_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// A vocabulary of the library, shared by the Python objects that hold it
// and freed with the last of them.
struct vocabulary {
  std::shared_ptr<namari_vocabulary> v;
};

// The room the output of `size` bytes needs with a vocabulary, or
// MemoryError when it cannot be one Python object.
std::size_t vocabulary_bound(const vocabulary& v, std::size_t size) {
  std::size_t bound = 0;
  if (namari_vocabulary_bound(v.v.get(), size, &bound) != 0 ||
      bound > static_cast<std::size_t>(PY_SSIZE_T_MAX)) {
    throw std::bad_alloc();
  }
  return bound;
}

// A vocabulary given as the argument `argument` of the function `name`,
// or TypeError when it is none.
const vocabulary& vocabulary_argument(const py::object& given, const char* name,
                                      const char* argument) {
  if (!py::isinstance<vocabulary>(given)) {
    throw py::type_error(std::string(name) + "() takes a namari.Vocabulary as " + argument +
                         ", not " + Py_TYPE(given.ptr())->tp_name);
  }
  return given.cast<const vocabulary&>();
}

// The vocabulary a function was given, which must be of its encoding; null
// when it was given none.
const vocabulary* vocabulary_of(const py::object& given, int encoding, const char* name) {
  if (given.is_none()) {
    return nullptr;
  }
  const auto& v = vocabulary_argument(given, name, "vocabulary");
  if (namari_vocabulary_encoding(v.v.get()) != encoding) {
    throw py::value_error(std::string(name) + "() takes a " +
                          (encoding == NAMARI_UTF8 ? "UTF-8" : "Shift_JIS") + " vocabulary");
  }
  return &v;
}

// Converts bytes into a new bytes object sized to the bound, then shrinks
// it: the output is written once, straight into the result.
template <class Convert>
py::bytes convert_bytes_with(py::handle data, Convert convert, const vocabulary* v,
                             bound_function bound, const char* name) {
  const byte_view in(data, name);
  const std::size_t room =
      v != nullptr ? vocabulary_bound(*v, in.size()) : checked_bound(in.size(), bound);
  PyObject* out = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(room));
  if (out == nullptr) {
    throw py::error_already_set();
  }
  std::size_t written = 0;
  {
    py::gil_scoped_release unlocked;
    written = convert(in.data(), in.size(), PyBytes_AS_STRING(out));
  }
  if (_PyBytes_Resize(&out, static_cast<Py_ssize_t>(written)) != 0) {
    throw py::error_already_set();  // out is freed and null
  }
  return py::reinterpret_steal<py::bytes>(out);
}

// Converts a str through its UTF-8 bytes.
template <class Convert>
py::str convert_str_with(py::handle text, Convert convert, const vocabulary* v,
                         bound_function bound, const char* name) {
  const utf8_view in(text, name);
  const std::size_t room =
      v != nullptr ? vocabulary_bound(*v, in.size()) : checked_bound(in.size(), bound);
  const std::unique_ptr<char[]> out(new char[room == 0 ? 1 : room]);
  std::size_t written = 0;
  {
    py::gil_scoped_release unlocked;
    written = convert(in.data(), in.size(), out.get());
  }
  PyObject* result = PyUnicode_DecodeUTF8(out.get(), static_cast<Py_ssize_t>(written), "strict");
  if (result == nullptr) {
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::str>(result);
}

// The function with the given vocabulary, or the built-in one's.
auto with(const vocabulary* v, convert_function builtin,
          std::size_t (*any)(const namari_vocabulary*, const char*, std::size_t, char*,
                             namari_replaced_fn, void*)) {
  return [v, builtin, any](const char* in, std::size_t size, char* out) {
    return v != nullptr ? any(v->v.get(), in, size, out, nullptr, nullptr) : builtin(in, size, out);
  };
}

// A vocabulary made from files' bytes, each (name, bytes), over `base` or
// over none; files that break a rule raise ValueError with each error as
// NAME:LINE: reason, a line each.  A name is bytes, as a file's name may
// be, and comes back in a message as os.fsdecode() makes it.
vocabulary make_vocabulary(const std::vector<std::pair<std::string, py::bytes>>& files,
                           int encoding, const py::object& base) {
  const namari_vocabulary* over =
      base.is_none() ? nullptr : vocabulary_argument(base, "Vocabulary", "base").v.get();
  std::vector<namari_source> sources;
  for (const auto& [name, text] : files) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    PyBytes_AsStringAndSize(text.ptr(), &data, &size);
    sources.push_back({name.c_str(), data, static_cast<std::size_t>(size)});
  }
  namari_vocabulary_error errors[NAMARI_MAX_ERRORS];
  std::size_t found = 0;
  namari_vocabulary* made = nullptr;
  {
    py::gil_scoped_release unlocked;
    made = namari_vocabulary_new(encoding, over, sources.data(), sources.size(), errors, &found);
  }
  if (made == nullptr) {
    std::string message;
    for (std::size_t i = 0; i < found; ++i) {
      const namari_vocabulary_error& e = errors[i];
      const std::string place =
          e.line == 0 ? "" : files[e.source].first + ":" + std::to_string(e.line) + ": ";
      message += (i == 0 ? "" : "\n") + place + e.reason;
    }
    const py::object text = py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
        message.data(), static_cast<Py_ssize_t>(message.size()), "surrogateescape"));
    if (!text) {
      throw py::error_already_set();
    }
    PyErr_SetObject(PyExc_ValueError, text.ptr());
    throw py::error_already_set();
  }
  return {std::shared_ptr<namari_vocabulary>(made, namari_vocabulary_free)};
}

// The replacements of a conversion, as the library reports them.
struct replacement_list {
  std::vector<namari_replacement> list;
  static void add(void* context, const namari_replacement* r) {
    static_cast<replacement_list*>(context)->list.push_back(*r);
  }
};

// Counts the characters of UTF-8 text up to each offset asked for, the
// offsets asked in order.
class character_counter {
 public:
  character_counter(const char* text) : text_(text) {}

  std::size_t at(std::size_t offset) {
    for (; byte_ < offset; ++byte_) {
      characters_ += (static_cast<unsigned char>(text_[byte_]) & 0xC0) != 0x80;
    }
    return characters_;
  }

 private:
  const char* text_;
  std::size_t byte_ = 0;
  std::size_t characters_ = 0;
};

// Each replacement made converting `in` as (start, end, out_start, out_end,
// entry): by the UTF-8 program's rules for a whole text, or as one line in
// Shift_JIS; offsets in bytes, or in characters when `characters`.
py::list replacements_of(const namari_vocabulary* v, std::string_view in, bool whole,
                         bool characters) {
  std::size_t room = 0;
  if (namari_vocabulary_bound(v, in.size(), &room) != 0) {
    throw std::bad_alloc();
  }
  const std::unique_ptr<char[]> out(new char[room == 0 ? 1 : room]);
  replacement_list found;
  {
    py::gil_scoped_release unlocked;
    (whole ? namari_filter : namari_convert)(v, in.data(), in.size(), out.get(),
                                             replacement_list::add, &found);
  }
  character_counter input(in.data());
  character_counter output(out.get());
  py::list list;
  for (const namari_replacement& r : found.list) {
    const std::size_t end = r.input + r.input_size;
    const std::size_t out_end = r.output + r.output_size;
    if (characters) {
      // One at a time: each counter moves forward only.
      const std::size_t start = input.at(r.input);
      const std::size_t out_start = output.at(r.output);
      list.append(py::make_tuple(start, input.at(end), out_start, output.at(out_end), r.entry));
    } else {
      list.append(py::make_tuple(r.input, end, r.output, out_end, r.entry));
    }
  }
  return list;
}

}  // namespace

// The arguments reach the functions as they are, whatever their type: each
// function checks its own and refuses a wrong one in a line that names the
// type (pybind11's message would hold the whole argument's repr, however
// large).  The signatures still name the types expected.
namespace pybind11::detail {

template <>
struct type_caster<str_argument> {
  PYBIND11_TYPE_CASTER(str_argument, const_name("str"));
  bool load(handle source, bool) {
    value.object = source;
    return true;
  }
};

template <>
struct type_caster<buffer_argument> {
  PYBIND11_TYPE_CASTER(buffer_argument, const_name("Buffer"));
  bool load(handle source, bool) {
    value.object = source;
    return true;
  }
};

template <>
struct type_caster<text_argument> {
  PYBIND11_TYPE_CASTER(text_argument, const_name("str | Buffer"));
  bool load(handle source, bool) {
    value.object = source;
    return true;
  }
};

}  // namespace pybind11::detail

PYBIND11_MODULE(_namari, m) {
  m.doc() = "namari's converter: Japanese text rewritten into a northern dialect.";
  m.attr("__version__") = namari_version();  // the library linked in

  py::class_<vocabulary>(m, "_Vocabulary")
      .def(py::init(&make_vocabulary), py::arg("files"), py::arg("encoding"), py::arg("base"))
      .def(py::init([](int encoding) {
             const namari_vocabulary* v = namari_vocabulary_builtin(encoding);
             if (v == nullptr) {
               throw py::value_error("no such encoding");
             }
             // The built-in vocabularies live as long as the program.
             return vocabulary{std::shared_ptr<namari_vocabulary>(const_cast<namari_vocabulary*>(v),
                                                                  [](namari_vocabulary*) {})};
           }),
           py::arg("encoding"))
      .def_property_readonly("is_builtin",
                             [](const vocabulary& v) {
                               const int e = namari_vocabulary_encoding(v.v.get());
                               return namari_vocabulary_builtin(e) == v.v.get();
                             })
      .def("__len__", [](const vocabulary& v) { return namari_vocabulary_size(v.v.get()); })
      .def(
          "entry",
          [](const vocabulary& v, std::size_t index) {
            const char* key;
            const char* replacement;
            std::size_t key_size;
            std::size_t replacement_size;
            if (namari_vocabulary_entry(v.v.get(), index, &key, &key_size, &replacement,
                                        &replacement_size) != 0) {
              throw py::index_error("no such entry");
            }
            return std::pair(py::bytes(key, key_size), py::bytes(replacement, replacement_size));
          },
          py::arg("index"))
      .def_property_readonly(
          "encoding", [](const vocabulary& v) { return namari_vocabulary_encoding(v.v.get()); });
  m.attr("SJIS") = static_cast<int>(NAMARI_SJIS);
  m.attr("UTF8") = static_cast<int>(NAMARI_UTF8);

  m.def(
      "_replacements",
      [](text_argument text, const py::object& vocabulary, int encoding) {
        const char* name = "replacements";
        if (encoding != NAMARI_UTF8 && encoding != NAMARI_SJIS) {
          throw py::value_error("no such encoding");
        }
        const auto* given = vocabulary_of(vocabulary, encoding, name);
        const namari_vocabulary* v =
            given != nullptr ? given->v.get() : namari_vocabulary_builtin(encoding);
        if (PyUnicode_Check(text.object.ptr())) {
          if (encoding != NAMARI_UTF8) {
            throw py::type_error("a Shift_JIS line is bytes, not str");
          }
          const utf8_view in(text.object, name);
          return replacements_of(v, {in.data(), in.size()}, true, true);
        }
        const byte_view in(text.object, name);
        return replacements_of(v, {in.data(), in.size()}, encoding == NAMARI_UTF8, false);
      },
      py::arg("text"), py::arg("vocabulary"), py::arg("encoding"),
      "The replacements made converting a str or UTF-8 bytes as a whole text, or\n"
      "bytes as one Shift_JIS line, each as (start, end, out_start, out_end, entry):\n"
      "offsets in characters for a str, in bytes for bytes.");
  m.def(
      "filter_utf8",
      [](str_argument text, const py::object& vocabulary) {
        const auto* v = vocabulary_of(vocabulary, NAMARI_UTF8, "filter_utf8");
        return convert_str_with(text.object, with(v, namari_filter_utf8, namari_filter), v,
                                filter_bound, "filter_utf8");
      },
      py::arg("text"), py::kw_only(), py::arg("vocabulary") = py::none(),
      "A whole text converted as namari converts it: line by line, each line end\n"
      "kept as it was. A lone surrogate raises UnicodeEncodeError.");
  m.def(
      "convert_utf8",
      [](str_argument line, const py::object& vocabulary) {
        const auto* v = vocabulary_of(vocabulary, NAMARI_UTF8, "convert_utf8");
        return convert_str_with(line.object, with(v, namari_convert_utf8, namari_convert), v,
                                line_bound, "convert_utf8");
      },
      py::arg("line"), py::kw_only(), py::arg("vocabulary") = py::none(),
      "One line converted; a word cut off by its end is left as it is. An LF in it\n"
      "is an ordinary character.");
  m.def(
      "filter_utf8_bytes",
      [](buffer_argument data, const py::object& vocabulary) {
        const auto* v = vocabulary_of(vocabulary, NAMARI_UTF8, "filter_utf8_bytes");
        return convert_bytes_with(data.object, with(v, namari_filter_utf8, namari_filter), v,
                                  filter_bound, "filter_utf8_bytes");
      },
      py::arg("data"), py::kw_only(), py::arg("vocabulary") = py::none(),
      "A whole text in UTF-8 bytes converted as namari converts it; bytes that\n"
      "are not valid UTF-8 are copied as they are.");
  m.def(
      "filter_sjis",
      [](buffer_argument data, const py::object& vocabulary) {
        const auto* v = vocabulary_of(vocabulary, NAMARI_SJIS, "filter_sjis");
        return convert_bytes_with(data.object, with(v, namari_filter_sjis, namari_filter), v,
                                  filter_bound, "filter_sjis");
      },
      py::arg("data"), py::kw_only(), py::arg("vocabulary") = py::none(),
      "A whole Shift_JIS text converted as namari-sjis converts it: every CR removed,\n"
      "the text ended at the first SUB, every line written with CR LF.");
  m.def(
      "convert_sjis",
      [](buffer_argument line, const py::object& vocabulary) {
        const auto* v = vocabulary_of(vocabulary, NAMARI_SJIS, "convert_sjis");
        return convert_bytes_with(line.object, with(v, namari_convert_sjis, namari_convert), v,
                                  line_bound, "convert_sjis");
      },
      py::arg("line"), py::kw_only(), py::arg("vocabulary") = py::none(),
      "One Shift_JIS line converted; a word cut off by its end is left as it is.\n"
      "Every byte, CR, LF and SUB too, is an ordinary one.");
}
