// Room for bytes that are written before they are read, so nothing zero-
// fills it first. Standard libraries without make_unique_for_overwrite
// (emscripten's libc++) get a plain new[], which does the same for char.

#pragma once

#include <cstddef>
#include <memory>

namespace base {

inline std::unique_ptr<char[]> UninitializedBytes(std::size_t size) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<char[]>(size);
#else
  return std::unique_ptr<char[]>(new char[size]);
#endif
}

}  // namespace base
