// The list of mates found from the parts' contacts, each ticked, with « Tout cocher » and
// « Aucun », the touching parts no mate was found for, and the assembly without any contact.
#pragma once

#include "addin/ui/help_dialog.h"
#include "platform/cad/contact_mates.h"

#include <vector>

class QLabel;
class QTreeWidget;

namespace torvik_10102006 {

/// The modal list of the contacts found in an assembly without mates: one row per mate (its
/// two parts, their faces and the kind of mate, ticked), then one row per pair of parts that
/// touch where no mate was recognised (« contact non reconnu », not tickable). Controls: the
/// list 1401, « Tout cocher » 1402, « Aucun » 1403, the note 1404 (« Aucun contact entre les
/// pièces. » when the list is empty), OK 1 and « Annuler » 2.
class CDlgContactMates : public CHelpDialog {
 public:
  enum : int { kTemplate = 18400, kIdList = 1401, kIdTickAll = 1402, kIdTickNone = 1403, kIdNote = 1404 };
  static const wchar_t* const kCaption;
  static const wchar_t* const kUnrecognised;
  static const wchar_t* const kNoContact;

  CDlgContactMates(const tvk::cad::ContactFindings& found, QWidget* parent = nullptr);
  ~CDlgContactMates() override;

  /// Ticks or unticks every mate.
  void TickAll(bool ticked);
  /// The ticks of the mates, in the order found.
  std::vector<bool> Ticked() const;

  bool OnCommand(int id) override;

 private:
  void AddMateRow(const tvk::cad::ContactMate& mate);
  void AddUnrecognisedRow(const tvk::cad::UnrecognisedContact& contact);

  QTreeWidget* m_list = nullptr;
  QLabel* m_note = nullptr;
  int m_mates = 0;
};

/// Shows the dialog modally (through the add-in's modal runner), every mate ticked; on OK
/// `ticked` takes the user's ticks, one per mate. False when cancelled.
bool ChooseContactMates(const tvk::cad::ContactFindings& found, std::vector<bool>& ticked, QWidget* parent);

}  // namespace torvik_10102006
