// The small modal dialogs of a study and of the add-in's menu: the study's configuration,
// the studies to merge, the study password (set and unlock), the comment editor, the curve
// editor choice and the archive's file and options.
#pragma once

#include "addin/ui/help_dialog.h"

#include <functional>
#include <string>
#include <vector>

class CTTEdit;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

namespace torvik_10102006 {

class CCaseStudy;
class CListCtrlEx;
class CSecureEdit;
struct DialogRequest;

/// "Configurations" (17982): the sorted list 1423 of the CAD configurations, the chosen name
/// in the label 1424 under "Configuration courante".
class CConfigDlg : public CHelpDialog {
 public:
  enum : int { kTemplate = 17982, kIdList = 1423, kIdCurrent = 1424 };
  explicit CConfigDlg(QWidget* parent = nullptr);

  void SetConfiguration(const std::wstring& name) { m_strConfiguration = name; }
  void AddConfiguration(const std::wstring& name) { m_names.push_back(name); }
  /// The chosen name; the one given when nothing was chosen.
  const std::wstring& GetConfiguration() const { return m_strConfiguration; }
  /// The selected entry becomes the chosen name.
  void OnSelectionChange();

 protected:
  bool OnInitDialog() override;

 private:
  QListWidget* m_list = nullptr;
  QLabel* m_current = nullptr;
  std::wstring m_strConfiguration;
  std::vector<std::wstring> m_names;
};

/// "Fusion d'études" (17992): the studies of the tree with check boxes (list 1438, locked
/// studies left out, the given study checked) and "Dédoublonner" 1439. OK is enabled while
/// at least two studies are checked.
class CMergeStudyDlg : public CHelpDialog {
 public:
  enum : int { kTemplate = 17992, kIdList = 1438, kIdNoDuplicates = 1439 };
  static const wchar_t* const kColumnTitle;
  /// The line after the chosen studies' indexes that the dialog hands back when
  /// "Dédoublonner" is unticked: the duplicates are kept.
  static constexpr const wchar_t* kKeepDuplicatesLine = L"doublons gardés";
  CMergeStudyDlg(CCaseStudy* study, std::vector<CCaseStudy*> studies, QWidget* parent = nullptr);

  /// The checked studies in list order, once accepted.
  const std::vector<CCaseStudy*>& GetChosen() const { return m_chosen; }
  int GetRemoveDuplicates() const { return m_nRemoveDuplicates; }
  /// OK enabled when two studies or more are checked.
  void UpdateOk();
  /// A click in the list (43009 on an item's label, 43010 elsewhere on it): a label of the
  /// first column toggles its item's check; OK follows the checks.
  void OnClickList(int id);
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;

 private:
  CListCtrlEx* m_list = nullptr;
  QAbstractButton* m_noDuplicates = nullptr;  ///< "Dédoublonner", a push-like icon button
  CCaseStudy* m_pStudy;
  std::vector<CCaseStudy*> m_studies;
  std::vector<CCaseStudy*> m_chosen;
  int m_nRemoveDuplicates = 1;
};

/// "Mot de passe pour l'étude" (17975): the study 1409 (read-only), the current password
/// 1410 (disabled when the study has none), the new one 1413 and its confirmation 1415.
class CPassword : public CHelpDialog {
 public:
  enum : int { kTemplate = 17975, kIdStudy = 1409, kIdCurrent = 1410, kIdCurrentLabel = 1411, kIdNew = 1413,
               kIdConfirm = 1415 };
  static const wchar_t* const kWrongInput;
  CPassword(const std::wstring& study, const std::wstring& stored, QWidget* parent = nullptr);

  /// The new password (empty: none) once accepted.
  const std::wstring& GetNewPassword() const { return m_strNew; }
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;

 private:
  CSecureEdit* m_current = nullptr;
  CSecureEdit* m_new = nullptr;
  CSecureEdit* m_confirm = nullptr;
  std::wstring m_strStudy;
  std::wstring m_strStored;
  std::wstring m_strNew;
};

/// The unlock dialog of a locked study: its name 1409 and the password 1410.
class CUnlockPassword : public CHelpDialog {
 public:
  enum : int { kTemplate = 17976, kIdStudy = 1409, kIdPassword = 1410 };
  explicit CUnlockPassword(const std::wstring& study, QWidget* parent = nullptr);
  /// The password as typed.
  std::wstring GetTyped() const;

 private:
  CSecureEdit* m_password = nullptr;
};

/// "Zazizar" (17984): the comment in the multi-line edit 1427; OK and Cancel follow the
/// bottom-right corner when the window is resized.
class CDlgEditor : public CHelpDialog {
 public:
  enum : int { kTemplate = 17984, kIdText = 1427 };
  explicit CDlgEditor(QWidget* parent = nullptr);
  void SetText(const std::wstring& text);
  std::wstring GetText() const;

 private:
  QPlainTextEdit* m_text = nullptr;
};

/// "Choix de l'éditeur de courbes" (18160): the radio group from 1622, 0 the first editor,
/// 1 the second; its OK and Cancel are plain buttons, without icons or hand cursor.
class CEditorChoiceDlg : public CHelpDialog {
 public:
  enum : int { kTemplate = 18160, kIdFirst = 1622, kIdSecond = 1623 };
  explicit CEditorChoiceDlg(QWidget* parent = nullptr);
  void SetChoice(int choice);
  int GetChoice() const;

 protected:
  bool OnInitDialog() override;

 private:
  QRadioButton* m_first = nullptr;
  QRadioButton* m_second = nullptr;
};

/// "Archivage" (18107): the archive file 1595 with its "..." button (command 777), "Sauvegarder
/// les fichiers de résultats" 1596 and "Défragmenter les fichiers SolidWorks" 1597.
class CUnfragAndZipDlg : public CHelpDialog {
 public:
  enum : int { kTemplate = 18107, kIdFile = 1595, kIdSaveResults = 1596, kIdDefragment = 1597, kCmdBrowse = 777 };
  /// The save-file chooser of "...": the proposed path in, the chosen one out; false when
  /// cancelled. Tests install their own.
  using SaveChooser = std::function<bool(QWidget* parent, std::wstring& path)>;
  static SaveChooser SetSaveChooser(SaveChooser chooser);

  explicit CUnfragAndZipDlg(QWidget* parent = nullptr);
  void SetArchiveName(const std::wstring& name);
  const std::wstring& GetArchiveName() const { return m_strArchive; }
  int GetSaveResults() const { return m_nSaveResults; }
  int GetDefragment() const { return m_nDefragment; }
  void OnBrowse();
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;

 private:
  CTTEdit* m_file = nullptr;
  QCheckBox* m_saveResults = nullptr;
  QCheckBox* m_defragment = nullptr;
  std::wstring m_strArchive = L"Dummy.zip";
  int m_nSaveResults = 0;
  int m_nDefragment = 1;
};

/// Opens the study dialog a request names ("CConfigDlg", "CMergeStudyDlg", "CPassword",
/// "CUnlockPassword", "CDlgEditor", "CEditorChoiceDlg") modal over the parent, exchanging the
/// request's text as its caller expects; IDOK or IDCANCEL, 0 for any other name.
int OpenStudyDialog(const DialogRequest& request, QWidget* parent);

}  // namespace torvik_10102006
