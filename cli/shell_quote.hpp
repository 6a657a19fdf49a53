// Names in messages, quoted so that each message stays one line and can be
// pasted back into a shell: plain names as they are, others in single quotes,
// with control characters and bytes that are not UTF-8 as $'\n' or $'\377'.

#pragma once

#include <string>
#include <string_view>

namespace cli {

// `name` as a shell word: unchanged when nothing in it is special to a shell
// or unprintable, quoted otherwise. With `always`, quoted in every case.
std::string ShellQuote(std::string_view name, bool always = false);

}  // namespace cli
