// The caseconv extension: the word styles as SQL functions over text, and
// jsonb keys converted by the rules every caseconv host follows, on the
// library's public headers.
//
// No C++ exception and no PostgreSQL error jump crosses between the two:
// the C++ side catches what it may throw and allocates results with
// palloc_extended(..., MCXT_ALLOC_NO_OOM), which never jumps; what may
// ereport runs in frames that hold no C++ object, or, in the jsonb walk,
// inside PG_TRY with the walk's state on the heap, freed before the error
// goes on.

// Only what PostgreSQL looks up is exported (the build hides the rest, the
// library included); this version's PGDLLEXPORT says nothing on ELF.
#pragma GCC visibility push(default)
extern "C" {
// postgres.h first, as in every server source.
// clang-format off
#include "postgres.h"
// clang-format on
#include "catalog/pg_type.h"
#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/jsonb.h"
#include "utils/memutils.h"

PG_MODULE_MAGIC;
}
#pragma GCC visibility pop

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.hpp"
#include "styles/styles.hpp"

namespace {

using styles::Style;

// A view of a text argument, detoasted for the call.
std::string_view ViewOf(text* value) {
  return {VARDATA_ANY(value), static_cast<std::size_t>(VARSIZE_ANY_EXHDR(value))};
}

// What the SQL options hold, in C: views of detoasted text, alive for the
// call. Made into formats::Options only in the frames that hold C++
// objects.
struct SqlOptions {
  bool hasAffixes = false;
  std::string_view affixes;
  bool separateNumbers = false;
  bool hasJoiner = false;
  std::string_view joiner;
  const std::string_view* acronyms = nullptr;  // palloc'd
  int acronymCount = 0;
  styles::Locale locale = styles::Locale::kRoot;
  bool stripMarks = false;
  // caseconv_keys' own: palloc'd views.
  std::size_t depth = 0;
  const std::string_view* exclude = nullptr;
  int excludeCount = 0;
  const std::string_view* stopPaths = nullptr;
  int stopPathCount = 0;

