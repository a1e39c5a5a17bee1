// The dialogs that act on the current mechanism: the reference position chosen among the
// computed positions, the frame part, the symbols shown or hidden by family; and the study's
// attached documents.
#pragma once

#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class CColorEdit;
class QLineEdit;
class QLabel;
class QSlider;
class QTreeWidget;

namespace torvik_10102006 {

class CMechanism;
class CSimulBase;
struct DialogRequest;
struct ModelContext;

/// Whether another add-in dialog is open: a modeless dialog then does not open.
bool DialogAlreadyOpen();
/// Registers a modeless dialog as the open dialog, in the context of the tab that opened it,
/// and with the application's rule.
void Register(QWidget* dialog, COpenDialogRegistration& registration);
/// Ends that registration.
void Unregister(QWidget* dialog, COpenDialogRegistration& registration);

/// "Redéfinition de la position de référence" (17927), modeless: the slider 1099 and the
/// field 1092 choose a computed position (0 to the last, shown in 1093), which the assembly
/// takes at once; OK makes it the reference position, Cancel puts the assembly back.
class CChangeRefPos : public CHelpDialog {
 public:
  enum : int { kTemplate = 17927, kIdSlider = 1099, kIdPosition = 1092, kIdLast = 1093 };
  static const wchar_t* const kLoadsNotStaticText;

  explicit CChangeRefPos(QWidget* parent = nullptr);
  ~CChangeRefPos() override;
  /// Creates the dialog over the parent, shows it and registers it as the open dialog; null
  /// when another dialog is open.
  static CChangeRefPos* CreateModeless(QWidget* parent);

  int GetPosition() const { return m_nPosition; }
  int GetLastPosition() const { return m_nLast; }
  /// The typed position, kept between 0 and the last index, shown.
  void OnPositionChanged();
  /// The slider's position, shown.
  void OnHScroll(int value);
  bool OnCommand(int id) override;

 private:
  void Show(int position);
  void OnOK();
  void OnCancel();

  ModelContext* m_pContext;
  QSlider* m_slider = nullptr;
  QLineEdit* m_field = nullptr;
  QLabel* m_last = nullptr;
  std::vector<std::int32_t> m_parts;
  int m_nPosition = 0;
  int m_nLast = 0;
  int m_nShownRecord = 0;
  std::unique_ptr<CSimulBase> m_engine;
  int m_nPreviousMode = 0;
  COpenDialogRegistration m_registration;
};

/// "Changer le bâti" (17796), modeless: the part named in 1025 ("Pièce sélectionnée:"), the
/// last part picked in the tree, becomes the frame on OK.
class CDlgChangeSupport : public CHelpDialog {
 public:
  enum : int { kTemplate = 17796, kIdName = 1025 };
  static const wchar_t* const kWrongNameText;

  explicit CDlgChangeSupport(QWidget* parent = nullptr);
  ~CDlgChangeSupport() override;
  static CDlgChangeSupport* CreateModeless(QWidget* parent);
  /// Keeps the mechanism and shows its frame's name.
  void SetMechanism(CMechanism* mechanism);
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  bool OnCommand(int id) override;

 private:
  void OnOK();

  ModelContext* m_pContext;
  CColorEdit* m_name = nullptr;  ///< the part's name, the coloured edit
  CMechanism* m_pMechanism = nullptr;
  COpenDialogRegistration m_registration;
};

/// "Affichage des symboles" (17835): five three-state boxes in "Visibilité" (1164 "Pièces",
/// 1165 "Liaisons", 1166 "Efforts", 1167 "Trajectoires", 1163 "Repère général") and
/// "Afficher" 1170, "Cacher" 1171, "Laisser" 1172, "Appliquer" 1173. A box left
/// indeterminate leaves its family as it is.
class CDlgSymbole : public CHelpDialog {
 public:
  enum : int { kTemplate = 17835, kIdParts = 1164, kIdLinks = 1165, kIdLoads = 1166, kIdTrajectories = 1167,
               kIdFrame = 1163, kIdShow = 1170, kIdHide = 1171, kIdLeave = 1172, kIdApply = 1173 };
  explicit CDlgSymbole(QWidget* parent = nullptr);
  void SetMechanism(CMechanism* mechanism) { m_pMechanism = mechanism; }
  /// Every box to the state (Qt::Checked, Unchecked or PartiallyChecked).
  void SetAllStates(int state);
  /// The states of the boxes applied to their families, then the mechanism redrawn.
  void OnApply();
  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;

 private:
  CMechanism* m_pMechanism = nullptr;
  std::vector<QCheckBox*> m_boxes;
};

/// "Documents associés" (17983): the study's documents in the list 1000 (columns "Document"
/// and "Type", sorted), "&Ajouter" 1001, "&Supprimer" 1002; a double click opens one with the
/// program the desktop associates with its type.
class CDlgDocument : public CHelpDialog {
 public:
  enum : int { kTemplate = 17983, kIdList = 1000, kIdAdd = 1001, kIdRemove = 1002 };
  static const wchar_t* const kNoProgramText;
  /// The files chosen to add (empty: cancelled); tests install their own.
  using FileChooser = std::function<std::vector<std::wstring>(QWidget* parent)>;
  static FileChooser SetFileChooser(FileChooser chooser);
  /// Opens a file with its associated program; false when it could not. Tests install
  /// their own.
  using Opener = std::function<bool(const std::wstring& path)>;
  static Opener SetOpener(Opener opener);

  explicit CDlgDocument(QWidget* parent = nullptr);
  /// The assembly's folder, against which relative paths are made and resolved.
  void SetBaseFolder(const std::wstring& folder) { m_strBase = folder; }
  void SetDocuments(const std::vector<std::wstring>& documents);
  const std::vector<std::wstring>& GetDocuments() const { return m_documents; }

  /// The path relative to the folder ("/"-separated): below or beside it a relative path,
  /// sharing nothing but "/" with it the path itself. Both are normalised first.
  static std::wstring MakeRelativePath(const std::wstring& file, const std::wstring& folder);
  /// The type the desktop gives the file's extension; empty when unknown.
  static std::wstring TypeText(const std::wstring& path);

  void OnAdd();
  void OnRemove();
  void OnOpenDocument();
  bool OnCommand(int id) override;

 private:
  void AddItem(const std::wstring& path);
  void Rebuild();

  QTreeWidget* m_list = nullptr;
  std::wstring m_strBase;
  std::vector<std::wstring> m_documents;
};

/// Opens the mechanism dialog a request names ("CChangeRefPos", "CDlgChangeSupport" modeless;
/// "CDlgSymbole", "CDlgDocument" modal); 1 or the modal result, 0 for any other name.
int OpenMechanismDialog(const DialogRequest& request, QWidget* parent);

}  // namespace torvik_10102006
