// Exhaustive sweeps of the UTF-8 decoder against the reference model. Every
// input sits in a heap buffer of exactly its size, so AddressSanitizer sees
// any read past the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "tests/decode_all.hpp"
#include "tests/model/model.hpp"
#include "tests/model/unicode_reference.hpp"

namespace {

namespace utf8 = caseconv::utf8;
constexpr char32_t R = utf8::kReplacement;

// Owns a heap block of exactly size bytes with no terminator after it. The view points into that
// block, so it must not outlive the buffer, and it shows whatever is written through data() later.
class ExactBuffer {
 public:
  explicit ExactBuffer(std::size_t size) : bytes_(std::make_unique<char[]>(size)), size_(size) {}
  explicit ExactBuffer(std::string_view text) : ExactBuffer(text.size()) {
    std::memcpy(bytes_.get(), text.data(), text.size());
  }
  char* data() { return bytes_.get(); }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

// Whether the library's decoder and the model read the same code points with
// the same widths, walking both side by side.
bool DecodersAgree(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const utf8::Decoded ours = utf8::DecodeAt(bytes, pos);
    const model::CodePoint theirs = model::DecodeAt(bytes, pos);
    // Widths are compared before moving on, so a single pos serves both decoders. The loop relies
    // on each width being at least one.
    if (ours.codePoint != theirs.value || ours.width != theirs.width) return false;
    pos += ours.width;
  }
  return true;
}

using testing_support::DecodeAll;

// Goes through gtest's string printer, which escapes unprintable bytes, so a malformed input stays
// readable in the failure message.
std::string Bytes(std::string_view bytes) { return testing::PrintToString(std::string(bytes)); }

// Visits every input of `length` bytes whose first byte lies in [firstLow, firstHigh].
template <class Visit>
void ForEachInput(std::size_t length, unsigned firstLow, unsigned firstHigh, Visit visit) {
  ExactBuffer buffer(length);
  auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
  // The number of ways to fill the bytes after the first: 1 for length 1, 65536 for length 3.
  // Length must be at least 1, or the subtraction wraps.
  const std::uint64_t tail = std::uint64_t{1} << (8 * (length - 1));
  // The counter is wider than a byte on purpose: with firstHigh at 0xFF, an unsigned char would
  // wrap to 0 and the loop would never end.
  for (unsigned first = firstLow; first <= firstHigh; ++first) {
    bytes[0] = static_cast<unsigned char>(first);
    for (std::uint64_t rest = 0; rest < tail; ++rest) {
      for (std::size_t i = 1; i < length; ++i) {
        // Spreads rest over the tail, low byte first: with length 3, rest 0x1234 gives bytes[1] =
        // 0x34 and bytes[2] = 0x12.
        bytes[i] = static_cast<unsigned char>(rest >> (8 * (i - 1)));
      }
      // A visitor that returns false ends the whole sweep, so one failure is reported rather than
      // millions.
      if (!visit(buffer.view())) return;
    }
  }
}

TEST(Utf8Sweep, EveryInputOfOneToThreeBytes) {
  std::size_t count = 0;
  for (std::size_t length = 1; length <= 3; ++length) {
    ForEachInput(length, 0x00, 0xFF, [&](std::string_view bytes) {
      ++count;
      if (DecodersAgree(bytes)) return true;
      ADD_FAILURE() << Bytes(bytes);
      return false;
    });
  }
  // Shows that the sweep really visited all 16,843,008 inputs.
  EXPECT_EQ(count, 256u + 256u * 256 + 256u * 256 * 256);
}

TEST(Utf8Sweep, EveryFourByteInputWithLeadF0ToF7) {
  std::size_t count = 0;
  ForEachInput(4, 0xF0, 0xF7, [&](std::string_view bytes) {
    ++count;
    if (DecodersAgree(bytes)) return true;
    ADD_FAILURE() << Bytes(bytes);
    return false;
  });
  // Eight leads times 2^24 tails, 134,217,728 inputs.
  EXPECT_EQ(count, 8u << 24);
}

TEST(Utf8Sweep, FourByteInputsWithOtherLeadsAndEdgeLastBytes) {
  // Four-byte inputs led by everything but F0..F7, with the last byte at the
  // edges of its classes: whatever the lead, bytes past its sequence must
  // play no part in reading it.
  std::size_t count = 0;
  ExactBuffer buffer(4);
  auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
  for (unsigned lead = 0x80; lead <= 0xEF; ++lead) {
    for (unsigned middle = 0; middle < 0x10000; ++middle) {
      // 0x80 and 0xBF are the ends of the continuation range, 0x7F and 0xC0 their neighbours just
      // outside.
      for (const unsigned last : {0x00u, 0x41u, 0x7Fu, 0x80u, 0xBFu, 0xC0u, 0xE2u, 0xFFu}) {
        bytes[0] = static_cast<unsigned char>(lead);
        bytes[1] = static_cast<unsigned char>(middle);
        bytes[2] = static_cast<unsigned char>(middle >> 8);
        bytes[3] = static_cast<unsigned char>(last);
        ++count;
        if (!DecodersAgree(buffer.view())) {
          ADD_FAILURE() << Bytes(buffer.view());
          return;
        }
      }
    }
  }
  EXPECT_EQ(count, 0x70u * 0x10000u * 8u);
}

TEST(Utf8Sweep, EveryScalarValueRoundTrips) {
  std::string encoded;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates are not scalar values and have no valid UTF-8 form; the next test covers them.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    encoded.clear();
    utf8::Append(encoded, cp);
    // The encoding is checked against the model first, so a failure further down points to the
    // decoder.
    ASSERT_EQ(encoded, model::Encode(cp)) << model::Hex(cp);
    const ExactBuffer buffer(encoded);
    const auto decoded = utf8::DecodeAt(buffer.view(), 0);
    ASSERT_EQ(decoded.codePoint, cp);
    ASSERT_EQ(decoded.width, encoded.size());
  }
}

