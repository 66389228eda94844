// A file mapped into memory, shared with the file: what the program's
// memory-mapped record tables stand on. Writes through the view reach the
// file when the system writes the pages back, at the latest on Flush.
//
// A file that is grown to the mapped size is grown with ftruncate, so the new
// part is a hole that reads as zeros and takes no disk space until a page is
// reserved or written: a table of 200 MB that holds ten records costs ten
// records' pages. Nothing ever writes zeros across a new mapping.
//
// A store into a hole needs a block the moment it is made, and a store
// through a mapping has no call that can fail: on a full disk the system
// ends the process with SIGBUS. So a writer first reserves the blocks of the
// part it will write (Reserve), and when the disk refuses them it turns the
// view into the session's own memory (KeepInMemory): the view keeps its
// address and the content of the part in use, and nothing written from then
// on reaches the file.
//
// Mapping names are the names the program gives its kernel mapping objects;
// they are kept for diagnostics and otherwise ignored: two objects sharing a
// file share it through the file itself.
//
// Threads: no lock of its own: its owner (a mapped table, the configuration
// store) guards it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kiv {

class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping();  // Close
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Exchanges everything, the open file and view included, with other: a
  // mapping made ready aside takes its owner's place at once.
  void Swap(FileMapping& other) noexcept;

  // Opens the file at the GBK path for reading and writing, creating it when
  // missing and createIfMissing is set, grows it to `size` bytes when it is
  // shorter (a longer file keeps its length) and maps the first `size` bytes
  // shared. A mapping already open is closed first. False on any failure,
  // with LastError() holding the errno and nothing left open. ownerOnly is
  // for a file that holds a secret: it is created 0600, and an existing one
  // loses every group and other bit when opened.
  bool Open(const std::string& gbkPath, const std::string& mappingName, size_t size, bool createIfMissing,
            bool ownerOnly = false);

  // Writes the dirty pages of [offset, offset + length) back to the file and
  // waits for it; length 0 means up to the end of the view. False when
  // nothing is mapped or msync fails.
  bool Flush(size_t offset = 0, size_t length = 0);

  // Unmaps the view and closes the file; nothing happens when closed.
  void Close();

  // Makes sure the file has disk blocks for [offset, offset + length) of the
  // view (whole pages, within the file's length), so that stores there
  // cannot fail: posix_fallocate. True at once when the view is kept in
  // memory. False, with LastError() holding the errno (ENOSPC on a full
  // disk), when the blocks could not be had; the view is unchanged.
  bool Reserve(size_t offset, size_t length);

  // Puts memory of this process's own in the view's place, at the same
  // address: the first `keep` bytes hold what the file holds (read, so no
  // block is needed), the rest zeros; stores never need a block, and
  // nothing written from now on reaches the file (Flush writes nothing and
  // succeeds). False, with LastError(), when nothing is mapped or the
  // system refuses; the view is then unchanged.
  bool KeepInMemory(size_t keep);
  bool InMemory() const { return inMemory_; }

  bool IsOpen() const { return view_ != nullptr; }
  unsigned char* Data() const { return view_; }
  size_t Size() const { return size_; }
  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }
  int LastError() const { return lastError_; }

 private:
  std::string path_;
  std::string name_;
  int fd_ = -1;
  unsigned char* view_ = nullptr;
  size_t size_ = 0;
  int lastError_ = 0;
  bool inMemory_ = false;
};

// A stand-in for a full disk: called with the file's path before each
// reservation (Reserve); a result other than 0 refuses the reservation with
// that errno. Tests make the disk run out with it; an empty function
// restores the plain reservations. Any thread.
using ReserveSeam = std::function<int(const std::string& path)>;
void SetReserveSeamForTesting(ReserveSeam seam);

}  // namespace kiv
