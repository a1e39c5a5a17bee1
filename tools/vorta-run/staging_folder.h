// A private folder in which the mechanism and study files appear under the names the solver
// derives from one mechanism name (NAME.DAT and NAME.vsc), whatever their own names are.
#pragma once

#include <string>

namespace vorta_run {

class StagingFolder {
 public:
  // Links `mechanism` as <folder>/<name>.DAT and, when it exists, `study` as <name>.vsc.
  StagingFolder(const std::string& mechanism, const std::string& study, const std::string& name);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  bool ready() const { return !folder_.empty(); }
  // The mechanism name to give the solver: <folder>/<name> (the solver adds the extensions).
  std::string mechanism_name() const;
  // Where the solver reads and writes the study file.
  std::string study_file() const;

 private:
  std::string folder_;
  std::string name_;
};

}  // namespace vorta_run
