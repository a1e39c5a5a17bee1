// A private folder in which the mechanism and study files appear under the names the solver
// derives from one mechanism name (NAME.DAT and NAME.vsc), whatever their own names are.
#pragma once

#include <optional>
#include <string>

namespace vorta_run {

class StagingFolder {
 public:
  // Links `mechanism` as <folder>/<name>.DAT and, when it exists, `study` as <name>.vsc. With
  // `mechanism_bytes` (a file converted to the solver's encoding), <name>.DAT holds those bytes
  // instead of linking the file.
  StagingFolder(const std::string& mechanism, const std::string& study, const std::string& name,
                const std::optional<std::string>& mechanism_bytes = std::nullopt);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  bool ready() const { return !folder_.empty(); }
  // The mechanism name to give the solver: <folder>/<name> (the solver adds the extensions).
  std::string mechanism_name() const;
  // Where the solver reads and writes the study file.
  std::string study_file() const;
  // The mechanism file the solver reads: <folder>/<name>.DAT.
  std::string mechanism_file() const;

 private:
  std::string folder_;
  std::string name_;
};

}  // namespace vorta_run
