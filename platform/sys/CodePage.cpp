/*
 * Converts text among GBK, UTF-8 and UTF-16 code units. UTF-8 is coded by hand; GBK goes one
 * character at a time through a per-thread iconv descriptor, with ASCII passed straight through.
 * The public entry points choose the coder by code page and return empty output for any other
 * page; the Windows-style wrappers add the length, size-query and buffer rules on top. Bad input
 * never stops a conversion: it becomes U+FFFD when decoding and '?' when encoding to GBK.
 */
#include "platform/sys/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/ByteOrder.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// CP_ACP is taken to be GBK, so the two code pages behave the same everywhere below.
bool IsGbk(UINT codePage) { return codePage == CP_ACP || codePage == CP_GBK; }

// One iconv descriptor per thread and direction: descriptors are not
// thread-safe, and opening one per call would dominate short conversions.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (Valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// iconv loads a converter as a shared module at its first open and, when a
// later close finds a module no descriptor uses any more, unloads it. Loads
// and unloads then follow each other on every thread that converts: the
// window system's library converts each key's Latin-1 text on the UI thread
// and a worker's exit closes its GBK descriptors, each load or unload racing
// another thread's in the eyes of a thread checker. One descriptor per
// converter, opened while the process starts and never closed, keeps the
// modules loaded for the whole run. The descriptors stay in the program's
// data even where the compiler optimises (gnu::used): dropped there, they
// would be lost to the leak checker.
[[gnu::used]] const iconv_t g_loadedConverters[] = {iconv_open("UTF-16LE", "CP936"), iconv_open("CP936", "UTF-16LE"),
                                                    iconv_open("UTF-8", "ISO-8859-1")};

iconv_t GbkDecoder() {
  thread_local IconvHandle handle("UTF-16LE", "CP936");
  // A failed open gives (iconv_t)-1, which DecodeGbk and EncodeGbk check before converting, so
  // every non-ASCII character then takes the replacement path.
  return handle.Valid() ? handle.get() : reinterpret_cast<iconv_t>(-1);
}

iconv_t GbkEncoder() {
  thread_local IconvHandle handle("CP936", "UTF-16LE");
  return handle.Valid() ? handle.get() : reinterpret_cast<iconv_t>(-1);
}

std::u16string DecodeGbk(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  iconv_t cd = GbkDecoder();
  while (i < text.size()) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {  // ASCII is the common case; no need to ask iconv
      out.push_back(byte);
      ++i;
      continue;
    }
    // 0x80, 0xFF and a high byte with nothing after it are tried alone; any other high byte is
    // tried together with the byte after it as a pair.
    size_t width = (byte == 0x80 || byte == 0xFF || i + 1 >= text.size()) ? 1 : 2;
    char in[2] = {text[i], width == 2 ? text[i + 1] : '\0'};
    char* inPtr = in;
    size_t inLeft = width;
    char outBuf[8];
    char* outPtr = outBuf;
    size_t outLeft = sizeof outBuf;
    // Resets the descriptor's conversion state, so a failure on the previous character cannot
    // carry into this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (cd != reinterpret_cast<iconv_t>(-1) &&
        iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
      // The output is UTF-16LE, two bytes per code unit, so each whole two-byte group is read back
      // as one unit with LoadLe16.
      for (char* p = outBuf; p + 1 < outPtr; p += 2) {
        out.push_back(static_cast<char16_t>(kiv::LoadLe16(p)));
      }
      i += width;
    } else {
      out.push_back(kReplacement);
      ++i;  // resynchronise on the next byte
    }
  }
  return out;
}

std::string EncodeGbk(std::u16string_view text, bool* usedDefault) {
  std::string out;
  out.reserve(text.size() * 2);
  iconv_t cd = GbkEncoder();
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A surrogate pair becomes a single '?', and both of its units are consumed.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;  // CP936 has nothing outside the basic plane
      out.push_back('?');
      if (usedDefault) *usedDefault = true;
      continue;
    }
    char in[2];
    kiv::StoreLe16(in, static_cast<uint16_t>(c));
    char* inPtr = in;
    size_t inLeft = 2;
    char outBuf[8];
    char* outPtr = outBuf;
    size_t outLeft = sizeof outBuf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (cd != reinterpret_cast<iconv_t>(-1) &&
        iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
      out.append(outBuf, outPtr);
    } else {
      out.push_back('?');
      if (usedDefault) *usedDefault = true;
    }
  }
  return out;
}

