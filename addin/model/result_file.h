// The result file of a study (".trs"): a 16-byte header (record count, stamp, study kind,
// magic 210206) and one record per computed position (the parameter, then the solver's raw
// records of every part, link and, in kinds 2 to 4, active load). The file carries no names
// or counts: slot i of a block is the i-th active object of its collection, so a file is read
// only while the mechanism's change count equals its stamp.
#pragma once

#include "addin/model/result_store.h"
#include "shared/utility/englishlocale.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTvkTable;

namespace tvk {
class BlockWriter;
class ReplacingFile;
}

namespace torvik_10102006 {

class CLink;
class CMechanism;
class CTvkObject;

/// One object that transmits a load to an isolated part: a kept flag (1 on construction, 0
/// marks an entry to drop), the object type (8 a load, 7 a link), the object's slot in the
/// result file, the side (0 when the isolated part is the object's first part, 1 its second)
/// and the object itself (not owned).
class CLoadOnPart {
 public:
  CLoadOnPart() = default;
  virtual ~CLoadOnPart() = default;

  void SetKept(int kept) { m_nKept = kept; }
  int GetKept() const { return m_nKept; }
  void SetType(int type) { m_nType = type; }
  int GetType() const { return m_nType; }
  void SetIndex(int index) { m_nIndex = index; }
  int GetIndex() const { return m_nIndex; }
  void SetSide(int side) { m_nSide = side; }
  int GetSide() const { return m_nSide; }
  void SetObject(CTvkObject* object) { m_pObject = object; }
  CTvkObject* GetObject() const { return m_pObject; }

 private:
  int m_nKept = 1;
  int m_nType = 0;
  int m_nIndex = 0;
  int m_nSide = 0;
  CTvkObject* m_pObject = nullptr;
};

/// One open of one study's result file, for writing or for reading. Short-lived: create,
/// open, use, close, delete. The file is held for the store's exclusive use (an advisory
/// lock, so another store of this or another process cannot open it meanwhile).
class CTvkResult {
 public:
  static constexpr std::int32_t kMagic = 210206;
  static constexpr int kPartSize = 272;
  static constexpr int kLinkSize = 320;
  static constexpr int kLoadSize = 104;
  enum State : std::int32_t { kWriting = 0, kReading = 1, kClosed = 2 };

  /// Counts P (parts), L (links) and F (active loads) of the mechanism and allocates the
  /// record buffers. The file is the mechanism's study file ("<folder>/<base>.trs") unless a
  /// path is given.
  explicit CTvkResult(CMechanism* mechanism, const std::wstring& path = {});
  virtual ~CTvkResult();
  CTvkResult(const CTvkResult&) = delete;
  CTvkResult& operator=(const CTvkResult&) = delete;

  /// Mode 0 holds the file (created when missing) and writes a new one beside it, which
  /// replaces it when closed complete; mode 1 opens it for reading and checks its header,
  /// its stamp and that it holds the records its header counts (a message says when it
  /// does not). Any failure leaves the store closed, the file as it was, and gives false.
  bool Open(int mode);
  /// Followed by the counted and the held records: a file cut short.
  static constexpr const wchar_t* kTruncatedFormat =
      L" est incomplet : il annonce %d positions et n'en contient que %d. Les résultats ne sont pas lus.";
  /// Writing only: record count 0, stamp = change count, study kind from the analysis
  /// record (its int32 at byte 28), then the header. False when the header cannot be written.
  bool BeginWrite(const void* analysis);
  /// Same with the study kind given directly.
  bool BeginWrite(int studyKind);
  /// Writing only: the parameter and the blocks from the store's buffers, gathered with the
  /// records before them and written in blocks of `kWriteBlock` bytes, which a thread of the
  /// store sends on to the disk while the run computes. False when not writing or once the
  /// file refused bytes (the run must then end: its records are lost).
  bool AppendRecord(double parameter);
  /// Bytes of records gathered before they go to the file in one write.
  static constexpr std::size_t kWriteBlock = std::size_t{256} << 10;
  /// Writing: the records are flushed to the new file first, then the record count goes
  /// into its header, then it replaces the study's file; after a write error (or a close
  /// never reached) the study's file stays as it was. Closes the file in every state. False
  /// when the records, the count or the replacement could not be written.
  bool Close();
  bool SeekRecord(int k);
  /// The next record; a null buffer skips its block. False past the header's record count.
  bool ReadRecord(double* parameter, void* parts, void* links, void* loads);

