// The streaming contract every converter of formats/ keeps, as fuzz targets
// check it: the input cut anywhere converts as it does whole, and from any
// line's start where a converter says it stands at a boundary, a new
// converter fed the rest writes the same bytes and reports, lines counted
// from there.

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.hpp"

namespace fuzz_support {

inline void Require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "fuzz target: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

// Reports, one a line, with `linesBefore` added to their lines.
inline std::string Shown(const std::vector<formats::Report>& reports, std::size_t linesBefore = 0) {
  std::string shown;
  for (const formats::Report& found : reports) {
    const std::size_t line = found.line == 0 ? 0 : found.line + linesBefore;
    shown +=
        std::to_string(line) + ":" + std::to_string(found.column) + ": " + found.Message() + "\n";
  }
  return shown;
}

struct Fed {
  std::string output;
  std::string reports;
  bool ok = true;
  friend bool operator==(const Fed&, const Fed&) = default;
};

// Feeds `piece` from a buffer that is overwritten once it is fed, as a
// reader's is by its next read: a converter that still reads it later
// goes wrong where the fuzzer sees it.
inline bool FeedOnce(formats::StreamConverter& converter, std::string_view piece,
                     std::string& buffer, std::string& output) {
  buffer.assign(piece);
  const bool ok = converter.Feed(buffer, output);
  buffer.assign(buffer.size(), '\x7f');
  return ok;
}

// Whether the caller copies the rest of the input after a fault, as the
// tool does after a JSON fault (whose text is given back as it was).
inline bool CopiesTheRestAfterAFault(const formats::Format& format) {
  return std::holds_alternative<formats::JsonKeys>(format);
}

// `input` fed in pieces that end at `ends` (increasing, the last its size);
// with `continues`, it goes on from `linesBefore` lines of an input before.
inline Fed FedInPieces(const formats::Conversion& conversion, const formats::Format& format,
                       std::string_view input, const std::vector<std::size_t>& ends,
                       bool continues = false, std::size_t linesBefore = 0) {
  const auto converter = formats::MakeConverter(conversion, format);
  if (continues) converter->ContinuesAnInput();
  Fed fed;
  std::string buffer;
  std::size_t from = 0;
  for (const std::size_t end : ends) {
    fed.ok = FeedOnce(*converter, input.substr(from, end - from), buffer, fed.output);
    from = end;
    if (!fed.ok) {
      if (CopiesTheRestAfterAFault(format)) fed.output.append(input.substr(from));
      break;
    }
  }
  if (fed.ok) fed.ok = converter->Finish(fed.output);
  fed.reports = Shown(converter->TakeReports(), linesBefore);
  return fed;
}

inline void RequireStreamContract(const formats::Conversion& conversion,
                                  const formats::Format& format, std::string_view input,
                                  std::size_t step, const Fed& whole) {
  // In pieces of `step` bytes, the same; and from the first boundary past
  // the middle, a new converter agrees.
  const auto converter = formats::MakeConverter(conversion, format);
  Fed fed;
  std::size_t restartAt = 0;
  std::size_t outputBefore = 0;
  std::size_t reportsBefore = 0;
  std::string buffer;
  for (std::size_t from = 0; from < input.size() && fed.ok; from += step) {
    const std::size_t size = std::min(step, input.size() - from);
    fed.ok = FeedOnce(*converter, input.substr(from, size), buffer, fed.output);
    fed.reports += Shown(converter->TakeReports());
    const std::size_t at = from + size;
    if (!fed.ok && CopiesTheRestAfterAFault(format)) fed.output.append(input.substr(at));
    // As the tool cuts chunks: after a boundary byte, where lines start.
    if (fed.ok && restartAt == 0 && at < input.size() && at >= input.size() / 2 &&
        input[at - 1] == formats::BoundaryByte(format) && converter->AtBoundary()) {
      restartAt = at;
      outputBefore = fed.output.size();
      reportsBefore = fed.reports.size();
    }
  }
  if (fed.ok) fed.ok = converter->Finish(fed.output);
  fed.reports += Shown(converter->TakeReports());
  Require(fed == whole, "fed in small pieces, the output or the reports differ", input);
  if (restartAt == 0) return;
  const auto linesBefore = static_cast<std::size_t>(
      std::count(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(restartAt), '\n'));
  const Fed rest = FedInPieces(conversion, format, input.substr(restartAt),
                               {input.size() - restartAt}, true, linesBefore);
  Require(rest.ok == whole.ok && rest.output == whole.output.substr(outputBefore) &&
              rest.reports == whole.reports.substr(reportsBefore),
          "a new converter at a boundary converts the rest otherwise", input);
}

}  // namespace fuzz_support
