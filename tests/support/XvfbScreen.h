// The real screen for window tests: a private Xvfb server, the SDL display
// installed on it, and screenshots read back from the X server as it shows
// the screen: the root window's image through Xlib (XScreenCapture.h), or
// ImageMagick's import where the tests were built without Xlib. (xwd
// rebuilds the picture window by window when windows use other visuals than
// the root, as SDL's do, and then draws a shaped window as its whole
// bounding box.) Every window is tested headlessly; each page is also shown once
// here, so that what the SDL display presents is checked too.
//
//   class MyPageScreenTest : public WindowTest {
//    protected:
//     void TearDown() override {
//       screen_.Close();  // the SDL display goes before its X server
//       WindowTest::TearDown();
//     }
//     XvfbScreen screen_;
//   };
//
//   TEST_F(MyPageScreenTest, ShowsItsRows) {
//     if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
//     ASSERT_TRUE(screen_.Open(800, 600));
//     ...create and show the window...
//     Screenshot shot;
//     auto showsRow = [](const Screenshot& s) { return s.Pixel(10, 10) == kRowColour; };
//     EXPECT_TRUE(screen_.ShootUntil(showsRow, &shot));
//   }
//
// The X server draws asynchronously: ShootUntil pumps the window system and
// takes screenshots until the picture shows what the test waits for, within
// a generous bound, and hands back the last one for the checks that follow.
//
// Runs on the UI thread (the test's own). Needs Xvfb, and Xlib or
// ImageMagick's import (xvfb, imagemagick); a test skips only when they are
// missing.
#pragma once

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend/SdlDisplay.h"
#include "platform/core/Display.h"
#include "platform/core/MessageLoop.h"
#include "tests/support/XScreenCapture.h"

namespace kiv::test {

// Whether an executable of this name is on PATH.
inline bool ProgramInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Two colours less than 8 apart in every channel: a colour as anti-aliased
// text or a blend leaves it near the one drawn.
inline bool NearColour(COLORREF a, COLORREF b) {
  const auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(GetRValue(a), GetRValue(b)) < 8 && d(GetGValue(a), GetGValue(b)) < 8 && d(GetBValue(a), GetBValue(b)) < 8;
}

// The X screen as one picture: opaque RGB pixels, row by row.
class Screenshot {
 public:
  // Reads a PNG file; false when it cannot.
  bool Load(const std::string& pngPath) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(pngPath.c_str());
    const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
      cairo_surface_flush(s);
      width_ = cairo_image_surface_get_width(s);
      height_ = cairo_image_surface_get_height(s);
      const int stride = cairo_image_surface_get_stride(s);
      const uint8_t* data = cairo_image_surface_get_data(s);
      pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
      for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
          const uint8_t* p = data + y * stride + x * 4;
          pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
              RGB(p[2], p[1], p[0]);
        }
      }
    }
    cairo_surface_destroy(s);
    return ok;
  }
  // Takes a picture read some other way: width x height pixels, row by row.
  void Assign(int width, int height, std::vector<COLORREF> pixels) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
  }
  // Hands over the pixels' storage for the next picture to be read into,
  // leaving this one empty: polling the screen then allocates no new
  // screen-sized buffer per shot.
  std::vector<COLORREF> TakePixels() {
    width_ = height_ = 0;
    return std::move(pixels_);
  }
  // Writes the picture as a PNG file; false when it cannot.
  bool WritePng(const std::string& pngPath) const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const COLORREF c = Pixel(x, y);
        uint8_t* p = data + y * stride + x * 4;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        p[3] = 0xFF;
      }
    }
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // CLR_INVALID outside the picture.
  COLORREF Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }
  // The pixels of a rectangle near `colour` (NearColour), and those unlike it.
  int CountNear(const RECT& r, COLORREF colour) const {
    int found = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) found += NearColour(Pixel(x, y), colour) ? 1 : 0;
    }
    return found;
  }
  int CountUnlike(const RECT& r, COLORREF colour) const {
    return (r.right - r.left) * (r.bottom - r.top) - CountNear(r, colour);
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
};

// An Xvfb on a display number of its own choosing (-displayfd), stopped
// when this object goes. Its keyboard does not repeat (-r): the tests give
// a key's press and release as two requests (xdotool, XTEST), and on a busy
// machine the release can come later than the server's repeat delay (660
// ms), which would type the key again and again as a key held down does.
class XvfbServer {
 public:
  // How long a server may take to name its display. Starting one runs the
  // keymap compiler and costs over a second of a core: many started at once
  // on a few busy cores take tens of seconds, so the bound is only against a
  // server that hangs. One that ends before naming its display is known at
  // once (its end of the pipe closes).
  static constexpr std::chrono::seconds kStartBound{180};

  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() {
    Stop();
    if (log_ >= 0) close(log_);
  }

