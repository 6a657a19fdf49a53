// What converts the inside of a text or a tree: conversions made once from a
// name and options, streaming converters for lines, fields, identifiers and
// JSON keys, and a key walk for hosts that walk trees of their own.
//
//   std::string error;
//   const auto camel = formats::MakeConversion("camelCase", {}, formats::Use::kKeys, error);
//   const formats::Converted result =
//       formats::ConvertAll(R"({"user_id": 1, "_id": 2})", *camel, formats::JsonKeys{});
//   // result.output == R"({"userId": 1, "_id": 2})"
//
// Everything here is a value or owns what it holds; a Conversion is
// immutable and may be shared by any number of threads at once, while a
// converter, a key walk or a key cache is used by one thread at a time.
// Nothing throws except std::bad_alloc. The rules in full, with samples:
// docs/formats.md in caseconv's sources.

#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "styles/styles.hpp"

namespace formats {

class Conversion;
class KeyCache;
namespace internal {
struct Prepared;
struct CacheSlots;
class KeyWalkState;
const Prepared& PreparedOf(const Conversion& conversion) noexcept;
CacheSlots& SlotsOf(KeyCache& cache);
}  // namespace internal

// ---------------------------------------------------------------------------
// Conversions

// What a conversion does to a name: find its words and write them in a word
// style, or one of the str conversions, which keep each letter's case (as
// str::Studly, str::UCWords and str::LCFirst compute them, without their
// caches).
enum class Kind : unsigned char { kWords, kStudly, kUCWords, kLCFirst };

// What a conversion is for. It decides the affixes kept when none are
// given, and whether a name without a letter is kept as it is.
enum class Use : unsigned char {
  kText,         // a line, a field, a name: no affixes
  kIdentifiers,  // identifiers in code: "_" (_private, __init__)
  // Keys of JSON objects and of hosts' maps: "_$@#" (_id, __typename, $ref,
  // @type, #text), and a key without a letter (4.2, 2020-01-01) is kept.
  kKeys,
};

// The word styles' options as a host reads them: styles::Options, with the
// affixes left unset where the host was given none, so the use's own apply.
struct Options {
  std::optional<std::string> affixes{};
  bool separateNumbers = false;
  std::optional<std::string> joiner{};
  std::vector<std::string> acronyms{};
  styles::Locale locale = styles::Locale::kRoot;
  bool stripMarks = false;

  // Whether any option is set: the str conversions take none.
  [[nodiscard]] bool AnyGiven() const noexcept;
};

// The affixes a use keeps when none are given.
std::string_view DefaultAffixes(Use use) noexcept;

// What a name stands for: a style's name (snake, screaming-kebab), its name
// written in its own style or a common alias (snake_case, CONSTANT_CASE,
// camelCase, Sentence case, COBOL-CASE, ...), exactly or, where that names
// one conversion only, in any letter case; or studly, ucwords, lcfirst.
struct Named {
  Kind kind = Kind::kWords;
  styles::Style style = styles::Style::kSnake;  // for kWords
  friend bool operator==(const Named&, const Named&) = default;
};
std::optional<Named> Lookup(std::string_view name) noexcept;

// The first name of a style (snake, screaming-kebab, ...) or conversion
// (studly, ...): what the tool lists and Python's Style values are.
std::string_view NameOf(Named named) noexcept;

// Every conversion's first name, comma-separated, as --help lists them.
std::string NameList();

// The message for a name that Lookup does not know: the nearest known name
// and the list.
std::string UnknownStyleMessage(std::string_view name);

// "tr", "az" and "lt", and the root locale for an empty name.
std::optional<styles::Locale> LocaleNamed(std::string_view name) noexcept;
std::string UnknownLocaleMessage(std::string_view name);

// `text` with each byte that is not well-formed UTF-8 as U+FFFD, as every
// conversion reads it: for hosts that hand back pieces of a text as they
// are (the words of a name).
std::string WellFormed(std::string_view text);

// A text as messages show it: between double quotes, with JSON's escapes
// for a quote, a backslash and control characters, and \u escapes for
// ill-formed bytes' U+FFFD, so that it is safe on a terminal.
std::string Quoted(std::string_view text);

// A conversion made once and used for many names.
class Conversion {
 public:
  // A word style with its options.
  explicit Conversion(styles::Style style, const Options& options = {}, Use use = Use::kText);
  // What `named` stands for. The str conversions take no options: `options`
  // must then be empty (MakeConversion says so to a user).
  Conversion(Named named, const Options& options, Use use);

