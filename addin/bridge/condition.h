// The analysis-condition interface between the calculation window and the add-in: the
// studies of a mechanism, their driven motions and hyperstatic components, the run. The
// window includes this header alone and reaches everything through the virtual slots, so
// it never links the add-in.
#pragma once

#include "calcwindow/controls/error_item.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CArchive;

namespace torvik_10102006 {

/// A matrix of rows x columns int32 values, zeroed at creation, stored row by row in one
/// block with a table of row pointers.
template <class T>
class CMatrix {
 public:
  CMatrix(int rows, int columns)
      : m_rows(rows < 0 ? 0 : rows), m_columns(columns < 0 ? 0 : columns),
        m_data(new T[static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_columns)]()),
        m_pointers(new T*[static_cast<std::size_t>(m_rows) + 1])
  {
    for (int r = 0; r < m_rows; ++r) m_pointers[r] = m_data + static_cast<std::size_t>(r) * m_columns;
  }
  virtual ~CMatrix()
  {
    delete[] m_pointers;
    delete[] m_data;
  }
  CMatrix(const CMatrix&) = delete;
  CMatrix& operator=(const CMatrix&) = delete;

  int GetRows() const { return m_rows; }
  int GetColumns() const { return m_columns; }
  T* operator[](int row) { return m_pointers[row]; }
  const T* operator[](int row) const { return m_pointers[row]; }

 private:
  int m_rows;
  int m_columns;
  T* m_data;
  T** m_pointers;
};

/// Component bits of a link: rotations about and translations along its frame's axes.
enum StudyComponentBit : int { kBitRx = 1, kBitRy = 2, kBitRz = 4, kBitTx = 8, kBitTy = 16, kBitTz = 32 };
/// Motion kinds.
enum MotionKind : int { kMotionUniform = 0, kMotionPosition = 1, kMotionVelocity = 2, kMotionFree = 3 };

/// One driven motion of a study. The link is an index into the condition's link choices.
struct CMotionCondition {
  unsigned int link = 0;
  int component = 0;
  int kind = kMotionUniform;
  double initialPosition = 0.0;
  double finalPosition = 0.0;
  double initialVelocity = 0.0;
  std::wstring law;  ///< curve file, or cursor settings when it holds a ';'
};

/// One imposed hyperstatic component.
struct CHyperCondition {
  unsigned int link = 0;
  int component = 0;
  double value = 0.0;
};

/// One study: kind (0 geometric ... 4 dynamic), positions, duration and the conditions.
struct CStudyCondition {
  std::wstring name;
  std::wstring comment;
  int kind = 0;
  int positions = 10;
  int motionCount = 0;
  int hyperCount = 0;
  double duration = 1.0;
  std::vector<std::unique_ptr<CMotionCondition>> motions;
  std::vector<std::unique_ptr<CHyperCondition>> hypers;
  int fitted = 0;
};

/// The lines of an initial-conditions file, read one after the other.
class CStudyTextReader {
 public:
  explicit CStudyTextReader(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
  bool ReadLine(std::string& line)
  {
    if (m_next >= m_lines.size()) return false;
    line = m_lines[m_next++];
    return true;
  }
  /// The number (from 1) of the line last read.
  std::size_t LineNumber() const { return m_next; }

 private:
  std::vector<std::string> m_lines;
  std::size_t m_next = 0;
};

}  // namespace torvik_10102006

/// Called after every computed position: 0, the position index, the user data.
using CalculationProgress = void (*)(int, unsigned int, void*);

