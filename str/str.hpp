// caseconv: naming-style conversions of identifiers and short phrases.
//
//   str::Studly("foo_bar-baz") == "FooBarBaz"
//   str::Camel("foo_bar-baz")  == "fooBarBaz"
//
// Texts are byte strings with a length: zero bytes and ill-formed UTF-8 are
// ordinary input. Every operation is total; each ill-formed byte reads as
// U+FFFD and is written as EF BF BD wherever the operation decodes it. Word
// starts, title-case and lower-case follow Unicode 12.0.
//
// Threads: Studly and Camel read and write process-wide caches that carry no
// lock. Call them from one thread at a time (serialise calls yourself, e.g.
// under one std::mutex, if several threads convert). UCWords and LCFirst
// touch no shared state and may run concurrently with anything.

#pragma once

#include <string>
#include <string_view>

#include "objects/string_map.hpp"

namespace str {

// Memo caches, keyed by the exact input bytes. Entries are added on a miss
// and never removed or replaced by the library, so the caches grow by one
// entry per distinct input for the life of the process. They are constant-
// initialized and never destroyed: usable from any static initializer and
// any static destructor.
extern objects::StringMap& SnakeCache;   // unused by the library; stays empty
extern objects::StringMap& CamelCache;   // Camel's results
extern objects::StringMap& StudlyCache;  // Studly's results
extern objects::StringMap& UidFactory;   // unused by the library; stays empty

// Title-cases the first letter of each word. A word starts at the beginning
// of the text and after each separator: in ASCII anything but a letter, digit
// or underscore; above ASCII the White_Space characters that are not letters
// or digits. Nothing is lowered.
//   UCWords("hello big_world") == "Hello Big_world"
std::string UCWords(std::string_view str);

// The studly form: hyphens and underscores become spaces, words are
// title-cased as by UCWords, and the spaces are removed. Cached.
//   Studly("foo_bar-baz") == "FooBarBaz"
std::string Studly(std::string_view value);

// Lowers the first code point; the remaining bytes are copied unchanged.
//   LCFirst("ABC") == "aBC"
std::string LCFirst(std::string_view str);

// The camel form: LCFirst of the studly form. Cached; a hit skips Studly.
//   Camel("foo_bar-baz") == "fooBarBaz"
std::string Camel(std::string_view value);

}  // namespace str
