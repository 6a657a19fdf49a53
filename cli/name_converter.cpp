/*
 * Converts one whole name per call, appending to the caller's string. A word style's plain shape
 * is worked out once, at construction; the other conversions go straight to the str writers and
 * leave it empty.
 */
#include "cli/name_converter.hpp"

#include "str/internal/core.hpp"
#include "styles/internal/ascii_writers.hpp"
#include "styles/styles.hpp"

namespace cli {

NameConverter::NameConverter(Conversion conversion, const styles::Options& words) noexcept
    : conversion_(conversion), words_(words) {
  if (conversion_.kind == Conversion::Kind::kWords) {
    plainShape_ = styles::internal::PlainShapeOf(conversion_.style, words_);
  }
}

void NameConverter::AppendTo(std::string& out, std::string_view name) const {
  // The code the library runs on a cache miss: names from a stream are not
  // worth remembering for the process's life.
  bool wordStart = true;
  switch (conversion_.kind) {
    case Conversion::Kind::kWords:
      // The short writer may decline by returning false. It must then have left `out` untouched,
      // because the general writer below appends the whole name itself.
      if (plainShape_ &&
          styles::internal::AppendIfShortPlain(out, name, *plainShape_, words_.affixes)) {
        break;
      }
      styles::AppendTo(out, name, conversion_.style, words_);
      break;
    case Conversion::Kind::kStudly:
      str::internal::AppendStudly(out, name, wordStart);
      break;
    case Conversion::Kind::kUCWords:
      str::internal::AppendTitleCaseWords(out, name, wordStart);
      break;
    case Conversion::Kind::kLCFirst: {
      const std::size_t from = out.size();
      out.append(name);
      str::internal::LowerFirstAt(out, from);
      break;
    }
  }
}

}  // namespace cli
