// The error-list dialog: one line per error or warning with its icon; a double click opens
// the help topic of the message.
#pragma once

#include "numeric_controls/error_item.h"

#include <QDialog>
#include <string>
#include <vector>

#include "shared/utility/regkey.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

/// The list of errors and warnings of a mechanism or a study ("Informations"). The dialog
/// owns the items it is given: it deletes them when it is destroyed and empties the array,
/// which stays the caller's.
class CDlgGlobalErrors : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDD = 140;
  static constexpr int IDOK = 1;
  static constexpr int IDC_LABEL = 1034;
  static constexpr int IDC_LIST = 1035;
  /// Icon indices of the two kinds.
  static constexpr int kWarningIcon = 0, kErrorIcon = 1;

  explicit CDlgGlobalErrors(QWidget* parent = nullptr);
  /// Deletes every item of the array (allocated with new) and empties it.
  ~CDlgGlobalErrors() override;

  /// The items to show, allocated with new: the dialog deletes them. The array must outlive
  /// the dialog.
  void SetError(std::vector<CErrorItem*>* items);
  /// The text above the list (empty unless set).
  void SetLabel(const std::wstring& text);
  /// The help file.
  void SetHelpFile(const std::wstring& path);
  /// The help file named by a registry value: "<value>/<file>" when the value is not empty,
  /// the file name alone otherwise.
  void SetHelpFile(const HKEY& root, const std::wstring& subKey, const std::wstring& valueName,
                   const std::wstring& fileName);
  const std::wstring& GetHelpFile() const { return m_helpFile; }
  /// Fills the list from the items (done when the dialog is first shown).
  void InitDialog();
  /// Opens the help of the item at row; nothing for a row without item or help topic.
  void OpenHelpOfRow(int row);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QLabel* m_labelControl;
  QListWidget* m_list;
  std::wstring m_label;
  std::wstring m_helpFile;
  std::vector<CErrorItem*>* m_items = nullptr;
  bool m_initialised = false;
};