  bool IsUpToDate() const;
  int GetAnalysisKind() const { return m_nStudyKind; }
  int GetRecordCount() const { return m_nRecordCount; }
  int GetState() const { return m_nState; }
  int GetStamp() const { return m_nStamp; }
  void GetFilePath(std::wstring& path) const;
  static int GetHeaderSize() { return 16; }
  /// Bytes of one record for the current study kind.
  std::int64_t GetRecordSize() const;
  /// True once a write to the file failed.
  bool HasWriteError() const { return m_bWriteError; }
  /// Why the run's file could not be made or written, in French and UTF-8 ("fichier trop
  /// volumineux"); empty when nothing failed or the system gave no reason.
  const std::string& GetWriteFailure() const { return m_writeFailure; }

  int GetPartCount() const { return m_nParts; }
  int GetLinkCount() const { return m_nLinks; }
  int GetLoadCount() const { return m_nLoads; }
  /// The record buffers; null when their count is 0.
  std::uint8_t* GetPartBuffer() { return m_partBuffer.empty() ? nullptr : m_partBuffer.data(); }
  std::uint8_t* GetLinkBuffer() { return m_linkBuffer.empty() ? nullptr : m_linkBuffer.data(); }
  std::uint8_t* GetLoadBuffer() { return m_loadBuffer.empty() ? nullptr : m_loadBuffer.data(); }

  static bool StoresLoads(int studyKind) { return studyKind >= 2 && studyKind <= 4; }
  /// Kinds whose positions are times (kinematic, mixed, dynamic).
  static bool IsTimed(int studyKind) { return studyKind == 1 || studyKind == 3 || studyKind == 4; }

  /// Slot of the named object in the file: its rank among the active objects of its
  /// collection; -1 when no active object has that name.
  int FindPartIndex(const std::wstring& name) const;
  int FindLinkIndex(const std::wstring& name) const;
  int FindLoadIndex(const std::wstring& name) const;

  // Tables of one quantity of one object, one record per stored position: field 0 the
  // parameter, then three components and their norm (or three angles, or one value). Each
  // is a new table the caller owns, or null when the file's study kind does not give it,
  // the file holds no record, or a name designates no active object. SI units throughout.
  CTvkTable* GetPartPositionTable(const std::wstring& part, const std::wstring& reference, int angles);
  CTvkTable* GetPartVelocityTable(const std::wstring& part, const std::wstring& reference, int angular);
  CTvkTable* GetPartAccelerationTable(const std::wstring& part, const std::wstring& reference, int angular);
  CTvkTable* GetPartKineticEnergyTable(const std::wstring& part, const std::wstring& reference);
  CTvkTable* GetPartPotentialEnergyTable(const std::wstring& part);
  CTvkTable* GetLinkPositionTable(const std::wstring& link, int angles);
  CTvkTable* GetLinkVelocityTable(const std::wstring& link, int angular);
  CTvkTable* GetLinkAccelerationTable(const std::wstring& link, int angular);
  CTvkTable* GetLinkCentreTable(const std::wstring& link, const std::wstring& part);
  CTvkTable* GetLinkPowerTable(const std::wstring& link);
  CTvkTable* GetLinkForceTable(const std::wstring& link, const std::wstring& part, int moment);
  CTvkTable* GetLinkLocalForceTable(const std::wstring& link, int moment);
  CTvkTable* GetLoadForceTable(const std::wstring& load, const std::wstring& part, int moment);
  CTvkTable* GetLoadLocalForceTable(const std::wstring& load, const std::wstring& link, int moment);
  CTvkTable* GetLoadPowerTable(const std::wstring& load);
  CTvkTable* GetLoadValueTable(const std::wstring& load);
  /// A point given in ground coordinates (m) at the assembly position, carried by a part and
  /// seen from a reference part.
  CTvkTable* GetPointPositionTable(const std::array<double, 3>& point, const std::wstring& part,
                                   const std::wstring& reference);
  CTvkTable* GetPointVelocityTable(const std::array<double, 3>& point, const std::wstring& part,
                                   const std::wstring& reference);
  CTvkTable* GetPointAccelerationTable(const std::array<double, 3>& point, const std::wstring& part,
                                       const std::wstring& reference);
  CTvkTable* GetPointTangentialAccelerationTable(const std::array<double, 3>& point, const std::wstring& part,
                                                 const std::wstring& reference);
  CTvkTable* GetPointNormalAccelerationTable(const std::array<double, 3>& point, const std::wstring& part,
                                             const std::wstring& reference);
  /// Every object's placement in stored position k, twelve values a row: parts (centre,
  /// rotation), links (centre, frame), then in kinds 2 to 4 the active loads.
  CTvkTable* GetPositionTable(int k);
  /// Per record: the parameter, then 28 values per part of the collection (a CAD transform
  /// from the part's initial placement, then the relative rotation and translation seen from
  /// the reference part). Each active part takes its own slot; an inactive one stays put.
  CTvkTable* GetPartMotionTable(const std::wstring& reference, const std::vector<const double*>& placements);
  /// Per record: the parameter, then 15 values for each of the first n link slots (at most
  /// L): the link frame seen from the reference part (nine values), then its centre and its
  /// point, placed as the reference part stands at the assembly position. The placements a
  /// link takes to be drawn where it is.
  CTvkTable* GetLinkMotionTable(const std::wstring& reference, int n);
  /// Per record, no parameter: the link's point (zeros without a link), then for each named
  /// part its centre, its velocity and its angular velocity, in the ground frame. Null when
  /// a name designates no active part or the link is not among the active links.
  CTvkTable* GetPartKinematicsTable(const std::vector<std::wstring>& parts, const CLink* link);
  /// Per record, no parameter, nine values an entry in the ground frame: force, moment and
  /// the point where they act (a load's point_1, or point_2 on side 1; a link's centre with
  /// its wrench carried out of the link frame); negated on side 1. Null when an entry names
  /// no slot of the file (or a load in a study that stores none).
  CTvkTable* GetActionsOnPartTable(const std::vector<const CLoadOnPart*>& entries);