  [[nodiscard]] Named named() const noexcept;
  [[nodiscard]] Use use() const noexcept;
  [[nodiscard]] const Options& options() const noexcept;
  // The options a word style is written with: the affixes the use chose.
  [[nodiscard]] const styles::Options& styleOptions() const noexcept;

  // The same conversion for another use: the options as given, the affixes
  // that use's own where none were given.
  [[nodiscard]] Conversion ForUse(Use use) const;

  // Appends the conversion of `text`, taken whole.
  void AppendTo(std::string& out, std::string_view text) const;
  [[nodiscard]] std::string operator()(std::string_view text) const;
  // Whether converting `text` gives `text` itself: it is in the style.
  [[nodiscard]] bool Is(std::string_view text) const;

  // Writes the conversion of a short text to `to`, which has WriteRoom(
  // text.size()) bytes, and returns where it ended; or returns nullptr,
  // having written nothing that counts, where the fast writers do not serve
  // (a long text, one beyond plain ASCII, some options): AppendTo then
  // does. Texts written back to back need WriteRoom of their sizes' sum.
  char* WriteShort(char* to, std::string_view text) const noexcept;
  static std::size_t WriteRoom(std::size_t textSize) noexcept;

 private:
  explicit Conversion(std::shared_ptr<const internal::Prepared> prepared) noexcept;
  std::shared_ptr<const internal::Prepared> prepared_;
  friend const internal::Prepared& internal::PreparedOf(const Conversion&) noexcept;
};

// The conversion a user named, with options; or nothing, with `error`
// saying why: an unknown name (with the nearest), or options given to a str
// conversion.
std::optional<Conversion> MakeConversion(std::string_view name, const Options& options, Use use,
                                         std::string& error);

// ---------------------------------------------------------------------------
// Reports

// What a converter or a key walk found: a fault in its input, or something
// that conversion would lose.
struct Report {
  enum class Kind : unsigned char {
    kMalformed,    // the input is not what its format says: `detail` says how
    kCollision,    // keys `first` and `second` of one object both become `result`
    kUnsafeField,  // field number `field` holds the delimiter or a line end once converted
    // A header's columns `field` and `secondField` both become `result`.
    kColumnCollision,
    // A header's column `field`, named `first`, becomes empty.
    kEmptyColumn,
    // Checking: the `detail` (key, field or identifier; field number
    // `field`) `first` is not in the style, which would write `result`.
    kNotInStyle,
  };
  Kind kind = Kind::kMalformed;
  // Where, in a text: lines and columns count from 1 (a column counts
  // bytes); a line of 0 means no place, a column of 0 the line only.
  std::size_t line = 0;
  std::size_t column = 0;
  // Where, in a tree: the path of the object that holds the keys, as
  // JSONPath writes it ($, $.items[0], $['a b']); empty in a text.
  std::string path{};
  std::string detail{};
  // Keys as JSON writes them, between quotes (escapes only where needed).
  std::string first{};
  std::string second{};
  std::string result{};
  std::size_t field = 0;
  std::size_t secondField = 0;

