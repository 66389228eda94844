// MinuteTextCache: HTTP texts kept per (key, minute of the market clock), so
// that a pane polling every few seconds costs one build a minute. Texts of
// an earlier minute are forgotten as soon as a later one is asked for, and
// the cache is bounded. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/sys/ThreadSafety.h"

namespace kiv::standin {

class MinuteTextCache {
 public:
  static constexpr size_t kMaxTexts = 1024;

  // The text of `key` at nowUtc: kept, or built (outside the lock: the
  // builders are pure, so two threads building at once store equal texts).
  std::string Get(const std::string& key, int64_t nowUtc, const std::function<std::string()>& build) {
    const int64_t minute = nowUtc >= 0 ? nowUtc / 60 : (nowUtc - 59) / 60;
    {
      MutexLock lock(mutex_);
      if (minute != minute_) {
        texts_.clear();
        minute_ = minute;
      }
      auto found = texts_.find(key);
      if (found != texts_.end()) return found->second;
    }
    std::string text = build();
    MutexLock lock(mutex_);
    if (minute == minute_) {
      if (texts_.size() >= kMaxTexts) texts_.clear();
      texts_.emplace(key, text);
    }
    return text;
  }

 private:
  Mutex mutex_;
  int64_t minute_ KIV_GUARDED_BY(mutex_) = 0;
  std::map<std::string, std::string> texts_ KIV_GUARDED_BY(mutex_);
};

}  // namespace kiv::standin