  // Whether a word option is set to other than its default: the str
  // conversions take none (caseconv_convert's own defaults, '' and false,
  // are none).
  [[nodiscard]] bool AnyGiven() const noexcept {
    return (hasAffixes && !affixes.empty()) || separateNumbers || hasJoiner || acronymCount > 0 ||
           locale != styles::Locale::kRoot || stripMarks;
  }
};

formats::Options OptionsOf(const SqlOptions& sql) {
  formats::Options options;
  if (sql.hasAffixes) options.affixes = std::string(sql.affixes);
  options.separateNumbers = sql.separateNumbers;
  if (sql.hasJoiner) options.joiner = std::string(sql.joiner);
  for (int k = 0; k < sql.acronymCount; ++k) options.acronyms.emplace_back(sql.acronyms[k]);
  options.locale = sql.locale;
  options.stripMarks = sql.stripMarks;
  return options;
}

formats::KeyRules RulesOf(const SqlOptions& sql) {
  formats::KeyRules rules;
  rules.depth = sql.depth;
  for (int k = 0; k < sql.excludeCount; ++k) rules.exclude.emplace_back(sql.exclude[k]);
  for (int k = 0; k < sql.stopPathCount; ++k) rules.stopPaths.emplace_back(sql.stopPaths[k]);
  return rules;
}

enum class Failure { kNone, kNoMemory, kTooLong };

// A palloc'd text holding `bytes`.
Failure TextOf(std::string_view bytes, text** out) noexcept {
  if (bytes.size() > MaxAllocSize - VARHDRSZ) return Failure::kTooLong;
  auto* const result =
      static_cast<text*>(palloc_extended(bytes.size() + VARHDRSZ, MCXT_ALLOC_NO_OOM));
  if (result == nullptr) return Failure::kNoMemory;
  SET_VARSIZE(result, bytes.size() + VARHDRSZ);
  std::memcpy(VARDATA(result), bytes.data(), bytes.size());
  *out = result;
  return Failure::kNone;
}

// A palloc'd C string holding `message`, or nullptr.
char* MessageOf(const std::string& message) noexcept {
  auto* const copy = static_cast<char*>(palloc_extended(message.size() + 1, MCXT_ALLOC_NO_OOM));
  if (copy != nullptr) std::memcpy(copy, message.c_str(), message.size() + 1);
  return copy;
}

// The conversion a name stands for, or a palloc'd message saying why not
// (nullptr and kNoMemory where even that could not be made).
char* RefusalOf(std::string_view name, const SqlOptions* sql) noexcept {
  try {
    std::string error;
    const formats::Options options = sql == nullptr ? formats::Options{} : OptionsOf(*sql);
    if (formats::MakeConversion(name, options, formats::Use::kText, error)) return nullptr;
    return MessageOf(error);
  } catch (...) {
    return MessageOf("out of memory");
  }
}

// Converts `input` into a palloc'd text; all C++ objects live and die here.
Failure Convert(std::string_view input, formats::Named named, const SqlOptions* sql,
                text** out) noexcept {
  try {
    // One buffer for the backend (it runs one call at a time), kept between
    // calls so that a conversion allocates nothing; an unusually long
    // result's memory is given back afterwards.
    static std::string converted;
    converted.clear();
    if (converted.capacity() > (std::size_t{1} << 20)) std::string().swap(converted);
    if (sql == nullptr) {
      // Most calls: a short plain name without options, written on the
      // stack by a conversion made once per style.
      static const auto* const plain = [] {
        auto* made = new std::vector<formats::Conversion>();
        for (int k = 0; k <= static_cast<int>(Style::kUpperFlat); ++k) {
          made->emplace_back(static_cast<Style>(k));
        }
        return made;
      }();
      const formats::Conversion& conversion = (*plain)[static_cast<std::size_t>(named.style)];
      char buffer[512];
      if (formats::Conversion::WriteRoom(input.size()) <= sizeof buffer) {
        if (const char* const end = conversion.WriteShort(buffer, input)) {
          return TextOf({buffer, static_cast<std::size_t>(end - buffer)}, out);
        }
      }
      conversion.AppendTo(converted, input);
    } else {
      formats::Conversion(named, OptionsOf(*sql), formats::Use::kText).AppendTo(converted, input);
    }
    return TextOf(converted, out);
  } catch (const std::bad_alloc&) {
    return Failure::kNoMemory;
  } catch (...) {
    // std::length_error, the only other the library may throw: a result
    // that outgrew a string.
    return Failure::kTooLong;
  }
}

// Everything below may ereport, and holds no C++ object that needs one.

void RequireUtf8() {
  if (GetDatabaseEncoding() != PG_UTF8) {
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("caseconv needs a database of encoding UTF8, not %s",
                           GetDatabaseEncodingName())));
  }
}

void ReportFailure(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return;
    case Failure::kNoMemory:
      ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
      break;
    case Failure::kTooLong:
      ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                      errmsg("caseconv: the converted text would be longer than 1 GB")));
      break;
  }
}

// A long text is converted a piece at a time, with a check for a cancel or
// a timeout between pieces: the conversion of a piece takes a few ms. The
// converter lives on the heap, freed before an error goes on.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

struct LongConversion {
  std::unique_ptr<formats::StreamConverter> converter;
  std::string out;
  bool noMemory = false;
};

LongConversion* NewLongConversion(formats::Named named, const SqlOptions* sql) noexcept {
  try {
    // Lines ending in NUL, which a text never holds: the text is one line.
    const formats::Conversion conversion(
        named, sql == nullptr ? formats::Options{} : OptionsOf(*sql), formats::Use::kText);
    return new LongConversion{formats::MakeConverter(conversion, formats::Lines{'\0'}), {}, false};
  } catch (...) {
    return nullptr;
  }
}

void FeedLong(LongConversion& state, std::string_view piece, bool last) noexcept {
  try {
    (void)state.converter->Feed(piece, state.out);
    if (last) (void)state.converter->Finish(state.out);
  } catch (...) {
    state.noMemory = true;
  }
}

void DeleteLongConversion(LongConversion* state) noexcept { delete state; }

text* ConvertLong(std::string_view input, formats::Named named, const SqlOptions* options) {
  LongConversion* const state = NewLongConversion(named, options);
  if (state == nullptr) ReportFailure(Failure::kNoMemory);
  PG_TRY();
  {
    for (std::size_t at = 0; at < input.size() && !state->noMemory; at += kPieceBytes) {
      CHECK_FOR_INTERRUPTS();
      FeedLong(*state, input.substr(at, kPieceBytes), at + kPieceBytes >= input.size());
    }
  }
  PG_CATCH();
  {
    DeleteLongConversion(state);
    PG_RE_THROW();
  }
  PG_END_TRY();
  text* result = nullptr;
  const Failure failure = state->noMemory ? Failure::kNoMemory : TextOf(state->out, &result);
  DeleteLongConversion(state);
  ReportFailure(failure);
  return result;
}

