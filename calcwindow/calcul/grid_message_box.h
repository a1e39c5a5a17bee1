// The suggestion list dialog: a small table of links and components, answered with
// "Appliquer" or "Annuler".
#pragma once

#include <QColor>
#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QTableWidget;

/// Dialog 3007: up to 64 rows under the column headings; "Appliquer" ends it with 3008.
class CGridMessageBox : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 3007;
  static constexpr int IDC_LIST = 3006, IDC_APPLY = 3008, IDC_CANCEL = 2, IDC_HELP = 9;
  static constexpr int kMaxRows = 64;
  /// The help topic of "Aide" (in the program's help, as the calculation window's).
  static constexpr const wchar_t* kHelpTopic = L"hlp_calcul_info";

  explicit CGridMessageBox(QWidget* owner = nullptr);

  void SetTitle(const std::wstring& title);
  void AddColumn(const std::wstring& heading);
  /// Ignored outside the columns or the 64 rows.
  void SetCell(int row, int column, const std::wstring& text);
  /// The list's background (around and between the rows).
  void SetBackground(QColor colour) { m_background = colour; }
  /// The rows' text background and text colour.
  void SetTextBackground(QColor colour) { m_textBackground = colour; }
  void SetTextColour(QColor colour) { m_textColour = colour; }
  /// The image list of the rows' icons (the condition's; not owned, may be null).
  void SetImageList(const void* images) { m_images = images; }
  /// The icon of a row (an index of the image list; -1 none). Ignored outside the 64 rows.
  void SetRowIcon(int row, int icon);
  /// Number of rows shown (the highest row set + 1; 0 when none).
  int GetRowCount() const { return m_highestRow + 1; }
  const std::wstring& GetCell(int row, int column) const;
  /// Fills the list from the cells (done when first shown).
  void InitDialog();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTableWidget* m_list;
  std::vector<std::wstring> m_headings;
  std::array<std::vector<std::wstring>, kMaxRows> m_cells;
  int m_highestRow = -1;
  QColor m_background = Qt::white;
  QColor m_textBackground = Qt::white;
  QColor m_textColour = Qt::black;
  const void* m_images = nullptr;
  std::array<int, kMaxRows> m_icons{};
  bool m_initialised = false;
};
