// Bytes as lower-case hex text and back: how tests print binary payloads
// and pass them on a command line. Plain functions, for the test programs'
// helper processes too.
#pragma once

#include <cstdlib>
#include <string>

namespace kiv::test {

inline std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

// Pairs of hex digits as bytes; a trailing odd digit is ignored.
inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

}  // namespace kiv::test
