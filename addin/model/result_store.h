// What the model asks of a study's result file when a study is read: whether the stored
// results still belong to the mechanism, their study kind and the parts' first placement.
// The result store itself (`CTvkResult`, result_file.h) installs itself as every model
// context's default; without one nothing opens and the results stay invalid, as for a
// missing file.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CMechanism;

/// One result file open for reading.
class IResultFile {
 public:
  virtual ~IResultFile() = default;
  /// The file's stamp equals the mechanism's change counter.
  virtual bool IsUpToDate() = 0;
  /// The study kind stored in the file's header (0 to 4).
  virtual int GetAnalysisKind() = 0;
  virtual int GetRecordCount() = 0;
  /// The first record of the placement table of every part relative to the first part:
  /// the abscissa, then 28 values per part. False when the table has no record.
  virtual bool GetFirstPartMotion(std::vector<double>& record) = 0;
};

/// Opens the result file of a mechanism's study.
class IResultStoreFactory {
 public:
  virtual ~IResultStoreFactory() = default;
  /// The study's result file opened for reading; null when it does not open.
  virtual std::unique_ptr<IResultFile> OpenForReading(CMechanism& mechanism) = 0;
  /// Why the study's result file, present, does not hold the results of the study and the
  /// mechanism as they were saved (for the user, in French); empty when it does, or when
  /// there is no file. `fileStamp` receives the stamp the file carries.
  virtual std::wstring WhyNotTheStudysResults(CMechanism& mechanism, int& fileStamp)
  {
    (void)mechanism;
    fileStamp = 0;
    return {};
  }
};

}  // namespace torvik_10102006
