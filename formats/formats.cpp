// Reports, the converters' common part, and which converter each format
// gets.

#include "formats/formats.hpp"

#include <utility>

#include "formats/internal/fields.hpp"
#include "formats/internal/identifiers.hpp"
#include "formats/internal/json_keys.hpp"
#include "formats/internal/key_cache.hpp"
#include "formats/internal/languages.hpp"
#include "formats/internal/lines.hpp"

namespace formats {

// Every enumerator returns from its own case. For kNotInStyle the parts are joined in order:
// detail "field", field 3, first aB and result a_b give "field 3 aB would be a_b".
std::string Report::Message() const {
  switch (kind) {
    case Kind::kMalformed:
      return detail;
    case Kind::kCollision:
      return "keys " + first + " and " + second + " both become " + result;
    case Kind::kUnsafeField:
      return "field " + std::to_string(field) + " holds the delimiter or a line end once converted";
    case Kind::kColumnCollision:
      return "columns " + std::to_string(field) + " and " + std::to_string(secondField) +
             " both become " + result;
    case Kind::kEmptyColumn:
      return "column " + std::to_string(field) + " " + first + " becomes empty";
    case Kind::kNotInStyle: {
      // (Appended piece by piece: GCC 12 warns falsely on " " + to_string.)
      std::string message = detail;
      // Fields count from 1, so 0 means the report has no field number, and the text goes straight
      // from detail to the name.
      if (field != 0) message.append(" ").append(std::to_string(field));
      return message.append(" ").append(first).append(" would be ").append(result);
    }
  }
  // Reached only when kind holds a value that is no enumerator.
  return detail;
}

std::string Report::Place() const {
  if (!path.empty()) return path;
  if (line == 0) return {};
  std::string place = std::to_string(line);
  // (Appended piece by piece: GCC 12 warns falsely on ":" + to_string.)
  if (column != 0) place.append(":").append(std::to_string(column));
  return place;
}

std::string Report::Describe() const {
  std::string place = Place();
  if (place.empty()) return Message();
  return place.append(": ").append(Message());
}

StreamConverter::~StreamConverter() = default;
// The cautious answers: unless a converter overrides these, the caller goes on feeding it and
// never cuts the input after it.
bool StreamConverter::CopiesTheRest() const noexcept { return false; }
bool StreamConverter::AtBoundary() const noexcept { return false; }
void StreamConverter::ContinuesAnInput() noexcept {}

// The exchange leaves the list empty, so each report is handed out once and HasReports is false
// until the next Add.
std::vector<Report> StreamConverter::TakeReports() { return std::exchange(reports_, {}); }

void StreamConverter::Add(Report report) { reports_.push_back(std::move(report)); }

// The header only declares CacheSlots, so whatever creates or destroys the slots is defined here,
// where the type is complete.
KeyCache::KeyCache() : slots_(std::make_unique<internal::CacheSlots>()) {}
KeyCache::KeyCache(KeyCache&&) noexcept = default;
KeyCache& KeyCache::operator=(KeyCache&&) noexcept = default;
KeyCache::~KeyCache() = default;

// Needs a cache that still owns its slots: one that was moved from holds a null pointer until it
// is assigned again.
internal::CacheSlots& internal::SlotsOf(KeyCache& cache) { return *cache.slots_; }

std::string_view LanguageOfPath(std::string_view path) noexcept {
  const std::size_t slash = path.rfind('/');
  // Dropping the directories first keeps their dots out of the search: "a.b/Makefile" has no
  // extension.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension, so ".js" gives an empty result.
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = name.substr(dot + 1);
  // The result is a view into path and lives no longer than the characters path refers to.
  return internal::LanguageNamed(extension) != nullptr ? extension : std::string_view();
}

bool KnownLanguage(std::string_view name) noexcept {
  return internal::LanguageNamed(name) != nullptr;
}

std::string UnknownLanguageMessage(std::string_view name) {
  return "unknown language " + Quoted(name) + " (" + internal::LanguageList() + ")";
}

Use UseOf(const Format& format) noexcept {
  if (std::holds_alternative<JsonKeys>(format)) return Use::kKeys;
  if (std::holds_alternative<Identifiers>(format)) return Use::kIdentifiers;
  // Lines and Fields end here, and so would any alternative added to Format without a test above.
  return Use::kText;
}

char BoundaryByte(const Format& format) noexcept {
  // With csv a quoted field may hold this byte too, so finding it does not prove that a record has
  // ended.
  if (const auto* fields = std::get_if<Fields>(&format)) return fields->terminator;
  if (const auto* lines = std::get_if<Lines>(&format)) return lines->terminator;
  return '\n';
}

std::unique_ptr<StreamConverter> MakeConverter(const Conversion& conversion, const Format& format,
                                               KeyCache* cache) {
  // Affixes left unset are chosen again for the format's use: for JSON keys they become "_$@#", so
  // "_id" keeps its underscore even if the conversion was made for plain text. Affixes given
  // explicitly stay. This local ends with the call, so a converter must hold its own Conversion,
  // not a reference to this one.
  const Conversion forUse = conversion.ForUse(UseOf(format));
  struct Make {
    const Conversion& conversion;
    KeyCache* cache;
    std::unique_ptr<StreamConverter> operator()(const Lines& lines) const {
      return std::make_unique<internal::LineConverter>(conversion, lines);
    }
    std::unique_ptr<StreamConverter> operator()(const Fields& fields) const {
      return std::make_unique<internal::FieldConverter>(conversion, fields);
    }
    std::unique_ptr<StreamConverter> operator()(const Identifiers& identifiers) const {
      return std::make_unique<internal::IdentifierConverter>(conversion, identifiers);
    }
    std::unique_ptr<StreamConverter> operator()(const JsonKeys& keys) const {
      // Null slots tell the converter to use a cache of its own.
      internal::CacheSlots* const slots = cache != nullptr ? &internal::SlotsOf(*cache) : nullptr;
      if (keys.ndjson) {
        return std::make_unique<internal::NdjsonConverter>(conversion, keys.rules, slots,
                                                           keys.check);
      }
      return std::make_unique<internal::JsonKeyConverter>(conversion, keys.rules, slots,
                                                          keys.check);
    }
  };
  // An alternative of Format without an overload in Make fails to compile here.
  return std::visit(Make{forUse, cache}, format);
}

Converted ConvertAll(std::string_view text, const Conversion& conversion, const Format& format) {
  const std::unique_ptr<StreamConverter> converter = MakeConverter(conversion, format);
  Converted converted;
  // Most conversions write about as many bytes as they read: room for that
  // and a little more spares the copies of a growing string.
  converted.output.reserve(text.size() + text.size() / 16 + 64);
  // When Feed fails, Finish is not called, and output keeps what was written up to the fault. The
  // reports are taken afterwards, so they include those that Finish adds.
  converted.ok = converter->Feed(text, converted.output) && converter->Finish(converted.output);
  converted.reports = converter->TakeReports();
  return converted;
}

}  // namespace formats
