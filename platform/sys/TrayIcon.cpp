/*
 * Keeps a process-wide table of tray icons keyed by window and id, which Shell_NotifyIconA adds
 * to, changes and removes from. TrayIconEvent maps a mouse event on a known icon to that icon's
 * callback message and hands it to the sink. Every callback is copied out under the single mutex
 * and called after the mutex is released. A callback may therefore call these functions again
 * without deadlock.
 */
#include "platform/sys/TrayIcon.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/sys/ThreadSafety.h"

namespace kiv {

namespace {

struct TrayState {
  Mutex mutex;
  std::vector<TrayIconRecord> icons KIV_GUARDED_BY(mutex);
  TrayMessageSink sink KIV_GUARDED_BY(mutex);
  TrayPresenter presenter KIV_GUARDED_BY(mutex);
  std::function<void(DWORD, const TrayIconRecord&)> observer KIV_GUARDED_BY(mutex);
};

TrayState& State() {
  static TrayState* state = new TrayState;  // lives to the very end of the process
  return *state;
}

// Outside the mutex: a single flag needs no lock of its own.
std::atomic<bool> gHasTray{false};

std::vector<TrayIconRecord>::iterator FindIcon(std::vector<TrayIconRecord>& icons, HWND window, UINT id) {
  return std::find_if(icons.begin(), icons.end(),
                      [&](const TrayIconRecord& r) { return r.window == window && r.id == id; });
}

// Only fields whose flag is set change. A NIM_MODIFY with uFlags 0 changes nothing, yet it is
// still reported.
void Apply(const NOTIFYICONDATAA& data, TrayIconRecord* record) {
  if (data.uFlags & NIF_MESSAGE) record->callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) record->icon = data.hIcon;
  // The tip buffer may arrive without its terminator; it never reads past.
  if (data.uFlags & NIF_TIP) record->tip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip));
}

}  // namespace

// A copy, so the caller walks it without the lock.
std::vector<TrayIconRecord> TrayIcons() {
  MutexLock lock(State().mutex);
  return State().icons;
}

bool DisplayHasTray() { return gHasTray.load(); }
void SetDisplayHasTray(bool hasTray) { gHasTray.store(hasTray); }

void SetTrayMessageSink(TrayMessageSink sink) {
  MutexLock lock(State().mutex);
  State().sink = std::move(sink);
}

bool TrayIconEvent(HWND window, UINT id, UINT mouseMessage) {
  TrayMessageSink sink;
  UINT message = 0;
  {
    MutexLock lock(State().mutex);
    auto it = FindIcon(State().icons, window, id);
    // False for an unknown icon, for an icon never given NIF_MESSAGE, or when no sink is set. For
    // example, an icon added with message M forwards a click as sink(window, M, id, click).
    if (it == State().icons.end() || it->callbackMessage == 0 || !State().sink) return false;
    sink = State().sink;
    message = it->callbackMessage;
  }
  sink(window, message, static_cast<WPARAM>(id), static_cast<LPARAM>(mouseMessage));
  return true;
}

void SetTrayPresenter(TrayPresenter presenter) {
  MutexLock lock(State().mutex);
  State().presenter = std::move(presenter);
}

void SetTrayObserverForTesting(std::function<void(DWORD, const TrayIconRecord&)> observer) {
  MutexLock lock(State().mutex);
  State().observer = std::move(observer);
}

// The display's tray flag is left as it is.
void ResetTrayForTesting() {
  MutexLock lock(State().mutex);
  State().icons.clear();
  State().sink = nullptr;
  State().presenter = nullptr;
  State().observer = nullptr;
}

}  // namespace kiv

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
  using namespace kiv;
  if (!data) return FALSE;
  TrayIconRecord changed;
  TrayPresenter presenter;
  std::function<void(DWORD, const TrayIconRecord&)> observer;
  {
    MutexLock lock(State().mutex);
    auto& icons = State().icons;
    auto it = FindIcon(icons, data->hWnd, data->uID);
    switch (message) {
      case NIM_ADD:
        // A duplicate add fails with nothing changed or reported, so each window-id pair appears
        // at most once.
        if (it != icons.end()) return FALSE;
        changed.window = data->hWnd;
        changed.id = data->uID;
        Apply(*data, &changed);
        icons.push_back(changed);
        break;
      case NIM_MODIFY:
        if (it == icons.end()) return FALSE;
        Apply(*data, &*it);
        changed = *it;
        break;
      case NIM_DELETE:
        if (it == icons.end()) return FALSE;
        // Copied before erase invalidates the iterator; the presenter then sees the removed
        // record.
        changed = *it;
        icons.erase(it);
        break;
      // An unknown message fails before anything is reported.
      default: return FALSE;
    }
    presenter = State().presenter;
    observer = State().observer;
  }
  // The presenter runs first, then the observer, both outside the lock.
  if (presenter) presenter(message, changed);
  if (observer) observer(message, changed);
  return TRUE;
}
