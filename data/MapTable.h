// The common mechanism of the memory-mapped record tables: one file under
// Data/Pstock per table, mapped whole, holding the latest record of each
// stock so that a pane shows the last known figures at once and across runs.
//
// File layout (little-endian):
//
//   offset  size  field
//   0       4     version, uint32, must be 1
//   4       4     record count, uint32 (records in use)
//   8       4     capacity, uint32 (10000 for every file the program creates)
//   12      ...   records back to back; in the tables whose key lies at the
//                 end of the record (first record offset = record size) the
//                 records start at the record size instead, and one record
//                 fewer fits
//
// The capacity is the same fixed 10000 for every table; a file that claims
// another is damaged. The file is exactly capacity x record size + 12 bytes
// long. A new file is sized with ftruncate, so its untouched records cost no
// disk space; the blocks of the header and of the records in use are
// reserved when the table is opened, and those of each new record before it
// is handed out, so that no store into the mapping meets a full disk (which
// would end the program with SIGBUS). When the disk refuses them the table
// is kept in this process's memory for the rest of the session (the file
// keeps what it held; a file made just then is removed) and the disk is
// reported full, once (platform/sys/DiskFull.h).
//
// The index maps each key (a whole StockId word, compared as signed) to its
// record number. Index, header count and records are guarded by the table's
// own lock: a reader never sees a half-written record, and two writers never
// claim the same slot. Nothing removes a record: the count only grows.
//
// A load does its file work (open, check, map, reserve, index) without the
// table's lock and takes the lock only to put the ready mapping in place, so
// that it may run on a worker while other threads use the table. A pane
// opens a table that way (BeginOpen on its own thread, LoadIfClosed on a
// worker, EndOpen there): while such an open is under way the records put
// are held aside in memory, found by the table's readers, and written into
// the table once it is open, over what the file held for their keys.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/FileMapping.h"
#include "platform/sys/ThreadSafety.h"

// The 12-byte header at the start of every table file.
struct MapFileHeader {
  uint32_t version;
  uint32_t count;
  uint32_t capacity;
};
static_assert(sizeof(MapFileHeader) == 12, "MapFileHeader is 12 bytes");

constexpr uint32_t kMapFileVersion = 1;
constexpr uint32_t kMapFileCapacity = 10000;

// The table file's path: <data folder>/Pstock/<file name>; the folder is made.
std::string MapTablePath(const char* fileName);

class MapTable {
 public:
  // recordSize bytes per record; the first record at firstRecordOffset (12,
  // or the record size); the key word at keyOffset inside a record.
  MapTable(size_t recordSize, size_t firstRecordOffset, size_t keyOffset);
  virtual ~MapTable();  // waits for the opens under way, then closes
  MapTable(const MapTable&) = delete;
  MapTable& operator=(const MapTable&) = delete;

  // Opens the table file, creating it when missing. 1 when the table is
  // open; 0 when the file was damaged (wrong version, a capacity other than
  // kMapFileCapacity, count beyond capacity, size not matching the header:
  // it is deleted, and the next Load creates it empty), or when it could not
  // be opened, made or mapped (it is kept).
  virtual int Load(const std::string& gbkPath, const std::string& mappingName);
  // Flushes the whole view, unmaps and closes; empties the index.
  void Close();

  // An open on a worker: BeginOpen marks it under way (the records put
  // until the table opens are held aside); LoadIfClosed, on the worker,
  // loads the table unless it is open already (loads of one table run one
  // at a time); EndOpen ends the mark, and the records held aside go when
  // no open is under way and the table is still closed. Any thread.
  void BeginOpen();
  int LoadIfClosed(const std::string& gbkPath, const std::string& mappingName);
  void EndOpen();
  // Waits until every open begun has ended: the owner calls it before it
  // destroys the table (a derived table before its own members go), since
  // a worker's open uses the table until its EndOpen.
  void WaitForOpens();

  bool IsOpen() const;
  uint32_t GetCount() const;  // records in use; 0 when closed
  // How many records fit in the file (capacity, or one less when records
  // start at the record size).
  uint32_t GetLimit() const;

 protected:
  // Replaces the file with an empty one before opening it: for tables that
  // hold only what the current run put.
  int LoadFresh(const std::string& gbkPath, const std::string& mappingName);
  // True for a table that starts each load from an empty file (LoadFresh).
  virtual bool StartsEmpty() const { return false; }

  // For the derived tables' operations, with lock_ held.
  unsigned char* FindLocked(int32_t key) KIV_REQUIRES(lock_);
  // The record of key, appended and indexed when absent; null when the table
  // is full or closed. While an open is under way and the table is closed,
  // both work on the records held aside.
  unsigned char* FindOrAddLocked(int32_t key) KIV_REQUIRES(lock_);

  mutable kiv::Mutex lock_;

 private:
  // With loadLock_ held (lock_ not).
  int LoadHeld(const std::string& gbkPath, const std::string& mappingName, bool fresh) KIV_REQUIRES(loadLock_);
  int Open(const std::string& gbkPath, const std::string& mappingName, bool create, uint32_t capacity)
      KIV_REQUIRES(loadLock_);
  // Reserves the blocks of [offset, offset + length) of mapping's view. When
  // the disk refuses them the table is kept in memory for the session, with
  // the first inUse bytes of the file in it (false, still open, the disk
  // reported full once) or, when that fails too, closed (false, closed).
  static bool Reserve(kiv::FileMapping& mapping, const std::string& gbkPath, size_t offset, size_t length,
                      size_t inUse);
  // Writes the records held aside into the open table.
  void TakeHeldAsideLocked() KIV_REQUIRES(lock_);
  unsigned char* RecordAt(uint32_t number) const KIV_REQUIRES(lock_);
  MapFileHeader ReadHeaderLocked() const KIV_REQUIRES(lock_);
  void WriteCountLocked(uint32_t count) KIV_REQUIRES(lock_);
  void CloseLocked() KIV_REQUIRES(lock_);

  const size_t recordSize_;
  const size_t firstRecordOffset_;
  const size_t keyOffset_;
  kiv::Mutex loadLock_;  // taken before lock_, never after it
  std::string path_ KIV_GUARDED_BY(lock_);
  kiv::FileMapping mapping_ KIV_GUARDED_BY(lock_);
  uint32_t limit_ KIV_GUARDED_BY(lock_) = 0;
  std::map<int32_t, uint32_t> index_ KIV_GUARDED_BY(lock_);  // key -> record number
  int opensUnderWay_ KIV_GUARDED_BY(lock_) = 0;
  std::condition_variable opensEnded_;  // with lock_: opensUnderWay_ fell to 0
  std::map<int32_t, std::vector<unsigned char>> heldAside_ KIV_GUARDED_BY(lock_);  // key -> record
};
