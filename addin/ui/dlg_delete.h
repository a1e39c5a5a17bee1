// The "Confirmer effacer" dialog: for each object in turn, the object and what depends on
// it, and the answers "Oui", "Oui à tous", "Non" and "Annuler"; the dialog deletes.
#pragma once

#include "addin/ui/delete_confirmation.h"
#include "addin/ui/help_dialog.h"

#include <vector>

class QLineEdit;
class QListWidget;

namespace torvik_10102006 {

class CMechanism;
class CTvkObject;

/// The modal delete confirmation (template 17781) over the objects of a mechanism. Give it
/// the objects (`SetObject` or `SetObjects`; the last one is asked about first) and run it:
/// `DoModal` answers 6 (IDYES) when the list was emptied by deleting, 7 (IDNO) when by
/// refusing, 2 (IDCANCEL) when cancelled. Controls: the object's label 1030 (read-only),
/// its dependants 1031, "Oui" 1032, "Oui à tous" 1033 (from two objects), "Non" 1034,
/// "Annuler" 2 and "Aide" 9 (topic "hlp_dlg_effacement_objet").
class CDlgDelete : public CHelpDialog {
 public:
  enum : int { kTemplate = 17781, kIdLabel = 1030, kIdDependants = 1031 };
  static const wchar_t* const kCaption;
  static const wchar_t* const kHelpTopicName;

  explicit CDlgDelete(CMechanism& mechanism, QWidget* parent = nullptr);
  ~CDlgDelete() override;

  /// The list becomes this one object.
  void SetObject(CTvkObject* object);
  /// The list becomes a copy of the objects.
  void SetObjects(const std::vector<CTvkObject*>& objects);
  /// The tree's inter-study curves, out of which those curves are deleted.
  void SetInterStudyCurves(CTvkCollection* curves) { m_confirmation.SetInterStudyCurves(curves); }
  /// Runs the dialog modal; its result (6, 7 or 2). With no object, 2 at once.
  int DoModal();

  bool OnCommand(int id) override;
  const CDeleteConfirmation& Confirmation() const { return m_confirmation; }

 protected:
  bool OnInitDialog() override;
  void reject() override;

 private:
  void ShowCurrent();

  CDeleteConfirmation m_confirmation;
  QLineEdit* m_label = nullptr;
  QListWidget* m_dependants = nullptr;
};

}  // namespace torvik_10102006
