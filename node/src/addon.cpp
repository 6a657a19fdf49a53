// The Node.js addon: the library's conversions, key walk and JSON converters
// behind N-API. It offers the small set of calls that lib/core.js builds the
// package's API on, the same set the WebAssembly build offers (wasm.cpp), so
// that every rule and message comes from the library and the JavaScript
// around it is written once.
//
// Every call runs on the thread of the environment that made it (the main
// thread or a worker); each environment has scratch space of its own, and
// the prepared conversions are immutable, so workers never share anything
// mutable.

#include <node_api.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/formats.hpp"
#include "styles/styles.hpp"

namespace {

// Scratch space of one environment: what a call reads and writes, kept so
// that a call allocates nothing once they have grown.
struct Scratch {
  std::string in;
  std::string out;
};

// A failed N-API call leaves an exception pending, or is a fault of ours;
// either way the call returns to JavaScript at once.
struct Pending {};

void Check(napi_status status) {
  if (status != napi_ok) throw Pending{};
}

napi_value Undefined(napi_env env) {
  napi_value value;
  Check(napi_get_undefined(env, &value));
  return value;
}

void ThrowType(napi_env env, const char* message) {
  napi_throw_type_error(env, "ERR_INVALID_ARG_TYPE", message);
  throw Pending{};
}

// Runs a call's body, turning what it throws into a JavaScript exception.
template <class Body>
napi_value Guarded(napi_env env, Body body) noexcept {
  try {
    return body();
  } catch (const Pending&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    napi_throw_range_error(env, "ERR_CASECONV_OUT_OF_MEMORY", "caseconv: out of memory");
    return nullptr;
  } catch (...) {
    napi_throw_error(env, nullptr, "caseconv: internal error");
    return nullptr;
  }
}

struct Call {
  static constexpr std::size_t kMostArgs = 8;
  napi_env env;
  napi_value args[kMostArgs];
  Scratch* scratch = nullptr;

  // `count`: how many arguments the call reads; those not given read as
  // undefined.
  Call(napi_env e, napi_callback_info info, std::size_t count) : env(e) {
    void* data = nullptr;
    std::size_t given = count;
    Check(napi_get_cb_info(env, info, &given, args, nullptr, &data));
    scratch = static_cast<Scratch*>(data);
    for (std::size_t i = given; i < count; ++i) args[i] = Undefined(env);
  }

  napi_valuetype TypeOf(std::size_t i) const {
    napi_valuetype type;
    Check(napi_typeof(env, args[i], &type));
    return type;
  }

  // Argument `i`, a string, as UTF-8 in `into` (lone surrogates read as
  // U+FFFD, as V8 writes them).
  std::string_view Text(std::size_t i, std::string& into) const {
    // Most names fit the room the scratch has already; a longer text is
    // measured and read again. What is no string is refused by the read.
    if (into.size() < 256) into.resize(256);
    std::size_t size = 0;
    const napi_status read =
        napi_get_value_string_utf8(env, args[i], into.data(), into.size(), &size);
    if (read == napi_string_expected) ThrowType(env, "expected a string");
    Check(read);
    if (size + 1 >= into.size()) {
      Check(napi_get_value_string_utf8(env, args[i], nullptr, 0, &size));
      into.resize(size + 1);
      Check(napi_get_value_string_utf8(env, args[i], into.data(), into.size(), &size));
    }
    return {into.data(), size};
  }

  std::string String(std::size_t i) const {
    std::string text;
    const std::string_view view = Text(i, text);
    text.resize(view.size());
    return text;
  }

  std::optional<std::string> StringOrNull(std::size_t i) const {
    const napi_valuetype type = TypeOf(i);
    if (type == napi_null || type == napi_undefined) return std::nullopt;
    return String(i);
  }

  bool Bool(std::size_t i) const {
    bool value = false;
    if (napi_get_value_bool(env, args[i], &value) != napi_ok) ThrowType(env, "expected a boolean");
    return value;
  }

  std::size_t Size(std::size_t i) const {
    double value = 0;
    if (napi_get_value_double(env, args[i], &value) != napi_ok) ThrowType(env, "expected a number");
    return value <= 0 ? 0 : static_cast<std::size_t>(value);
  }