text* ConvertOrReport(std::string_view input, formats::Named named, const SqlOptions* options) {
  if (input.size() > kPieceBytes) return ConvertLong(input, named, options);
  text* result = nullptr;
  ReportFailure(Convert(input, named, options, &result));
  return result;
}

// What `name` stands for with `options`, or an error (with the library's
// suggestion).
formats::Named NamedOrReport(text* name, const SqlOptions* options) {
  const std::string_view view = ViewOf(name);
  // A trivially destructible result: the ereport below may jump past it.
  const std::optional<formats::Named> named = formats::Lookup(view);
  if (named && (named->kind == formats::Kind::kWords || !options->AnyGiven())) return *named;
  const char* const refusal = RefusalOf(view, options);
  ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                  errmsg("caseconv: %s", refusal != nullptr ? refusal : "out of memory")));
  return {};
}

Datum ConvertStyle(FunctionCallInfo fcinfo, Style style) {
  RequireUtf8();
  text* const input = PG_GETARG_TEXT_PP(0);
  PG_RETURN_TEXT_P(
      ConvertOrReport(ViewOf(input), formats::Named{formats::Kind::kWords, style}, nullptr));
}

// The non-NULL items of a text[] argument, as palloc'd views.
const std::string_view* ViewsOf(ArrayType* array, int& count) {
  Datum* items = nullptr;
  bool* nulls = nullptr;
  int all = 0;
  deconstruct_array(array, TEXTOID, -1, false, TYPALIGN_INT, &items, &nulls, &all);
  auto* const views = static_cast<std::string_view*>(palloc(sizeof(std::string_view) * (all + 1)));
  count = 0;
  for (int k = 0; k < all; ++k) {
    if (!nulls[k]) views[count++] = ViewOf(DatumGetTextPP(items[k]));
  }
  return views;
}

// The word options from argument `first` on: affixes, separate_numbers,
// joiner, acronyms, locale, strip_marks; a NULL option is its default.
void ReadWordOptions(FunctionCallInfo fcinfo, int first, SqlOptions& options) {
  if (!PG_ARGISNULL(first)) {
    options.hasAffixes = true;
    options.affixes = ViewOf(PG_GETARG_TEXT_PP(first));
  }
  if (!PG_ARGISNULL(first + 1)) options.separateNumbers = PG_GETARG_BOOL(first + 1);
  if (!PG_ARGISNULL(first + 2)) {
    options.hasJoiner = true;
    options.joiner = ViewOf(PG_GETARG_TEXT_PP(first + 2));
  }
  if (!PG_ARGISNULL(first + 3)) {
    options.acronyms = ViewsOf(PG_GETARG_ARRAYTYPE_P(first + 3), options.acronymCount);
  }
  if (!PG_ARGISNULL(first + 4)) {
    const std::string_view name = ViewOf(PG_GETARG_TEXT_PP(first + 4));
    const std::optional<styles::Locale> locale = formats::LocaleNamed(name);
    if (!locale) {
      // Said the library's way: "unknown locale "de" (tr, az or lt)".
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("caseconv: unknown locale \"%.*s\" (tr, az or lt)",
                             static_cast<int>(name.size()), name.data())));
    }
    options.locale = *locale;
  }
  if (!PG_ARGISNULL(first + 5)) options.stripMarks = PG_GETARG_BOOL(first + 5);
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

#define CASECONV_STYLE(function, style) \
  PG_FUNCTION_INFO_V1(function);        \
  Datum function(PG_FUNCTION_ARGS) { return ConvertStyle(fcinfo, style); }

