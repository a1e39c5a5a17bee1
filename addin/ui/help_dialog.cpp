// The add-in's dialog base.
#include "addin/ui/help_dialog.h"

#include "shared/utility/utility.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace torvik_10102006 {

CHelpDialog::CHelpDialog(int templateId, QWidget* parent) : QDialog(parent), m_nTemplate(templateId)
{
  setObjectName(QString::number(templateId));
}

CHelpDialog::~CHelpDialog() = default;

QWidget* CHelpDialog::Item(int id) const { return findChild<QWidget*>(QString::number(id)); }

void CHelpDialog::EnableItem(int id, bool enable)
{
  if (QWidget* item = Item(id)) item->setEnabled(enable);
}

int CHelpDialog::ShowItem(int id, bool show)
{
  QWidget* item = Item(id);
  if (item == nullptr) return 0;
  const int previous = item->isVisibleTo(this) ? 1 : 0;
  item->setVisible(show);
  return previous;
}

int CHelpDialog::SetItemReadOnly(int id, bool readOnly)
{
  auto* edit = qobject_cast<QLineEdit*>(Item(id));
  if (edit == nullptr) return 0;
  edit->setReadOnly(readOnly);
  return 1;
}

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
  if (id == kIdHelp) {
    OnHelp();
    return true;
  }
  return false;
}

void CHelpDialog::OnTreeCommand(std::uint32_t, const std::vector<CTvkObject*>&) {}

void CHelpDialog::DrawOverlay() {}

void CHelpDialog::BuildOverlay() {}

void CHelpDialog::showEvent(QShowEvent* event)
{
  if (!m_strCaption.empty()) setWindowTitle(QString::fromStdWString(m_strCaption));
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
