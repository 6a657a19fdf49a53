// Short byte runs copied without a call, and a stack of them: the keys of
// the objects a JSON parser has open, appended one by one and dropped when
// their object closes. Keys are short, and for them a call to memcpy, or
// the string growth around it, costs more than the copy.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/unique_for_overwrite.hpp"

namespace formats::internal {

// Copies `size` bytes with fixed-size loads and stores (overlapping at the
// end), never touching a byte outside either range.
[[gnu::always_inline]] inline void CopyShort(char* to, const char* from,
                                             std::size_t size) noexcept {
  const auto move = [&](std::size_t at, auto word) {
    std::memcpy(&word, from + at, sizeof word);
    std::memcpy(to + at, &word, sizeof word);
  };
  using Bytes16 = std::array<std::uint64_t, 2>;
  if (size >= 16) {
    for (std::size_t i = 0; i + 16 < size; i += 16) move(i, Bytes16{});
    move(size - 16, Bytes16{});
  } else if (size >= 8) {
    move(0, std::uint64_t{});
    move(size - 8, std::uint64_t{});
  } else if (size >= 4) {
    move(0, std::uint32_t{});
    move(size - 4, std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

// Copies `size` bytes 32 at a time, so 31 bytes past the end of `from` may
// be read and past the end of `to` written: no branch on a short run's size.
[[gnu::always_inline]] inline void CopyWords(char* to, const char* from,
                                             std::size_t size) noexcept {
  std::size_t at = 0;
  do {
    std::array<std::uint64_t, 4> words;
    std::memcpy(words.data(), from + at, sizeof words);
    std::memcpy(to + at, words.data(), sizeof words);
    at += sizeof words;
  } while (at < size);
}

// Copies `size` bytes: a short run with CopyShort, a long one with memcpy.
[[gnu::always_inline]] inline void CopyBytes(char* to, const char* from,
                                             std::size_t size) noexcept {
  if (size <= 64) {
    CopyShort(to, from, size);
  } else {
    std::memcpy(to, from, size);
  }
}

class ByteStack {
 public:
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::string_view view() const noexcept { return {data_.get(), size_}; }
  // Drops everything from `size` on.
  void truncate(std::size_t size) noexcept { size_ = size; }

  // Pushes `first`, then `second`.
  [[gnu::always_inline]] void push(std::string_view first, std::string_view second) {
    if (capacity_ - size_ < first.size() + second.size()) Grow(first.size() + second.size());
    Copy(first);
    Copy(second);
  }
  // The same with CopyWords: 31 bytes past the end of each may be read.
  [[gnu::always_inline]] void pushWords(std::string_view first, std::string_view second) {
    if (capacity_ - size_ < first.size() + second.size() + kWordsSlack) {
      Grow(first.size() + second.size() + kWordsSlack);
    }
    CopyWords(data_.get() + size_, first.data(), first.size());
    size_ += first.size();
    CopyWords(data_.get() + size_, second.data(), second.size());
    size_ += second.size();
  }

 private:
  [[gnu::always_inline]] void Copy(std::string_view bytes) noexcept {
    CopyBytes(data_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  void Grow(std::size_t more) {
    std::size_t capacity = capacity_ == 0 ? 4096 : capacity_;
    while (capacity - size_ < more) capacity *= 2;
    auto data = base::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  static constexpr std::size_t kWordsSlack = 32;

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace formats::internal
