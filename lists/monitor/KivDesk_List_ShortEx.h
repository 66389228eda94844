// CKivDesk_List_ShortEx: the grid of the monitoring page, in one of two
// modes. The mode is the list's key (ListBase): choosing a mode sets the
// key, and a reply or cached rows of the other mode are late and dropped
// inside their fill (Late), neither shown nor written to any file.
//
//   mode 0  the newest intraday alerts of the whole market (20000035),
//           asked for every ten seconds while shown; each reply fills the
//           rows in the server's order and is kept in HQJK.data (u16 0,
//           then the reply), the key's cache file (UseCacheFile, CacheOf),
//           which the base reads and fills on a worker at the next start
//           and when the mode is chosen (LoadCache);
//   mode 1  the insider shareholding changes of the last 60 days, fetched
//           over HTTP on a worker thread (the UI thread never waits on the
//           network) that hands its records to the list by posting
//           WM_KIV_HOLDER_MARKS; they are kept in DJGYD.data
//           (InsiderChangeCache.h), read on a worker and shown again when
//           the mode is chosen, unless fetched records came first.
// Both files are written by the program's file writer, off the UI thread,
// and never with what was just read from them.
//
// A fetch that failed or ended without data is tried again after a second
// (WM_KIV_REQUEST_FAILED / ENDED set the timer to 1 s, and its tick sets the
// period back). What the list shows stays until new rows come. The
// institutional holdings and deal information modes (2 and 3) are never
// chosen; their records, should they arrive, are freed unread.
//
// Ownership: the monitoring page creates it and destroys the window before
// the object; the list owns the records it shows. Threads: OnReply on the
// network I/O thread for a reply, and on the base's worker for the cached
// alerts of HQJK.data, through a KivListFill; the insider records, fetched
// ones (WM_KIV_HOLDER_MARKS) and DJGYD.data's (the read's result, back from
// its worker) alike, fill the grid on the UI thread; everything else runs
// there too. The insider fetch's thread holds only the list's handle, the
// file reads the window's token.
#pragma once

#include <cstdint>
#include <memory>

#include "data/WorkerFetches.h"
#include "lists/common/ListBase.h"
#include "net/KivRWLock.h"
#include "platform/sys/Thread.h"
#include "requests/RequestWindows.h"

class CKivDesk_List_ShortEx : public kiv::ListBase, public kiv::KindListWindow {
 public:
  explicit CKivDesk_List_ShortEx(const kiv::ListServices& services);
  ~CKivDesk_List_ShortEx() override;

  BOOL CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // 0 alerts, 1 insider changes: the key and the columns of the mode, the
  // rows and the records of the other mode gone until the mode's own rows
  // come. Nothing when the mode is unchanged.
  void SetMode(int mode);
  int Mode() const { return Key(); }
  // The mode's cached rows, then a fetch, and the timer from now.
  void Refresh();

  // KindListWindow: the mode.
  int32_t ListKind() const override { return Key(); }
  HWND WindowHandle() const override { return ListBase::WindowHandle(); }
  kiv::CKivBlockingSocket& BlockingSocket() override { return ListBase::BlockingSocket(); }

  // Whether the insider fetch's worker still runs, and the worker (seen
  // from tests, which wait for it to end).
  bool HolderFetchRunning();
  CWinThreadPtr HolderFetchThread() const { return holderFetch_; }

 protected:
  // Alerts, asked in mode 0: a late reply (asked in the other mode) is
  // handled and dropped; false without the group or for alerts asked in
  // the insider mode; any other type is not the list's business (true).
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  void SetUpColumns() override;
  // Mode 0 keeps HQJK.data (the base's file); the other modes keep no pack.
  ListCache CacheOf(int32_t key) const override;
  void Request() override;
  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ColumnsOfMode(int mode);
  struct CachedHolders;
  void LoadModeCache();
  void LoadInsiderCache();
  void OnCachedHolders(std::unique_ptr<CachedHolders> cached);
  void StartHolderFetch();
  // Shows the records of mode 1; fetched ones (store) are also written to
  // DJGYD.data.
  void OnHolderRecords(std::unique_ptr<kiv::StringRecord15[]> records, int count, bool store);
  std::string InsiderCachePath() const;

  // The insider changes shown (mode 1); replaced on the UI thread in a
  // fill that holds the list's lock.
  CKivRWLock lock_;
  std::unique_ptr<kiv::StringRecord15[]> records_ KIV_GUARDED_BY(lock_);
  int recordCount_ KIV_GUARDED_BY(lock_) = 0;
  CWinThreadPtr holderFetch_;  // the insider worker, until it is seen to have ended (UI thread)
  uint64_t holderFills_ = 0;   // fills of fetched insider records (UI thread)
};
