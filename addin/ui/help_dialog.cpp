// The add-in's dialog base: its standard icon buttons, item helpers and help command.
#include "addin/ui/help_dialog.h"

#include "addin/ui/dialog_icons.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/utility/utility.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace torvik_10102006 {

// Finds a dialog's controls by object name, the decimal text of their identifier, so that
// building, lookup and icon dressing meet through that one string. Clicks on buttons made with
// AddButton and the F1 key go to the virtual OnCommand, where a derived dialog can answer before
// the base does. The first show event runs OnInitDialog, which applies the caption and dresses the
// standard buttons; until then GetStandardButton finds nothing.
const wchar_t* const CHelpDialog::kAutoTooltip = L"Animation";

namespace {

// The standard buttons and their icons: normal, pressed, disabled (0: none).
struct StandardButton {
  int id;
  int icons[3];
};
constexpr StandardButton kStandardButtons[] = {
    {CHelpDialog::kIdOk, {kIconOk, 0, 0}},
    {CHelpDialog::kIdCancel, {kIconCancel, 0, 0}},
    {CHelpDialog::kIdHelp, {kIconHelp, 0, 0}},
    {CHelpDialog::kIdPrint, {kIconPrint, 0, 0}},
    {CHelpDialog::kIdSave, {kIconSave, 0, 0}},
    {CHelpDialog::kIdConsult, {kIconConsult, kIconConsult, kIconConsultDisabled}},
    {CHelpDialog::kIdAuto, {kIconAnimation, kIconAnimation, kIconAnimationDisabled}},
};

}  // namespace

// The spin takes column + 1, so the caller must leave two grid columns free from `column`. The
// start value goes in through the spin, after its range and step.
CNumEdit* MakeNumberEdit(QWidget* parent, int editId, int spinId, double value, double low, double high,
                         double step, QGridLayout* grid, int row, int column)
{
  auto* edit = Named(new CNumEdit(parent), editId);
  auto* spin = Named(new CNumSpinCtrl(parent), spinId);
  spin->SetBuddy(edit);
  spin->SetRange(low, high);
  spin->SetDelta(step);
  spin->SetPos(value);
  grid->addWidget(edit, row, column);
  grid->addWidget(spin, row, column + 1);
  return edit;
}

CHelpDialog::CHelpDialog(int templateId, QWidget* parent) : QDialog(parent), m_nTemplate(templateId)
{
  setObjectName(QString::number(templateId));
}

CHelpDialog::~CHelpDialog() = default;

// The dialog owns the button as its child, but the caller still has to put it in a layout. The
// click handler calls the virtual OnCommand, so a derived override receives it.
CButtonST* CHelpDialog::AddButton(int id, const QString& text)
{
  auto* button = new CButtonST(this);
  button->setObjectName(QString::number(id));
  button->setText(text);
  connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
  return button;
}

QPushButton* CHelpDialog::GetStandardButton(int id) const
{
  for (const auto& [standard, button] : m_standardButtons) {
    if (standard == id) return button;
  }
  return nullptr;
}

QWidget* CHelpDialog::Item(int id) const { return findChild<QWidget*>(QString::number(id)); }

void CHelpDialog::EnableItem(int id, bool enable)
{
  if (QWidget* item = Item(id)) item->setEnabled(enable);
}

// isVisibleTo(this) ignores whether the dialog itself is on screen: before the first show, an item
// not explicitly hidden still reports 1.
int CHelpDialog::ShowItem(int id, bool show)
{
  QWidget* item = Item(id);
  if (item == nullptr) return 0;
  const int previous = item->isVisibleTo(this) ? 1 : 0;
  item->setVisible(show);
  return previous;
}

// A null item fails each cast and so gives 0. QPlainTextEdit does not derive from QTextEdit, hence
// its own branch.
int SetEditReadOnly(QWidget* item, bool readOnly)
{
  if (auto* line = qobject_cast<QLineEdit*>(item)) {
    line->setReadOnly(readOnly);
  } else if (auto* text = qobject_cast<QTextEdit*>(item)) {
    text->setReadOnly(readOnly);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(item)) {
    plain->setReadOnly(readOnly);
  } else {
    return 0;
  }
  return 1;
}

int CHelpDialog::SetItemReadOnly(int id, bool readOnly) { return SetEditReadOnly(Item(id), readOnly); }

bool CHelpDialog::OnHelp()
{
  if (m_strHelpTopic.empty()) return false;
  return CUtility::OnHelp(m_strHelpTopic.c_str());
}

bool CHelpDialog::OnCommandHelp()
{
  OnCommand(kIdCommandHelp);
  return true;
}

bool CHelpDialog::OnCommand(int id)
{
  switch (id) {
    case kIdOk: accept(); return true;
    case kIdCancel: reject(); return true;
    case kIdHelp:
    case kIdCommandHelp: OnHelp(); return true;
    default: return false;
  }
}

// The base is called by its qualified name: an override of OnCommand may call this method, and a
// virtual call here would then recurse without end.
bool CHelpDialog::OnCommandWith(int id, const std::function<void()>& ok, const std::function<void()>& cancel)
{
  if (id == kIdOk && ok) {
    ok();
    return true;
  }
  if (id == kIdCancel && cancel) {
    cancel();
    return true;
  }
  return CHelpDialog::OnCommand(id);
}

void CHelpDialog::OnTreeCommand(std::uint32_t, const std::vector<CTvkObject*>&) {}

void CHelpDialog::DrawOverlay() {}

void CHelpDialog::BuildOverlay() {}

bool CHelpDialog::OnInitDialog()
{
  if (!m_strCaption.empty()) setWindowTitle(QString::fromStdWString(m_strCaption));
  DressStandardButtons();
  return true;
}

void CHelpDialog::DressStandardButtons()
{
  // Emptied first, so that a second run does not list a button twice.
  m_standardButtons.clear();
  for (const StandardButton& standard : kStandardButtons) {
    auto* button = findChild<QPushButton*>(QString::number(standard.id));
    if (button == nullptr) continue;
    const QIcon normal = DialogIcon(standard.icons[0]);
    // A CButtonST takes an icon for each of its three states; a plain push button gets only the
    // normal one.
    if (auto* icon = dynamic_cast<CButtonST*>(button)) {
      icon->SetIcon(normal, DialogIcon(standard.icons[1]), DialogIcon(standard.icons[2]));
    } else {
      button->setIcon(normal);
    }
    SetHandCursor(button);
    if (standard.id == kIdAuto) {
      button->setText(QString());
      button->setToolTip(QString::fromWCharArray(kAutoTooltip));
    }
    m_standardButtons.emplace_back(standard.id, button);
  }
}

void CHelpDialog::showEvent(QShowEvent* event)
{
  if (!m_initialised) {
    // Set before the call, so that a show event raised during OnInitDialog does not start it
    // again.
    m_initialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CHelpDialog::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_F1) {
    OnCommandHelp();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace torvik_10102006
