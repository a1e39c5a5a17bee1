// The dialogs that show a tree object's description: its properties (with a colour and a
// visibility switch for the objects drawn as symbols, and for the mechanism) and its errors.
// The text is the object's own; the dialog shows it read-only, saves the object's full
// report to a text file and prints it.
#pragma once

#include "addin/ui/help_dialog.h"

#include <functional>
#include <string>
#include <vector>

class CColourPickerXP;
class CStaveloEdit;
class QCheckBox;

namespace torvik_10102006 {

struct DialogRequest;

/// "Propriétés des objets Torvik" (template 17778): the text 1016, OK 1, "Aide" 9,
/// "Imprimer..." 1029 and "Enregistrer..." 3.
class CDlgProperty : public CHelpDialog {
 public:
  enum : int { kTemplate = 17778, kIdText = 1016 };
  static const wchar_t* const kCaption;
  /// The file chooser of "Enregistrer...": the proposed path in, the chosen one out; false
  /// when cancelled. Tests install their own.
  using SaveChooser = std::function<bool(QWidget* parent, std::wstring& path)>;
  static SaveChooser SetSaveChooser(SaveChooser chooser);
  /// The message of a report that could not be written ("%s": the file).
  static const wchar_t* const kSaveFailedText;
  /// The extension a report's file takes when its name has none ("txt").
  static const wchar_t* const kDefaultExtension;
  /// The path with the default extension added when its file name has no extension.
  static std::wstring WithDefaultExtension(const std::wstring& path);
  /// Why a report may not go to that path: the file it would replace (a symbolic link there is
  /// written through, so the file it leads to counts) is the open assembly's own file, a file
  /// of one of its study folders (the braced folders beside it), its computation log or
  /// another file the document uses, whatever the path's spelling or links; empty when it
  /// may. The message names the file. Without `newFilesInStudyFolders`, only a file that
  /// stands in a study folder is refused there: a new one (a report proposed there) may go.
  static std::wstring HeldFileRefusal(const std::wstring& path, const std::string& assemblyPath,
                                      const std::string& logPath = {},
                                      const std::vector<std::wstring>& usedFiles = {},
                                      bool newFilesInStudyFolders = true);

  explicit CDlgProperty(QWidget* parent = nullptr) : CDlgProperty(kTemplate, parent) {}
  CDlgProperty(int templateId, QWidget* parent);
  ~CDlgProperty() override;

  virtual std::wstring GetHelpTopicName() const { return L"hlp_dlg_propriete_objet"; }
  virtual void SetObject(CTvkObject* object) { m_pObject = object; }
  /// Appends the object's text (its properties).
  virtual std::wstring& GetText(std::wstring& text);

  /// The text as the control shows it: a blank before every line, CR LF line ends, the text
  /// after the last line feed as a last line with its blank.
  static std::wstring ShapeText(const std::wstring& text);
  /// Writes the text to the file as UTF-8 through a temporary file renamed into place; false
  /// when it cannot be written (the file is then left as it was).
  static bool WriteReport(const std::wstring& path, const std::wstring& text, std::string* reason = nullptr);

  /// "Enregistrer...": the object's report into the chosen file; a file that cannot be
  /// written, or that the program holds open (the assembly, its study files), is told in a
  /// message naming it and left as it was.
  void OnSave();
  /// "Imprimer...": the object's report printed under the document's title.
  void OnPrint();
  bool OnCommand(int id) override;

  CStaveloEdit* TextControl() const { return m_text; }

 protected:
  bool OnInitDialog() override;

  CTvkObject* m_pObject = nullptr;
  CStaveloEdit* m_text = nullptr;
  QWidget* m_symbolGroup = nullptr;  ///< where the derived dialogs put their controls
};

/// "Qu'est ce qui ne va pas ?": the object's error explanation, captioned "Erreur de
/// constrution du mécanisme".
class CDlgError : public CDlgProperty {
 public:
  static const wchar_t* const kErrorCaption;
  explicit CDlgError(QWidget* parent = nullptr) : CDlgProperty(kTemplate, parent) {}
  std::wstring GetHelpTopicName() const override { return L"hlp_dlg_erreur_objet"; }
  std::wstring& GetText(std::wstring& text) override;
};

/// The properties of an object drawn as a symbol (template 17823): the colour 1158 and
/// "Visible" 1156 in the group "Symbole", applied on OK.
class CDlgPropertyComposant : public CDlgProperty {
 public:
  enum : int { kTemplate = 17823, kIdColour = 1158, kIdVisible = 1156 };
  explicit CDlgPropertyComposant(QWidget* parent = nullptr) : CDlgPropertyComposant(kTemplate, parent) {}
  CDlgPropertyComposant(int templateId, QWidget* parent);

  void SetObject(CTvkObject* object) override;
  /// Adds a file name whose preview shows when pointed at in the text.
  void AddFile(const std::wstring& name, bool reset);
  bool OnCommand(int id) override;

 protected:
  /// Colour and visibility to the object when changed (the document marked modified), then
  /// the document redrawn. Refused, the window staying open, while an open window holds the
  /// object (`RefusedWhileHeld`).
  void OnOK();
  /// A change of an object another open window holds (a sheet that may put its copy back):
  /// a message naming that window, and true.
  bool RefusedWhileHeld();

  CColourPickerXP* m_colour = nullptr;
  QCheckBox* m_visible = nullptr;
};

/// The mechanism's properties (template 17824, group "Icône du repère général").
class CDlgPropertyMec : public CDlgPropertyComposant {
 public:
  enum : int { kTemplate = 17824 };
  explicit CDlgPropertyMec(QWidget* parent = nullptr);
};

/// Opens the property or error dialog a request names ("CDlgProperty", "CDlgError",
/// "CDlgPropertyComposant", "CDlgPropertyMec") modal over the parent; its result, 0 for any
/// other name.
int OpenPropertyDialog(const DialogRequest& request, QWidget* parent);

}  // namespace torvik_10102006