  // The one wording of what was found, without its place.
  [[nodiscard]] std::string Message() const;
  // "LINE:COLUMN", "LINE", the path, or empty.
  [[nodiscard]] std::string Place() const;
  // "PLACE: message", or the message alone where it has no place.
  [[nodiscard]] std::string Describe() const;
};

// ---------------------------------------------------------------------------
// What to convert inside a text

// Each line whole, as the tool's default mode; lines end with `terminator`.
struct Lines {
  char terminator = '\n';
};

// Fields by number from 1, as cut reads them: [first, last].
struct FieldRange {
  std::size_t first = 1;
  std::size_t last = kAllAfter;
  static constexpr std::size_t kAllAfter = static_cast<std::size_t>(-1);
};

// Each field between delimiters of each line, or, with `csv`, of each
// record as RFC 4180 writes them: a quoted field may hold delimiters, line
// ends and doubled quotes, and a converted field is quoted again exactly
// where it must be. Fields not chosen, and everything after the first
// record with `header`, are copied byte for byte.
struct Fields {
  bool csv = false;
  char delimiter = ',';
  char terminator = '\n';
  std::vector<FieldRange> fields{};  // empty: every field
  bool header = false;
  // Checking: each chosen field not in the style is reported (kNotInStyle).
  bool check = false;
};

// Each identifier in a text (a letter or '_', then letters, marks, digits
// and '_' of any script); every other byte copied. With `hyphenated` (CSS,
// Lisp), a hyphen between an identifier and a letter or digit joins them.
struct Identifiers {
  bool hyphenated = false;
  // A programming language by its usual extension (c, cpp, java, cs, js, ts,
  // go, rs, py, sh, sql, css; h, hpp, jsx, tsx, ... name the same): its
  // comments and string literals are copied as they are (but for the code
  // in a template literal's ${...}, an f-string's {...}, a shell's $name),
  // and its keywords and built-in names kept. Empty: every identifier is
  // converted, in strings and comments too. LanguageOfPath picks one.
  std::string language{};
  // Only identifiers already in this style, that it (with the conversion's
  // options) would leave as they are, are converted.
  std::optional<Named> from{};
  // Identifiers never converted.
  std::vector<std::string> keep{};
  // Checking: each identifier not in the style is reported, with its line
  // and column (kNotInStyle).
  bool check = false;
};

// The language of a file by its name's extension (the Identifiers.language
// it names), or empty where none is known.
std::string_view LanguageOfPath(std::string_view path) noexcept;
// Whether Identifiers.language knows `name`, and the message where not.
bool KnownLanguage(std::string_view name) noexcept;
std::string UnknownLanguageMessage(std::string_view name);

// Which keys of a tree are converted, for JSON texts and key walks alike.
struct KeyRules {
  // Keys inside more objects than this stay as they are (0: no limit). A
  // key of a top-level object is at depth 1; arrays add no depth.
  std::size_t depth = 0;
  // Keys (as decoded) that stay as they are, as glob patterns: '*', '?' and
  // '[...]' as fnmatch reads them without flags, '\' escaping the next
  // character. What an excluded key holds is converted still.
  std::vector<std::string> exclude{};
  // Dot-separated paths of input keys whose key is converted and nothing
  // under it: arrays add no step, a step of exactly '*' is any one key, and
  // '\' makes the next character part of the step ("a\.b" is one key).
  std::vector<std::string> stopPaths{};
};

// Each key of a stream of JSON texts (RFC 8259, separated by white space);
// every other byte copied. A UTF-8 byte order mark at the start is copied.
// At a fault the whole texts before it stand converted, and the faulty text
// and the rest of the piece are written as they were (a text longer than
// 16 MiB streams, and its start stays converted): a caller then copies the
// rest of the input as it is. With `ndjson`, each line is one text: a
// faulty line is reported and written as it was, and the next converted.
struct JsonKeys {
  KeyRules rules{};
  bool ndjson = false;
  // Checking: each key that would be converted and is not in the style is
  // reported, with its place (kNotInStyle).
  bool check = false;
};

using Format = std::variant<Lines, Fields, Identifiers, JsonKeys>;

// The use a format's names are converted for.
Use UseOf(const Format& format) noexcept;

// Where a format's input may be cut into pieces that convert apart: after
// this byte (a record's end for fields, a line end for the others).
char BoundaryByte(const Format& format) noexcept;

// Converted JSON keys, kept from one converter to the next: payloads repeat
// a few thousand names. One thread at a time.
class KeyCache {
 public:
  KeyCache();
  KeyCache(KeyCache&&) noexcept;
  KeyCache& operator=(KeyCache&&) noexcept;
  ~KeyCache();

 private:
  std::unique_ptr<internal::CacheSlots> slots_;
  friend internal::CacheSlots& internal::SlotsOf(KeyCache&);
};

// A text converted as it arrives, in pieces cut anywhere: memory follows
// what a format must hold (a field, an identifier, the nesting of JSON and
// its open objects' keys), never the size of the input.
class StreamConverter {
 public:
  StreamConverter() = default;
  StreamConverter(const StreamConverter&) = delete;
  StreamConverter& operator=(const StreamConverter&) = delete;
  virtual ~StreamConverter();

