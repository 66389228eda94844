/*
 * Checks the code-page conversions between UTF-8 and GBK. ConvertCodePage converts a std::string
 * in place in either direction. Long input, which it converts in pieces, must match a whole
 * conversion by kiv::Utf8ToGbk. A child process also measures its peak memory. Utf8ToAnsiInPlace
 * and WideToAnsiInPlace convert fixed-size buffers in place and zero-fill what the result leaves
 * over. The wide version also drops an ASCII tail after its last blank.
 */
#include "data/TextConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/sys/CodePage.h"
#include "tests/support/PeakMemory.h"

namespace {

// "中文字" in UTF-8 and in GBK.
const std::string kUtf8 = "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97";
const std::string kGbk = "\xd6\xd0\xce\xc4\xd7\xd6";

TEST(ConvertCodePage, ConvertsBothWays) {
  std::string text = "IP " + kGbk;
  // true converts GBK to UTF-8 and false converts back, so these two calls round-trip the text.
  ConvertCodePage(text, true);
  EXPECT_EQ(text, "IP " + kUtf8);
  ConvertCodePage(text, false);
  EXPECT_EQ(text, "IP " + kGbk);
}

TEST(ConvertCodePage, EmptyTextStaysEmpty) {
  for (bool toUtf8 : {true, false}) {
    std::string text;
    ConvertCodePage(text, toUtf8);
    EXPECT_EQ(text, "");
  }
}

TEST(ConvertCodePage, ConvertsPastEmbeddedZeros) {
  // The zero byte is part of the string, and the conversion goes on past it instead of stopping as
  // it would for a C string.
  std::string text = kUtf8 + std::string(1, '\0') + kUtf8;
  ConvertCodePage(text, false);
  EXPECT_EQ(text, kGbk + std::string(1, '\0') + kGbk);
}

// A heap buffer of exactly `bytes`, so that a read past it is caught by the
// address sanitizer.
std::unique_ptr<char[]> Buffer(const std::string& bytes) {
  auto buffer = std::make_unique<char[]>(bytes.size());
  std::memcpy(buffer.get(), bytes.data(), bytes.size());
  return buffer;
}

TEST(ConvertCodePage, AReplyConvertedInPiecesReadsAsConvertedWhole) {
  // Sequences cut at every place a piece could end: whole characters,
  // cut ones, runs of continuation bytes, four-byte characters.
  struct Case {
    const char* what;
    std::string unit;
  };
  const Case cases[] = {
      {"three-byte characters", kUtf8},
      {"a cut character between whole ones", kUtf8 + "\xe4\xb8" + kUtf8},
      {"runs of continuation bytes",
       "\x80\x81\x82\x83\x84"
       "a"},
      {"four-byte characters", "\xf0\x9f\x98\x80x"},
      {"overlong and out-of-range leads", "\xc0\xaf\xf5\x80\xed\xa0\x80"},
  };
  // A fixed seed gives the same noise bytes on every run.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    // Lengths just below, at and just above 65536, plus a much longer one, place piece boundaries
    // at different points inside the repeating unit. resize cuts the last unit short.
    for (size_t length : {size_t(65535), size_t(65536), size_t(65537), size_t(200000)}) {
      std::string text;
      while (text.size() < length) text += c.unit;
      text.resize(length);
      std::string converted = text;
      ConvertCodePage(converted, false);
      EXPECT_EQ(converted, kiv::Utf8ToGbk(text)) << c.what << ", " << length << " bytes";
    }
  }
  std::string noise(300000, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  std::string converted = noise;
  ConvertCodePage(converted, false);
  EXPECT_EQ(converted, kiv::Utf8ToGbk(noise)) << "random bytes";
}

TEST(ConvertCodePage, AReplyCostsItsTextAndItsResultOnly) {
  // A reply of 64 MiB of Chinese text (GBK: two thirds of it).
  constexpr size_t kReply = size_t(64) << 20;
  const kiv::test::ChildRun run = kiv::test::RunInChild([&] {
    std::string text;
    text.reserve(kReply);
    while (text.size() + kUtf8.size() <= kReply) text += kUtf8;
    ConvertCodePage(text, false);
    return std::to_string(text.size());
  });
  ASSERT_TRUE(run.exited) << run.Describe();
  // The peak must stay under twice the reply plus 8 MiB: room for the input and its result, with
  // no further full-size copy.
  ExpectPeakBelow(run, kReply * 2 + 8 * kiv::test::kMiB, "the text and its result");
}

TEST(Utf8ToAnsiInPlace, ConvertsAndZeroFillsTheBuffer) {
  // Worked case: a 17-byte buffer holds 9 bytes of UTF-8, 4 zeros and 4 junk bytes. The 6 GBK
  // bytes then fill the front and the other 11 bytes become zero, so the junk is cleared too.
  const struct {
    const char* name;
    std::string buffer;  // whole buffer, its size included
    std::string expected;
  } cases[] = {
      {"zero-terminated", kUtf8 + std::string(4, '\0') + "junk", kGbk + std::string(11, '\0')},
      {"unterminated, exactly the buffer", "abcd", "abcd"},
      {"unterminated Chinese", kUtf8, kGbk + std::string(3, '\0')},
      {"empty", std::string(3, '\0'), std::string(3, '\0')},
  };
  for (const auto& c : cases) {
    auto buffer = Buffer(c.buffer);
    Utf8ToAnsiInPlace(buffer.get(), static_cast<int>(c.buffer.size()));
    EXPECT_EQ(std::string(buffer.get(), c.buffer.size()), c.expected) << c.name;
  }
}

// A field of exactly `bytes` bytes holding `text` and zeros after it.
std::vector<WCHAR> WideField(const std::u16string& text, size_t bytes) {
  // The buffer has bytes / 2 elements, so an odd byte count would drop its last byte.
  std::vector<WCHAR> buffer(bytes / sizeof(WCHAR), 0);
  for (size_t i = 0; i < text.size() && i < buffer.size(); ++i) buffer[i] = text[i];
  return buffer;
}

TEST(WideToAnsiInPlace, CutsAnAsciiTailAtItsLastBlank) {
  const struct {
    const char* name;
    std::u16string text;
    size_t n;              // the field's size in bytes
    std::string expected;  // the n bytes of the field afterwards
  } cases[] = {
      {"partial word after a blank dropped", u"rise to 10 percen", 40, "rise to 10" + std::string(30, '\0')},
      {"ascii tail after Chinese cut at its blank", u"\u4e2d\u6587 abc", 16, kGbk.substr(0, 4) + std::string(12, '\0')},
      {"ending in Chinese stays whole", u"abc \u4e2d\u6587", 20, "abc " + kGbk.substr(0, 4) + std::string(12, '\0')},
      {"no blank stays whole", u"abc", 8, std::string("abc\0\0\0\0\0", 8)},
      {"trailing blank removed", u"abc ", 10, "abc" + std::string(7, '\0')},
      {"full field without a zero", u"ab cd", 10, "ab" + std::string(8, '\0')},
      {"result of n bytes has no zero", u"\u4e2d\u6587", 4, kGbk.substr(0, 4)},
      {"text past the field is not read", u"ab\u4e2d\u6587", 6, "ab" + kGbk.substr(0, 2) + std::string(2, '\0')},
      {"empty", u"", 4, std::string(4, '\0')},
  };
  // Example: "ab cd" fills its 10-byte field with no terminating zero. The tail "cd" after the
  // blank goes, and the blank goes with it, leaving "ab" and eight zeros.
  for (const auto& c : cases) {
    std::vector<WCHAR> field = WideField(c.text, c.n);
    WideToAnsiInPlace(field.data(), static_cast<int>(c.n));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.data()), c.n), c.expected) << c.name;
  }
}

TEST(WideToAnsiInPlace, ZeroOrNegativeSizeLeavesTheBufferAlone) {
  // A size of zero or less must return without changing any byte of the field.
  for (int n : {0, -4}) {
    std::vector<WCHAR> field = WideField(u"ab c", 8);
    WideToAnsiInPlace(field.data(), n);
    EXPECT_EQ(field, WideField(u"ab c", 8)) << n;
  }
}

}  // namespace