  // The same tables without records, for a study kind given, reading no file.
  CTvkTable* MakePartPositionTemplate(int kind, const std::wstring& part, const std::wstring& reference, int angles);
  CTvkTable* MakePartVelocityTemplate(int kind, const std::wstring& part, const std::wstring& reference, int angular);
  CTvkTable* MakePartAccelerationTemplate(int kind, const std::wstring& part, const std::wstring& reference,
                                          int angular);
  CTvkTable* MakePartKineticEnergyTemplate(int kind, const std::wstring& part, const std::wstring& reference);
  CTvkTable* MakePartPotentialEnergyTemplate(int kind, const std::wstring& part);
  CTvkTable* MakeLinkPositionTemplate(int kind, const std::wstring& link, int angles);
  CTvkTable* MakeLinkVelocityTemplate(int kind, const std::wstring& link, int angular);
  CTvkTable* MakeLinkAccelerationTemplate(int kind, const std::wstring& link, int angular);
  CTvkTable* MakeLinkCentreTemplate(int kind, const std::wstring& link, const std::wstring& part);
  CTvkTable* MakeLinkPowerTemplate(int kind, const std::wstring& link);
  CTvkTable* MakeLinkForceTemplate(int kind, const std::wstring& link, const std::wstring& part, int moment);
  CTvkTable* MakeLinkLocalForceTemplate(int kind, const std::wstring& link, int moment);
  CTvkTable* MakeLoadForceTemplate(int kind, const std::wstring& load, const std::wstring& part, int moment);
  CTvkTable* MakeLoadLocalForceTemplate(int kind, const std::wstring& load, const std::wstring& link, int moment);
  CTvkTable* MakeLoadPowerTemplate(int kind, const std::wstring& load);
  CTvkTable* MakeLoadValueTemplate(int kind, const std::wstring& load);
  CTvkTable* MakePointPositionTemplate(int kind, const std::array<double, 3>& point, const std::wstring& part,
                                       const std::wstring& reference);
  CTvkTable* MakePointVelocityTemplate(int kind, const std::array<double, 3>& point, const std::wstring& part,
                                       const std::wstring& reference);
  CTvkTable* MakePointAccelerationTemplate(int kind, const std::array<double, 3>& point, const std::wstring& part,
                                           const std::wstring& reference);
  CTvkTable* MakePointTangentialAccelerationTemplate(int kind, const std::array<double, 3>& point,
                                                     const std::wstring& part, const std::wstring& reference);
  CTvkTable* MakePointNormalAccelerationTemplate(int kind, const std::array<double, 3>& point,
                                                 const std::wstring& part, const std::wstring& reference);