  std::vector<std::string> Strings(std::size_t i) const {
    std::vector<std::string> strings;
    uint32_t length = 0;
    if (napi_get_array_length(env, args[i], &length) != napi_ok) {
      ThrowType(env, "expected an array of strings");
    }
    strings.reserve(length);
    for (uint32_t k = 0; k < length; ++k) {
      napi_value element;
      Check(napi_get_element(env, args[i], k, &element));
      napi_valuetype type;
      Check(napi_typeof(env, element, &type));
      if (type != napi_string) ThrowType(env, "expected an array of strings");
      std::size_t size = 0;
      Check(napi_get_value_string_utf8(env, element, nullptr, 0, &size));
      std::string text(size + 1, '\0');
      Check(napi_get_value_string_utf8(env, element, text.data(), text.size(), &size));
      text.resize(size);
      strings.push_back(std::move(text));
    }
    return strings;
  }

  template <class T>
  T& External(std::size_t i) const {
    void* data = nullptr;
    if (napi_get_value_external(env, args[i], &data) != napi_ok || data == nullptr) {
      ThrowType(env, "expected a caseconv handle");
    }
    return *static_cast<T*>(data);
  }
};

napi_value StringOf(napi_env env, std::string_view text) {
  napi_value value;
  // ASCII, as most names are, is copied as Latin-1, which V8 takes without
  // decoding.
  unsigned high = 0;
  for (const char c : text) high |= static_cast<unsigned char>(c);
  if (high < 0x80) {
    Check(napi_create_string_latin1(env, text.data(), text.size(), &value));
  } else {
    Check(napi_create_string_utf8(env, text.data(), text.size(), &value));
  }
  return value;
}

napi_value BytesOf(napi_env env, std::string_view bytes) {
  napi_value value;
  Check(napi_create_buffer_copy(env, bytes.size(), bytes.data(), nullptr, &value));
  return value;
}

template <class T>
napi_value Wrap(napi_env env, std::unique_ptr<T> object) {
  napi_value value;
  Check(napi_create_external(
      env, object.get(), [](napi_env, void* data, void*) { delete static_cast<T*>(data); }, nullptr,
      &value));
  object.release();
  return value;
}

// [output, kind, message]: kind 0 when all went well, 1 for malformed
// input, 2 for a collision, with the report's placed message.
napi_value Outcome(napi_env env, napi_value output, int kind, std::string_view message) {
  napi_value result;
  Check(napi_create_array_with_length(env, 3, &result));
  napi_value kindValue;
  Check(napi_create_int32(env, kind, &kindValue));
  Check(napi_set_element(env, result, 0, output));
  Check(napi_set_element(env, result, 1, kindValue));
  Check(napi_set_element(env, result, 2, StringOf(env, message)));
  return result;
}

// The first report that ends the conversion: a fault, or else a collision.
// What ends a conversion: its first report, as in every host (a collision
// in one text before a fault in the next is named first).
const formats::Report* Ending(const std::vector<formats::Report>& reports) {
  return reports.empty() ? nullptr : &reports.front();
}

int KindOf(const formats::Report& report) {
  return report.kind == formats::Report::Kind::kMalformed ? 1 : 2;
}

// ---------------------------------------------------------------------------
// Conversions

// prepare(style, affixes|null, separateNumbers, joiner|null, acronyms,
// locale, stripMarks, forKeys): a conversion, or the message that says why
// there is none.
napi_value Prepare(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 8);
    formats::Options options;
    options.affixes = call.StringOrNull(1);
    options.separateNumbers = call.Bool(2);
    options.joiner = call.StringOrNull(3);
    options.acronyms = call.Strings(4);
    const std::string localeName = call.String(5);
    const std::optional<styles::Locale> locale = formats::LocaleNamed(localeName);
    if (!locale) return StringOf(env, formats::UnknownLocaleMessage(localeName));
    options.locale = *locale;
    options.stripMarks = call.Bool(6);
    const formats::Use use = call.Bool(7) ? formats::Use::kKeys : formats::Use::kText;
    std::string error;
    std::optional<formats::Conversion> conversion =
        formats::MakeConversion(call.String(0), options, use, error);
    if (!conversion) return StringOf(env, error);
    return Wrap(env, std::make_unique<formats::Conversion>(std::move(*conversion)));
  });
}

// The conversion of `text` in the scratch space: short plain names by the
// fast writers, anything else appended.
std::string_view Converted(const formats::Conversion& conversion, std::string_view text,
                           Scratch& scratch) {
  const std::size_t room = formats::Conversion::WriteRoom(text.size());
  if (scratch.out.size() < room) scratch.out.resize(room);
  if (const char* end = conversion.WriteShort(scratch.out.data(), text)) {
    return {scratch.out.data(), static_cast<std::size_t>(end - scratch.out.data())};
  }
  scratch.out.clear();
  conversion.AppendTo(scratch.out, text);
  return scratch.out;
}