/// The interface the calculation window drives. "Index" is a driven motion's (or a
/// hyperstatic entry's) place in the current study; an index outside the list does nothing
/// (false, empty text).
class CCondition {
 public:
  virtual bool CallSolverFunction(const char* name) = 0;
  virtual void GetParameterLoadNames(std::vector<std::wstring>& names) = 0;
  virtual void GetLoadIcons(std::vector<unsigned int>& icons) = 0;
  virtual int GetLoadIcon(const std::wstring& name) = 0;
  virtual void GetLinkNames(std::vector<std::wstring>& names) = 0;
  virtual void GetLinkIcons(std::vector<unsigned int>& icons) = 0;
  virtual int GetHyperLinkIcon(int index) = 0;
  virtual int GetMotionLinkIcon(int index) = 0;
  virtual const void* GetImageList() = 0;
  virtual void GetMotionPositionUnit(int index, std::wstring& text) = 0;
  virtual void GetMotionVelocityUnit(int index, std::wstring& text) = 0;
  virtual void GetHyperValueUnit(int index, std::wstring& text) = 0;
  virtual bool IsStaticStudyPossible() = 0;
  virtual bool GetSelectedLinkName(std::wstring& name) = 0;
  virtual void CloseCalculation() = 0;
  virtual bool FindErrors(std::vector<CErrorItem*>& errors) = 0;
  virtual bool BeginCalculation(int positions, double duration, int simulate, CalculationProgress progress,
                                void* userData) = 0;
  virtual int ComputePosition(int index, double& time) = 0;
  virtual int EndCalculation(unsigned int status) = 0;
  virtual void GetMobilityReport(std::wstring& text) = 0;
  virtual void GetStaticReport(std::wstring& text) = 0;
  virtual void GetKinematicReport(std::wstring& text) = 0;
  virtual void GetMotionComponentName(int index, std::wstring& text) = 0;
  virtual void GetMotion(int index, torvik_10102006::CMotionCondition*& motion) = 0;
  virtual void GetMotionLinkName(int index, std::wstring& text) = 0;
  virtual void GetHyperComponentNames(int index, std::vector<std::wstring>& names) = 0;
  virtual void GetMotionComponentNames(int index, std::vector<std::wstring>& names) = 0;
  virtual void GetLinkChoices(std::vector<std::wstring>& names) = 0;
  virtual void GetHyperComponentName(int index, std::wstring& text) = 0;
  virtual void GetHyperLinkName(int index, std::wstring& text) = 0;
  virtual void GetHyperComponent(int index, torvik_10102006::CHyperCondition*& entry) = 0;
  virtual bool LoadConditionsIfPresent() = 0;
  virtual bool SaveConditions() = 0;
  virtual bool LoadConditions() = 0;
  virtual bool DeleteStudy() = 0;
  virtual bool RenameStudy(const std::wstring& name) = 0;
  virtual bool DuplicateStudy() = 0;
  virtual bool SelectStudy(int index) = 0;
  virtual void GetStudyNames(std::vector<std::wstring>& names) = 0;
  virtual bool ChangeStudyKind(int kind) = 0;
  virtual bool SetHyperValue(int index, const std::wstring& text) = 0;
  virtual bool SetHyperComponent(int index, const std::wstring& text) = 0;
  virtual bool SetHyperLink(int index, const std::wstring& name) = 0;
  virtual bool SetMotionFinalPosition(int index, const std::wstring& text) = 0;
  virtual bool SetMotionInitialPosition(int index, const std::wstring& text) = 0;
  virtual bool ChangeMotionLaw(int index, const std::wstring& text) = 0;
  virtual bool SetMotionLaw(int index, const std::wstring& text) = 0;
  virtual bool SetMotionInitialVelocity(int index, const std::wstring& text) = 0;
  virtual bool SetMotionKind(int index, const std::wstring& label) = 0;
  virtual bool SetMotionComponent(int index, const std::wstring& text) = 0;
  virtual bool SetMotionLink(int index, const std::wstring& name) = 0;
  virtual bool IsMotionVariable(int index) = 0;
  virtual bool IsMotionUniform(int index) = 0;
  virtual void FormatHyperValue(int index, std::wstring& text) = 0;
  virtual void FormatMotionFinalPosition(int index, std::wstring& text) = 0;
  virtual void FormatMotionInitialPosition(int index, std::wstring& text) = 0;
  virtual void GetMotionCurveFile(int index, std::wstring& file, std::wstring& warnings) = 0;
  virtual void GetMotionCursorSettings(int index, std::wstring& text) = 0;
  virtual void FormatMotionInitialVelocity(int index, std::wstring& text) = 0;
  virtual void GetMotionKindName(int index, std::wstring& text) = 0;
  virtual void GetMotionKindChoices(std::vector<std::wstring>& labels) = 0;
  virtual int GetCurrentStudyIndex() = 0;
  virtual int GetMobilityDegree() = 0;
  virtual void SetMobilityDegree(int degree) = 0;
  virtual int GetHyperstatismDegree() = 0;
  virtual void SetHyperstatismDegree(int degree) = 0;
  virtual torvik_10102006::CStudyCondition* GetCurrentStudy() = 0;
  virtual std::wstring* GetStudyComment() = 0;
  virtual void SetStudyComment(const std::wstring& text) = 0;
  virtual int GetStudyKind() = 0;
  virtual void SetStudyKind(int kind) = 0;
  virtual int GetPositionCount() = 0;
  virtual void SetPositionCount(int count) = 0;
  virtual double GetDuration() = 0;
  virtual void SetDuration(double seconds) = 0;
  /// The bytes a run writes to the result file per position of the current study; 0 when
  /// not known (the calculation window then tells no size).
  virtual double GetResultBytesPerPosition() { return 0.0; }