 protected:
  bool ReadHeader();
  bool WriteHeader();

 private:
  /// Reads every record into the buffers asked for and appends the row that compute fills
  /// (row[0] holds the parameter; compute gives false to skip the record). Null, the table
  /// deleted, when the file holds no record or cannot be sought; filtered when asked.
  CTvkTable* Fill(CTvkTable* table, bool parts, bool links, bool loads,
                  const std::function<bool(int k, double* row)>& compute, bool filter = true);
  bool WriteAll(const void* data, std::size_t size);
  /// Marks the file failed, keeping the first reason (an error number; 0 gives none).
  void FailWrite(int error);
  bool ReadAll(void* data, std::size_t size);
  bool Skip(std::int64_t size);
  void CloseFile();
  /// The file holds the records its header counts; a message otherwise.
  bool HoldsItsRecords(const std::wstring& path);

  CMechanism* m_pMechanism;
  std::int32_t m_nParts = 0;
  std::int32_t m_nLinks = 0;
  std::int32_t m_nLoads = 0;
  int m_fd = -1;
  int m_lockFd = -1;                           ///< the study's file, held while in use
  bool m_bHoldsNewFile = false;                ///< a first run's hold: on the run's new file
  std::unique_ptr<tvk::ReplacingFile> m_replacing;  ///< the new file of a run, until it is closed
  std::int32_t m_nState = kClosed;
  std::int32_t m_nStudyKind = 0;
  std::vector<std::uint8_t> m_partBuffer;
  std::vector<std::uint8_t> m_linkBuffer;
  std::vector<std::uint8_t> m_loadBuffer;
  std::unique_ptr<tvk::BlockWriter> m_blocks;  ///< a run's records on their way to its new file
  std::int32_t m_nRecordCount = 0;
  std::int32_t m_nStamp = 0;
  std::unique_ptr<CEnglishLocale> m_locale;
  std::wstring m_path;
  bool m_bWriteError = false;
  std::string m_writeFailure;  ///< the reason of the first failed write
  std::int32_t m_nNextRecord = 0;
};

/// Opens the studies' result files through `CTvkResult`; installed as the default of every
/// `ModelContext::results` (`SetDefaultResultStoreFactory`) when the library loads.
class CTvkResultStoreFactory : public IResultStoreFactory {
 public:
  std::unique_ptr<IResultFile> OpenForReading(CMechanism& mechanism) override;
  /// A file whose stamp is not the mechanism's change count, one older than the study's
  /// ".vsc" (a run began after it and never put its results in place: killed, or refused
  /// its file), or one whose header cannot be read.
  std::wstring WhyNotTheStudysResults(CMechanism& mechanism, int& fileStamp) override;
  /// How much later than the results the ".vsc" must be to tell of a run begun after them:
  /// files copied together (a folder copied, an archive unpacked, whose times are whole even
  /// seconds) come within it in any order, while a run starts from the window after the
  /// previous one has ended and been looked at.
  static constexpr int kRunAfterResultsSeconds = 2;
  /// Followed by the file, why its results are not offered.
  static constexpr const wchar_t* kNotOfferedFormat = L"Les résultats du fichier %ls ne sont pas proposés : %ls";
  static constexpr const wchar_t* kUnreadableText = L"son en-tête ne peut pas être lu.";
  static constexpr const wchar_t* kUnsavedMechanismText =
      L"ils ont été calculés sur le mécanisme modifié après son dernier enregistrement, et le mécanisme "
      L"enregistré n'est pas le leur. Relancez le calcul.";
  static constexpr const wchar_t* kChangedMechanismText =
      L"le mécanisme a été modifié depuis leur calcul. Relancez le calcul.";
  /// With the run's date and time, and the number of positions the file holds.
  static constexpr const wchar_t* kLaterRunFormat =
      L"le dernier calcul de l'étude, lancé le %ls, n'est pas allé à son terme ; les conditions de "
      L"l'étude enregistrées sont les siennes, et les %d positions du fichier viennent d'un calcul antérieur. "
      L"Relancez le calcul.";
};

}  // namespace torvik_10102006
