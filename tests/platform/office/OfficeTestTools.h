// What the office tests use to check a saved document with consumers we did
// not write: python-docx (through read_docx.py beside this file, whose
// folder the including test target names in KIV_OFFICE_TEST_SCRIPTS) and
// LibreOffice converting it headlessly.
#pragma once

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace kiv::test {

inline constexpr char kSystemPython[] = "/usr/bin/python3";

// Runs a shell command; its exit status, its standard output in *output.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HavePythonDocx() { return RunCommand(std::string(kSystemPython) + " -c 'import docx' 2>/dev/null") == 0; }

inline bool HaveLibreOffice() { return RunCommand("command -v soffice >/dev/null") == 0; }

#ifdef KIV_OFFICE_TEST_SCRIPTS
// The document as read_docx.py sees it: {"title", "body"}; a null value
// with the reader's output in *error when it failed.
inline nlohmann::json ReadDocx(const std::string& path, std::string* error) {
  std::string out;
  if (RunCommand(std::string(kSystemPython) + " '" KIV_OFFICE_TEST_SCRIPTS "/read_docx.py' '" + path + "' 2>&1",
                 &out) != 0) {
    *error = out;
    return nullptr;
  }
  return nlohmann::json::parse(out, nullptr, false);
}
#endif

// Converts the documents with LibreOffice into `outFolder` ("pdf", or
// "txt:Text (encoded):UTF8" for their text), all in one start of it: a
// start costs seconds, the conversion itself little. A private profile
// under `home`, so that no user's or other test's LibreOffice interferes; a
// generous bound, a first start is slow. The exit status, the log in *log.
inline int ConvertWithLibreOffice(const std::vector<std::string>& paths, const std::string& format,
                                  const std::string& home, const std::string& outFolder, std::string* log) {
  std::string files;
  for (const std::string& path : paths) files += " '" + path + "'";
  return RunCommand("HOME='" + home + "' timeout 600 soffice --headless --norestore " +
                        "-env:UserInstallation=file://" + home + "/profile --convert-to '" + format + "' --outdir '" +
                        outFolder + "'" + files + " 2>&1",
                    log);
}

}  // namespace kiv::test