std::u16string DecodeUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    // The lead byte gives the sequence length: from 0xC0 two bytes, from 0xE0 three, from 0xF0
    // four; a continuation byte (0x80..0xBF) as lead gives 0.
    size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    // Leads above 0xF4 would start code points past U+10FFFF; a sequence cut off by the end of the
    // text is replaced too, and only its first byte is consumed.
    if (length == 0 || b0 > 0xF4 || i + length > text.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t cp = b0 & (0x7F >> length);
    bool valid = true;
    for (size_t k = 1; k < length; ++k) {
      unsigned char b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    static const char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past U+10FFFF and surrogate code points are rejected: C0 80 decodes
    // to 0, below the 0x80 minimum, and becomes U+FFFD. Only the lead byte is consumed, so E4 B8
    // 41 yields U+FFFD, U+FFFD, 'A'.
    if (!valid || cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Above the basic plane the value is split: U+1F600 less 0x10000 is 0xF600, giving 0xD800 +
    // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return out;
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // A valid pair is joined back: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
      // written below as four bytes.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      // A lone surrogate has no UTF-8 form and is written as U+FFFD, three bytes.
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace

namespace kiv {

std::u16string DecodeToUtf16(UINT codePage, std::string_view text) {
  if (codePage == CP_UTF8) return DecodeUtf8(text);
  if (IsGbk(codePage)) return DecodeGbk(text);
  return {};
}

std::string EncodeFromUtf16(UINT codePage, std::u16string_view text) {
  if (codePage == CP_UTF8) return EncodeUtf8(text);
  if (IsGbk(codePage)) return EncodeGbk(text, nullptr);
  return {};
}

std::string GbkToUtf8(std::string_view gbk) { return EncodeUtf8(DecodeGbk(gbk)); }

std::string Utf8ToGbk(std::string_view utf8) { return EncodeGbk(DecodeUtf8(utf8), nullptr); }

}  // namespace kiv

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceLength, WCHAR* destination,
                        int destinationSize) {
  // flags is not used. A source length of 0 or below -1, or a negative destination size, fails
  // with 0.
  if (source == nullptr || sourceLength == 0 || sourceLength < -1 || destinationSize < 0) return 0;
  if (codePage != CP_UTF8 && !IsGbk(codePage)) return 0;
  // With -1 the terminating zero is converted too, so the result counts it: "ab" gives 3.
  size_t length = sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
  std::u16string wide = kiv::DecodeToUtf16(codePage, std::string_view(source, length));
  // A size query converts the whole text, and the converting call that follows converts it again.
  if (destinationSize == 0) return static_cast<int>(wide.size());
  // A destination that is too small receives nothing; there is no partial write.
  if (destination == nullptr || wide.size() > static_cast<size_t>(destinationSize)) return 0;
  std::memcpy(destination, wide.data(), wide.size() * sizeof(WCHAR));
  return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceLength, char* destination,
                        int destinationSize, const char* defaultChar, BOOL* usedDefaultChar) {
  // Cleared first, so it reads FALSE after every failure and for UTF-8, whose path never sets it.
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (source == nullptr || sourceLength == 0 || sourceLength < -1 || destinationSize < 0) return 0;
  if (codePage != CP_UTF8 && !IsGbk(codePage)) return 0;
  size_t length = 0;
  if (sourceLength == -1) {
    while (source[length] != 0) ++length;
    ++length;
  } else {
    length = static_cast<size_t>(sourceLength);
  }
  std::u16string_view text(source, length);
  std::string narrow;
  if (codePage == CP_UTF8) {
    narrow = EncodeUtf8(text);
  } else {
    bool used = false;
    // defaultChar is not used: the substitute is always '?'.
    narrow = EncodeGbk(text, &used);
    if (used && usedDefaultChar) *usedDefaultChar = TRUE;
  }
  if (destinationSize == 0) return static_cast<int>(narrow.size());
  if (destination == nullptr || narrow.size() > static_cast<size_t>(destinationSize)) return 0;
  std::memcpy(destination, narrow.data(), narrow.size());
  return static_cast<int>(narrow.size());
}