// PostgreSQL finds each function by a symbol of its own name: one line per
// style, which its function manager's macros make.
CASECONV_STYLE(caseconv_snake, Style::kSnake)
CASECONV_STYLE(caseconv_kebab, Style::kKebab)
CASECONV_STYLE(caseconv_constant, Style::kConstant)
CASECONV_STYLE(caseconv_camel, Style::kCamel)
CASECONV_STYLE(caseconv_pascal, Style::kPascal)
CASECONV_STYLE(caseconv_train, Style::kTrain)
CASECONV_STYLE(caseconv_title, Style::kTitle)
CASECONV_STYLE(caseconv_dot, Style::kDot)
CASECONV_STYLE(caseconv_path, Style::kPath)
CASECONV_STYLE(caseconv_lower, Style::kLower)
CASECONV_STYLE(caseconv_upper, Style::kUpper)
CASECONV_STYLE(caseconv_sentence, Style::kSentence)
CASECONV_STYLE(caseconv_screaming_kebab, Style::kScreamingKebab)
CASECONV_STYLE(caseconv_pascal_snake, Style::kPascalSnake)
CASECONV_STYLE(caseconv_flat, Style::kFlat)
CASECONV_STYLE(caseconv_upper_flat, Style::kUpperFlat)

// caseconv_convert(text, style, affixes, separate_numbers, joiner, acronyms,
// locale, strip_marks): NULL text or style gives NULL; a NULL option is its
// default (a NULL joiner is the style's own).
PG_FUNCTION_INFO_V1(caseconv_convert);
Datum caseconv_convert(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0) || PG_ARGISNULL(1)) PG_RETURN_NULL();
  RequireUtf8();
  text* const input = PG_GETARG_TEXT_PP(0);
  SqlOptions options;
  ReadWordOptions(fcinfo, 2, options);
  const formats::Named named = NamedOrReport(PG_GETARG_TEXT_PP(1), &options);
  PG_RETURN_TEXT_P(ConvertOrReport(ViewOf(input), named, &options));
}

}  // extern "C"
#pragma GCC visibility pop

namespace {

// The state of a jsonb key walk, on the heap: a PostgreSQL error may jump
// out of the walk's frame, which then frees it first.
struct KeysWalk {
  formats::KeyWalk walk;
  std::string written;
  std::string message;  // a collision's, once found
  bool noMemory = false;
};

KeysWalk* NewWalk(formats::Named named, const SqlOptions& sql) noexcept {
  try {
    const formats::Conversion conversion(named, OptionsOf(sql), formats::Use::kKeys);
    return new KeysWalk{formats::KeyWalk(conversion, RulesOf(sql)), {}, {}, false};
  } catch (...) {
    return nullptr;
  }
}

void DeleteWalk(KeysWalk* state) noexcept { delete state; }

// The walk's steps, none of which throws: a failure is kept in the state,
// and the caller stops there.
void Begin(KeysWalk& state, bool object, std::size_t index) noexcept {
  try {
    if (object) {
      state.walk.BeginObject(index);
    } else {
      state.walk.BeginArray(index);
    }
  } catch (...) {
    state.noMemory = true;
  }
}

void End(KeysWalk& state) noexcept { state.walk.End(); }

// The key to write for `key`, in state.written; false where the walk must
// stop (a collision, or no memory).
bool Key(KeysWalk& state, std::string_view key) noexcept {
  try {
    state.written.assign(state.walk.Key(key));
    if (const auto& collision = state.walk.Collision()) {
      state.message = collision->Describe();
      return false;
    }
    return true;
  } catch (...) {
    state.noMemory = true;
    return false;
  }
}

// Keys between checks for a cancel or a timeout.
constexpr int kKeysBetweenChecks = 4096;

Datum KeysOf(Jsonb* input, formats::Named named, const SqlOptions& options);

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

// caseconv_keys(jsonb, style, depth, exclude, stop_paths, affixes,
// separate_numbers, joiner, acronyms, locale, strip_marks): every object key
// at every depth converted as the caseconv tool's -k converts it; NULL
// jsonb or style gives NULL, a NULL option is its default.
PG_FUNCTION_INFO_V1(caseconv_keys);
Datum caseconv_keys(PG_FUNCTION_ARGS) {
  if (PG_ARGISNULL(0) || PG_ARGISNULL(1)) PG_RETURN_NULL();
  RequireUtf8();
  Jsonb* const input = PG_GETARG_JSONB_P(0);
  SqlOptions options;
  // Called by 0.1.0's caseconv_keys(jsonb, text) until the extension is
  // updated: its two arguments, every option its default.
  if (PG_NARGS() < 11) {
    return KeysOf(input, NamedOrReport(PG_GETARG_TEXT_PP(1), &options), options);
  }
  if (!PG_ARGISNULL(2)) {
    const int32 depth = PG_GETARG_INT32(2);
    if (depth < 1) {
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("caseconv: depth must be a positive integer or NULL, not %d", depth)));
    }
    options.depth = static_cast<std::size_t>(depth);
  }
  if (!PG_ARGISNULL(3)) options.exclude = ViewsOf(PG_GETARG_ARRAYTYPE_P(3), options.excludeCount);
  if (!PG_ARGISNULL(4)) {
    options.stopPaths = ViewsOf(PG_GETARG_ARRAYTYPE_P(4), options.stopPathCount);
  }
  ReadWordOptions(fcinfo, 5, options);
  return KeysOf(input, NamedOrReport(PG_GETARG_TEXT_PP(1), &options), options);
}

}  // extern "C"
#pragma GCC visibility pop

