// caseconv._caseconv: the word styles, keys of dicts and JSON texts for
// Python, on the CPython C API and caseconv's public headers.
//
// str in, str out (UTF-8 in between, which the library takes and gives);
// bytes in, bytes out, with the library's rule for ill-formed bytes. No C++
// exception leaves a function: std::bad_alloc becomes MemoryError, and
// nothing else is thrown.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/formats.hpp"
#include "styles/styles.hpp"

namespace {

using styles::Style;

// ---------------------------------------------------------------------------
// Texts

// The bytes an object exports (a bytearray, a memoryview), held while they
// are read: a bytearray cannot change size while they are.
class Buffer {
 public:
  Buffer() = default;
  Buffer(Buffer&& other) noexcept : view_(other.view_), held_(std::exchange(other.held_, false)) {}
  Buffer& operator=(Buffer&&) = delete;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() {
    if (held_) PyBuffer_Release(&view_);
  }

  bool Hold(PyObject* object) {
    held_ = PyObject_GetBuffer(object, &view_, PyBUF_SIMPLE) == 0;
    return held_;
  }
  [[nodiscard]] std::string_view bytes() const noexcept {
    return {static_cast<const char*>(view_.buf), static_cast<std::size_t>(view_.len)};
  }

 private:
  Py_buffer view_{};
  bool held_ = false;
};

// The text of a str (as UTF-8), bytes or bytes-like argument (held in
// `buffer`, which must outlive the text); nothing, with the Python error
// set, for anything else or a str that UTF-8 cannot carry.
struct Text {
  std::string_view bytes;
  bool isBytes = false;
  bool isAscii = false;
};

std::optional<Text> TextOf(PyObject* object, Buffer& buffer) {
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
  if (PyObject_CheckBuffer(object) && buffer.Hold(object)) return Text{buffer.bytes(), true};
  PyErr_Clear();
  PyErr_Format(PyExc_TypeError, "expected str or a bytes-like object, not %.200s",
               Py_TYPE(object)->tp_name);
  return std::nullopt;
}

bool AllAscii(std::string_view text) noexcept {
  unsigned high = 0;
  for (const char c : text) high |= static_cast<unsigned char>(c);
  return high < 0x80;
}

// `ascii`: the caller knows the result is ASCII.
PyObject* ResultOf(std::string_view converted, bool asBytes, bool ascii = false) {
  const auto size = static_cast<Py_ssize_t>(converted.size());
  if (asBytes) return PyBytes_FromStringAndSize(converted.data(), size);
  // ASCII, most often, is copied into the new str as it is; anything else
  // is decoded (it is always well-formed UTF-8).
  if (!ascii && !AllAscii(converted)) return PyUnicode_DecodeUTF8(converted.data(), size, "strict");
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

// Runs `body`, turning std::bad_alloc into MemoryError.
template <class Body>
PyObject* Guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  }
}

bool ValueError(const std::string& message) {
  PyErr_SetString(PyExc_ValueError, message.c_str());
  return false;
}

// ---------------------------------------------------------------------------
// Arguments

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

// An iterable of str (not one str), appended to `out`.
bool StrsArgument(PyObject* value, const char* name, const char* each,
                  std::vector<std::string>& out) {
  if (PyUnicode_Check(value) || PyBytes_Check(value)) {
    PyErr_Format(PyExc_TypeError, "%s must be an iterable of str, not a single string", name);
    return false;
  }
  PyObject* const iterator = PyObject_GetIter(value);
  if (iterator == nullptr) return false;
  bool ok = true;
  while (PyObject* const item = PyIter_Next(iterator)) {
    std::string word;
    ok = StrArgument(item, each, word);
    Py_DECREF(item);
    if (!ok) break;
    out.push_back(std::move(word));
  }
  Py_DECREF(iterator);
  return ok && PyErr_Occurred() == nullptr;
}

