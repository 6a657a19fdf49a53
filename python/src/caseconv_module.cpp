// caseconv._caseconv: the word styles for Python, on the CPython C API.
//
// str in, str out (UTF-8 in between, which the library takes and gives);
// bytes in, bytes out, with the library's rule for ill-formed bytes. No C++
// exception leaves a function: std::bad_alloc becomes MemoryError, and
// nothing else is thrown.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/append_written.hpp"
#include "styles/internal/ascii_writers.hpp"
#include "styles/internal/style_names.hpp"
#include "styles/styles.hpp"

namespace {

using styles::Style;

// The text of a str (as UTF-8) or bytes argument; nothing, with the
// Python error set, for anything else or a str that UTF-8 cannot carry.
struct Text {
  std::string_view bytes;
  bool isBytes = false;
  bool isAscii = false;
};

std::optional<Text> TextOf(PyObject* object) {
  if (PyUnicode_Check(object)) {
    // Most names are ASCII: their characters are their UTF-8, read in place.
    if (PyUnicode_IS_COMPACT_ASCII(object)) {
      return Text{{static_cast<const char*>(PyUnicode_DATA(object)),
                   static_cast<std::size_t>(PyUnicode_GET_LENGTH(object))},
                  false,
                  true};
    }
    Py_ssize_t size = 0;
    // A lone surrogate raises UnicodeEncodeError, naming its position.
    const char* const data = PyUnicode_AsUTF8AndSize(object, &size);
    if (data == nullptr) return std::nullopt;
    return Text{{data, static_cast<std::size_t>(size)}, false};
  }
  if (PyBytes_Check(object)) {
    return Text{{PyBytes_AS_STRING(object), static_cast<std::size_t>(PyBytes_GET_SIZE(object))},
                true};
  }
  PyErr_Format(PyExc_TypeError, "expected str or bytes, not %.200s", Py_TYPE(object)->tp_name);
  return std::nullopt;
}

// `ascii`: the caller knows the result is ASCII.
PyObject* ResultOf(std::string_view converted, bool asBytes, bool ascii = false) {
  const auto size = static_cast<Py_ssize_t>(converted.size());
  if (asBytes) return PyBytes_FromStringAndSize(converted.data(), size);
  // ASCII, most often, is copied into the new str as it is; anything else
  // is decoded (it is always well-formed UTF-8).
  if (!ascii) {
    unsigned high = 0;
    for (const char c : converted) high |= static_cast<unsigned char>(c);
    if (high >= 0x80) return PyUnicode_DecodeUTF8(converted.data(), size, "strict");
  }
  PyObject* const result = PyUnicode_New(size, 127);
  if (result != nullptr) std::memcpy(PyUnicode_DATA(result), converted.data(), converted.size());
  return result;
}

// Where a call writes its result, kept between calls so that a conversion
// allocates nothing once it has grown. One for the process: it is used only
// while the GIL is held (a thread_local costs a tenth of a call in a shared
// object), and the module does not declare itself safe without the GIL.
std::string& Scratch() {
  static std::string scratch;
  scratch.clear();
  return scratch;
}

bool StrArgument(PyObject* value, const char* name, std::string& out) {
  if (!PyUnicode_Check(value)) {
    PyErr_Format(PyExc_TypeError, "%s must be a str, not %.200s", name, Py_TYPE(value)->tp_name);
    return false;
  }
  Py_ssize_t size = 0;
  const char* const data = PyUnicode_AsUTF8AndSize(value, &size);
  if (data == nullptr) return false;
  out.assign(data, static_cast<std::size_t>(size));
  return true;
}

bool BoolArgument(PyObject* value, const char* name, bool& out) {
  if (!PyBool_Check(value)) {
    PyErr_Format(PyExc_TypeError, "%s must be a bool, not %.200s", name, Py_TYPE(value)->tp_name);
    return false;
  }
  out = value == Py_True;
  return true;
}

// Reads one keyword option into `options`; false with the error set.
bool ReadOption(std::string_view key, PyObject* value, styles::Options& options) {
  if (key == "affixes") return StrArgument(value, "affixes", options.affixes);
  if (key == "separate_numbers")
    return BoolArgument(value, "separate_numbers", options.separateNumbers);
  if (key == "strip_marks") return BoolArgument(value, "strip_marks", options.stripMarks);
  if (key == "joiner") {
    if (value == Py_None) {
      options.joiner.reset();
      return true;
    }
    std::string joiner;
    if (!StrArgument(value, "joiner", joiner)) return false;
    options.joiner = std::move(joiner);
    return true;
  }
  if (key == "locale") {
    std::string locale;
    if (value == Py_None) {
      options.locale = styles::Locale::kRoot;
      return true;
    }
    if (!StrArgument(value, "locale", locale)) return false;
    if (locale == "tr") {
      options.locale = styles::Locale::kTr;
    } else if (locale == "az") {
      options.locale = styles::Locale::kAz;
    } else if (locale == "lt") {
      options.locale = styles::Locale::kLt;
    } else {
      PyErr_Format(PyExc_ValueError, "locale must be 'tr', 'az', 'lt' or None, not %R", value);
      return false;
    }
    return true;
  }
  if (key == "acronyms") {
    if (PyUnicode_Check(value) || PyBytes_Check(value)) {
      PyErr_SetString(PyExc_TypeError, "acronyms must be an iterable of str, not a single string");
      return false;
    }
    PyObject* const iterator = PyObject_GetIter(value);
    if (iterator == nullptr) return false;
    bool ok = true;
    while (PyObject* const item = PyIter_Next(iterator)) {
      std::string word;
      ok = StrArgument(item, "each acronym", word);
      Py_DECREF(item);
      if (!ok) break;
      options.acronyms.push_back(std::move(word));
    }
    Py_DECREF(iterator);
    return ok && PyErr_Occurred() == nullptr;
  }
  PyErr_Format(PyExc_TypeError, "unexpected keyword argument '%.200s'", std::string(key).c_str());
  return false;
}

// The keyword arguments of a vectorcall (after its `positional` ones), as
// options.
bool ReadOptions(PyObject* const* args, Py_ssize_t positional, PyObject* names,
                 styles::Options& options) {
  if (names == nullptr) return true;
  const Py_ssize_t count = PyTuple_GET_SIZE(names);
  for (Py_ssize_t k = 0; k < count; ++k) {
    PyObject* const name = PyTuple_GET_ITEM(names, k);
    Py_ssize_t size = 0;
    const char* const data = PyUnicode_AsUTF8AndSize(name, &size);
    if (data == nullptr) return false;
    if (!ReadOption({data, static_cast<std::size_t>(size)}, args[positional + k], options)) {
      return false;
    }
  }
  return true;
}

bool StyleOf(PyObject* object, Style& style) {
  if (PyUnicode_Check(object)) {
    // A Style member is a str whose value is its name.
    Py_ssize_t size = 0;
    const char* const data = PyUnicode_AsUTF8AndSize(object, &size);
    if (data == nullptr) return false;
    if (const auto named = styles::internal::StyleNamed({data, static_cast<std::size_t>(size)})) {
      style = *named;
      return true;
    }
    PyErr_Format(PyExc_ValueError,
                 "unknown style %R: snake, kebab, constant, camel, pascal, train, title, dot, "
                 "path, lower, upper, sentence, screaming-kebab (cobol), pascal-snake (ada), "
                 "flat or upper-flat",
                 object);
    return false;
  }
  PyErr_Format(PyExc_TypeError, "style must be a caseconv.Style or its name, not %.200s",
               Py_TYPE(object)->tp_name);
  return false;
}

// Runs `body`, turning std::bad_alloc into MemoryError.
template <class Body>
PyObject* Guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  }
}

