#include "tests/support/XScreenCapture.h"

#ifdef KIV_TEST_XLIB
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace kiv::test {

#ifdef KIV_TEST_XLIB

namespace {

// The shift that brings a channel mask's lowest bit to bit 0.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A channel of the pixel scaled to 0..255, whatever the mask's width.
unsigned ChannelOf(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const unsigned long value = (pixel & mask) >> ShiftOf(mask);
  const unsigned long top = mask >> ShiftOf(mask);
  return static_cast<unsigned>(value * 255 / top);
}

}  // namespace

bool XScreenCapture::Supported() { return true; }

bool XScreenCapture::Capture(const std::string& display, int* width, int* height, std::vector<COLORREF>* pixels) {
  if (connection_ && display != display_) Close();
  if (!connection_) {
    connection_ = XOpenDisplay(display.c_str());
    if (!connection_) return false;
    display_ = display;
  }
  auto* x = static_cast<::Display*>(connection_);
  const int screen = DefaultScreen(x);
  const int w = DisplayWidth(x, screen), h = DisplayHeight(x, screen);
  XImage* image =
      XGetImage(x, RootWindow(x, screen), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  pixels->resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const bool plain32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < h; ++y) {
    COLORREF* out = pixels->data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (plain32) {
      const auto* row =
          reinterpret_cast<const unsigned char*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
      // 0x00RRGGBB in memory order B, G, R, X becomes COLORREF's 0x00BBGGRR.
      for (int i = 0; i < w; ++i, row += 4) {
        out[i] = static_cast<COLORREF>(row[2]) | (static_cast<COLORREF>(row[1]) << 8) |
                 (static_cast<COLORREF>(row[0]) << 16);
      }
    } else {
      for (int i = 0; i < w; ++i) {
        const unsigned long p = XGetPixel(image, i, y);
        out[i] = RGB(ChannelOf(p, image->red_mask), ChannelOf(p, image->green_mask), ChannelOf(p, image->blue_mask));
      }
    }
  }
  XDestroyImage(image);
  *width = w;
  *height = h;
  return true;
}

void XScreenCapture::Close() {
  if (connection_) XCloseDisplay(static_cast<::Display*>(connection_));
  connection_ = nullptr;
  display_.clear();
}

#else

bool XScreenCapture::Supported() { return false; }
bool XScreenCapture::Capture(const std::string&, int*, int*, std::vector<COLORREF>*) { return false; }
void XScreenCapture::Close() {}

#endif

}  // namespace kiv::test