  const std::wstring& GetStudyPath() const { return m_strPath; }
  const std::wstring& GetAssemblyFolder() const { return m_strAssemblyFolder; }
  /// Messages left by loading for the window.
  std::vector<std::wstring>& GetMessages() { return m_messages; }

 protected:
  CCondition() = default;
  ~CCondition() = default;

  std::wstring m_strPath;
  std::wstring m_strAssemblyFolder;
  std::vector<std::wstring> m_messages;
};

namespace torvik_10102006 {

/// The studies of a mechanism in memory and everything about them that needs no live model:
/// study management, parsing and formatting, validation and the two study files.
class CAnalyzeCondition : public CCondition {
 public:
  static constexpr std::int32_t kTscMark = 28189;
  static constexpr std::int32_t kTscVersion = 2;
  /// Reading forms of the initial-conditions file.
  enum TextForm : int { kFormCurrent = 0, kFormOld = 1, kFormSolver = 2 };

  bool FindErrors(std::vector<::CErrorItem*>& errors) override;
  void GetMotion(int index, CMotionCondition*& motion) override;
  void GetHyperComponent(int index, CHyperCondition*& entry) override;
  bool LoadConditionsIfPresent() override;
  bool SaveConditions() override;
  bool LoadConditions() override;
  /// A ".vsc" file was there and could not be read (its studies were not taken). It is then
  /// kept byte for byte: neither it nor a ".tsc" that would hide it is written.
  bool StudyFileRefused() const { return m_bStudyFileRefused; }
  /// Why the ".vsc" file was refused, naming its line, when a line told (a number that is
  /// not finite); empty otherwise.
  const std::wstring& StudyFileProblem() const { return m_studyFileProblem; }
  bool DeleteStudy() override;
  bool RenameStudy(const std::wstring& name) override;
  bool DuplicateStudy() override;
  bool SelectStudy(int index) override;
  void GetStudyNames(std::vector<std::wstring>& names) override;
  bool ChangeStudyKind(int kind) override;
  bool SetHyperValue(int index, const std::wstring& text) override;
  bool SetHyperComponent(int index, const std::wstring& text) override;
  bool SetHyperLink(int index, const std::wstring& name) override;
  bool SetMotionFinalPosition(int index, const std::wstring& text) override;
  bool SetMotionInitialPosition(int index, const std::wstring& text) override;
  bool ChangeMotionLaw(int index, const std::wstring& text) override;
  bool SetMotionLaw(int index, const std::wstring& text) override;
  bool SetMotionInitialVelocity(int index, const std::wstring& text) override;
  bool SetMotionKind(int index, const std::wstring& label) override;
  bool SetMotionComponent(int index, const std::wstring& text) override;
  bool SetMotionLink(int index, const std::wstring& name) override;
  bool IsMotionVariable(int index) override;
  bool IsMotionUniform(int index) override;
  void FormatHyperValue(int index, std::wstring& text) override;
  void FormatMotionFinalPosition(int index, std::wstring& text) override;
  void FormatMotionInitialPosition(int index, std::wstring& text) override;
  void GetMotionCurveFile(int index, std::wstring& file, std::wstring& warnings) override;
  void GetMotionCursorSettings(int index, std::wstring& text) override;
  void FormatMotionInitialVelocity(int index, std::wstring& text) override;
  void GetMotionKindName(int index, std::wstring& text) override;
  void GetMotionKindChoices(std::vector<std::wstring>& labels) override;
  int GetCurrentStudyIndex() override { return m_nCurrent; }
  int GetMobilityDegree() override { return m_nMobility; }
  void SetMobilityDegree(int degree) override { m_nMobility = degree; }
  int GetHyperstatismDegree() override { return m_nHyperstatism; }
  void SetHyperstatismDegree(int degree) override { m_nHyperstatism = degree; }
  CStudyCondition* GetCurrentStudy() override { return m_pCurrent; }
  std::wstring* GetStudyComment() override;
  void SetStudyComment(const std::wstring& text) override;
  int GetStudyKind() override;
  void SetStudyKind(int kind) override;
  int GetPositionCount() override;
  void SetPositionCount(int count) override;
  double GetDuration() override;
  void SetDuration(double seconds) override;

