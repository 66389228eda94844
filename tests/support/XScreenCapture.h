// Reads a whole X screen back from the root window: the framebuffer as the
// server shows it, the same picture ImageMagick's import takes, without a
// process, a PNG encoding and a decoding per shot. Screen tests poll the
// screen ten times a second, so one image is kept from shot to shot and
// refilled in place: through a shared memory segment (MIT-SHM) where the
// server offers it, which spares the copy of every pixel through the
// socket, and through GetSubImage into the kept image where not.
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
  // when the server cannot be reached or gives no picture. *pixels is
  // resized to the screen, keeping its storage when it is already that size.
  bool Capture(const std::string& display, int* width, int* height, std::vector<COLORREF>* pixels);

  // Drops the kept image and the connection: call before the server stops.
  void Close();

  // Whether this build can read through shared memory (it found libXext's
  // MIT-SHM), and whether the kept image is filled that way.
  static bool SharedMemoryBuilt();
  bool SharedMemory() const { return shmInfo_ != nullptr; }

 private:
  bool KeepImage(int width, int height);
  bool Refill();
  void DropImage();

  void* connection_ = nullptr;  // Display*
  std::string display_;
  void* image_ = nullptr;    // XImage*, the screen's size
  void* shmInfo_ = nullptr;  // XShmSegmentInfo* of its shared segment, when it has one
};

}  // namespace kiv::test