// Appends the conversion of `text` in `style`, with `options` if any.
void AppendConversion(std::string& out, std::string_view text, Style style,
                      const styles::Options* options) {
  if (options == nullptr) {
    styles::AppendTo(out, text, style);
  } else {
    styles::AppendTo(out, text, style, *options);
  }
}

// Whether the conversion of `text` is known to be ASCII without looking:
// without options (so in the root locale) ASCII converts to ASCII.
bool ConvertsToAscii(const Text& text, const styles::Options* options) noexcept {
  return options == nullptr && text.isAscii;
}

PyObject* ConvertOne(Style style, PyObject* const* args, Py_ssize_t nargs, PyObject* names,
                     Py_ssize_t positional, std::string_view function) {
  if (nargs != positional) {
    // The function as Python names it: a tool name's hyphens are underscores
    // there (screaming_kebab).
    std::array<char, 32> name{};
    for (std::size_t k = 0; k < function.size() && k + 1 < name.size(); ++k) {
      name[k] = function[k] == '-' ? '_' : function[k];
    }
    PyErr_Format(PyExc_TypeError, "%s() takes %zd positional argument%s (%zd given)", name.data(),
                 positional, positional == 1 ? "" : "s", nargs);
    return nullptr;
  }
  const std::optional<Text> text = TextOf(args[0]);
  if (!text) return nullptr;
  if (names == nullptr) {
    // Most calls: a short plain name without options, written on the stack
    // by the plain writers (which decline anything else).
    char buffer[styles::internal::kShortRoom];
    if (const char* const end = styles::internal::WriteShortPlain(buffer, text->bytes, style)) {
      return ResultOf({buffer, static_cast<std::size_t>(end - buffer)}, text->isBytes, true);
    }
  }
  return Guarded([&]() -> PyObject* {
    std::string& out = Scratch();
    if (names == nullptr) {
      AppendConversion(out, text->bytes, style, nullptr);
      return ResultOf(out, text->isBytes, ConvertsToAscii(*text, nullptr));
    }
    styles::Options options;
    if (!ReadOptions(args, nargs, names, options)) return nullptr;
    AppendConversion(out, text->bytes, style, &options);
    return ResultOf(out, text->isBytes, ConvertsToAscii(*text, &options));
  });
}

