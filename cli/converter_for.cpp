/*
 * Turns the options' mode into a converter, and into the byte after which the input may be cut; a
 * caller must be ready for null, which the line and rename modes give.
 */
#include "cli/converter_for.hpp"

#include "cli/field_converter.hpp"
#include "cli/identifier_converter.hpp"
#include "cli/json_keys.hpp"

namespace cli {

std::unique_ptr<StreamConverter> ConverterFor(const Options& options, const NameConverter& names,
                                              JsonKeyCache* cache) {
  switch (options.mode) {
    case Options::Mode::kJsonKeys:
      return std::make_unique<JsonKeyConverter>(names, options.json, cache);
    case Options::Mode::kFields:
    case Options::Mode::kCsv:
      return std::make_unique<FieldConverter>(names, options);
    case Options::Mode::kIdentifiers:
      return std::make_unique<IdentifierConverter>(names, options.hyphenated);
    case Options::Mode::kLines:
    case Options::Mode::kRename:
      break;
  }
  return nullptr;  // lines go through the LineConverter
}

char ChunkBoundaryByte(const Options& options) noexcept {
  const bool records =
      options.mode == Options::Mode::kFields || options.mode == Options::Mode::kCsv;
  // Were records ended by another byte still cut at LF, chunks could end inside a record, and
  // ConvertInChunks would have to convert the chunk after each again.
  return records ? options.terminator : '\n';
}

}  // namespace cli
