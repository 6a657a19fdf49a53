// Naming styles in every direction: snake_case, kebab-case, CONSTANT_CASE,
// camelCase, PascalCase, Train-Case and Title Case, exactly to Unicode 12.0.
//
//   styles::Snake("XMLHttpRequest")  == "xml_http_request"
//   styles::Camel("HTTP_SERVER")     == "httpServer"
//   styles::Title("don't stop")      == "Don't Stop"
//
// Words are runs of letters, marks, digits and U+FFFD (what an ill-formed
// byte reads as), split where the case changes (fooBar, XMLHttpRequest);
// an apostrophe between letters joins them; everything else separates and
// is dropped. Each word is re-cased with the full mappings. The rules in
// full, with a table of examples: docs/styles.md in caseconv's sources.
//
// Every function is pure: no cache, no shared state, safe from any number of
// threads at once and before main. Any bytes are input (zero bytes,
// ill-formed UTF-8); nothing throws except std::bad_alloc. The output is
// always well-formed UTF-8.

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
