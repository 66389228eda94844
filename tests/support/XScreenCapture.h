// Reads a whole X screen back through Xlib's GetImage on the root window:
// the framebuffer as the server shows it, the same picture ImageMagick's
// import takes, without a process, a PNG encoding and a decoding per shot.
// Kept out of line so that Xlib's macros stay out of the test sources.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/ColorRef.h"

namespace kiv::test {

class XScreenCapture {
 public:
  XScreenCapture() = default;
  XScreenCapture(const XScreenCapture&) = delete;
  XScreenCapture& operator=(const XScreenCapture&) = delete;
  ~XScreenCapture() { Close(); }

  // Whether this build can read X screens itself (it was built with Xlib).
  static bool Supported();

  // The whole screen of `display` (":N"), connecting on first use; false
  // when the server cannot be reached or gives no picture.
  bool Capture(const std::string& display, int* width, int* height, std::vector<COLORREF>* pixels);

  // Drops the connection: call before the server stops.
  void Close();

 private:
  void* connection_ = nullptr;  // Display*
  std::string display_;
};

}  // namespace kiv::test
