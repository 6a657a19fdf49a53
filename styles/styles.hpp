// Naming styles in every direction: snake_case, kebab-case, CONSTANT_CASE,
// camelCase, PascalCase, Train-Case, Title Case, dot.case, path/case,
// lower case, UPPER CASE, Sentence case, SCREAMING-KEBAB-CASE,
// Pascal_Snake_Case, flatcase and UPPERFLATCASE, exactly to Unicode 12.0.
//
//   styles::Snake("XMLHttpRequest")  == "xml_http_request"
//   styles::Camel("HTTP_SERVER")     == "httpServer"
//   styles::Title("don't stop")      == "Don't Stop"
//
// Words are runs of letters, marks, digits and U+FFFD (what an ill-formed
// byte reads as), split where the case changes (fooBar, XMLHttpRequest);
// an apostrophe between letters joins them (Title and Sentence keep it);
// everything else separates and is dropped. Each word is re-cased with the full mappings. The rules
// in full, with a table of examples: docs/styles.md in caseconv's sources.
//
// Every function is pure: no cache, no shared state, safe from any number of
// threads at once and before main. Any bytes are input (zero bytes,
// ill-formed UTF-8); nothing throws except std::bad_alloc. The output is
// always well-formed UTF-8.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace styles {

enum class Style {
  kSnake,           // xml_http_request
  kKebab,           // xml-http-request
  kConstant,        // XML_HTTP_REQUEST
  kCamel,           // xmlHttpRequest
  kPascal,          // XmlHttpRequest
  kTrain,           // Xml-Http-Request
  kTitle,           // Xml Http Request
  kDot,             // xml.http.request
  kPath,            // xml/http/request
  kLower,           // xml http request
  kUpper,           // XML HTTP REQUEST
  kSentence,        // Xml http request
  kScreamingKebab,  // XML-HTTP-REQUEST
  kPascalSnake,     // Xml_Http_Request
  kFlat,            // xmlhttprequest
  kUpperFlat,       // XMLHTTPREQUEST
};

// Language-specific case mappings (Unicode's Special_Casing for Turkish,
// Azerbaijani and Lithuanian, with their conditions); kRoot, the default,
// has none. Never taken from the environment.
enum class Locale : unsigned char { kRoot, kTr, kAz, kLt };

// What a conversion does besides its style. The defaults change nothing:
// Convert(text, style, {}) == Convert(text, style).
struct Options {
  // Characters kept as they are in a leading and a trailing run around the
  // converted middle. With "_": __init__ stays __init__, _foo-bar_baz gives
  // _foo_bar_baz in snake and _fooBarBaz in camel, __FOO__ gives __foo__,
  // and a text of these characters only (___) is kept whole.
  std::string affixes{};
  // A word also starts at a decimal digit after a letter and at a letter
  // after a decimal digit, of any script (digits are kept, never dropped):
  // addressLine1 -> address_line_1, IPv6Address -> i_pv_6_address,
  // abc123DEF456 -> abc_123_def_456, word2vec -> word2Vec (camel).
  bool separateNumbers = false;
  // Written between words in place of the style's joiner, when set (an
  // empty one joins words with nothing).
  std::optional<std::string> joiner{};
  // Words written in upper case wherever the style would capitalise them
  // (Camel after its first word, Pascal, Train, Title, PascalSnake) and
  // everywhere in Sentence; camel's first word stays lower case. A word
  // matches when it equals one of these with letter case aside (both
  // lower-cased in full, apostrophes left out). The list changes no split:
  // words are found as without it, so with {"ID", "HTTP"}, user_id gives
  // userID and http_server gives HTTPServer (pascal) and httpServer
  // (camel), while userIDs splits as user|I|Ds, as it always does.
  std::vector<std::string> acronyms{};
  // Under kTr and kAz: Istanbul -> ıstanbul (snake), istanbul -> İSTANBUL
  // (constant); under kLt, a dot above is kept on a lower-cased i, j or į
  // that carries another accent, and dropped when upper-casing.
  Locale locale = Locale::kRoot;
  // Accents off letters of the Latin, Greek and Cyrillic scripts, before
  // anything else: a letter that decomposes canonically into a base and
  // nonspacing marks becomes its base, and the nonspacing marks after such a
  // letter go (Côte d'Ivoire -> cote_d_ivoire, İ -> i in snake). Other
  // scripts keep their marks (がくせい, हिन्दी, Hangul stay as they are);
  // letters without a decomposition stay too (ß, ø, ł, đ). Under kTr and kAz
  // the dotted capital I is a letter of its own and keeps its dot
  // (İstanbul -> istanbul, never ıstanbul). Words() ignores it.
  bool stripMarks = false;
};

std::string Convert(std::string_view text, Style style);
std::string Convert(std::string_view text, Style style, const Options& options);

// Appends the conversion of text to out; in a loop, once out has grown, it
// allocates nothing.
void AppendTo(std::string& out, std::string_view text, Style style);
void AppendTo(std::string& out, std::string_view text, Style style, const Options& options);

// The words of text as the segmentation finds them, in order, each the
// range of text's bytes it comes from (marks and joining apostrophes inside
// a word included; affixes and separators in none). Words split as every
// style but Title and Sentence splits them: "O'Reilly" gives "O" and
// "Reilly", where those two keep one word.
std::vector<std::string_view> Words(std::string_view text, const Options& options = {});

// Whether converting text gives text itself: it is already in the style.
bool Is(std::string_view text, Style style, const Options& options = {});

std::string Snake(std::string_view text);
std::string Kebab(std::string_view text);
std::string Constant(std::string_view text);
std::string Camel(std::string_view text);
std::string Pascal(std::string_view text);
std::string Train(std::string_view text);
std::string Title(std::string_view text);
std::string Dot(std::string_view text);
std::string Path(std::string_view text);
std::string Lower(std::string_view text);
std::string Upper(std::string_view text);
std::string Sentence(std::string_view text);
std::string ScreamingKebab(std::string_view text);
std::string PascalSnake(std::string_view text);
std::string Flat(std::string_view text);
std::string UpperFlat(std::string_view text);

}  // namespace styles