// Reads one keyword option into `options`; false with the error set.
bool ReadOption(std::string_view key, PyObject* value, formats::Options& options) {
  if (key == "affixes") {
    if (value == Py_None) {
      options.affixes.reset();
      return true;
    }
    std::string affixes;
    if (!StrArgument(value, "affixes", affixes)) return false;
    options.affixes = std::move(affixes);
    return true;
  }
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
    if (value == Py_None) {
      options.locale = styles::Locale::kRoot;
      return true;
    }
    std::string name;
    if (!StrArgument(value, "locale", name)) return false;
    const std::optional<styles::Locale> locale = formats::LocaleNamed(name);
    if (!locale || name.empty()) return ValueError(formats::UnknownLocaleMessage(name));
    options.locale = *locale;
    return true;
  }
  if (key == "acronyms") {
    options.acronyms.clear();
    return StrsArgument(value, "acronyms", "each acronym", options.acronyms);
  }
  PyErr_Format(PyExc_TypeError, "unexpected keyword argument '%.200s'", std::string(key).c_str());
  return false;
}

// Keys' own keywords, read where the function takes them.
struct KeyKeywords {
  formats::KeyRules rules;
  bool depthGiven = false;
  bool excludeGiven = false;
};

bool ReadDepth(PyObject* value, formats::KeyRules& rules) {
  if (value == Py_None) {
    rules.depth = 0;
    return true;
  }
  const long depth = PyLong_Check(value) && !PyBool_Check(value) ? PyLong_AsLong(value) : 0;
  if (depth < 1) {
    if (PyErr_Occurred() != nullptr) PyErr_Clear();
    PyErr_Format(PyExc_ValueError, "depth must be a positive int or None, not %R", value);
    return false;
  }
  rules.depth = static_cast<std::size_t>(depth);
  return true;
}

bool ReadKeyKeyword(std::string_view key, PyObject* value, KeyKeywords& keywords, bool& matched) {
  matched = true;
  if (key == "depth") {
    keywords.depthGiven = true;
    return ReadDepth(value, keywords.rules);
  }
  if (key == "exclude") {
    keywords.excludeGiven = true;
    keywords.rules.exclude.clear();
    return StrsArgument(value, "exclude", "each exclude pattern", keywords.rules.exclude);
  }
  if (key == "stop_paths") {
    keywords.rules.stopPaths.clear();
    return StrsArgument(value, "stop_paths", "each stop path", keywords.rules.stopPaths);
  }
  matched = false;
  return true;
}

// The keyword arguments of a vectorcall (after its `positional` ones), as
// options, and as key keywords where `keys` is given.
bool ReadOptions(PyObject* const* args, Py_ssize_t positional, PyObject* names,
                 formats::Options& options, KeyKeywords* keys = nullptr) {
  if (names == nullptr) return true;
  const Py_ssize_t count = PyTuple_GET_SIZE(names);
  for (Py_ssize_t k = 0; k < count; ++k) {
    PyObject* const name = PyTuple_GET_ITEM(names, k);
    Py_ssize_t size = 0;
    const char* const data = PyUnicode_AsUTF8AndSize(name, &size);
    if (data == nullptr) return false;
    const std::string_view key(data, static_cast<std::size_t>(size));
    PyObject* const value = args[positional + k];
    bool matched = false;
    if (keys != nullptr && !ReadKeyKeyword(key, value, *keys, matched)) return false;
    if (!matched && !ReadOption(key, value, options)) return false;
  }
  return true;
}

// What a style argument names: a Style member (a str whose value is its
// name) or any name the tool takes.
bool NamedOf(PyObject* object, formats::Named& named) {
  if (!PyUnicode_Check(object)) {
    PyErr_Format(PyExc_TypeError, "style must be a caseconv.Style or its name, not %.200s",
                 Py_TYPE(object)->tp_name);
    return false;
  }
  Py_ssize_t size = 0;
  const char* const data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) return false;
  const std::string_view name(data, static_cast<std::size_t>(size));
  if (const std::optional<formats::Named> found = formats::Lookup(name)) {
    named = *found;
    return true;
  }
  return ValueError(formats::UnknownStyleMessage(name));
}