// convert(conversion, text)
napi_value Convert(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 2);
    Scratch& scratch = *call.scratch;
    return StringOf(
        env, Converted(call.External<formats::Conversion>(0), call.Text(1, scratch.in), scratch));
  });
}

// key(conversion, key): the key to write, which is `key` itself where it
// is kept as it is (a key with a lone surrogate stays that key).
napi_value Key(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 2);
    Scratch& scratch = *call.scratch;
    const std::string_view key = call.Text(1, scratch.in);
    const std::string_view written = Converted(call.External<formats::Conversion>(0), key, scratch);
    return written == key ? call.args[1] : StringOf(env, written);
  });
}

// words(conversion, text): the words as the conversion's options find them.
napi_value Words(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 2);
    const auto& conversion = call.External<formats::Conversion>(0);
    Scratch& scratch = *call.scratch;
    const std::string_view text = call.Text(1, scratch.in);
    const std::vector<std::string_view> words = styles::Words(text, conversion.styleOptions());
    napi_value result;
    Check(napi_create_array_with_length(env, words.size(), &result));
    for (std::size_t i = 0; i < words.size(); ++i) {
      Check(napi_set_element(env, result, static_cast<uint32_t>(i),
                             StringOf(env, formats::WellFormed(words[i]))));
    }
    return result;
  });
}

// ---------------------------------------------------------------------------
// JSON texts

// Argument `i` as bytes: a Buffer or another typed array is read in place,
// a string as UTF-8 into `into`. `binary` says which it was.
std::string_view BytesOrText(const Call& call, std::size_t i, std::string& into, bool& binary) {
  bool isTyped = false;
  Check(napi_is_typedarray(call.env, call.args[i], &isTyped));
  if (isTyped) {
    napi_typedarray_type type;
    std::size_t length = 0;
    void* data = nullptr;
    std::size_t offset = 0;
    Check(
        napi_get_typedarray_info(call.env, call.args[i], &type, &length, &data, nullptr, &offset));
    if (type != napi_uint8_array) ThrowType(call.env, "expected a string, Buffer or Uint8Array");
    binary = true;
    return {static_cast<const char*>(data), length};
  }
  if (call.TypeOf(i) != napi_string) ThrowType(call.env, "expected a string, Buffer or Uint8Array");
  binary = false;
  return call.Text(i, into);
}

formats::JsonKeys JsonFormat(const Call& call, std::size_t first) {
  formats::JsonKeys format;
  format.ndjson = call.Bool(first);
  format.rules.depth = call.Size(first + 1);
  format.rules.exclude = call.Strings(first + 2);
  format.rules.stopPaths = call.Strings(first + 3);
  return format;
}

// json(conversion, input, ndjson, depth, exclude, stopPaths): [output,
// kind, message]; the output is a string for a string, else a Buffer.
napi_value Json(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 6);
    const auto& conversion = call.External<formats::Conversion>(0);
    std::string text;
    bool binary = false;
    const std::string_view input = BytesOrText(call, 1, text, binary);
    const formats::JsonKeys format = JsonFormat(call, 2);
    const formats::Converted converted = formats::ConvertAll(input, conversion, format);
    const napi_value output =
        binary ? BytesOf(env, converted.output) : StringOf(env, converted.output);
    const formats::Report* ending = Ending(converted.reports);
    if (ending == nullptr) return Outcome(env, output, 0, {});
    return Outcome(env, output, KindOf(*ending), ending->Describe());
  });
}

struct Stream {
  formats::KeyCache cache;
  std::unique_ptr<formats::StreamConverter> converter;
  bool ended = false;
};

// streamNew(conversion, ndjson, depth, exclude, stopPaths)
napi_value StreamNew(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 5);
    const auto& conversion = call.External<formats::Conversion>(0);
    auto stream = std::make_unique<Stream>();
    stream->converter = formats::MakeConverter(conversion, JsonFormat(call, 1), &stream->cache);
    return Wrap(env, std::move(stream));
  });
}

napi_value StreamStep(napi_env env, napi_callback_info info, bool finish) {
  return Guarded(env, [&] {
    const Call call(env, info, 2);
    auto& stream = call.External<Stream>(0);
    std::string out;
    bool ok = true;
    if (!stream.ended) {
      if (finish) {
        ok = stream.converter->Finish(out);
        stream.ended = true;
      } else {
        std::string text;
        bool binary = false;
        ok = stream.converter->Feed(BytesOrText(call, 1, text, binary), out);
        if (!ok) stream.ended = true;
      }
    }
    const std::vector<formats::Report> reports = stream.converter->TakeReports();
    const formats::Report* ending = Ending(reports);
    const napi_value output = BytesOf(env, out);
    if (ending == nullptr) return Outcome(env, output, 0, {});
    stream.ended = true;
    return Outcome(env, output, KindOf(*ending), ending->Describe());
  });
}

