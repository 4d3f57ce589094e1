// Helpers shared by the native test suites of every program:
//   ScratchDir      a new, empty folder under the system's temp folder,
//                   removed with everything in it when the object goes
//   WriteFile       writes a whole file (bytes as given)
//   ReadFile        reads a whole file ("" when it cannot be read)
//   ReadLines       a file's lines split at CR LF
//   EndsWith        whether a string ends with another
//   SetEnv          sets or removes an environment variable
//   TempEnv         TMP and TEMP set for one scope, then put back
// Per-system code lives in testutil_posix.cpp and testutil_win.cpp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testutil {

class ScratchDir {
 public:
  // Creates a folder of a name not used before in the temp folder.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(ScratchDir&& o) noexcept;
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ScratchDir& operator=(ScratchDir&&) = delete;

  // Lists an existing folder that it does not own (nothing is removed).
  static ScratchDir View(const std::string& dir);

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  // The path of `name` inside the folder.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // The names of the folder's entries, sorted.
  std::vector<std::string> List() const;

 private:
  explicit ScratchDir(std::filesystem::path dir);
  std::filesystem::path path_;
  bool owned_ = true;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// The lines of a file split at CR LF; a lone CR or LF stays in its line, and
// a last line without CR LF counts when it is not empty.
std::vector<std::string> ReadLines(const std::string& path);

bool EndsWith(const std::string& s, const std::string& tail);

// Sets the variable to `value`, or removes it when there is none (on Windows
// an empty value removes it too).
void SetEnv(const char* name, const std::optional<std::string>& value);

// Sets TMP and TEMP for the scope of one test and puts the old values back.
class TempEnv {
 public:
  TempEnv(std::optional<std::string> tmp, std::optional<std::string> temp);
  ~TempEnv();
  TempEnv(const TempEnv&) = delete;
  TempEnv& operator=(const TempEnv&) = delete;

 private:
  std::optional<std::string> saved_tmp_, saved_temp_;
};

}  // namespace testutil
