// The delete confirmation's window over the deletion logic: the object in turn, its
// dependants, and the answer buttons enabled as the list allows.
#include "addin/ui/dlg_delete.h"

#include "addin/ui/dialog_icons.h"
#include "shared/controls/buttonst.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace torvik_10102006 {

const wchar_t* const CDlgDelete::kCaption = L"Confirmer effacer";
const wchar_t* const CDlgDelete::kHelpTopicName = L"hlp_dlg_effacement_objet";

// The identifiers given to the answer buttons are the values CDeleteConfirmation::Answer expects,
// so OnCommand can pass them on unchanged.
CDlgDelete::CDlgDelete(CMechanism& mechanism, QWidget* parent)
    : CHelpDialog(kTemplate, parent), m_confirmation(mechanism)
{
  setWindowTitle(QString::fromWCharArray(kCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromUtf8("Effacer l'objet :"), this));
  m_label = new QLineEdit(this);
  m_label->setObjectName(QString::number(kIdLabel));
  m_label->setReadOnly(true);
  layout->addWidget(m_label);
  layout->addWidget(new QLabel(QString::fromUtf8("et les objets qui en dépendent :"), this));
  m_dependants = new QListWidget(this);
  m_dependants->setObjectName(QString::number(kIdDependants));
  layout->addWidget(m_dependants);
  auto* buttons = new QHBoxLayout;
  const struct {
    int id;
    const char* text;
  } answers[] = {{CDeleteConfirmation::kYes, "Oui"},
                 {CDeleteConfirmation::kYesToAll, "Oui à tous"},
                 {CDeleteConfirmation::kNo, "Non"},
                 {kIdCancel, "Annuler"},
                 {kIdHelp, "Aide"}};
  for (const auto& answer : answers) buttons->addWidget(AddButton(answer.id, QString::fromUtf8(answer.text)));
  layout->addLayout(buttons);
}

CDlgDelete::~CDlgDelete() = default;

// With a single object, "Oui à tous" stays disabled, since it needs at least two.
void CDlgDelete::SetObject(CTvkObject* object) { m_confirmation.SetObjects({object}); }

void CDlgDelete::SetObjects(const std::vector<CTvkObject*>& objects) { m_confirmation.SetObjects(objects); }

int CDlgDelete::DoModal()
{
  // With nothing to ask about, the window is not opened and the caller gets the same value as for
  // Cancel.
  if (!m_confirmation.HasObjects()) return CDeleteConfirmation::kResultCancel;
  return exec();
}

bool CDlgDelete::OnInitDialog()
{
  CHelpDialog::OnInitDialog();
  m_strHelpTopic = kHelpTopicName;
  // The answers: bordered icon buttons with the hand cursor.
  const struct {
    int id;
    // Normal, second and disabled picture; 0 is no known icon identifier, so DialogIcon returns a
    // null icon for it. Only "Oui à tous" needs a disabled picture, because "Oui" stays enabled
    // while an object is left.
    int icons[3];
  } answers[] = {{CDeleteConfirmation::kYes, {kIconYes, 0, 0}},
                 {CDeleteConfirmation::kYesToAll, {kIconYesToAll, kIconYesToAll, kIconYesToAllDisabled}},
                 {CDeleteConfirmation::kNo, {kIconNo, 0, 0}}};
  for (const auto& answer : answers) {
    // The lookup relies on the button's object name being its identifier and on its class being
    // CButtonST. If either changes, findChild returns null and the next line dereferences it.
    auto* button = findChild<CButtonST*>(QString::number(answer.id));
    button->SetIcon(DialogIcon(answer.icons[0]), DialogIcon(answer.icons[1]), DialogIcon(answer.icons[2]));
    button->DrawBorder(true);
    SetHandCursor(button);
  }
  ShowCurrent();
  return true;
}

// Everything shown is read again from the deletion logic, since one answer can remove several
// objects. When two were listed and one goes, "Oui à tous" turns grey here.
void CDlgDelete::ShowCurrent()
{
  m_label->setText(QString::fromStdWString(m_confirmation.CurrentLabel()));
  m_dependants->clear();
  for (const std::wstring& dependant : m_confirmation.CurrentDependants()) {
    m_dependants->addItem(QString::fromStdWString(dependant));
  }
  EnableItem(CDeleteConfirmation::kYes, m_confirmation.CanYes());
  EnableItem(CDeleteConfirmation::kYesToAll, m_confirmation.CanYesToAll());
}

bool CDlgDelete::OnCommand(int id)
{
  switch (id) {
    case CDeleteConfirmation::kYes:
    case CDeleteConfirmation::kYesToAll:
    case CDeleteConfirmation::kNo:
      // Answer carries out the deletion before it returns. True means an object is still waiting
      // and the window is refreshed; false closes it with 6 for Yes or 7 for No.
      if (m_confirmation.Answer(id)) {
        ShowCurrent();
      } else {
        done(m_confirmation.Result());
      }
      return true;
    case kIdCancel: reject(); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

// Qt also calls reject for the Escape key and the window's close button, so each way of leaving
// goes through here. The logic is told first, then the dialog closes with 2; what earlier answers
// deleted stays deleted.
void CDlgDelete::reject()
{
  m_confirmation.Answer(CDeleteConfirmation::kCancel);
  done(CDeleteConfirmation::kResultCancel);
}

}  // namespace torvik_10102006