// streamFeed(stream, bytes) and streamFinish(stream): [output, kind, message].
napi_value StreamFeed(napi_env env, napi_callback_info info) {
  return StreamStep(env, info, false);
}
napi_value StreamFinish(napi_env env, napi_callback_info info) {
  return StreamStep(env, info, true);
}

// ---------------------------------------------------------------------------
// The key walk, for trees that JavaScript walks

struct Walk {
  Walk(const formats::Conversion& conversion, const formats::KeyRules& rules)
      : walk(conversion, rules) {}
  formats::KeyWalk walk;
  std::string key;  // the key the walk was given last, which it may refer to
};

// walkNew(conversion, depth, exclude, stopPaths)
napi_value WalkNew(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 4);
    const auto& conversion = call.External<formats::Conversion>(0);
    formats::KeyRules rules;
    rules.depth = call.Size(1);
    rules.exclude = call.Strings(2);
    rules.stopPaths = call.Strings(3);
    return Wrap(env, std::make_unique<Walk>(conversion, rules));
  });
}

// walkBegin(walk, isArray, index)
napi_value WalkBegin(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 3);
    auto& walk = call.External<Walk>(0);
    if (call.Bool(1)) {
      walk.walk.BeginArray(call.Size(2));
    } else {
      walk.walk.BeginObject(call.Size(2));
    }
    return Undefined(env);
  });
}

napi_value WalkEnd(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 1);
    call.External<Walk>(0).walk.End();
    return Undefined(env);
  });
}

// walkKey(walk, key): the key to write (`key` itself where it is kept), or
// undefined where it collides: walkCollision then says how.
napi_value WalkKey(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 2);
    auto& walk = call.External<Walk>(0);
    const std::string_view key = call.Text(1, walk.key);
    const bool collidedBefore = walk.walk.Collision().has_value();
    const std::string_view written = walk.walk.Key(key);
    if (!collidedBefore && walk.walk.Collision()) return Undefined(env);
    if (written == key) return call.args[1];
    return StringOf(env, written);
  });
}

// walkCollision(walk): the first collision's placed message, or "".
napi_value WalkCollision(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 1);
    const auto& collision = call.External<Walk>(0).walk.Collision();
    return StringOf(env, collision ? collision->Describe() : std::string());
  });
}

// walkContext(walk): the context key, each byte a character of the string.
napi_value WalkContext(napi_env env, napi_callback_info info) {
  return Guarded(env, [&] {
    const Call call(env, info, 1);
    const std::string context = call.External<Walk>(0).walk.ContextKey();
    napi_value value;
    Check(napi_create_string_latin1(env, context.data(), context.size(), &value));
    return value;
  });
}

// ---------------------------------------------------------------------------

struct Export {
  const char* name;
  napi_callback callback;
};

constexpr Export kExports[] = {
    {"prepare", Prepare},
    {"convert", Convert},
    {"key", Key},
    {"words", Words},
    {"json", Json},
    {"streamNew", StreamNew},
    {"streamFeed", StreamFeed},
    {"streamFinish", StreamFinish},
    {"walkNew", WalkNew},
    {"walkBegin", WalkBegin},
    {"walkEnd", WalkEnd},
    {"walkKey", WalkKey},
    {"walkCollision", WalkCollision},
    {"walkContext", WalkContext},
};

napi_value Init(napi_env env, napi_value exports) {
  return Guarded(env, [&] {
    auto* scratch = new Scratch();
    if (napi_set_instance_data(
            env, scratch, [](napi_env, void* data, void*) { delete static_cast<Scratch*>(data); },
            nullptr) != napi_ok) {
      delete scratch;
      throw Pending{};
    }
    for (const Export& entry : kExports) {
      napi_value function;
      Check(napi_create_function(env, entry.name, NAPI_AUTO_LENGTH, entry.callback, scratch,
                                 &function));
      Check(napi_set_named_property(env, exports, entry.name, function));
    }
    napi_value names;
    Check(napi_create_string_utf8(env, formats::NameList().c_str(), NAPI_AUTO_LENGTH, &names));
    Check(napi_set_named_property(env, exports, "names", names));
    return exports;
  });
}

}  // namespace

NAPI_MODULE_INIT() { return Init(env, exports); }
