#pragma once
// A private temporary folder for the targets that read rows back from real
// SQLite files: made on first use, removed when the process exits (after the
// connections opened in it, which are made later and so end first).

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fuzz_check.h"

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& scratch_folder() {
  static const ScratchFolder folder;
  return folder.path();
}