namespace {

// The jsonb `input` with its keys converted.
Datum KeysOf(Jsonb* input, formats::Named named, const SqlOptions& options) {
  KeysWalk* const state = NewWalk(named, options);
  if (state == nullptr) ReportFailure(Failure::kNoMemory);
  // The index of each open array's next element, per open container.
  int capacity = 16;
  int depth = 0;
  auto* indices = static_cast<std::size_t*>(palloc(sizeof(std::size_t) * capacity));
  JsonbParseState* parse = nullptr;
  JsonbValue* result = nullptr;
  bool stopped = false;
  PG_TRY();
  {
    JsonbIterator* iterator = JsonbIteratorInit(&input->root);
    JsonbValue value;
    JsonbIteratorToken token;
    int untilCheck = kKeysBetweenChecks;
    while (!stopped && (token = JsonbIteratorNext(&iterator, &value, false)) != WJB_DONE) {
      switch (token) {
        case WJB_BEGIN_OBJECT:
        case WJB_BEGIN_ARRAY: {
          // An element of an array has its index, for the path of a report.
          const std::size_t index = depth > 0 ? indices[depth - 1] : 0;
          if (depth > 0) ++indices[depth - 1];
          if (depth == capacity) {
            capacity *= 2;
            indices = static_cast<std::size_t*>(repalloc(indices, sizeof(std::size_t) * capacity));
          }
          indices[depth++] = 0;
          Begin(*state, token == WJB_BEGIN_OBJECT, index);
          stopped = state->noMemory;
          result = pushJsonbValue(&parse, token, token == WJB_BEGIN_ARRAY ? &value : nullptr);
          break;
        }
        case WJB_END_OBJECT:
        case WJB_END_ARRAY:
          --depth;
          End(*state);
          result = pushJsonbValue(&parse, token, nullptr);
          break;
        case WJB_KEY:
          if (--untilCheck == 0) {
            CHECK_FOR_INTERRUPTS();
            untilCheck = kKeysBetweenChecks;
          }
          if (!Key(*state,
                   {value.val.string.val, static_cast<std::size_t>(value.val.string.len)})) {
            stopped = true;
            break;
          }
          // Written from the state's buffer, copied by pushJsonbValue's
          // caller below into the jsonb being made.
          value.val.string.len = static_cast<int>(state->written.size());
          value.val.string.val = pnstrdup(state->written.data(), state->written.size());
          result = pushJsonbValue(&parse, token, &value);
          break;
        case WJB_ELEM:
          if (depth > 0) ++indices[depth - 1];
          result = pushJsonbValue(&parse, token, &value);
          break;
        default:  // WJB_VALUE: a scalar, as it is
          result = pushJsonbValue(&parse, token, &value);
          break;
      }
    }
  }
  PG_CATCH();
  {
    DeleteWalk(state);
    PG_RE_THROW();
  }
  PG_END_TRY();
  const bool noMemory = state->noMemory;
  char* const collision = stopped && !noMemory ? MessageOf(state->message) : nullptr;
  DeleteWalk(state);
  if (noMemory || (stopped && collision == nullptr)) ReportFailure(Failure::kNoMemory);
  if (collision != nullptr) {
    // Before the object is made: making it would keep one of the two keys.
    ereport(ERROR, (errcode(ERRCODE_UNIQUE_VIOLATION), errmsg("caseconv: %s", collision)));
  }
  PG_RETURN_JSONB_P(JsonbValueToJsonb(result));
}

}  // namespace
