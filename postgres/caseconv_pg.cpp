// The caseconv extension: the word styles as SQL functions over text, and
// jsonb keys converted at every depth.
//
// No C++ exception and no PostgreSQL error jump crosses between the two:
// the C++ side (Convert below) catches what it may throw and allocates its
// result with palloc_extended(..., MCXT_ALLOC_NO_OOM), which never jumps;
// everything that may ereport runs in frames that hold no C++ object.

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
#include "utils/array.h"
#include "utils/builtins.h"
#include "utils/jsonb.h"
#include "utils/lsyscache.h"
#include "utils/memutils.h"

PG_MODULE_MAGIC;
}
#pragma GCC visibility pop

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "styles/internal/ascii_writers.hpp"
#include "styles/internal/style_names.hpp"
#include "styles/styles.hpp"

namespace {

using styles::Style;

// What the SQL options hold, in C: views of detoasted text, alive for the
// call. Made into styles::Options only inside Convert.
struct SqlOptions {
  std::string_view affixes;
  bool separateNumbers = false;
  bool hasJoiner = false;
  std::string_view joiner;
  const std::string_view* acronyms = nullptr;  // palloc'd
  int acronymCount = 0;
  styles::Locale locale = styles::Locale::kRoot;
  bool stripMarks = false;
};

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

// Converts `input` into a palloc'd text; all C++ objects live and die here.
Failure Convert(std::string_view input, Style style, const SqlOptions* sql, text** out) noexcept {
  if (sql == nullptr) {
    // Most calls: a short plain name without options, written on the stack
    // by the plain writers (which decline anything else).
    char buffer[styles::internal::kShortRoom];
    if (const char* const end = styles::internal::WriteShortPlain(buffer, input, style)) {
      return TextOf({buffer, static_cast<std::size_t>(end - buffer)}, out);
    }
  }
  try {
    // One buffer for the backend (it runs one call at a time), kept between
    // calls so that a conversion allocates nothing; an unusually long
    // result's memory is given back afterwards.
    static std::string converted;
    converted.clear();
    if (converted.capacity() > (std::size_t{1} << 20)) std::string().swap(converted);
    if (sql == nullptr) {
      styles::AppendTo(converted, input, style);
    } else {
      styles::Options options;
      options.affixes = sql->affixes;
      options.separateNumbers = sql->separateNumbers;
      if (sql->hasJoiner) options.joiner = std::string(sql->joiner);
      for (int k = 0; k < sql->acronymCount; ++k) options.acronyms.emplace_back(sql->acronyms[k]);
      options.locale = sql->locale;
      options.stripMarks = sql->stripMarks;
      styles::AppendTo(converted, input, style, options);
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

text* ConvertOrReport(const char* data, int size, Style style, const SqlOptions* options) {
  text* result = nullptr;
  switch (Convert({data, static_cast<std::size_t>(size)}, style, options, &result)) {
    case Failure::kNone:
      return result;
    case Failure::kNoMemory:
      ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory")));
      break;
    case Failure::kTooLong:
      ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                      errmsg("caseconv: the converted text would be longer than 1 GB")));
      break;
  }
  return nullptr;
}

Style StyleNamed(text* name) {
  const char* const data = VARDATA_ANY(name);
  const int size = VARSIZE_ANY_EXHDR(name);
  // A trivially destructible result: the ereport below may jump past it.
  if (const auto named = styles::internal::StyleNamed({data, static_cast<std::size_t>(size)})) {
    return *named;
  }
  ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                  errmsg("caseconv: unknown style \"%.*s\"", size, data),
                  errhint("snake, kebab, constant, camel, pascal, train, title, dot, path, "
                          "lower, upper, sentence, screaming-kebab (cobol), pascal-snake (ada), "
                          "flat or upper-flat")));
  return Style::kSnake;
}

Datum ConvertStyle(FunctionCallInfo fcinfo, Style style) {
  RequireUtf8();
  text* const input = PG_GETARG_TEXT_PP(0);
  PG_RETURN_TEXT_P(ConvertOrReport(VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), style, nullptr));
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
  const Style style = StyleNamed(PG_GETARG_TEXT_PP(1));
  SqlOptions options;
  if (!PG_ARGISNULL(2)) {
    text* const affixes = PG_GETARG_TEXT_PP(2);
    options.affixes = {VARDATA_ANY(affixes), static_cast<std::size_t>(VARSIZE_ANY_EXHDR(affixes))};
  }
  if (!PG_ARGISNULL(3)) options.separateNumbers = PG_GETARG_BOOL(3);
  if (!PG_ARGISNULL(4)) {
    text* const joiner = PG_GETARG_TEXT_PP(4);
    options.hasJoiner = true;
    options.joiner = {VARDATA_ANY(joiner), static_cast<std::size_t>(VARSIZE_ANY_EXHDR(joiner))};
  }
  if (!PG_ARGISNULL(5)) {
    ArrayType* const array = PG_GETARG_ARRAYTYPE_P(5);
    Datum* items = nullptr;
    bool* nulls = nullptr;
    int count = 0;
    deconstruct_array(array, TEXTOID, -1, false, TYPALIGN_INT, &items, &nulls, &count);
    auto* const acronyms =
        static_cast<std::string_view*>(palloc(sizeof(std::string_view) * (count + 1)));
    int kept = 0;
    for (int k = 0; k < count; ++k) {
      if (nulls[k]) continue;
      text* const word = DatumGetTextPP(items[k]);
      acronyms[kept++] = {VARDATA_ANY(word), static_cast<std::size_t>(VARSIZE_ANY_EXHDR(word))};
    }
    options.acronyms = acronyms;
    options.acronymCount = kept;
  }
  if (!PG_ARGISNULL(6)) {
    text* const locale = PG_GETARG_TEXT_PP(6);
    const std::string_view name(VARDATA_ANY(locale),
                                static_cast<std::size_t>(VARSIZE_ANY_EXHDR(locale)));
    if (name == "tr") {
      options.locale = styles::Locale::kTr;
    } else if (name == "az") {
      options.locale = styles::Locale::kAz;
    } else if (name == "lt") {
      options.locale = styles::Locale::kLt;
    } else if (!name.empty()) {
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("caseconv: unknown locale \"%.*s\" (tr, az or lt)",
                             static_cast<int>(name.size()), name.data())));
    }
  }
  if (!PG_ARGISNULL(7)) options.stripMarks = PG_GETARG_BOOL(7);
  PG_RETURN_TEXT_P(ConvertOrReport(VARDATA_ANY(input), VARSIZE_ANY_EXHDR(input), style, &options));
}

}  // extern "C"
#pragma GCC visibility pop