// The conversion `style` names with the options, for `use`; nothing, with
// the error set, where the name or the options are wrong.
std::optional<formats::Conversion> ConversionOf(PyObject* style, const formats::Options& options,
                                                formats::Use use) {
  formats::Named named;
  if (!NamedOf(style, named)) return std::nullopt;
  if (named.kind != formats::Kind::kWords && options.AnyGiven()) {
    ValueError("the options are for the word styles, not " +
               formats::Quoted(formats::NameOf(named)));
    return std::nullopt;
  }
  return formats::Conversion(named, options, use);
}

// Each conversion without options, made once: a call without options
// converts through one of these.
const formats::Conversion& PlainConversion(formats::Named named) {
  static const auto* const conversions = [] {
    auto* made = new std::vector<formats::Conversion>();
    for (int k = 0; k <= static_cast<int>(Style::kUpperFlat); ++k) {
      made->emplace_back(static_cast<Style>(k));
    }
    for (const formats::Kind kind :
         {formats::Kind::kStudly, formats::Kind::kUCWords, formats::Kind::kLCFirst}) {
      made->emplace_back(formats::Named{kind}, formats::Options{}, formats::Use::kText);
    }
    return made;
  }();
  const std::size_t index =
      named.kind == formats::Kind::kWords
          ? static_cast<std::size_t>(named.style)
          : static_cast<std::size_t>(Style::kUpperFlat) + static_cast<std::size_t>(named.kind);
  return (*conversions)[index];
}

// ---------------------------------------------------------------------------
// One text

PyObject* ConvertOne(formats::Named named, PyObject* const* args, Py_ssize_t nargs, PyObject* names,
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
  Buffer buffer;
  const std::optional<Text> text = TextOf(args[0], buffer);
  if (!text) return nullptr;
  if (names == nullptr) {
    const formats::Conversion& conversion = PlainConversion(named);
    // Most calls: a short plain name, written on the stack.
    char buffer[512];
    if (formats::Conversion::WriteRoom(text->bytes.size()) <= sizeof buffer) {
      if (const char* const end = conversion.WriteShort(buffer, text->bytes)) {
        return ResultOf({buffer, static_cast<std::size_t>(end - buffer)}, text->isBytes, true);
      }
    }
    return Guarded([&]() -> PyObject* {
      std::string& out = Scratch();
      conversion.AppendTo(out, text->bytes);
      // Without options (so in the root locale) ASCII converts to ASCII.
      return ResultOf(out, text->isBytes, text->isAscii);
    });
  }
  return Guarded([&]() -> PyObject* {
    formats::Options options;
    if (!ReadOptions(args, nargs, names, options)) return nullptr;
    if (named.kind != formats::Kind::kWords && options.AnyGiven()) {
      ValueError("the options are for the word styles, not " +
                 formats::Quoted(formats::NameOf(named)));
      return nullptr;
    }
    const formats::Conversion conversion(named, options, formats::Use::kText);
    std::string& out = Scratch();
    conversion.AppendTo(out, text->bytes);
    return ResultOf(out, text->isBytes);
  });
}

template <Style style>
PyObject* ConvertIn(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  const formats::Named named{formats::Kind::kWords, style};
  return ConvertOne(named, args, nargs, names, 1, formats::NameOf(named));
}

PyObject* Convert(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  if (nargs != 2) {
    PyErr_Format(PyExc_TypeError, "convert() takes 2 positional arguments (%zd given)", nargs);
    return nullptr;
  }
  formats::Named named;
  if (!NamedOf(args[1], named)) return nullptr;
  return ConvertOne(named, args, nargs, names, 2, "convert");
}

