// The WebAssembly build's calls: the same set the addon offers (addon.cpp),
// for lib/wasm-backend.js to turn into lib/core.js's backend. Objects live
// in a table here and JavaScript holds their numbers, freeing them when
// done (WebAssembly memory is not collected).

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/formats.hpp"
#include "styles/styles.hpp"

namespace {

using emscripten::val;

// What JavaScript holds by number: the number is an index into a table
// (plus one), and each object says what it is, so that a call checks a
// handle in a few instructions.
enum class Kind : unsigned char { kConversion, kStream, kWalk, kJsonFormat };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  const Kind kind;
};

struct Conversion final : Object {
  static constexpr Kind kKind = Kind::kConversion;
  explicit Conversion(formats::Conversion c) : Object(kKind), conversion(std::move(c)) {}
  formats::Conversion conversion;
};

struct Stream final : Object {
  static constexpr Kind kKind = Kind::kStream;
  Stream() : Object(kKind) {}
  formats::KeyCache cache;
  std::unique_ptr<formats::StreamConverter> converter;
  bool ended = false;
};

struct Walk final : Object {
  static constexpr Kind kKind = Kind::kWalk;
  Walk(const formats::Conversion& conversion, const formats::KeyRules& rules)
      : Object(kKind), walk(conversion, rules) {}
  formats::KeyWalk walk;
  std::string key;  // the key the walk was given last, which it may refer to
};

struct JsonFormat final : Object {
  static constexpr Kind kKind = Kind::kJsonFormat;
  explicit JsonFormat(formats::JsonKeys f) : Object(kKind), format(std::move(f)) {}
  formats::JsonKeys format;
};

struct Table {
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<std::uint32_t> freed;
};

Table& Objects() {
  static Table table;
  return table;
}

std::uint32_t Keep(std::unique_ptr<Object> object) {
  Table& table = Objects();
  if (!table.freed.empty()) {
    const std::uint32_t index = table.freed.back();
    table.freed.pop_back();
    table.objects[index] = std::move(object);
    return index + 1;
  }
  table.objects.push_back(std::move(object));
  return static_cast<std::uint32_t>(table.objects.size());
}

template <class T>
T& Held(std::uint32_t handle) {
  Table& table = Objects();
  Object* object =
      handle == 0 || handle > table.objects.size() ? nullptr : table.objects[handle - 1].get();
  if (object == nullptr || object->kind != T::kKind) {
    val::global("TypeError").new_(std::string("expected a caseconv handle")).throw_();
  }
  return static_cast<T&>(*object);
}

void Free(std::uint32_t handle) {
  Table& table = Objects();
  if (handle == 0 || handle > table.objects.size() || !table.objects[handle - 1]) return;
  table.objects[handle - 1].reset();
  table.freed.push_back(handle - 1);
}

// Where results are written, reused from call to call: the last one as it
// stands, or emptied for the next.
std::string& LastOut() {
  static std::string out;
  return out;
}

std::string& Out() {
  LastOut().clear();
  return LastOut();
}

std::vector<std::string> Strings(const val& array) {
  return emscripten::vecFromJSArray<std::string>(array);
}

std::optional<std::string> StringOrNull(const val& value) {
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  return value.as<std::string>();
}

