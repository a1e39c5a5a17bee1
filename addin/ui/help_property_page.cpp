// The add-in's property page base.
#include "addin/ui/help_property_page.h"

#include "addin/ui/help_dialog.h"
#include "addin/ui/modeless_sheet.h"

#include <QKeyEvent>

namespace torvik_10102006 {

// Gives property pages their item helpers and neutral hooks: page changes are accepted and the
// overlay hooks do nothing until a derived page overrides them. A page opens no help itself; F1
// becomes a command to the sheet around it.
CHelpPropertyPage::CHelpPropertyPage(int templateId, QWidget* parent) : QWidget(parent), m_nTemplate(templateId)
{
  setObjectName(QString::number(templateId));
}

CHelpPropertyPage::~CHelpPropertyPage() = default;

QWidget* CHelpPropertyPage::Item(int id) const { return findChild<QWidget*>(QString::number(id)); }

void CHelpPropertyPage::EnableItem(int id, bool enable)
{
  if (QWidget* item = Item(id)) item->setEnabled(enable);
}

void CHelpPropertyPage::ShowItem(int id, bool show)
{
  if (QWidget* item = Item(id)) item->setVisible(show);
}

int CHelpPropertyPage::SetItemReadOnly(int id, bool readOnly) { return SetEditReadOnly(Item(id), readOnly); }

bool CHelpPropertyPage::OnInitDialog() { return true; }

bool CHelpPropertyPage::OnSetActive() { return true; }

bool CHelpPropertyPage::OnKillActive() { return true; }

bool CHelpPropertyPage::OnCommandHelp()
{
  // Climbs the parents because containers may lie between page and sheet. The nearest sheet gets
  // the command; without one nothing happens, yet the key still counts as handled.
  for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* sheet = dynamic_cast<CModelessSheet*>(up)) {
      sheet->OnCommand(CModelessSheet::kIdHelp);
      break;
    }
  }
  return true;
}

void CHelpPropertyPage::BuildOverlay() {}

void CHelpPropertyPage::DrawOverlay() {}

void CHelpPropertyPage::keyPressEvent(QKeyEvent* event)
{
  // Accepted here, so that the key does not travel on to the parent widgets.
  if (event->key() == Qt::Key_F1) {
    OnCommandHelp();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace torvik_10102006
