/*
 * Reads a whole X screen into COLORREF pixels, keeping one XImage of the screen's size from
 * capture to capture. Capture opens the connection on first use, or reopens it when another
 * display is named. It drops the kept image when the screen's size no longer matches, and
 * KeepImage then makes a new one. Refill fills the kept image again, except for an image XGetImage
 * has just made and filled. KeepImage tries an MIT-SHM segment first and falls back to XGetImage,
 * and DropImage detaches that segment before it destroys the image.
 */
#include "tests/support/XScreenCapture.h"

#ifdef KIV_TEST_XLIB
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef KIV_TEST_XSHM
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/extensions/XShm.h>
#endif
#endif

namespace kiv::test {

#ifdef KIV_TEST_XLIB

namespace {

// The shift that brings a channel mask's lowest bit to bit 0.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  // Testing mask first keeps a zero mask from looping forever; it then yields shift 0.
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A channel of the pixel scaled to 0..255, whatever the mask's width.
unsigned ChannelOf(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  // For a 5-bit mask 0xF800, the shift is 11 and top is 31: a value of 31 gives 255, and 16 gives
  // 16*255/31 = 131.
  const unsigned long value = (pixel & mask) >> ShiftOf(mask);
  const unsigned long top = mask >> ShiftOf(mask);
  return static_cast<unsigned>(value * 255 / top);
}

#ifdef KIV_TEST_XSHM
// Whether the server refused the segment: XShmAttach's error arrives
// asynchronously, and Xlib's default handler would end the process.
bool g_attachRefused = false;
int NoteAttachError(::Display*, XErrorEvent*) {
  g_attachRefused = true;
  return 0;
}
#endif

}  // namespace

bool XScreenCapture::Supported() { return true; }

bool XScreenCapture::SharedMemoryBuilt() {
#ifdef KIV_TEST_XSHM
  return true;
#else
  return false;
#endif
}

// A fresh image of the screen's size, in shared memory where the server
// takes a segment of this process's; false when none could be had.
bool XScreenCapture::KeepImage(int width, int height) {
  auto* x = static_cast<::Display*>(connection_);
  const int screen = DefaultScreen(x);
#ifdef KIV_TEST_XSHM
  if (XShmQueryExtension(x)) {
    auto* info = new XShmSegmentInfo{};
    XImage* image =
        XShmCreateImage(x, DefaultVisual(x, screen), static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap, nullptr,
                        info, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image) {
      info->shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height),
                           IPC_CREAT | 0600);
      // A failed shmget is turned into shmat's failure value, so one test covers both.
      void* address = info->shmid >= 0 ? shmat(info->shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (address != reinterpret_cast<void*>(-1)) {
        info->shmaddr = image->data = static_cast<char*>(address);
        info->readOnly = False;
        // Flushes the errors of earlier requests first, so they reach the previous handler and are
        // not taken for the attach's refusal.
        XSync(x, False);
        g_attachRefused = false;
        auto* previous = XSetErrorHandler(NoteAttachError);
        // XShmAttach returning true only queues the request; the XSync makes the server answer, so
        // any refusal has reached NoteAttachError before the flag is read.
        const bool attached = XShmAttach(x, info) && (XSync(x, False), !g_attachRefused);
        XSetErrorHandler(previous);
        // The segment goes with the last process detached from it, however
        // this one ends.
        shmctl(info->shmid, IPC_RMID, nullptr);
        if (attached) {
          image_ = image;
          shmInfo_ = info;
          return true;
        }
        shmdt(address);
      } else if (info->shmid >= 0) {
        shmctl(info->shmid, IPC_RMID, nullptr);
      }
      // The segment's memory is not the image's to free, so data is cleared before XDestroyImage
      // frees the image and whatever data it points at.
      image->data = nullptr;
      XDestroyImage(image);
    }
    delete info;
  }
#endif
  image_ = XGetImage(x, RootWindow(x, screen), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                     AllPlanes, ZPixmap);
  return image_ != nullptr;
}

