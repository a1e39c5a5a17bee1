// The base of the add-in's dialogs: a caption and a help topic that a derived dialog fills
// in, helpers on its items (found by identifier), the help command through the platform's
// help service, the commands of the mechanism tree sent to the open dialog, and the hooks
// through which an open dialog draws its own shapes into the CAD view.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CTvkObject;

/// Gives a control its identifier (its object name, the number in decimal); the control.
template <class W>
W* Named(W* widget, int id)
{
  widget->setObjectName(QString::number(id));
  return widget;
}

class CHelpDialog : public QDialog {
 public:
  /// Standard command identifiers.
  enum : int { kIdOk = 1, kIdCancel = 2, kIdHelp = 9, kIdCommandHelp = 1017 };

  /// The dialog of the template (its identifier is the dialog's object name).
  CHelpDialog(int templateId, QWidget* parent = nullptr);
  ~CHelpDialog() override;

  int GetTemplateId() const { return m_nTemplate; }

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
  /// The help key (F1): command 1017 to the dialog itself; true.
  bool OnCommandHelp();
  /// A command of the dialog's buttons: 9 opens the help; true when handled.
  virtual bool OnCommand(int id);
  /// A command of the mechanism tree to the open dialog (32858: its selection changed).
  virtual void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection);

  /// Draws the dialog's own display lists into the CAD view; nothing in the base.
  virtual void DrawOverlay();
  /// Rebuilds what DrawOverlay draws; nothing in the base.
  virtual void BuildOverlay();

  const std::wstring& GetCaption() const { return m_strCaption; }
  const std::wstring& GetHelpTopic() const { return m_strHelpTopic; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  /// Replaces the template's caption when not empty (applied when the dialog is shown).
  std::wstring m_strCaption;
  /// The help topic ("hlp_dlg_..."); empty: the help command does nothing.
  std::wstring m_strHelpTopic;

 private:
  int m_nTemplate;
};

}  // namespace torvik_10102006
