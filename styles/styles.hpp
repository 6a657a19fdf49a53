// Naming styles in every direction: snake_case, kebab-case, CONSTANT_CASE,
// camelCase, PascalCase, Train-Case and Title Case, exactly to Unicode 12.0.
//
//   styles::Snake("XMLHttpRequest")  == "xml_http_request"
//   styles::Camel("HTTP_SERVER")     == "httpServer"
//   styles::Title("don't stop")      == "Don't Stop"
//
// Every function is pure: no cache, no shared state, safe from any number of
// threads at once and before main. Any bytes are input (zero bytes,
// ill-formed UTF-8); nothing throws except std::bad_alloc. The output is
// always well-formed UTF-8.
//
// Words
//  1. Word characters are letters (general category L), marks (M), decimal
//     digits (Nd) and U+FFFD, which is what each ill-formed byte reads as, so
//     bad input stays visible as EF BF BD. Every other code point separates
//     words and is dropped: punctuation, symbols, controls (zero bytes too),
//     white space, format characters, other numbers (²).
//  2. An apostrophe (U+0027 or U+2019) right before a letter, and after a
//     letter and any marks, joins the two: Title keeps it as a caseless
//     character ("David's Code", "O'Reilly" -> "O'reilly"); every other style
//     drops it and lets the case rules split ("don't" -> "dont", "O'Reilly"
//     -> "o_reilly", "Côte d'Ivoire" -> "côte_d_ivoire"). Anywhere else it
//     separates ("rock 'n' roll" -> "rock_n_roll").
//  3. Inside a run of word characters a new word starts at an upper- or
//     title-case letter (Lu, Lt) that follows a lower-case letter (Ll) or a
//     digit (Nd): "fooBar" -> foo|Bar, "MP3Player" -> MP3|Player,
//     "99BOTTLES" -> 99|BOTTLES; or that follows an upper-case letter (Lu)
//     and is followed by a lower-case one, ending an acronym:
//     "XMLHttpRequest" -> XML|Http|Request, "ABcDE" -> A|Bc|DE, "IDs" ->
//     I|Ds. The neighbours compared skip marks (and, except in Title, the
//     apostrophes of rule 2). Letters without case (Lo, Lm), marks, digits
//     and U+FFFD never start a word inside a run ("English中文", "foo2bar",
//     "v2", "12ft" stay whole), and a title-case letter before does not end
//     one.
//  4. Leading, trailing and repeated separators vanish; there are no empty
//     words; text without word characters gives the empty text.
//
// Forms: full case mappings (Special_Casing's unconditional entries, then
// the simple ones; no language tailoring). Lower-casing applies Final_Sigma
// within each word ("ΑΣ ΒΣ" -> "ας_βς"). To capitalise a word is to map its
// first code point to title case and lower-case the rest.
//  - Snake: lower-cased words joined by '_'; Kebab: the same with '-'.
//  - Constant: upper-cased words joined by '_' ("straße" -> "STRASSE").
//  - Camel: the first word lower-cased, the others capitalised, no joiner.
//  - Pascal: capitalised words, no joiner. Train: joined by '-'. Title:
//    joined by ' '. Title-case is not upper-case: "ǆemal" -> "ǅemal",
//    initial "ß" -> "Ss", "ﬁle_name" -> "File Name" (Title).

#pragma once

#include <string>
#include <string_view>

namespace styles {

enum class Style { kSnake, kKebab, kConstant, kCamel, kPascal, kTrain, kTitle };

std::string Convert(std::string_view text, Style style);

// Appends the conversion of text to out; in a loop, once out has grown, it
// allocates nothing.
void AppendTo(std::string& out, std::string_view text, Style style);

std::string Snake(std::string_view text);
std::string Kebab(std::string_view text);
std::string Constant(std::string_view text);
std::string Camel(std::string_view text);
std::string Pascal(std::string_view text);
std::string Train(std::string_view text);
std::string Title(std::string_view text);

}  // namespace styles
