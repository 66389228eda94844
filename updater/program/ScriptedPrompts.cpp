/*
 * Builds a prompt answerer from the environment. The comma-separated words of KIV_UPDATE_ANSWERS
 * fill a queue shared by every call. Each prompt takes the next answer, and when
 * KIV_UPDATE_PROMPT_LOG is set, each prompt is appended to that file as one line.
 */
#include "updater/program/ScriptedPrompts.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <sstream>
#include <string>

#include "platform/sys/ThreadSafety.h"
#include "platform/ui/UiTypes.h"

namespace kiv {

namespace {

int AnswerOf(const std::string& word) {
  if (word == "cancel") return IDCANCEL;
  if (word == "yes") return IDYES;
  if (word == "no") return IDNO;
  // Any other word, "ok" or unknown, answers OK.
  return IDOK;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

UpdatePromptAnswerer ScriptedPromptsFromEnvironment() {
  const char* script = std::getenv("KIV_UPDATE_ANSWERS");
  // Unset, it returns no answerer, so the real dialogs are shown.
  if (!script) return nullptr;
  struct State {
    kiv::Mutex mutex;
    std::deque<int> answers KIV_GUARDED_BY(mutex);
    std::string log KIV_GUARDED_BY(mutex);
  };
  auto state = std::make_shared<State>();
  {
    kiv::MutexLock lock(state->mutex);
    std::istringstream words(script);
    for (std::string word; std::getline(words, word, ',');) {
      // Empty words, as in "yes,,no", are skipped.
      if (!word.empty()) state->answers.push_back(AnswerOf(word));
    }
    if (const char* log = std::getenv("KIV_UPDATE_PROMPT_LOG")) state->log = log;
  }
  return [state](const UpdatePrompt& prompt) {
    kiv::MutexLock lock(state->mutex);
    // Once the queue is empty, a Yes/No question gets Yes and every other prompt gets OK.
    int answer = prompt.countdown || (prompt.type & 0xF) != MB_YESNO ? IDOK : IDYES;
    if (!state->answers.empty()) {
      answer = state->answers.front();
      state->answers.pop_front();
    }
    if (!state->log.empty()) {
      // The file is opened for each prompt, and a failure to open it only drops that line.
      if (std::FILE* file = std::fopen(state->log.c_str(), "ab")) {
        if (prompt.countdown) {
          std::fprintf(file, "countdown %d %d %s\n", prompt.mode, answer, Escaped(prompt.text).c_str());
        } else {
          std::fprintf(file, "ask %u %d %s\n", prompt.type, answer, Escaped(prompt.text).c_str());
        }
        std::fclose(file);
      }
    }
    return answer;
  };
}

}  // namespace kiv
