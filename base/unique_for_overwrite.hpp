// make_unique_for_overwrite for arrays of bytes that are written before they
// are read, so nothing zero-fills them first: the standard one where the
// library has it, and a plain new[] (which does the same for char) where it
// does not (emscripten's libc++).

#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace base {

#if defined(__cpp_lib_smart_ptr_for_overwrite)
using std::make_unique_for_overwrite;
#else
template <class T>
requires std::is_unbounded_array_v<T> std::unique_ptr<T> make_unique_for_overwrite(
    std::size_t size) {
  return std::unique_ptr<T>(new std::remove_extent_t<T>[size]);
}
#endif

}  // namespace base