template <Style style>
PyObject* ConvertIn(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  return ConvertOne(style, args, nargs, names, 1, styles::internal::ToolNameOf(style));
}

PyObject* Convert(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  if (nargs != 2) {
    PyErr_Format(PyExc_TypeError, "convert() takes 2 positional arguments (%zd given)", nargs);
    return nullptr;
  }
  Style style{};
  if (!StyleOf(args[1], style)) return nullptr;
  return ConvertOne(style, args, nargs, names, 2, "convert");
}

PyObject* Words(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  if (nargs != 1) {
    PyErr_Format(PyExc_TypeError, "words() takes 1 positional argument (%zd given)", nargs);
    return nullptr;
  }
  const std::optional<Text> text = TextOf(args[0]);
  if (!text) return nullptr;
  return Guarded([&]() -> PyObject* {
    styles::Options options;
    if (!ReadOptions(args, nargs, names, options)) return nullptr;
    const std::vector<std::string_view> words = styles::Words(text->bytes, options);
    PyObject* const list = PyList_New(static_cast<Py_ssize_t>(words.size()));
    if (list == nullptr) return nullptr;
    for (std::size_t k = 0; k < words.size(); ++k) {
      PyObject* const word = ResultOf(words[k], text->isBytes);
      if (word == nullptr) {
        Py_DECREF(list);
        return nullptr;
      }
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(k), word);
    }
    return list;
  });
}

// The references a chunk of convert_many holds while the GIL is released.
class HeldItems {
 public:
  HeldItems() = default;
  HeldItems(const HeldItems&) = delete;
  HeldItems& operator=(const HeldItems&) = delete;
  ~HeldItems() { Release(); }

  // Takes the reference only once it is recorded, so that a bad_alloc
  // leaves none behind.
  void Hold(PyObject* item) {
    items_.push_back(item);
    Py_INCREF(item);
  }
  void Release() {
    for (PyObject* const item : items_) Py_DECREF(item);
    items_.clear();
  }

 private:
  std::vector<PyObject*> items_;
};

