/*
 * Serves a folder of update files over HTTP and records each request. Answer turns a request's raw
 * path into a clean folder path with FolderPath. Under the mutex it counts the request and copies
 * the root and that path's switch. It then decides between the switch's own bytes, a package list
 * built afresh from the folder and manifest, a made-up config.ini, or the file itself, and applies
 * the switch's delay, cut and length changes last. Setters and counters share the mutex with
 * Answer, so tests can change switches while requests run.
 */
#include "tools/standin/serve/UpdateFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/CodePage.h"
#include "updater/format/PackageList.h"

namespace kiv::standin {

namespace fs = std::filesystem;

namespace {

// A served file is read whole; the programs of an installation are far
// smaller than this.
constexpr size_t kMaxServedFileBytes = size_t(256) << 20;

// The path below /update/ as the folder names it: decoded, GBK to UTF-8,
// repeated '/' collapsed; empty when it would leave the folder.
std::string FolderPath(const std::string& rawPath) {
  // sizeof counts the array's terminating NUL, so it is 8: this drops "/update" and the '/' after
  // it. Example: "/update/plugins//x/a.dll?v=1" becomes "plugins/x/a.dll".
  std::string path = rawPath.substr(std::min(rawPath.size(), sizeof kUpdatePath));
  // The query is cut off before decoding, so an encoded '?' (%3F) stays part of the name.
  const size_t query = path.find('?');
  if (query != std::string::npos) path.resize(query);
  path = GbkToUtf8(PercentDecode(path, false));
  std::string clean;
  std::istringstream steps(path);
  for (std::string step; std::getline(steps, step, '/');) {
    // Empty steps come from leading, trailing or repeated '/' and are dropped.
    if (step.empty()) continue;
    // Any "." or ".." step, or a backslash anywhere, rejects the whole path. Answer answers the
    // empty result with 404, though the request is still counted under "".
    if (step == "." || step == ".." || step.find('\\') != std::string::npos) return std::string();
    if (!clean.empty()) clean += '/';
    clean += step;
  }
  return clean;
}

HttpResponse Status(int status) {
  HttpResponse response;
  response.status = status;
  // Every status other than 500 (404 included) gets the short "not found" text with no content
  // type set.
  if (status == 500) {
    // A page long enough that no length floor alone can take it for a failure.
    response.contentType = "text/html; charset=utf-8";
    response.body =
        "<html><head><title>500 Internal Server Error</title></head><body><h1>Internal Server Error</h1>"
        "<p>The server could not complete the request.</p></body></html>";
  } else {
    response.body = "not found";
  }
  return response;
}

// The Host header of a request head; "127.0.0.1" when it has none.
std::string HostOf(const std::string& head) {
  std::istringstream lines(head);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only these two exact spellings match. The size check keeps substr(5) from leaving an empty
    // value.
    if (line.size() > 5 && (line.compare(0, 5, "Host:") == 0 || line.compare(0, 5, "host:") == 0)) {
      std::string host = line.substr(5);
      host.erase(0, host.find_first_not_of(' '));
      if (!host.empty() && host.find_first_of(" \t/") == std::string::npos) return host;
    }
  }
  return "127.0.0.1";
}

std::string MadeConfig(const std::string& host, const std::string& listName, int32_t type) {
  return "[KIVCONFIG]\r\nCName=RYKIVDesk\r\nName=RYKIVDesk\r\nAddr=http://" + host + kUpdatePath +
         "\r\ndataName=" + listName + "\r\nconName=kiv\r\nType=" + std::to_string(type) + "\r\n";
}

}  // namespace

UpdateFolder::UpdateFolder(std::string root) : root_(std::move(root)) {}

void UpdateFolder::Register(HttpServer& server) {
  server.Route(std::string(kUpdatePath) + "/", [this](const HttpRequest& request) { return Answer(request); });
}

void UpdateFolder::SetRoot(const std::string& root) {
  MutexLock lock(mutex_);
  root_ = root;
}

std::string UpdateFolder::Root() const {
  MutexLock lock(mutex_);
  return root_;
}

void UpdateFolder::SetSwitch(const std::string& path, const UpdateFileSwitch& change) {
  MutexLock lock(mutex_);
  switches_[path] = change;
}

void UpdateFolder::ClearSwitch(const std::string& path) {
  MutexLock lock(mutex_);
  switches_.erase(path);
}

void UpdateFolder::ClearSwitches() {
  MutexLock lock(mutex_);
  switches_.clear();
}

size_t UpdateFolder::RequestCount(const std::string& path) const {
  MutexLock lock(mutex_);
  auto found = counts_.find(path);
  return found == counts_.end() ? 0 : found->second;
}

std::map<std::string, size_t> UpdateFolder::RequestCounts() const {
  MutexLock lock(mutex_);
  return counts_;
}

void UpdateFolder::ClearCounts() {
  MutexLock lock(mutex_);
  counts_.clear();
}

