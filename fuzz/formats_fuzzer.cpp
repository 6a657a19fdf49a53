// Fuzz target for the line, field, CSV and identifier converters: on
// arbitrary bytes, each keeps the streaming contract (fuzz/stream_contract.hpp),
// and fields keep the table's shape: as many records, each with as many
// fields, once converted (for -d where no field was reported unsafe).
//
// The first byte chooses the format and its settings, the second the
// conversion (and, for identifiers, the language); the rest is the input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.hpp"
#include "fuzz/stream_contract.hpp"

namespace {

constexpr std::size_t kMaxInput = 16 * 1024;

// The number of fields of each record, read as the converter reads them
// (CSV quotes counted only with `csv`); nothing for malformed CSV.
std::vector<std::size_t> ShapeOf(std::string_view text, const formats::Fields& fields) {
  std::vector<std::size_t> shape;
  std::size_t count = 1;
  bool quoted = false;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    any = true;
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          ++i;
        } else {
          quoted = false;
        }
      }
      continue;
    }
    if (fields.csv && c == '"') {
      quoted = true;
    } else if (c == fields.delimiter) {
      ++count;
    } else if (c == fields.terminator) {
      shape.push_back(count);
      count = 1;
      any = false;
    }
  }
  if (any) shape.push_back(count);
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  const unsigned which = data[0];
  const unsigned style = data[1] % 19;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

  formats::Format format;
  switch (which % 8) {
    case 0:
      format = formats::Lines{(which & 8) != 0 ? '\0' : '\n'};
      break;
    case 1:
    case 2:
    case 3:
    case 4: {
      formats::Fields fields;
      fields.csv = which % 8 >= 3;
      fields.delimiter = "\t,;|"[(which >> 3) % 4];
      fields.header = which % 8 == 4;
      if ((which & 0x20) != 0) fields.fields = {{2, 3}, {5, formats::FieldRange::kAllAfter}};
      if ((which & 0x40) != 0) fields.terminator = '\0';
      format = fields;
      break;
    }
    default: {
      // No language, or one of them, from the second byte's top bits; with
      // the first byte's top bit, checking too.
      constexpr std::string_view kLanguages[] = {"",   "c",  "cpp", "java", "cs",  "js", "ts",
                                                 "go", "rs", "py",  "sh",   "sql", "css"};
      formats::Identifiers identifiers;
      identifiers.hyphenated = which % 8 == 6;
      identifiers.language = kLanguages[(data[1] >> 3) % std::size(kLanguages)];
      identifiers.check = (which & 0x80) != 0;
      if ((which & 0x40) != 0)
        identifiers.from = formats::Named{formats::Kind::kWords, styles::Style::kCamel};
      format = identifiers;
      break;
    }
  }
  const formats::Named named =
      style < 16    ? formats::Named{formats::Kind::kWords, static_cast<styles::Style>(style)}
      : style == 16 ? formats::Named{formats::Kind::kStudly}
      : style == 17 ? formats::Named{formats::Kind::kUCWords}
                    : formats::Named{formats::Kind::kLCFirst};
  formats::Options options;
  if (named.kind == formats::Kind::kWords && (which & 0x80) != 0) {
    options.joiner = ",\"";  // a joiner that must be quoted in CSV
    options.affixes = "_-";
  }
  const formats::Conversion conversion(named, options, formats::UseOf(format));

  const formats::Converted whole = formats::ConvertAll(input, conversion, format);
  const std::size_t cut = input.empty() ? 0 : (which * 131u + style) % (input.size() + 1);
  const fuzz_support::Fed fed =
      fuzz_support::FedInPieces(conversion, format, input, {cut, input.size()});
  fuzz_support::Require(fed.ok == whole.ok && fed.output == whole.output &&
                            fed.reports == fuzz_support::Shown(whole.reports),
                        "two pieces convert otherwise than the whole", input);
  fuzz_support::RequireStreamContract(conversion, format, input, 1 + data[1] % 23, fed);

  if (const auto* fields = std::get_if<formats::Fields>(&format); fields != nullptr && whole.ok) {
    bool unsafe = false;
    for (const formats::Report& report : whole.reports) {
      unsafe = unsafe || report.kind == formats::Report::Kind::kUnsafeField;
    }
    // Without CSV's quotes an unended last record of one field that
    // converts to nothing cannot be written: it alone may go.
    std::vector<std::size_t> before = ShapeOf(input, *fields);
    const std::vector<std::size_t> after = ShapeOf(whole.output, *fields);
    if (!fields->csv && !input.empty() && input.back() != fields->terminator &&
        after.size() + 1 == before.size() && before.back() == 1) {
      before.pop_back();
    }
    if (!unsafe) {
      fuzz_support::Require(after == before, "the converted table has another shape", input);
    }
  }
  return 0;
}