// convert_many(texts, style, **options): a chunk of items at a time is held
// (and its UTF-8 made) with the GIL, converted without it, and made into
// the results. The items are referenced a chunk at a time rather than all
// up front: a second pass over a million objects would miss the cache for
// each of them again.
PyObject* ConvertMany(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  if (nargs != 2) {
    PyErr_Format(PyExc_TypeError, "convert_many() takes 2 positional arguments (%zd given)", nargs);
    return nullptr;
  }
  Style style{};
  if (!StyleOf(args[1], style)) return nullptr;
  // A list or tuple as it is; any other iterable read into a new list.
  PyObject* const sequence = PyList_CheckExact(args[0]) || PyTuple_CheckExact(args[0])
                                 ? Py_NewRef(args[0])
                                 : PySequence_List(args[0]);
  if (sequence == nullptr) return nullptr;
  PyObject* result = Guarded([&]() -> PyObject* {
    styles::Options options;
    if (!ReadOptions(args, nargs, names, options)) return nullptr;
    const styles::Options* const given = names == nullptr ? nullptr : &options;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
    PyObject* list = PyList_New(count);
    if (list == nullptr) return nullptr;
    // A chunk of items at a time is read, converted and made into results
    // while they are still in the processor's cache.
    constexpr Py_ssize_t kChunk = 256;
    HeldItems held;
    std::vector<Text> texts;
    // Where result k lies: in `others` or `converted`, [begin, end).
    struct Slice {
      bool other;
      std::size_t begin;
      std::size_t end;
    };
    std::vector<Slice> results;
    std::string converted;
    std::string others;
    Py_ssize_t done = 0;
    for (;;) {
      // Another thread may shorten a list while the GIL is released: its
      // items are read again after each chunk, and the results end there.
      const Py_ssize_t available = std::min(count, PySequence_Fast_GET_SIZE(sequence));
      if (done >= available) break;
      const Py_ssize_t size = std::min(kChunk, available - done);
      PyObject* const* const items = PySequence_Fast_ITEMS(sequence);
      texts.clear();
      for (Py_ssize_t k = 0; k < size; ++k) {
        PyObject* const item = items[done + k];
        held.Hold(item);
        std::optional<Text> text = TextOf(item);
        if (!text) {
          Py_DECREF(list);
          return nullptr;
        }
        texts.push_back(*text);
      }
      // Without options, the plain writers write the chunk's short plain
      // names back to back into `converted`, in one go; the others (marked
      // as such) go to `others` through the library's whole path.
      converted.clear();
      others.clear();
      results.resize(texts.size());
      bool failed = false;
      Py_BEGIN_ALLOW_THREADS try {
        if (given == nullptr) {
          std::size_t room = caseconv::base::kStoreSlack;
          for (const Text& text : texts) room += 2 * text.bytes.size();
          caseconv::base::AppendWritten(converted, room, [&](char* begin, char*) {
            char* at = begin;
            for (std::size_t k = 0; k < texts.size(); ++k) {
              char* const end = styles::internal::WriteShortPlain(at, texts[k].bytes, style);
              if (end == nullptr) {
                results[k] = {true, 0, 0};
                continue;
              }
              results[k] = {false, static_cast<std::size_t>(at - begin),
                            static_cast<std::size_t>(end - begin)};
              at = end;
            }
            return at;
          });
        }
        for (std::size_t k = 0; k < texts.size(); ++k) {
          if (given != nullptr || results[k].other) {
            const std::size_t begin = others.size();
            AppendConversion(others, texts[k].bytes, style, given);
            results[k] = {true, begin, others.size()};
          }
        }
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      Py_END_ALLOW_THREADS if (failed) {
        Py_DECREF(list);
        return PyErr_NoMemory();
      }
      for (std::size_t k = 0; k < texts.size(); ++k) {
        const Slice& slice = results[k];
        const std::string_view all = slice.other ? std::string_view(others) : converted;
        // The plain writers write ASCII only.
        PyObject* const item =
            ResultOf(all.substr(slice.begin, slice.end - slice.begin), texts[k].isBytes,
                     !slice.other || ConvertsToAscii(texts[k], given));
        if (item == nullptr) {
          Py_DECREF(list);
          return nullptr;
        }
        PyList_SET_ITEM(list, done + static_cast<Py_ssize_t>(k), item);
      }
      held.Release();
      done += size;
    }
    if (done < count) {
      PyObject* const shorter = PyList_GetSlice(list, 0, done);
      Py_DECREF(list);
      list = shorter;
    }
    return list;
  });
  Py_DECREF(sequence);
  return result;
}

// A function of the method table, called with the vectorcall convention.
template <class Function>
PyMethodDef Method(const char* name, Function function, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function)),
          METH_FASTCALL | METH_KEYWORDS, doc};
}

PyMethodDef kMethods[] = {
    Method("snake", &ConvertIn<Style::kSnake>, "snake(text, **options): xml_http_request"),
    Method("kebab", &ConvertIn<Style::kKebab>, "kebab(text, **options): xml-http-request"),
    Method("constant", &ConvertIn<Style::kConstant>, "constant(text, **options): XML_HTTP_REQUEST"),
    Method("camel", &ConvertIn<Style::kCamel>, "camel(text, **options): xmlHttpRequest"),
    Method("pascal", &ConvertIn<Style::kPascal>, "pascal(text, **options): XmlHttpRequest"),
    Method("train", &ConvertIn<Style::kTrain>, "train(text, **options): Xml-Http-Request"),
    Method("title", &ConvertIn<Style::kTitle>, "title(text, **options): Xml Http Request"),
    Method("dot", &ConvertIn<Style::kDot>, "dot(text, **options): xml.http.request"),
    Method("path", &ConvertIn<Style::kPath>, "path(text, **options): xml/http/request"),
    Method("lower", &ConvertIn<Style::kLower>, "lower(text, **options): xml http request"),
    Method("upper", &ConvertIn<Style::kUpper>, "upper(text, **options): XML HTTP REQUEST"),
    Method("sentence", &ConvertIn<Style::kSentence>, "sentence(text, **options): Xml http request"),
    Method("screaming_kebab", &ConvertIn<Style::kScreamingKebab>,
           "screaming_kebab(text, **options): XML-HTTP-REQUEST"),
    Method("pascal_snake", &ConvertIn<Style::kPascalSnake>,
           "pascal_snake(text, **options): Xml_Http_Request"),
    Method("flat", &ConvertIn<Style::kFlat>, "flat(text, **options): xmlhttprequest"),
    Method("upper_flat", &ConvertIn<Style::kUpperFlat>,
           "upper_flat(text, **options): XMLHTTPREQUEST"),
    Method("convert", &Convert, "convert(text, style, **options)"),
    Method("words", &Words, "words(text, **options): the words, as split"),
    Method("convert_many", &ConvertMany, "convert_many(texts, style, **options): a list"),
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    "caseconv._caseconv",
    "The word styles of caseconv, in C++.",
    -1,
    kMethods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__caseconv() { return PyModule_Create(&kModule); }
