// Spreadsheet files (".xlsx") written through libxlsxwriter: one workbook of sheets holding
// text and number cells, titles in bold. A thin layer, so that the curve exports and the
// add-in's chart exports write the same kind of file without knowing the library.
#pragma once

#include <memory>
#include <string>

namespace tvk::spreadsheet {

/// A workbook being written to a path; the file is replaced only by a Save that succeeds,
/// whole (a workbook destroyed unsaved, or a failing Save, leaves it as it was).
class Workbook {
 public:
  explicit Workbook(const std::wstring& path);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  /// Adds a sheet (an empty name takes the library's "Sheet1", "Sheet2" ...) and makes it the
  /// one the cells go to; false when it cannot be added.
  bool AddSheet(const std::wstring& name = std::wstring());
  /// A text cell of the current sheet (row and column from 0); bold in Arial 10.
  bool WriteText(int row, int column, const std::wstring& text, bool bold = false);
  /// A number cell of the current sheet; false for a value that is not finite.
  bool WriteNumber(int row, int column, double value);
  /// Writes the file; false, with the reason in error, when it cannot be created. The
  /// workbook cannot be written again afterwards.
  bool Save(std::wstring& error);
  /// Why the workbook could not be made beside its file (a folder that takes no file, a full
  /// disk): then nothing can be added to it; empty when it was made.
  std::wstring CreationFailure() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace tvk::spreadsheet