  // Starts the server and waits until it names its display, which it does
  // once it accepts clients; false (and Failure() says why) when it ends
  // first or takes longer than kStartBound.
  bool Start(int width, int height) {
    failure_.clear();
    // Close-on-exec, so that no other child forked meanwhile keeps the
    // write end open (the server's end closing is how its failure shows).
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Fail("no pipe");
    // The server's messages, read back when it fails; unlinked at once.
    if (log_ < 0) {
      std::string path = (std::filesystem::temp_directory_path() / "kiv-xvfb-XXXXXX").string();
      log_ = mkostemp(path.data(), O_CLOEXEC);
      if (log_ >= 0) unlink(path.c_str());
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Spawned, not forked: a fork copies the page tables of this whole
    // process (under AddressSanitizer, hundreds of megabytes with their
    // shadow) and makes every page it writes afterwards fault once more.
    // The write end goes to descriptor 3 in the server (by way of one above
    // every descriptor the child is given, so that the last dup is between
    // two descriptors and clears close-on-exec), and the server keeps no
    // other: one the test holds open without close-on-exec (a death test's
    // pipe) would stay open as long as the server, which outlives a child
    // process that ends without stopping it.
    const int serverEnd = 3;
    const int spare = std::max({serverEnd + 1, fds[1] + 1, log_ + 1});
    const std::string fd = std::to_string(serverEnd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], spare);
    if (log_ >= 0) {
      posix_spawn_file_actions_adddup2(&actions, log_, 2);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, spare, serverEnd);
    posix_spawn_file_actions_addclosefrom_np(&actions, serverEnd + 1);
    // Without GLX: the SDL display presents through plain X images, and the
    // extension's OpenGL renderer (Mesa, LLVM) doubled the server's start.
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-br",        "-r",  "-screen", "0",
                          screen.c_str(), "-nolisten",  "tcp",      "-extension", "GLX", nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      return Fail(std::string("Xvfb could not be started: ") + std::strerror(spawned));
    }
    pid_ = pid;
    std::string number;
    bool named = false;
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fds[0], POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char c;
      const ssize_t n = read(fds[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1) break;  // the server ended (or closed its end) first
      if (c == '\n') {
        named = true;
        break;
      }
      number += c;
    }
    close(fds[0]);
    if (named && !number.empty()) {
      display_ = ":" + number;
      return true;
    }
    int status = 0;
    std::string why;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      why = WIFEXITED(status) ? "Xvfb exited with status " + std::to_string(WEXITSTATUS(status))
                              : "Xvfb ended by signal " + std::to_string(WTERMSIG(status));
    } else {
      why = "Xvfb named no display within " + std::to_string(kStartBound.count()) + " s";
      Stop();
    }
    return Fail(why + "; it said:\n" + LogTail());
  }
  // Why the last Start failed.
  const std::string& Failure() const { return failure_; }
  // Xvfb has been seen to take the TERM and go on sleeping in its wait for
  // clients, whose time-out is ten minutes, before it ends: a server that
  // has not ended after a generous while is killed.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    pid_ = -1;
  }
  // ":N" once started.
  const std::string& Display() const { return display_; }

 private:
  bool Fail(std::string why) {
    failure_ = std::move(why);
    return false;
  }
  // The end of what the server wrote to its standard error.
  std::string LogTail() const {
    if (log_ < 0) return std::string();
    const off_t size = lseek(log_, 0, SEEK_END);
    const off_t from = size > 2000 ? size - 2000 : 0;
    std::string text(static_cast<size_t>(size - from), '\0');
    const ssize_t n = pread(log_, text.data(), text.size(), from);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
  }

  pid_t pid_ = -1;
  int log_ = -1;  // the server's standard error
  std::string display_;
  std::string failure_;
};

// The fixture piece: Xvfb plus the SDL display on it, for one test.
class XvfbScreen {
 public:
  static constexpr const char* kMissing = "Xvfb or ImageMagick's import is not installed";

  XvfbScreen() = default;
  XvfbScreen(const XvfbScreen&) = delete;
  XvfbScreen& operator=(const XvfbScreen&) = delete;
  ~XvfbScreen() { Close(); }

