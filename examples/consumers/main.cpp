// A program that uses caseconv the way any consumer would; exits 0 when the
// library converts as documented.

#include <cstdio>
#include <string>

#include "str/str.hpp"

int main() {
  const std::string camel = str::Camel("foo_bar-baz");
  const std::string studly = str::Studly("hello world");
  const bool ok = camel == "fooBarBaz" && studly == "HelloWorld" && str::CamelCache.size() == 1;
  std::printf("%s %s: %s\n", camel.c_str(), studly.c_str(), ok ? "ok" : "WRONG");
  return ok ? 0 : 1;
}
