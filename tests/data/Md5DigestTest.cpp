/*
 * Checks the MD5 digest class against known text and digest pairs, and that it reports all zeros
 * before any computation. It also feeds the low-level Md5Init, Md5Update and Md5Final calls in
 * pieces, whose result must equal the one-shot CMd5Digest at lengths around the padding
 * boundaries.
 */
#include "data/Md5Digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/HexText.h"

namespace {

// The one-shot digest of text, as 32 hex characters.
std::string HexOf(const std::string& text) {
  CMd5Digest digest;
  digest.Compute(text.data(), text.size());
  return digest.ToHex();
}

TEST(Md5Digest, MatchesTheRfc1321TestSuite) {
  const struct {
    const char* text;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexOf(c.text), c.hex) << '"' << c.text << '"';
}

TEST(Md5Digest, IsZeroUntilComputed) {
  CMd5Digest digest;
  // A fresh digest reports 32 '0' characters rather than any hash.
  EXPECT_EQ(digest.ToHex(), std::string(32, '0'));
}

// Padding changes shape at 55, 56 and 64 bytes; updates in pieces of every
// size must give the one-shot digest.
TEST(Md5Digest, PiecewiseUpdatesMatchOneShot) {
  std::string text;
  // 200 bytes that vary with their position, wrapped to char.
  for (int i = 0; i < 200; ++i) text += static_cast<char>(i * 37 + 11);
  for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 200u}) {
    const std::string part = text.substr(0, length);
    const std::string expected = HexOf(part);
    for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
      Md5Context context;
      Md5Init(&context);
      for (size_t at = 0; at < part.size(); at += piece) {
        // The last piece is cut short at the end of the text.
        size_t n = std::min(piece, part.size() - at);
        Md5Update(&context, reinterpret_cast<const unsigned char*>(part.data()) + at, n);
      }
      unsigned char bytes[16];
      Md5Final(bytes, &context);
      // The helper's hex of the raw 16 bytes is compared with ToHex's output.
      const std::string hex = kiv::test::ToHex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
      EXPECT_EQ(hex, expected) << "length " << length << ", pieces of " << piece;
    }
  }
}

// The login check hashes the hex digest of the password followed by a salt.
TEST(Md5Digest, ChainsThroughItsHexForm) {
  // The hex form is ordinary text that can be hashed again, so hashing it with a salt matches
  // hashing the same hex written out.
  EXPECT_EQ(HexOf(HexOf("abc") + "salt"), HexOf("900150983cd24fb0d6963f7d28e17f72salt"));
  // A million bytes run through many 64-byte blocks in a single call.
  EXPECT_EQ(HexOf(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