PyObject* Words(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  if (nargs != 1) {
    PyErr_Format(PyExc_TypeError, "words() takes 1 positional argument (%zd given)", nargs);
    return nullptr;
  }
  Buffer buffer;
  const std::optional<Text> text = TextOf(args[0], buffer);
  if (!text) return nullptr;
  return Guarded([&]() -> PyObject* {
    formats::Options options;
    if (!ReadOptions(args, nargs, names, options)) return nullptr;
    const formats::Conversion conversion(Style::kSnake, options);
    const std::vector<std::string_view> words =
        styles::Words(text->bytes, conversion.styleOptions());
    PyObject* const list = PyList_New(static_cast<Py_ssize_t>(words.size()));
    if (list == nullptr) return nullptr;
    for (std::size_t k = 0; k < words.size(); ++k) {
      // A word of bytes reads as every conversion reads it: ill-formed
      // bytes as U+FFFD.
      PyObject* const word =
          text->isBytes ? ResultOf(formats::WellFormed(words[k]), true) : ResultOf(words[k], false);
      if (word == nullptr) {
        Py_DECREF(list);
        return nullptr;
      }
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(k), word);
    }
    return list;
  });
}

// ---------------------------------------------------------------------------
// A batch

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
  if (PyUnicode_Check(args[0]) || PyBytes_Check(args[0])) {
    PyErr_Format(PyExc_TypeError, "texts must be an iterable of texts, not a single %.200s",
                 Py_TYPE(args[0])->tp_name);
    return nullptr;
  }
  formats::Options options;
  if (!ReadOptions(args, nargs, names, options)) return nullptr;
  std::optional<formats::Conversion> made;
  try {
    made = ConversionOf(args[1], options, formats::Use::kText);
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  }
  if (!made) return nullptr;
  const formats::Conversion& conversion = *made;
  const bool plain = names == nullptr;
  // A list or tuple as it is; any other iterable read into a new list.
  PyObject* const sequence = PyList_CheckExact(args[0]) || PyTuple_CheckExact(args[0])
                                 ? Py_NewRef(args[0])
                                 : PySequence_List(args[0]);
  if (sequence == nullptr) return nullptr;
  PyObject* result = Guarded([&]() -> PyObject* {
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
    PyObject* list = PyList_New(count);
    if (list == nullptr) return nullptr;
    // A chunk of items at a time is read, converted and made into results
    // while they are still in the processor's cache.
    constexpr Py_ssize_t kChunk = 256;
    HeldItems held;
    std::vector<Buffer> buffers;
    buffers.reserve(kChunk);
    std::vector<Text> texts;
    // Where result k lies: in `others` or `written`, [begin, end).
    struct Slice {
      bool other;
      std::size_t begin;
      std::size_t end;
    };
    std::vector<Slice> results;
    std::unique_ptr<char[]> written;
    std::size_t writtenRoom = 0;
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
      std::size_t bytes = 0;
      for (Py_ssize_t k = 0; k < size; ++k) {
        PyObject* const item = items[done + k];
        held.Hold(item);
        buffers.emplace_back();
        std::optional<Text> text = TextOf(item, buffers.back());
        if (!text) {
          // A wrong type names the item (a UnicodeEncodeError keeps its own
          // fields, which place the character in the item).
          if (PyErr_ExceptionMatches(PyExc_TypeError)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "item %zd: expected str or bytes, not %.200s", done + k,
                         Py_TYPE(item)->tp_name);
          }
          Py_DECREF(list);
          return nullptr;
        }
        texts.push_back(*text);
        bytes += text->bytes.size();
      }
      // Without options, the chunk's short plain names are written back to
      // back into `written`, in one go; the others (marked as such) go to
      // `others` through the library's whole path.
      const std::size_t room = formats::Conversion::WriteRoom(bytes);
      if (plain && room > writtenRoom) {
        written.reset(new char[room]);
        writtenRoom = room;
      }
      others.clear();
      results.resize(texts.size());
      bool failed = false;
      Py_BEGIN_ALLOW_THREADS try {
        char* at = written.get();
        for (std::size_t k = 0; k < texts.size(); ++k) {
          char* const end = plain ? conversion.WriteShort(at, texts[k].bytes) : nullptr;
          if (end != nullptr) {
            results[k] = {false, static_cast<std::size_t>(at - written.get()),
                          static_cast<std::size_t>(end - written.get())};
            at = end;
            continue;
          }
          const std::size_t begin = others.size();
          conversion.AppendTo(others, texts[k].bytes);
          results[k] = {true, begin, others.size()};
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
        const std::string_view all =
            slice.other ? std::string_view(others) : std::string_view(written.get(), writtenRoom);
        // The short writers write ASCII only; without options ASCII converts
        // to ASCII.
        PyObject* const item =
            ResultOf(all.substr(slice.begin, slice.end - slice.begin), texts[k].isBytes,
                     !slice.other || (plain && texts[k].isAscii));
        if (item == nullptr) {
          Py_DECREF(list);
          return nullptr;
        }
        PyList_SET_ITEM(list, done + static_cast<Py_ssize_t>(k), item);
      }
      held.Release();
      buffers.clear();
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

// ---------------------------------------------------------------------------
// Keys of dicts

// Python's cyclic collector paused while a copy is built, and restored as
// it was on every way out: building many containers wakes it again and
// again, to find nothing.
class CollectorPaused {
 public:
  CollectorPaused() {
#if PY_VERSION_HEX >= 0x030A0000
    wasEnabled_ = PyGC_Disable() != 0;
#endif
  }
  CollectorPaused(const CollectorPaused&) = delete;
  CollectorPaused& operator=(const CollectorPaused&) = delete;
  ~CollectorPaused() {
#if PY_VERSION_HEX >= 0x030A0000
    if (wasEnabled_) PyGC_Enable();
#endif
  }

 private:
  bool wasEnabled_ = false;
};

// A dict with room for `size` keys, so that filling it never grows it
// (where the interpreter offers that).
PyObject* NewDict(Py_ssize_t size) {
#if PY_VERSION_HEX < 0x030D0000
  return _PyDict_NewPresized(size);
#else
  (void)size;
  return PyDict_New();
#endif
}

// The copy of a tree of dicts and lists with its keys converted by the key
// walk, without recursion: a stack of the containers being copied.
class KeyCopier {
 public:
  KeyCopier(const formats::Conversion& conversion, const formats::KeyRules& rules)
      : walk_(conversion, rules) {}
  KeyCopier(const KeyCopier&) = delete;
  KeyCopier& operator=(const KeyCopier&) = delete;
  ~KeyCopier() {
    for (const Frame& frame : stack_) {
      Py_DECREF(frame.source);
      Py_XDECREF(frame.items);
    }
    for (const CachedKey& cached : keys_) {
      Py_XDECREF(cached.source);
      Py_XDECREF(cached.result);
    }
  }

  // A new reference to the copy of `root`, a dict or a list; nullptr with
  // the error set.
  PyObject* Copy(PyObject* root) {
    PyObject* const copy = Open(root, 0, true);
    if (copy == nullptr) return nullptr;
    while (!stack_.empty()) {
      if (!Step()) {
        Py_DECREF(copy);
        return nullptr;
      }
    }
    return copy;
  }

 private:
  struct Frame {
    PyObject* source;  // held
    PyObject* copy;    // borrowed: its parent, or the caller, holds it
    // A list of (key, value) pairs for a dict that is not exactly a dict,
    // held: its own items() may differ from the table's order.
    PyObject* items;
    Py_ssize_t position;
    Py_ssize_t size;
    bool dict;
  };
  struct MemoKey {
    const void* source;
    std::string context;
    friend bool operator==(const MemoKey&, const MemoKey&) = default;
  };
  struct MemoHash {
    std::size_t operator()(const MemoKey& key) const noexcept {
      return std::hash<const void*>()(key.source) ^ std::hash<std::string>()(key.context);
    }
  };
  struct CachedKey {
    PyObject* source = nullptr;
    PyObject* result = nullptr;
    Py_hash_t hash = 0;
  };
  static constexpr std::size_t kCachedKeys = 4096;

  // The copy of container `value`, a new reference: made empty and its
  // frame pushed, or the one made before where it was met already in the
  // same context. `shared` says it may be reached again (its parent is not
  // its only holder).
  PyObject* Open(PyObject* value, std::size_t index, bool shared) {
    std::optional<MemoKey> memo;
    if (shared) {
      memo = MemoKey{value, walk_.ContextKey()};
      if (const auto found = copies_.find(*memo); found != copies_.end()) {
        return Py_NewRef(found->second);
      }
    }
    const bool dict = PyDict_Check(value);
    PyObject* items = nullptr;
    if (dict && !PyDict_CheckExact(value)) {
      items = PyMapping_Items(value);
      if (items == nullptr) return nullptr;
    } else if (!dict && !PyList_CheckExact(value)) {
      items = PySequence_List(value);
      if (items == nullptr) return nullptr;
    }
    const Py_ssize_t size = items != nullptr ? PyList_GET_SIZE(items)
                            : dict           ? PyDict_GET_SIZE(value)
                                             : PyList_GET_SIZE(value);
    PyObject* const copy = dict ? NewDict(size) : PyList_New(size);
    if (copy == nullptr) {
      Py_XDECREF(items);
      return nullptr;
    }
    if (!dict) {
      // Filled as the walk goes; None until then, so the list is whole at
      // every moment.
      for (Py_ssize_t k = 0; k < size; ++k) PyList_SET_ITEM(copy, k, Py_NewRef(Py_None));
    }
    stack_.push_back({Py_NewRef(value), copy, items, 0, size, dict});
    if (dict) {
      walk_.BeginObject(index);
    } else {
      walk_.BeginArray(index);
    }
    if (memo) copies_.emplace(std::move(*memo), copy);
    return copy;
  }

  void Close() {
    const Frame& frame = stack_.back();
    walk_.End();
    Py_DECREF(frame.source);
    Py_XDECREF(frame.items);
    stack_.pop_back();
  }

  // The copy of a value met in a container: the value itself where it is
  // neither a dict nor a list. `holders` is how many references to it the
  // container it was read from and this walk hold: with no other, it cannot
  // be met again.
  PyObject* ChildOf(PyObject* value, std::size_t index, Py_ssize_t holders) {
    if (!PyDict_Check(value) && !PyList_Check(value)) return Py_NewRef(value);
    return Open(value, index, Py_REFCNT(value) > holders);
  }

  // Whether the str `cached` holds `text` (UTF-8): compared in place where
  // it is ASCII, as most keys are.
  static bool SameText(PyObject* cached, std::string_view text) {
    if (PyUnicode_IS_COMPACT_ASCII(cached)) {
      return static_cast<std::size_t>(PyUnicode_GET_LENGTH(cached)) == text.size() &&
             std::memcmp(PyUnicode_DATA(cached), text.data(), text.size()) == 0;
    }
    Py_ssize_t size = 0;
    const char* const data = PyUnicode_AsUTF8AndSize(cached, &size);
    return data != nullptr && std::string_view(data, static_cast<std::size_t>(size)) == text;
  }

  // The key to write for `key`, a new reference.
  PyObject* KeyFor(PyObject* key) {
    if (!PyUnicode_Check(key)) {
      walk_.OtherKey();
      return Py_NewRef(key);
    }
    std::string_view text;
    if (PyUnicode_IS_COMPACT_ASCII(key)) {
      text = {static_cast<const char*>(PyUnicode_DATA(key)),
              static_cast<std::size_t>(PyUnicode_GET_LENGTH(key))};
    } else {
      Py_ssize_t size = 0;
      const char* const data = PyUnicode_AsUTF8AndSize(key, &size);
      if (data == nullptr) return nullptr;
      text = {data, static_cast<std::size_t>(size)};
    }
    const std::string_view written = walk_.Key(text);
    if (const auto& collision = walk_.Collision()) {
      ValueError(collision->Describe());
      return nullptr;
    }
    if (written == text) return Py_NewRef(key);
    // Payloads repeat a few thousand names: each key's result is kept by the
    // key's hash (which a str caches), so a name met again gives the same
    // str rather than a new one. A key is compared by identity first, as
    // json.loads gives one object per distinct key of a text.
    const Py_hash_t hash = PyObject_Hash(key);
    if (hash == -1) return nullptr;
    CachedKey& cached = keys_[static_cast<std::size_t>(hash) % kCachedKeys];
    if (cached.source != nullptr && cached.hash == hash &&
        (cached.source == key || SameText(cached.source, text))) {
      return Py_NewRef(cached.result);
    }
    PyObject* const result = ResultOf(written, false);
    if (result == nullptr) return nullptr;
    Py_XDECREF(cached.source);
    Py_XDECREF(cached.result);
    cached = {Py_NewRef(key), Py_NewRef(result), hash};
    return result;
  }

  // One more item of the container on top of the stack, or its end.
  bool Step() {
    Frame& frame = stack_.back();
    if (!frame.dict) {
      PyObject* const source = frame.items != nullptr ? frame.items : frame.source;
      // Python code run meanwhile (a key's __hash__) may have shortened it.
      if (frame.position >= std::min(frame.size, PyList_GET_SIZE(source))) {
        if (frame.position < frame.size &&
            PyList_SetSlice(frame.copy, frame.position, frame.size, nullptr) != 0) {
          return false;
        }
        Close();
        return true;
      }
      const Py_ssize_t index = frame.position++;
      PyObject* const copy = frame.copy;
      // An item of a list's own copy of a list subclass is held twice.
      const Py_ssize_t holders = frame.items != nullptr ? 2 : 1;
      PyObject* const child =
          ChildOf(PyList_GET_ITEM(source, index), static_cast<std::size_t>(index), holders);
      if (child == nullptr) return false;
      PyObject* const old = PyList_GET_ITEM(copy, index);
      PyList_SET_ITEM(copy, index, child);
      Py_DECREF(old);
      return true;
    }
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    if (frame.items != nullptr) {
      if (frame.position >= PyList_GET_SIZE(frame.items)) {
        Close();
        return true;
      }
      PyObject* const pair = PyList_GET_ITEM(frame.items, frame.position++);
      if (!PyTuple_Check(pair) || PyTuple_GET_SIZE(pair) != 2) {
        PyErr_SetString(PyExc_TypeError, "items() must give (key, value) pairs");
        return false;
      }
      key = PyTuple_GET_ITEM(pair, 0);
      value = PyTuple_GET_ITEM(pair, 1);
    } else {
      if (PyDict_GET_SIZE(frame.source) != frame.size) {
        PyErr_SetString(PyExc_RuntimeError, "dictionary changed size during iteration");
        return false;
      }
      if (!PyDict_Next(frame.source, &frame.position, &key, &value)) {
        Close();
        return true;
      }
    }
    // Held: what runs below may drop the source's own references.
    Py_INCREF(key);
    Py_INCREF(value);
    PyObject* const copy = frame.copy;
    // Held by the dict and here, or by the pair, the dict and here.
    const Py_ssize_t holders = frame.items != nullptr ? 3 : 2;
    PyObject* const newKey = KeyFor(key);
    PyObject* const child = newKey == nullptr ? nullptr : ChildOf(value, 0, holders);
    const bool ok = child != nullptr && PyDict_SetItem(copy, newKey, child) == 0;
    Py_XDECREF(child);
    Py_XDECREF(newKey);
    Py_DECREF(value);
    Py_DECREF(key);
    return ok;
  }

  formats::KeyWalk walk_;
  std::vector<Frame> stack_;
  std::unordered_map<MemoKey, PyObject*, MemoHash> copies_;  // borrowed copies
  std::array<CachedKey, kCachedKeys> keys_{};
};

// The style, options and key rules of convert_keys and convert_json: the
// rest of their arguments after `positional` (which hold depth and exclude
// from `first` on, where given).
std::optional<formats::Conversion> KeyConversion(PyObject* style, PyObject* const* args,
                                                 Py_ssize_t nargs, PyObject* names,
                                                 Py_ssize_t first, formats::KeyRules& rules) {
  formats::Options options;
  KeyKeywords keywords;
  if (nargs > first && !ReadDepth(args[first], keywords.rules)) return std::nullopt;
  if (nargs > first + 1 &&
      !StrsArgument(args[first + 1], "exclude", "each exclude pattern", keywords.rules.exclude)) {
    return std::nullopt;
  }
  if (!ReadOptions(args, nargs, names, options, &keywords)) return std::nullopt;
  if ((nargs > first && keywords.depthGiven) || (nargs > first + 1 && keywords.excludeGiven)) {
    PyErr_SetString(PyExc_TypeError, "an argument was given by position and by name");
    return std::nullopt;
  }
  rules = std::move(keywords.rules);
  return ConversionOf(style, options, formats::Use::kKeys);
}

// convert_keys(obj, style, depth=None, exclude=(), *, stop_paths=(), **options)
PyObject* ConvertKeys(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  if (nargs < 2 || nargs > 4) {
    PyErr_Format(PyExc_TypeError,
                 "convert_keys() takes from 2 to 4 positional arguments (%zd given)", nargs);
    return nullptr;
  }
  return Guarded([&]() -> PyObject* {
    formats::KeyRules rules;
    const std::optional<formats::Conversion> conversion =
        KeyConversion(args[1], args, nargs, names, 2, rules);
    if (!conversion) return nullptr;
    PyObject* const root = args[0];
    if (!PyDict_Check(root) && !PyList_Check(root)) return Py_NewRef(root);
    const CollectorPaused paused;
    KeyCopier copier(*conversion, rules);
    return copier.Copy(root);
  });
}

// convert_json(text, style, *, depth=None, exclude=(), stop_paths=(), **options)
PyObject* ConvertJson(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* names) {
  if (nargs != 2) {
    PyErr_Format(PyExc_TypeError, "convert_json() takes 2 positional arguments (%zd given)", nargs);
    return nullptr;
  }
  Buffer buffer;
  const std::optional<Text> text = TextOf(args[0], buffer);
  if (!text) return nullptr;
  return Guarded([&]() -> PyObject* {
    formats::KeyRules rules;
    const std::optional<formats::Conversion> conversion =
        KeyConversion(args[1], args, nargs, names, 2, rules);
    if (!conversion) return nullptr;
    formats::JsonKeys format;
    format.rules = std::move(rules);
    const auto converter = formats::MakeConverter(*conversion, format);
    // The output goes to a buffer of the thread's, kept from call to call:
    // a large text's fresh pages cost as much as converting it. One that
    // grew past a few MiB is given back afterwards.
    thread_local std::string output;
    output.clear();
    std::vector<formats::Report> reports;
    bool failed = false;
    // The text is the caller's, alive and unchanged while the GIL is
    // released: a str's UTF-8 and a bytes' buffer never change.
    Py_BEGIN_ALLOW_THREADS try {
      (void)(converter->Feed(text->bytes, output) && converter->Finish(output));
      reports = converter->TakeReports();
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    Py_END_ALLOW_THREADS if (failed) return PyErr_NoMemory();
    PyObject* const result = reports.empty() ? ResultOf(output, text->isBytes) : nullptr;
    if (!reports.empty()) ValueError(reports.front().Describe());
    if (output.capacity() > (std::size_t{32} << 20)) std::string().swap(output);
    return result;
  });
}

// ---------------------------------------------------------------------------
// The module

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
    Method("convert_keys", &ConvertKeys,
           "convert_keys(obj, style, depth=None, exclude=(), *, stop_paths=(), **options): a "
           "copy with every key converted"),
    Method("convert_json", &ConvertJson,
           "convert_json(text, style, *, depth=None, exclude=(), stop_paths=(), **options): "
           "JSON texts with every key converted"),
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