  // Whether this machine can run the screen tests at all.
  static bool Available() { return ProgramInPath("Xvfb") && (XScreenCapture::Supported() || ProgramInPath("import")); }

  // Starts a private X server of the given size and installs the SDL
  // display on it. Call it on the UI thread while no window exists.
  bool Open(int width, int height) {
    if (!server_.Start(width, height)) {
      ADD_FAILURE() << "Xvfb did not start: " << server_.Failure();
      return false;
    }
    if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old;
    setenv("DISPLAY", server_.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::unique_ptr<SdlDisplay> sdl = SdlDisplay::Open();
    if (!sdl) {
      ADD_FAILURE() << "SDL could not open " << server_.Display();
      return false;
    }
    SetDisplay(std::move(sdl));
    open_ = true;
    return true;
  }

  // Destroys every window, closes the SDL display (a fresh headless one
  // takes its place) and then stops the server. Safe to call twice.
  void Close() {
    if (open_) ResetWindowSystemForTesting();
    open_ = false;
    capture_.Close();
    server_.Stop();
    if (oldDisplay_) {
      setenv("DISPLAY", oldDisplay_->c_str(), 1);
      oldDisplay_.reset();
    }
  }

  const std::string& Display() const { return server_.Display(); }
  // Whether shots are read through shared memory (see XScreenCapture.h).
  bool SharedMemoryCapture() const { return capture_.SharedMemory(); }

  // Reads the whole X screen back into *shot (reusing its storage); false,
  // with *shot empty, when that fails. With
  // KIV_KEEP_SNAPSHOTS set each picture is also kept in the test's scratch
  // folder as <name>.<pid>.png (the last of a name stays).
  bool Shoot(Screenshot* shot, const std::string& name = "xvfb-screen") {
    if (!XScreenCapture::Supported()) return ShootThroughImport(shot, name);
    int width = 0, height = 0;
    std::vector<COLORREF> pixels = shot->TakePixels();
    if (!capture_.Capture(Display(), &width, &height, &pixels)) return false;
    shot->Assign(width, height, std::move(pixels));
    if (std::getenv("KIV_KEEP_SNAPSHOTS")) shot->WritePng(SnapshotPath(name));
    return true;
  }

  // The same picture as ImageMagick's import takes it.
  bool ShootThroughImport(Screenshot* shot, const std::string& name = "xvfb-screen") {
    const std::string png = SnapshotPath(name);
    const std::string capture = "import -display " + Display() + " -window root png:" + png;
    const bool taken = std::system(capture.c_str()) == 0 && shot->Load(png);
    if (!std::getenv("KIV_KEEP_SNAPSHOTS")) std::remove(png.c_str());
    return taken;
  }

  // Pumps the window system (so the SDL display presents) and shoots until
  // shows(picture) holds; the last picture is left in *shot either way.
  // Fails when it never held within a minute (generous for a sanitizer
  // build on two busy cores, where one screenshot alone can take seconds):
  // the last picture is then kept as <name>.<pid>.png in the tests' scratch
  // folder (KIV_TEST_TMP), and the failure names it.
  ::testing::AssertionResult ShootUntil(const std::function<bool(const Screenshot&)>& shows, Screenshot* shot,
                                        const std::string& name = "xvfb-screen") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool taken = false;
    while (std::chrono::steady_clock::now() < deadline) {
      PumpPendingMessages();
      if (!Shoot(shot, name)) return ::testing::AssertionFailure() << "no screenshot of " << Display();
      taken = true;
      if (shows(*shot)) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!taken) return ::testing::AssertionFailure() << "no time left for a screenshot of " << name;
    const std::string png = SnapshotPath(name);
    if (!shot->WritePng(png)) {
      return ::testing::AssertionFailure() << name << " never showed; its last picture was not kept";
    }
    return ::testing::AssertionFailure() << name << " never showed within a minute; the last picture: " << png;
  }

 private:
  static std::string SnapshotPath(const std::string& name) {
    const char* tmp = std::getenv("KIV_TEST_TMP");
    const std::filesystem::path folder = tmp && *tmp ? tmp : "/tmp";
    std::filesystem::create_directories(folder);
    return (folder / (name + "." + std::to_string(getpid()) + ".png")).string();
  }

  XvfbServer server_;
  XScreenCapture capture_;
  bool open_ = false;
  std::optional<std::string> oldDisplay_;
};

}  // namespace kiv::test
