// The add-in's side of the calculation window's condition: the study records in memory and
// everything about them that needs no live model (study management, parsing and formatting,
// validation and the two study files), over the contract the window declares.
#pragma once

#include "calcwindow/calcul/condition_contract.h"

#include <cstdint>
#include <memory>
#include <optional>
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
  /// After a refusal: the ".vsc" is put aside under a name of its own (and copied beside the
  /// saved one when `savedFolder`, the study folder the saved document holds, is given), so
  /// that the study shown instead can be written and computed; the message then names the
  /// file the user knows and the copy to mend. False when nothing was refused or moved.
  bool PutRefusedStudyFileAside(const std::wstring& savedFolder);
  /// Why the last ".vsc" could not be written (the file and the reason), empty when it was.
  const std::wstring& StudyFileWriteFailure() const { return m_studyFileWriteFailure; }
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
  /// A formula of the formula language (lower-cased); else the text's leading number, which a
  /// label may follow but never a decimal comma ("-3,2" is not -3); nothing when neither reads.
  /// An empty text is 0.
  static std::optional<double> ReadDouble(const std::wstring& text);
  /// ReadDouble, 0 when it reads nothing.
  static double ParseDouble(const std::wstring& text);
  /// ParseDouble truncated toward zero, saturated to the int32 range.
  static int ParseInt(const std::wstring& text);
  static std::wstring GetMotionKindLabel(int kind);
  /// The motion kind's name as a study of that kind shows and writes it.
  static std::wstring GetMotionKindText(int motionKind, int studyKind);
  static std::wstring GetStudyKindLabel(int kind);
  static std::wstring GetStudyKindText(int kind) { return GetStudyKindLabel(kind); }
  /// A number of the study file as "%22.14e" writes it ("  9.00000000000000e+01"), with a
  /// point whatever the locale.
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
  /// Why the study file's refused line was refused: "la ligne N …".
  std::wstring RefusedLineText() const;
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
  std::wstring m_studyFileWriteFailure;
  std::size_t m_nonFiniteLine = 0;  // of the ".vsc" being read: its number that is not finite
  bool m_decimalComma = false;      // that number is written with a decimal comma
};

}  // namespace torvik_10102006
