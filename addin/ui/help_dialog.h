// The base of the add-in's dialogs: a caption and a help topic that a derived dialog fills
// in, the standard buttons dressed as icon buttons with the hand cursor, helpers on its items
// (found by identifier), the help command through the platform's help service, the commands
// of the mechanism tree sent to the open dialog, and the hooks through which an open dialog
// draws its own shapes into the CAD view.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CButtonST;
class CNumEdit;
class QGridLayout;
class QPushButton;

namespace torvik_10102006 {

class CTvkObject;

/// Gives a control its identifier (its object name, the number in decimal); the control.
template <class W>
W* Named(W* widget, int id)
{
  widget->setObjectName(QString::number(id));
  return widget;
}

/// Makes an edit read-only or editable, a one-line or a multi-line one; 1 when done, 0 when
/// the item is no edit (or missing).
int SetEditReadOnly(QWidget* item, bool readOnly);

/// A numeric edit with its spin (range and step), side by side in a grid row from a column;
/// the spin is the edit's arrows: it shows no number of its own and steps the number the
/// edit holds, typed or not.
CNumEdit* MakeNumberEdit(QWidget* parent, int editId, int spinId, double value, double low, double high,
                         double step, QGridLayout* grid, int row, int column);

/// Base of the add-in's dialogs. A derived dialog builds its controls in its constructor,
/// each named by its control identifier (`objectName` = the number), its buttons preferably
/// with `AddButton`, and finishes its set-up in `OnInitDialog`, which runs once, when the
/// dialog is first shown. Buttons made with `AddButton` send their identifier to `OnCommand`.
///
/// At initialisation every push button whose identifier is one of the seven standard ones
/// (OK 1, Cancel 2, Help 9, Print 1029, Save 3, Consult 1071, Auto 1191) receives its icons
/// and the hand cursor; a dialog without them keeps its own buttons as they are.
class CHelpDialog : public QDialog {
 public:
  /// Standard command identifiers.
  enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdSave = 3,
    kIdHelp = 9,
    kIdCommandHelp = 1017,
    kIdPrint = 1029,
    kIdConsult = 1071,
    kIdAuto = 1191,
  };
  /// The cursor of the icon buttons (the hand).
  static constexpr int kHandCursor = 17848;
  /// The tooltip of the Auto button, whose text is cleared.
  static const wchar_t* const kAutoTooltip;

  /// The dialog of the template (its identifier is the dialog's object name).
  CHelpDialog(int templateId, QWidget* parent = nullptr);
  ~CHelpDialog() override;

  int GetTemplateId() const { return m_nTemplate; }

  /// Makes an icon button named by the identifier whose clicks reach `OnCommand(id)`. It has
  /// the arrow until the dialog gives it a cursor (a standard one gets the hand at initialisation).
  CButtonST* AddButton(int id, const QString& text);
  /// The standard button of that identifier once the dialog is initialised; null when the
  /// dialog has none.
  QPushButton* GetStandardButton(int id) const;

  /// Enables or disables the item when it exists; nothing otherwise.
  void EnableItem(int id, bool enable);
  /// Shows or hides the item when it exists; its previous visibility, 0 without the item.
  int ShowItem(int id, bool show);
  /// Makes an edit item read-only or editable; 1 when done, 0 without such an item.
  int SetItemReadOnly(int id, bool readOnly);
  /// The dialog's item of that identifier, or null.
  QWidget* Item(int id) const;

  /// Opens the help topic through the help service; nothing (false) when it is empty.
  bool OnHelp();
  /// The help key (F1): command 1017 to the dialog itself, which opens the dialog's topic
  /// like the Help button; true.
  bool OnCommandHelp();
  /// A command of the dialog's buttons: 1 ends the dialog accepted, 2 rejected, 9 and 1017
  /// open the help; true when handled.
  virtual bool OnCommand(int id);
  /// OnCommand with OK handed to `ok` and Cancel to `cancel` (an empty one keeps the base's
  /// accept or reject): what a dialog with OK and Cancel handlers of its own answers.
  bool OnCommandWith(int id, const std::function<void()>& ok, const std::function<void()>& cancel = {});
  /// A command of the mechanism tree to the open dialog (32858: its selection changed).
  virtual void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection);

  /// Draws the dialog's own display lists into the CAD view; nothing in the base.
  virtual void DrawOverlay();
  /// Rebuilds what DrawOverlay draws; nothing in the base.
  virtual void BuildOverlay();

  const std::wstring& GetCaption() const { return m_strCaption; }
  const std::wstring& GetHelpTopic() const { return m_strHelpTopic; }
  bool IsInitialised() const { return m_initialised; }

 protected:
  /// Runs once, when the dialog is first shown: the caption, then the standard buttons'
  /// icons and cursor. Derived dialogs call the base first. True: the focus is left to Qt.
  virtual bool OnInitDialog();
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  /// Replaces the template's caption when not empty (applied at initialisation).
  std::wstring m_strCaption;
  /// The help topic ("hlp_dlg_..."); empty: the help command does nothing.
  std::wstring m_strHelpTopic;

 private:
  void DressStandardButtons();

  int m_nTemplate;
  bool m_initialised = false;
  std::vector<std::pair<int, QPushButton*>> m_standardButtons;
};

}  // namespace torvik_10102006