// Reads the screen into the kept image again.
bool XScreenCapture::Refill() {
  auto* x = static_cast<::Display*>(connection_);
  auto* image = static_cast<XImage*>(image_);
  const Window root = RootWindow(x, DefaultScreen(x));
#ifdef KIV_TEST_XSHM
  // The server writes straight into the attached segment that image->data points at.
  if (shmInfo_) return XShmGetImage(x, root, image, 0, 0, AllPlanes);
#endif
  return XGetSubImage(x, root, 0, 0, static_cast<unsigned>(image->width), static_cast<unsigned>(image->height),
                      AllPlanes, ZPixmap, image, 0, 0) != nullptr;
}

void XScreenCapture::DropImage() {
  auto* image = static_cast<XImage*>(image_);
  if (!image) return;
#ifdef KIV_TEST_XSHM
  if (auto* info = static_cast<XShmSegmentInfo*>(shmInfo_)) {
    // The server detaches, and XSync waits for it, before this process unmaps the segment it may
    // still be writing.
    XShmDetach(static_cast<::Display*>(connection_), info);
    XSync(static_cast<::Display*>(connection_), False);
    shmdt(info->shmaddr);
    image->data = nullptr;
    delete info;
    shmInfo_ = nullptr;
  }
#endif
  XDestroyImage(image);
  image_ = nullptr;
}

bool XScreenCapture::Capture(const std::string& display, int* width, int* height, std::vector<COLORREF>* pixels) {
  // A connection to another display cannot serve this one; Close also drops the image tied to it.
  if (connection_ && display != display_) Close();
  if (!connection_) {
    connection_ = XOpenDisplay(display.c_str());
    if (!connection_) return false;
    display_ = display;
  }
  auto* x = static_cast<::Display*>(connection_);
  const int screen = DefaultScreen(x);
  const int w = DisplayWidth(x, screen), h = DisplayHeight(x, screen);
  // A resized screen would overrun or underfill the kept image, so a new one of the current size
  // is made.
  if (image_ && (static_cast<XImage*>(image_)->width != w || static_cast<XImage*>(image_)->height != h)) DropImage();
  // An image made without shared memory is filled as it is made.
  const bool fresh = !image_;
  if (!image_ && !KeepImage(w, h)) return false;
  // Takes a new picture when the image was kept from an earlier shot, or was made in shared memory
  // (created empty); an image XGetImage has just made already holds the screen.
  if ((!fresh || shmInfo_) && !Refill()) return false;
  const XImage* image = static_cast<const XImage*>(image_);
  pixels->resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  // This is the common 24-bit TrueColor layout, read straight from memory; any other layout goes
  // through XGetPixel and the masks.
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
        const unsigned long p = XGetPixel(const_cast<XImage*>(image), i, y);
        out[i] = RGB(ChannelOf(p, image->red_mask), ChannelOf(p, image->green_mask), ChannelOf(p, image->blue_mask));
      }
    }
  }
  *width = w;
  *height = h;
  return true;
}

void XScreenCapture::Close() {
  DropImage();
  if (connection_) XCloseDisplay(static_cast<::Display*>(connection_));
  connection_ = nullptr;
  display_.clear();
}

#else

// Without Xlib every capture reports failure, so XvfbScreen takes its pictures through
// ImageMagick's import instead.
bool XScreenCapture::Supported() { return false; }
bool XScreenCapture::SharedMemoryBuilt() { return false; }
bool XScreenCapture::Capture(const std::string&, int*, int*, std::vector<COLORREF>*) { return false; }
void XScreenCapture::Close() {}
bool XScreenCapture::KeepImage(int, int) { return false; }
bool XScreenCapture::Refill() { return false; }
void XScreenCapture::DropImage() {}

#endif

}  // namespace kiv::test