  virtual void GetHyperComponentsOfLink(int link, std::vector<unsigned int>& bits);
  virtual void GetMotionComponentsOfLink(int link, std::vector<unsigned int>& bits);
  virtual int HyperComponentToFile(int bit) { return bit; }
  virtual int MotionComponentToFile(int bit) { return bit; }
  virtual int HyperComponentFromFile(int& number) { return number - 1; }
  virtual int MotionComponentFromFile(int& number) { return number - 1; }
  virtual bool ReadStudyText(CStudyTextReader& reader, CStudyCondition& study, int form);
  virtual void WriteStudyText(std::string& out, const CStudyCondition& study);
  virtual bool SaveInitialConditions();
  virtual bool LoadInitialConditions();
  virtual int GetLinkCount() { return 0; }
  virtual int ParseComponent(const std::wstring& text);

  /// Position of a name in the link choices (0 when absent).
  int FindLinkIndex(const std::wstring& name);
  static int ParseStudyKind(const std::wstring& text);
  static int ParseMotionKindLabel(const std::wstring& text);
  static int ParseMotionKind(const std::wstring& text);
  /// A formula of the formula language (lower-cased); else the text's leading number; "" 0.
  static double ParseDouble(const std::wstring& text);
  /// ParseDouble truncated toward zero, saturated to the int32 range.
  static int ParseInt(const std::wstring& text);
  static std::wstring GetMotionKindLabel(int kind);
  /// The motion kind's name as a study of that kind shows and writes it.
  static std::wstring GetMotionKindText(int motionKind, int studyKind);
  static std::wstring GetStudyKindLabel(int kind);
  static std::wstring GetStudyKindText(int kind) { return GetStudyKindLabel(kind); }
  /// The solver's 22-character number (" 9.00000000000000E+001").
  static std::string FormatFileNumber(double value);
  int FindStudy(const std::wstring& name) const;
  bool NormalizeStudy();
  void ClearStudies();
  int GetStudyCount() const { return static_cast<int>(m_studies.size()); }
  /// The ".tsc" records of every study, with the link names and references.
  void SerializeStudies(::CArchive& ar);
  void SerializeStudy(::CArchive& ar, CStudyCondition& study);
  /// The motion-law texts of every motion of every study of a ".tsc" stream, as stored (no
  /// study fitted to the links); nothing without the file's mark. Throws on damaged bytes.
  std::vector<std::wstring> ReadMotionLaws(::CArchive& ar);
  /// The study's bytes as the ".tsc" file keeps them (copies and exports).
  std::vector<std::uint8_t> StoreStudy(CStudyCondition& study);
  /// The model's diagonal, metres, for the conversion of old files (0.5 by default).
  virtual double GetModelDiagonal() { return 0.5; }
  /// The reading form of the last ".vsc" file read.
  int GetFileVersion() const { return m_nFileVersion; }

 protected:
  explicit CAnalyzeCondition(const std::wstring& path);
  ~CAnalyzeCondition();

  CMotionCondition* Motion(int index) const;
  CHyperCondition* Hyper(int index) const;
  bool RebindLink(unsigned int& link) const;
  std::unique_ptr<CStudyCondition> MakeDefaultStudy() const;
  void SetCurrent(int index);
  std::wstring StudyFilePath(const wchar_t* extension) const;
  bool CopyStudy(CStudyCondition& from, CStudyCondition& to);
  bool SetMotionNumber(int index, double CMotionCondition::*field, const std::wstring& text);
  /// The components a link allows to drive (motion) or to impose.
  void AllowedComponents(int link, bool motion, std::vector<unsigned int>& bits);
  template <class Entry>
  bool ChangeComponent(Entry* entry, const std::wstring& text, bool motion);
  template <class Entry>
  bool ChangeLink(Entry* entry, const std::wstring& name, bool motion);

  std::int32_t m_nFileVersion = kTscVersion;
  std::int32_t m_nVersion = kTscVersion;
  int m_nMobility = 0;
  int m_nHyperstatism = 0;
  /// Reads the studies of a ".tsc" stream as stored; false without the file's mark.
  bool ReadStudyRecords(::CArchive& ar, std::vector<std::unique_ptr<CStudyCondition>>& read, std::int32_t& current);
  std::vector<std::unique_ptr<CStudyCondition>> m_studies;
  CStudyCondition* m_pCurrent = nullptr;
  int m_nCurrent = -1;
  using LinkReference = std::pair<std::int32_t, std::int32_t>;  ///< creation time, identifier
  std::vector<LinkReference> m_linkRefs;
  std::vector<LinkReference> m_fileLinkRefs;
  std::vector<std::wstring> m_linkNames;
  std::vector<std::wstring> m_fileLinkNames;
  bool m_bConverted = false;
  bool m_bStudyFileRefused = false;
  std::wstring m_studyFileProblem;
  std::size_t m_nonFiniteLine = 0;  // of the ".vsc" being read: its number that is not finite
};

}  // namespace torvik_10102006
