// The stream converter that does what the options' mode asks: -d, --csv,
// -w or -k.

#pragma once

#include <memory>

#include "cli/json_key_cache.hpp"
#include "cli/name_converter.hpp"
#include "cli/options.hpp"
#include "cli/stream_converter.hpp"

namespace cli {

// `names` and `options` must outlive the converter, and `cache` (-k's
// converted keys; without one, the converter has its own) too.
std::unique_ptr<StreamConverter> ConverterFor(const Options& options, const NameConverter& names,
                                              JsonKeyCache* cache = nullptr);

// Where the mode's input may be cut into chunks that convert apart: after a
// record's end for fields, after a line's end for the others.
char ChunkBoundaryByte(const Options& options) noexcept;

}  // namespace cli