// A view of bytes in WebAssembly memory, which JavaScript copies at once.
val BytesView(std::string_view bytes) {
  return val(emscripten::typed_memory_view(bytes.size(),
                                           reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

val Outcome(val output, int kind, const std::string& message) {
  val result = val::array();
  result.call<void>("push", output, kind, message);
  return result;
}

// What ends a conversion: its first report, as in every host (a collision
// in one text before a fault in the next is named first).
const formats::Report* Ending(const std::vector<formats::Report>& reports) {
  return reports.empty() ? nullptr : &reports.front();
}

val OutcomeOf(val output, const std::vector<formats::Report>& reports) {
  const formats::Report* ending = Ending(reports);
  if (ending == nullptr) return Outcome(std::move(output), 0, {});
  return Outcome(std::move(output), ending->kind == formats::Report::Kind::kMalformed ? 1 : 2,
                 ending->Describe());
}

// ---------------------------------------------------------------------------

val Prepare(std::string style, val affixes, bool separateNumbers, val joiner, val acronyms,
            std::string localeName, bool stripMarks, bool forKeys) {
  formats::Options options;
  options.affixes = StringOrNull(affixes);
  options.separateNumbers = separateNumbers;
  options.joiner = StringOrNull(joiner);
  options.acronyms = Strings(acronyms);
  const std::optional<styles::Locale> locale = formats::LocaleNamed(localeName);
  if (!locale) return val(formats::UnknownLocaleMessage(localeName));
  options.locale = *locale;
  options.stripMarks = stripMarks;
  std::string error;
  std::optional<formats::Conversion> conversion = formats::MakeConversion(
      style, options, forKeys ? formats::Use::kKeys : formats::Use::kText, error);
  if (!conversion) return val(error);
  return val(Keep(std::make_unique<Conversion>(std::move(*conversion))));
}

val Words(std::uint32_t handle, const std::string& text) {
  val words = val::array();
  for (const std::string_view word :
       styles::Words(text, Held<Conversion>(handle).conversion.styleOptions())) {
    words.call<void>("push", formats::WellFormed(word));
  }
  return words;
}

formats::JsonKeys JsonFormatOf(bool ndjson, double depth, const val& exclude,
                               const val& stopPaths) {
  formats::JsonKeys format;
  format.ndjson = ndjson;
  format.rules.depth = depth <= 0 ? 0 : static_cast<std::size_t>(depth);
  format.rules.exclude = Strings(exclude);
  format.rules.stopPaths = Strings(stopPaths);
  return format;
}

std::uint32_t JsonFormatNew(bool ndjson, double depth, val exclude, val stopPaths) {
  return Keep(std::make_unique<JsonFormat>(JsonFormatOf(ndjson, depth, exclude, stopPaths)));
}

// What ended the last caseconv_json call: [kind, message], kind 0 where
// nothing did.
int lastKind = 0;
std::string lastMessage;

val LastReport() {
  val result = val::array();
  result.call<void>("push", lastKind, lastMessage);
  return result;
}

std::uint32_t StreamNew(std::uint32_t handle, bool ndjson, double depth, val exclude,
                        val stopPaths) {
  auto stream = std::make_unique<Stream>();
  stream->converter =
      formats::MakeConverter(Held<Conversion>(handle).conversion,
                             JsonFormatOf(ndjson, depth, exclude, stopPaths), &stream->cache);
  return Keep(std::move(stream));
}

val StreamStep(std::uint32_t handle, const std::string_view* piece) {
  Stream& stream = Held<Stream>(handle);
  std::string& out = Out();
  if (!stream.ended) {
    if (piece == nullptr) {
      stream.converter->Finish(out);
      stream.ended = true;
    } else if (!stream.converter->Feed(*piece, out)) {
      stream.ended = true;
    }
  }
  const std::vector<formats::Report> reports = stream.converter->TakeReports();
  if (Ending(reports) != nullptr) stream.ended = true;
  return OutcomeOf(BytesView(out), reports);
}

std::string& In();

// streamFeed(stream, size): the next `size` bytes of input, written where
// caseconv_input said.
val StreamFeed(std::uint32_t handle, std::size_t size) {
  const std::string_view piece(In().data(), size);
  return StreamStep(handle, &piece);
}
val StreamFinish(std::uint32_t handle) { return StreamStep(handle, nullptr); }

std::uint32_t WalkNew(std::uint32_t handle, double depth, val exclude, val stopPaths) {
  formats::KeyRules rules;
  rules.depth = depth <= 0 ? 0 : static_cast<std::size_t>(depth);
  rules.exclude = Strings(exclude);
  rules.stopPaths = Strings(stopPaths);
  return Keep(std::make_unique<Walk>(Held<Conversion>(handle).conversion, rules));
}

void WalkBegin(std::uint32_t handle, bool isArray, double index) {
  formats::KeyWalk& walk = Held<Walk>(handle).walk;
  const auto at = static_cast<std::size_t>(index);
  if (isArray) {
    walk.BeginArray(at);
  } else {
    walk.BeginObject(at);
  }
}

void WalkEnd(std::uint32_t handle) { Held<Walk>(handle).walk.End(); }

// The key to write, or undefined where it collides.
val WalkKey(std::uint32_t handle, const std::string& key) {
  Walk& held = Held<Walk>(handle);
  formats::KeyWalk& walk = held.walk;
  held.key = key;
  const bool collidedBefore = walk.Collision().has_value();
  const std::string_view written = walk.Key(held.key);
  if (!collidedBefore && walk.Collision()) return val::undefined();
  return val(std::string(written));
}

std::string WalkCollision(std::uint32_t handle) {
  const auto& collision = Held<Walk>(handle).walk.Collision();
  return collision ? collision->Describe() : std::string();
}

// The context key as bytes (JavaScript makes a string of them).
val WalkContext(std::uint32_t handle) {
  static std::string context;
  context = Held<Walk>(handle).walk.ContextKey();
  return BytesView(context);
}

std::string Names() { return formats::NameList(); }

// Texts in and out through memory JavaScript writes and reads directly:
// a call per name costs a fifth of what passing strings through the
// bindings costs.
std::string& In() {
  static std::string in;
  return in;
}

// Where caseconv_convert wrote its output.
const char* output = nullptr;

}  // namespace

extern "C" {

// Room for `size` bytes of input; where to write them.
EMSCRIPTEN_KEEPALIVE char* caseconv_input(std::size_t size) {
  if (In().size() < size) In().resize(size);
  return In().data();
}

// Converts the `size` bytes of input; the output is at caseconv_output(),
// and its size returned. Short names are written straight into room kept
// for them, without a string's bookkeeping.
EMSCRIPTEN_KEEPALIVE std::size_t caseconv_convert(std::uint32_t handle, std::size_t size) {
  const formats::Conversion& conversion = Held<Conversion>(handle).conversion;
  const std::string_view text(In().data(), size);
  static std::unique_ptr<char[]> room;
  static std::size_t roomSize = 0;
  const std::size_t need = formats::Conversion::WriteRoom(size);
  if (roomSize < need) {
    roomSize = std::max<std::size_t>(need, 1024);
    room = std::make_unique<char[]>(roomSize);
  }
  if (const char* end = conversion.WriteShort(room.get(), text)) {
    output = room.get();
    return static_cast<std::size_t>(end - room.get());
  }
  std::string& out = Out();
  conversion.AppendTo(out, text);
  output = out.data();
  return out.size();
}

// Converts the keys of the `size` bytes of JSON texts of input; the output
// is at caseconv_output(), and what ended it, if anything, in lastReport().
EMSCRIPTEN_KEEPALIVE std::size_t caseconv_json(std::uint32_t handle, std::uint32_t format,
                                               std::size_t size) {
  formats::Converted converted =
      formats::ConvertAll(std::string_view(In().data(), size), Held<Conversion>(handle).conversion,
                          Held<JsonFormat>(format).format);
  const formats::Report* ending = Ending(converted.reports);
  lastKind = ending == nullptr ? 0 : ending->kind == formats::Report::Kind::kMalformed ? 1 : 2;
  lastMessage = ending == nullptr ? std::string() : ending->Describe();
  LastOut() = std::move(converted.output);
  output = LastOut().data();
  return LastOut().size();
}

EMSCRIPTEN_KEEPALIVE const char* caseconv_output() { return output; }
}

EMSCRIPTEN_BINDINGS(caseconv) {
  emscripten::function("prepare", &Prepare);
  emscripten::function("words", &Words);
  emscripten::function("jsonFormat", &JsonFormatNew);
  emscripten::function("lastReport", &LastReport);
  emscripten::function("streamNew", &StreamNew);
  emscripten::function("streamFeed", &StreamFeed);
  emscripten::function("streamFinish", &StreamFinish);
  emscripten::function("walkNew", &WalkNew);
  emscripten::function("walkBegin", &WalkBegin);
  emscripten::function("walkEnd", &WalkEnd);
  emscripten::function("walkKey", &WalkKey);
  emscripten::function("walkCollision", &WalkCollision);
  emscripten::function("walkContext", &WalkContext);
  emscripten::function("free", &Free);
  emscripten::function("names", &Names);
}