TEST(Utf8Sweep, SurrogatesAndValuesAboveMaxReadAsOneReplacementPerByte) {
  for (char32_t cp = 0xD800; cp <= 0xDFFF; ++cp) {
    const ExactBuffer buffer(model::Encode(cp));
    // U+D800 in the plain three-byte pattern is ED A0 80. A0 may not follow ED, so the lead stands
    // alone and the two continuation bytes are stray: three replacements.
    ASSERT_EQ(DecodeAll(buffer.view()), std::vector<char32_t>(3, R)) << model::Hex(cp);
  }
  // 0x1FFFFF is the largest value that the 21 payload bits of a four-byte pattern can hold.
  for (char32_t cp = 0x110000; cp <= 0x1FFFFF; ++cp) {
    const ExactBuffer buffer(model::Encode(cp));
    ASSERT_EQ(DecodeAll(buffer.view()), std::vector<char32_t>(4, R)) << model::Hex(cp);
  }
}

TEST(Utf8Sweep, EveryProperPrefixOfEveryEncodingIsOneReplacementPerByte) {
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string encoded = model::Encode(cp);
    // Stops short of the full length. U+20AC, E2 82 AC, gives the prefixes E2 and E2 82, expected
    // as one and two replacements.
    for (std::size_t length = 1; length < encoded.size(); ++length) {
      const std::string prefix = encoded.substr(0, length);
      std::vector<char32_t> expected(length, R);
      const ExactBuffer atEnd(prefix);
      ASSERT_EQ(DecodeAll(atEnd.view()), expected) << model::Hex(cp) << " " << length;
      // The same prefix is now followed by a letter instead of the end of input. The 'A' must come
      // out as itself and not be swallowed by the broken sequence.
      expected.push_back(U'A');
      const ExactBuffer beforeA(prefix + "A");
      ASSERT_EQ(DecodeAll(beforeA.view()), expected) << model::Hex(cp) << " " << length;
    }
  }
}

}  // namespace