  // Converts the next piece, appending to `out`. Returns false when the
  // input is malformed: `out` then ends with the output for what came
  // before the fault, which is the last report, and nothing more of this
  // input is read.
  virtual bool Feed(std::string_view piece, std::string& out) = 0;
  // Ends the input; false if it ends malformed.
  virtual bool Finish(std::string& out) = 0;
  // Whether every byte from here on is copied as it is (a header's record
  // done), so the caller may write what it reads straight out.
  [[nodiscard]] virtual bool CopiesTheRest() const noexcept;
  // Whether the input so far ends where a converter made new could take
  // over: what follows converts the same either way, lines counted from 1
  // again. Pieces of a file that start at such a place convert apart; each
  // converter but the first's is told ContinuesAnInput().
  [[nodiscard]] virtual bool AtBoundary() const noexcept;
  // Says that what this converter is fed goes on from an input that began
  // before it (a chunk of a file after the first): a byte order mark is an
  // input's first bytes only.
  virtual void ContinuesAnInput() noexcept;

  // What was found since the last call, in order.
  std::vector<Report> TakeReports();
  [[nodiscard]] bool HasReports() const noexcept { return !reports_.empty(); }

 protected:
  void Add(Report report);

 private:
  std::vector<Report> reports_;
};

// A converter of `format` with `conversion` (made for the format's use
// where it was made for another). JSON keys use `cache` where one is given,
// which must then outlive the converter, or a cache of their own.
std::unique_ptr<StreamConverter> MakeConverter(const Conversion& conversion, const Format& format,
                                               KeyCache* cache = nullptr);

// A whole text converted in one call.
struct Converted {
  std::string output;
  std::vector<Report> reports;
  bool ok = true;  // false: the input was malformed, at the last report
};
Converted ConvertAll(std::string_view text, const Conversion& conversion, const Format& format);

// ---------------------------------------------------------------------------
// Keys of a host's own tree

// The keys of a tree that a host walks itself (Python dicts, jsonb, a
// JavaScript object), converted by the rules JSON texts follow: the same
// keys, the same collisions. The host tells the walk where it goes, in
// order, depth first:
//
//   walk.BeginObject();                     // the root
//   for each (key, value):
//     written = walk.Key(key);              // what to write for the key
//     if value is an object: walk.BeginObject(); ...; walk.End();
//     if value is an array:  walk.BeginArray(); elements ...; walk.End();
//   walk.End();
//
// An element of an array that is an object or an array gives its index to
// BeginObject or BeginArray, for the path of a report.
class KeyWalk {
 public:
  KeyWalk(const Conversion& conversion, const KeyRules& rules);
  KeyWalk(KeyWalk&&) noexcept;
  KeyWalk& operator=(KeyWalk&&) noexcept;
  ~KeyWalk();

  void BeginObject(std::size_t index = 0);
  void BeginArray(std::size_t index = 0);
  void End();
  // The key to write for `key` (a view valid until the next call), a key of
  // the object open last; `key` itself must stay valid until the next call.
  // A key that becomes one written before in the same object is a
  // collision: Collision() then holds it, and what the walk returns is what
  // it would write.
  std::string_view Key(std::string_view key);
  // A key of the object open last that is not text (a Python int): kept as
  // it is, matched by no stop-path step but '*'.
  void OtherKey();
  // Whether every key inside the open object or array is kept as it is (past
  // the depth, under a stop path): a host may copy them without asking.
  [[nodiscard]] bool KeepsEveryKey() const noexcept;
  // Bytes that are equal exactly where an object or array opened now would
  // have its keys converted alike: a host that meets one container twice
  // (shared, or holding itself) may give the copy it made before wherever
  // the two are equal. Empty where every key is converted, everywhere.
  [[nodiscard]] std::string ContextKey() const;
  // The first collision found, if any.
  [[nodiscard]] const std::optional<Report>& Collision() const noexcept;

 private:
  std::unique_ptr<internal::KeyWalkState> state_;
};

}  // namespace formats