UpdateFolder::Manifest UpdateFolder::ReadManifest(const std::string& root) {
  Manifest manifest;
  std::string text;
  // No root, no manifest, or one the read rejects (1 MiB limit) gives the defaults.
  if (root.empty() || !ReadWholeFile((fs::path(root) / kUpdateManifest).string(), &text, 1 << 20)) return manifest;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    // Lines of unknown kind or with too few words are skipped. A later "list" or "delay" line
    // replaces an earlier one.
    words >> kind;
    if (kind == "list") {
      std::string name;
      int32_t type = 0;
      if (words >> name >> type) {
        manifest.listName = name;
        manifest.type = type;
      }
    } else if (kind == "version") {
      std::string path;
      int32_t major = 0;
      int32_t minor = 0;
      if (words >> path >> major >> minor) manifest.versions[path] = {major, minor};
    } else if (kind == "delay") {
      int ms = 0;
      // Out-of-range delays are clamped, e.g. 90000 becomes 60000 and -5 becomes 0.
      if (words >> ms) manifest.delayMs = std::clamp(ms, 0, 60000);
    }
  }
  return manifest;
}

std::string UpdateFolder::BuildList(const std::string& root, const Manifest& manifest) {
  std::vector<std::string> paths;
  std::error_code ec;
  if (!root.empty()) {
    // The walk stops at the first error, so a failing subfolder ends the listing with the files
    // found so far.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string relative = fs::relative(it->path(), root, ec).generic_string();
      // Paths are relative and use '/', so only the manifest and the list at the root are left
      // out. A made-up config.ini is no file, so it never appears.
      if (relative == kUpdateManifest || relative == manifest.listName) continue;
      paths.push_back(relative);
    }
  }
  std::sort(paths.begin(), paths.end());  // the same list whatever order the folder lists its files in
  std::vector<PackageRecord> records;
  for (const std::string& path : paths) {
    PackageRecord record;
    const size_t slash = path.rfind('/');
    record.name = Utf8ToGbk(slash == std::string::npos ? path : path.substr(slash + 1));
    std::string dir = "\\";
    if (slash != std::string::npos) {
      // For "plugins/x/a.dll" the name is "a.dll" and the dir is "\plugins\x". A file at the root
      // gets dir "\".
      for (char c : path.substr(0, slash)) dir += c == '/' ? '\\' : c;
    }
    record.dir = Utf8ToGbk(dir);
    auto version = manifest.versions.find(path);
    // Versions are keyed by the UTF-8 path with '/'. Files the manifest does not name are version
    // 1.0.
    record.major = version == manifest.versions.end() ? 1 : version->second.first;
    record.minor = version == manifest.versions.end() ? 0 : version->second.second;
    records.push_back(record);
  }
  std::string list;
  WritePackageList(records, manifest.type, &list);
  return list;
}

std::string UpdateFolder::ListBytes() const {
  // The root is copied under the lock. The list is then built without holding it.
  const std::string root = Root();
  return BuildList(root, ReadManifest(root));
}

std::string UpdateFolder::ListName() const { return ReadManifest(Root()).listName; }

HttpResponse UpdateFolder::Answer(const HttpRequest& request) {
  const std::string path = FolderPath(request.rawPath);
  std::string root;
  std::optional<UpdateFileSwitch> change;
  {
    MutexLock lock(mutex_);
    root = root_;
    ++counts_[path];
    auto found = switches_.find(path);
    if (found != switches_.end()) change = found->second;
  }
  // A status switch answers without touching the folder. Its delay still applies.
  if (change && change->status != 0) {
    HttpResponse response = Status(change->status);
    response.delay = change->delay;
    return response;
  }

  HttpResponse response;
  response.contentType = "application/octet-stream";
  const Manifest manifest = ReadManifest(root);
  // The branch order sets precedence: switch bytes, then the list, then a made config.ini (only
  // when the folder has none), then the file.
  if (change && change->body) {
    response.body = *change->body;
  } else if (!root.empty() && !path.empty() && path == manifest.listName) {
    response.body = BuildList(root, manifest);
  } else if (!root.empty() && path == "config.ini" && !fs::exists(fs::path(root) / path)) {
    response.body = MadeConfig(HostOf(request.head), manifest.listName, manifest.type);
  } else if (root.empty() || path.empty() || path == kUpdateManifest ||
             !ReadWholeFile((fs::path(root) / path).string(), &response.body, kMaxServedFileBytes)) {
    return Status(404);
  } else {
    // Only real files take the manifest's delay. The list, a made config.ini and switch bytes get
    // none unless the switch sets one.
    response.delay = std::chrono::milliseconds(manifest.delayMs);
  }
  if (change) {
    // A zero switch delay keeps the manifest's delay rather than clearing it.
    if (change->delay.count() > 0) response.delay = change->delay;
    if (change->cutAfter && *change->cutAfter < response.body.size()) {
      // Content-Length keeps the full size, so the client expects more bytes than arrive before
      // the reset.
      response.contentLength = response.body.size();
      response.body.resize(*change->cutAfter);
      response.resetAfterBody = true;
    }
    // This runs after the cut and replaces its length. Example: a body of 1000, cutAfter 100 and
    // extraLength 50 send 100 bytes with Content-Length 150.
    if (change->extraLength) response.contentLength = response.body.size() + *change->extraLength;
  }
  return response;
}

}  // namespace kiv::standin
