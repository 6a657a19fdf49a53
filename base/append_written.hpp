// Writing a conversion straight into a string's storage: the string grows
// by the room the writer may need, without zero-filling it, and keeps only
// what was written. Internal.

#pragma once

#include <cstddef>
#include <string>

namespace caseconv::base {

// Room past a conversion's largest result that a writer may store into:
// the vector kernels' block stores reach past the last byte they keep.
inline constexpr std::size_t kStoreSlack = 160;

// Grows `out` by `room` bytes, lets `write(begin, end)` fill them from the
// old end on and return where it stopped, and keeps the bytes up to there.
// `write` must stay within [begin, end). Always inline: its writes are
// short (a key, a name), and a call cost more than the write.
template <class Write>
[[gnu::always_inline]] inline void AppendWritten(std::string& out, std::size_t room, Write write) {
  const std::size_t start = out.size();
#if defined(__cpp_lib_string_resize_and_overwrite)
  out.resize_and_overwrite(start + room, [&](char* data, std::size_t size) {
    return static_cast<std::size_t>(write(data + start, data + size) - data);
  });
#else
  // Without resize_and_overwrite the room is zero-filled first.
  out.resize(start + room);
  char* const data = out.data();
  out.resize(static_cast<std::size_t>(write(data + start, data + out.size()) - data));
#endif
}

}  // namespace caseconv::base
