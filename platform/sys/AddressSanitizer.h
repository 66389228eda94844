// Whether the build is instrumented by AddressSanitizer, as
// __SANITIZE_ADDRESS__ (GCC defines it; clang answers __has_feature), and
// then its interface, for the code that poisons memory of its own.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