namespace {

// An object's keys as converted, with the key each came from, for the
// collision check; palloc'd.
struct KeyPair {
  const char* converted;
  int convertedSize;
  const char* original;
  int originalSize;
};

int CompareConverted(const void* left, const void* right) {
  const auto* a = static_cast<const KeyPair*>(left);
  const auto* b = static_cast<const KeyPair*>(right);
  const int common = std::min(a->convertedSize, b->convertedSize);
  const int order = std::memcmp(a->converted, b->converted, static_cast<std::size_t>(common));
  if (order != 0) return order;
  return (a->convertedSize > b->convertedSize) - (a->convertedSize < b->convertedSize);
}

// Reports the first two keys of pairs[from, to) that became one.
void CheckObject(KeyPair* pairs, int from, int to) {
  const int count = to - from;
  if (count < 2) return;
  qsort(pairs + from, static_cast<std::size_t>(count), sizeof(KeyPair), CompareConverted);
  for (int k = from + 1; k < to; ++k) {
    if (CompareConverted(&pairs[k - 1], &pairs[k]) == 0) {
      ereport(ERROR,
              (errcode(ERRCODE_UNIQUE_VIOLATION),
               errmsg("caseconv: keys \"%.*s\" and \"%.*s\" both become \"%.*s\"",
                      pairs[k - 1].originalSize, pairs[k - 1].original, pairs[k].originalSize,
                      pairs[k].original, pairs[k].convertedSize, pairs[k].converted)));
    }
  }
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

// caseconv_keys(jsonb, style): every object key at every depth converted.
PG_FUNCTION_INFO_V1(caseconv_keys);
Datum caseconv_keys(PG_FUNCTION_ARGS) {
  RequireUtf8();
  Jsonb* const input = PG_GETARG_JSONB_P(0);
  const Style style = StyleNamed(PG_GETARG_TEXT_PP(1));

  // The keys of the open objects, back to back; starts[d] is where the
  // object open at depth d begins in pairs.
  int pairCapacity = 16;
  int pairCount = 0;
  auto* pairs = static_cast<KeyPair*>(palloc(sizeof(KeyPair) * pairCapacity));
  int depthCapacity = 16;
  int depth = 0;
  auto* starts = static_cast<int*>(palloc(sizeof(int) * depthCapacity));

  JsonbParseState* state = nullptr;
  JsonbValue* result = nullptr;
  JsonbIterator* iterator = JsonbIteratorInit(&input->root);
  JsonbValue value;
  JsonbIteratorToken token;
  while ((token = JsonbIteratorNext(&iterator, &value, false)) != WJB_DONE) {
    switch (token) {
      case WJB_BEGIN_OBJECT:
      case WJB_BEGIN_ARRAY:
        if (depth == depthCapacity) {
          depthCapacity *= 2;
          starts = static_cast<int*>(repalloc(starts, sizeof(int) * depthCapacity));
        }
        starts[depth] = pairCount;
        ++depth;
        result = pushJsonbValue(&state, token, token == WJB_BEGIN_ARRAY ? &value : nullptr);
        break;
      case WJB_END_OBJECT:
        // Before the object is made: making it would keep one of two equal keys.
        CheckObject(pairs, starts[depth - 1], pairCount);
        pairCount = starts[depth - 1];
        --depth;
        result = pushJsonbValue(&state, token, nullptr);
        break;
      case WJB_END_ARRAY:
        --depth;
        result = pushJsonbValue(&state, token, nullptr);
        break;
      case WJB_KEY: {
        text* const converted =
            ConvertOrReport(value.val.string.val, value.val.string.len, style, nullptr);
        if (pairCount == pairCapacity) {
          pairCapacity *= 2;
          pairs = static_cast<KeyPair*>(repalloc(pairs, sizeof(KeyPair) * pairCapacity));
        }
        pairs[pairCount++] = {VARDATA(converted), static_cast<int>(VARSIZE(converted) - VARHDRSZ),
                              value.val.string.val, value.val.string.len};
        value.val.string.val = VARDATA(converted);
        value.val.string.len = static_cast<int>(VARSIZE(converted) - VARHDRSZ);
        result = pushJsonbValue(&state, token, &value);
        break;
      }
      default:  // WJB_VALUE, WJB_ELEM: scalars, as they are
        result = pushJsonbValue(&state, token, &value);
        break;
    }
  }
  PG_RETURN_JSONB_P(JsonbValueToJsonb(result));
}

}  // extern "C"
#pragma GCC visibility pop
