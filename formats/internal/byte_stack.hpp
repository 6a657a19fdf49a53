// A stack of short byte runs: the keys of the objects a JSON parser has
// open, appended one by one and dropped when their object closes. Keys are
// short, and for them the string growth around a copy costs more than the
// copy.

#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/copy_bytes.hpp"
#include "base/unique_for_overwrite.hpp"

namespace formats::internal {

using caseconv::base::CopyBytes;
using caseconv::base::CopyWords;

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
