// The news titles from any reply bytes: at most 1024 titles, never a read
// past the bytes given (the text is handed over without its terminator).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lists/model/NewsTitles.h"
#include "tests/fuzz/FuzzSupport.h"

using kiv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> exact(new char[size ? size : 1]);
  for (size_t i = 0; i < size; ++i) exact[i] = static_cast<char>(data[i]);
  const auto titles = kiv::DecodeNewsTitles(exact.get(), size);
  Check(titles.size() <= static_cast<size_t>(kiv::kMaxNewsTitles));
  return 0;
}
