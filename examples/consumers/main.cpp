// A program that uses caseconv the way any consumer would; exits 0 when the
// library converts as documented.

#include <cstdio>
#include <string>

#include "formats/formats.hpp"
#include "str/str.hpp"
#include "styles/styles.hpp"

// Converts a few names through the str, styles and formats headers, compares the results with
// their known values and returns 0 only when they all agree; the printed line ends in ok or WRONG.
int main() {
  const std::string camel = str::Camel("foo_bar-baz");
  const std::string studly = str::Studly("hello world");
  const std::string snake = styles::Snake("XMLHttpRequest");
  std::string error;
  const auto keys = formats::MakeConversion("camelCase", {}, formats::Use::kKeys, error);
  const formats::Converted json =
      formats::ConvertAll(R"({"user_id":1,"_id":2})", *keys, formats::JsonKeys{});
  formats::KeyWalk walk(*keys, {});
  walk.BeginObject();
  const std::string walked(walk.Key("zip_code"));
  walk.End();
  // CamelCache holds one entry because a single text went through str::Camel. "_id" stays whole,
  // since its leading underscore is an affix kept for keys.
  const bool ok = camel == "fooBarBaz" && studly == "HelloWorld" && str::CamelCache.size() == 1 &&
                  snake == "xml_http_request" && json.ok &&
                  json.output == R"({"userId":1,"_id":2})" && walked == "zipCode";
  std::printf("%s %s %s %s: %s\n", camel.c_str(), studly.c_str(), snake.c_str(),
              json.output.c_str(), ok ? "ok" : "WRONG");
  return ok ? 0 : 1;
}
