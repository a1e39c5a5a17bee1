// The window of the mates found from contact: rows of parts, faces and kinds, ticks the user
// sets one by one or all at once, and the rows of contacts no mate was found for.
#include "addin/ui/contact_mates_dlg.h"

#include "addin/cad/entity_names.h"
#include "addin/ui/modal_runner.h"
#include "platform/cad/definition.h"
#include "platform/texts/encoding.h"
#include "shared/controls/buttonst.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace torvik_10102006 {

// Builds a list window from the contact findings and gives back which mates the user kept. The
// constructor adds a ticked row for each mate, then a row without a check box for each
// unrecognised contact, and fits the note and the buttons to what was found. Mate rows therefore
// hold the indices 0 to m_mates - 1, the range TickAll and Ticked walk. ChooseContactMates runs
// the dialog and hands the ticks out once it is accepted.
const wchar_t* const CDlgContactMates::kCaption = L"Contraintes trouvées par contact";
const wchar_t* const CDlgContactMates::kUnrecognised = L"contact non reconnu";
const wchar_t* const CDlgContactMates::kNoContact = L"Aucun contact entre les pièces.";

namespace {

// kColumns must stay last, since it serves as the column count. kPart1 also carries the check box
// of a mate row.
enum Column { kPart1, kFace1, kPart2, kFace2, kKind, kColumns };

// A component's name as the add-in shows it ("Bati<1>").
QString PartName(const std::string& component)
{
  std::wstring shown;
  CModelDocUtility::CadNameToDisplayName(tvk::Utf8ToWide(component), shown);
  return QString::fromStdWString(shown);
}

// "Bati-1#hole_a": the part and the face.
std::pair<QString, QString> PartAndFace(const std::string& entity)
{
  const auto hash = entity.find('#');
  // Without a '#' the whole text is taken as the part and the face column stays blank.
  if (hash == std::string::npos) return {PartName(entity), QString()};
  return {PartName(entity.substr(0, hash)), QString::fromStdString(entity.substr(hash + 1))};
}

// The kind column: the mate's type and the surfaces it joins.
QString MateKind(const tvk::cad::ContactMate& mate)
{
  const char* type = mate.type == tvk::cad::kMateConcentric ? "Coaxialité" : "Coïncidence";
  return QString::fromUtf8(type) + QString::fromUtf8(" (") + QString::fromStdString(mate.surfaces) + ")";
}

}  // namespace

CDlgContactMates::CDlgContactMates(const tvk::cad::ContactFindings& found, QWidget* parent)
    : CHelpDialog(kTemplate, parent)
{
  setWindowTitle(QString::fromWCharArray(kCaption));
  auto* layout = new QVBoxLayout(this);
  m_note = Named(new QLabel(this), kIdNote);
  layout->addWidget(m_note);
  m_list = Named(new QTreeWidget(this), kIdList);
  m_list->setColumnCount(kColumns);
  m_list->setHeaderLabels({QString::fromUtf8("Pièce 1"), QString::fromUtf8("Face 1"), QString::fromUtf8("Pièce 2"),
                           QString::fromUtf8("Face 2"), QString::fromUtf8("Contact")});
  m_list->setRootIsDecorated(false);
  layout->addWidget(m_list);
  // Mates go in before the unrecognised contacts: with 3 mates and 2 contacts, rows 0 to 2 are the
  // tickable ones. The other order would make TickAll and Ticked read the wrong rows.
  for (const tvk::cad::ContactMate& mate : found.mates) AddMateRow(mate);
  for (const tvk::cad::UnrecognisedContact& contact : found.unrecognised) AddUnrecognisedRow(contact);
  for (int c = 0; c < kColumns; ++c) m_list->resizeColumnToContents(c);
  if (found.Empty()) {
    m_note->setText(QString::fromWCharArray(kNoContact));
    m_list->hide();
  } else {
    m_note->setText(QString::fromUtf8("Contraintes à ajouter à l'assemblage :"));
  }
  auto* buttons = new QHBoxLayout;
  const struct {
    int id;
    const char* text;
  } commands[] = {{kIdTickAll, "Tout cocher"}, {kIdTickNone, "Aucun"}, {kIdOk, "OK"}, {kIdCancel, "Annuler"}};
  for (const auto& command : commands) buttons->addWidget(AddButton(command.id, QString::fromUtf8(command.text)));
  layout->addLayout(buttons);
  // m_mates is final only after the loops above. With unrecognised contacts alone the list is
  // shown, but there is nothing to tick.
  EnableItem(kIdTickAll, m_mates > 0);
  EnableItem(kIdTickNone, m_mates > 0);
}

CDlgContactMates::~CDlgContactMates() = default;

void CDlgContactMates::AddMateRow(const tvk::cad::ContactMate& mate)
{
  const auto [part1, face1] = PartAndFace(mate.entities[0]);
  const auto [part2, face2] = PartAndFace(mate.entities[1]);
  auto* row = new QTreeWidgetItem(m_list, {part1, face1, part2, face2, MateKind(mate)});
  row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
  row->setCheckState(kPart1, Qt::Checked);
  ++m_mates;
}

void CDlgContactMates::AddUnrecognisedRow(const tvk::cad::UnrecognisedContact& contact)
{
  auto* row = new QTreeWidgetItem(m_list, {PartName(contact.components[0]), QString(), PartName(contact.components[1]),
                                           QString(), QString::fromWCharArray(kUnrecognised)});
  // No check state is ever set on this row, so no box is drawn, and m_mates is left alone so that
  // Ticked does not count it.
  row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
}

void CDlgContactMates::TickAll(bool ticked)
{
  for (int i = 0; i < m_mates; ++i) m_list->topLevelItem(i)->setCheckState(kPart1, ticked ? Qt::Checked : Qt::Unchecked);
}

std::vector<bool> CDlgContactMates::Ticked() const
{
  std::vector<bool> ticked;
  // Entry i answers for found.mates[i], because the rows were added in that order.
  for (int i = 0; i < m_mates; ++i) ticked.push_back(m_list->topLevelItem(i)->checkState(kPart1) == Qt::Checked);
  return ticked;
}

bool CDlgContactMates::OnCommand(int id)
{
  switch (id) {
    case kIdTickAll: TickAll(true); return true;
    case kIdTickNone: TickAll(false); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

bool ChooseContactMates(const tvk::cad::ContactFindings& found, std::vector<bool>& ticked, QWidget* parent)
{
  CDlgContactMates dialog(found, parent);
  if (RunModal(dialog) != QDialog::Accepted) return false;
  // Reached on acceptance only, so a cancelled dialog leaves the caller's vector as it was.
  ticked = dialog.Ticked();
  return true;
}

}  // namespace torvik_10102006
