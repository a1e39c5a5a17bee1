// The parameter export's pages: a degree of freedom's fields with their enabling rules, and
// the checked list of loads.
#include "calcwindow/calcul/export_pages.h"

#include "calcwindow/calcul/grids.h"
#include "shared/controls/grid_lines.h"
#include "numeric_controls/control_id.h"
#include "numeric_controls/double_edit.h"
#include "numeric_controls/field_check.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {
QString Q(const std::wstring& text) { return QString::fromStdWString(text); }
using kinomat::Identified;
}  // namespace

// m_page keeps what the controls cannot give back, such as the value and whether the component is
// a translation; ApplyRules and GetPage both work from it.
CConfigPage::CConfigPage(const kinomat::DofPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
  kinomat::SetControlId(this, IDD);
  m_enabled = Identified(new QCheckBox(QString::fromUtf8("Activer ce degré de liberté"), this), IDC_ENABLED);
  m_displacement = Identified(new QCheckBox(QString::fromUtf8("Considérer comme un déplacement"), this), IDC_DISPLACEMENT);
  // These three edits are local because nothing reads them back: they only show the page's values,
  // and the parent widget deletes them.
  auto* link = Identified(new QLineEdit(Q(page.link), this), IDC_LINK);
  auto* component = Identified(new QLineEdit(Q(page.component), this), IDC_COMPONENT);
  auto* value = Identified(new QLineEdit(Q(kinomat::FormatFixed(page.value)), this), IDC_VALUE);
  // The fields the user cannot change are drawn on the dialog's own colour, not as edits.
  for (QLineEdit* e : {link, component, value}) {
    e->setReadOnly(true);
    QPalette colours = e->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    e->setPalette(colours);
  }
  m_label = Identified(new QLineEdit(Q(page.label), this), IDC_LABEL);
  m_minimum = Identified(new CDoubleEdit(this), IDC_MINIMUM);
  m_maximum = Identified(new CDoubleEdit(this), IDC_MAXIMUM);
  m_increment = Identified(new CDoubleEdit(this), IDC_INCREMENT);
  *m_minimum = page.minimum;
  *m_maximum = page.maximum;
  *m_increment = page.pageSize;
  m_steps = Identified(new CIntegerEdit(this), IDC_STEPS);
  *m_steps = page.steps;
  // Each bound and the steps named as their labels show them, for the check of OK.
  auto name = [](const char* label) { return kinomat::FieldNameOfLabel(QString::fromUtf8(label).toStdWString()); };
  // The indexes into kFieldNames serve here and again for the labels in the grid, so the array's
  // order must suit both: 3 to 6 are minimum, maximum, increment and steps.
  for (auto [edit, label] : {std::pair{m_minimum, kFieldNames[3]}, {m_maximum, kFieldNames[4]}, {m_increment, kFieldNames[5]}})
    kinomat::SetField(edit, name(label));
  // Only the steps are given a range; the three edits above get a name alone.
  kinomat::SetField(m_steps, name(kFieldNames[6]), kinomat::FieldRange{kFewestSteps, kMostSteps, false, true});
  // The caption and the unit start out empty; ApplyRules writes their texts.
  m_caption = Identified(new QLabel(this), IDC_CAPTION);
  m_unit = Identified(new QLabel(this), IDC_UNIT);
  // Set before the signals are connected, so the rules do not run while the page is still being
  // built.
  m_enabled->setChecked(page.active);
  m_displacement->setChecked(page.displacement);

  // Each field named by its label; the value's caption and unit say velocity or displacement.
  auto* grid = new QGridLayout(this);
  grid->addWidget(m_enabled, 0, 0, 1, 4);
  grid->addWidget(m_displacement, 1, 0, 1, 4);
  // The span applies to the field only, the label keeping one column. With a span of 3 the label
  // edit fills columns 1 to 3, the full width of the grid's four columns.
  auto named = [this, grid](const char* name, QWidget* field, int row, int column, int span = 1) {
    auto* label = new QLabel(QString::fromUtf8(name), this);
    label->setBuddy(field);
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1, 1, span);
  };
  named(kFieldNames[0], link, 2, 0);
  named(kFieldNames[1], component, 2, 2);
  named(kFieldNames[2], m_label, 3, 0, 3);
  // Placed by hand rather than through `named`, because this caption changes with the displacement
  // box and a unit follows the value.
  grid->addWidget(m_caption, 4, 0);
  grid->addWidget(value, 4, 1);
  grid->addWidget(m_unit, 4, 2);
  named(kFieldNames[3], m_minimum, 5, 0);
  named(kFieldNames[4], m_maximum, 5, 2);
  named(kFieldNames[5], m_increment, 6, 0);
  named(kFieldNames[6], m_steps, 6, 2);
  // The empty row 7 takes the spare height, which keeps the fields together at the top of a taller
  // page.
  grid->setRowStretch(7, 1);
  connect(m_enabled, &QCheckBox::toggled, this, &CConfigPage::ApplyRules);
  connect(m_displacement, &QCheckBox::toggled, this, &CConfigPage::ApplyRules);
  // Needed even though the signals are connected: setChecked ran before that, and a box that keeps
  // its state sends no toggled at all.
  ApplyRules();
}

void CConfigPage::ApplyRules()
{
  const bool on = m_enabled->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{m_label, m_minimum, m_maximum, m_increment, m_steps}) {
    w->setEnabled(on);
  }
  // Displacement is a choice only for a value of exactly 0; with 2.5 the box is greyed even when
  // the degree of freedom is active.
  m_displacement->setEnabled(on && m_page.value == 0.0);
  // A disabled box keeps its check, so switching the degree of freedom off and on again does not
  // lose the choice or change the caption.
  const bool displacement = m_displacement->isChecked();
  m_caption->setText(displacement ? QString::fromUtf8("Déplacement") : QStringLiteral("Vitesse"));
  if (displacement) {
    m_unit->setText(m_page.translation ? QStringLiteral("mm") : QStringLiteral("deg"));
  } else {
    m_unit->setText(m_page.translation ? QStringLiteral("m/s") : QStringLiteral("tr/min"));
  }
}

// Starts from the page given at construction, so whatever has no control here comes back
// unchanged.
kinomat::DofPage CConfigPage::GetPage()
{
  kinomat::DofPage page = m_page;
  page.active = m_enabled->isChecked();
  // The test on the value is repeated because a greyed box still reports its check.
  page.displacement = m_displacement->isChecked() && page.value == 0.0;
  page.label = m_label->text().toStdWString();
  // A field in error keeps the number the page was built with, without a message; each of the four
  // is decided on its own, so one bad entry does not hold back the others.
  if (m_minimum->GetError() == 0) page.minimum = static_cast<double>(*m_minimum);
  if (m_maximum->GetError() == 0) page.maximum = static_cast<double>(*m_maximum);
  if (m_increment->GetError() == 0) page.pageSize = static_cast<double>(*m_increment);
  if (m_steps->GetError() == 0) page.steps = static_cast<int>(*m_steps);
  return page;
}

// Rows are added in the order of the items and never sorted here, so row i stands for item i;
// GetItems depends on that. A null `images` gives rows without pictures.
CItemsPage::CItemsPage(const std::vector<kinomat::LoadItem>& items, const void* images, QWidget* parent)
    : QWidget(parent), m_items(items)
{
  kinomat::SetControlId(this, IDD);
  m_list = Identified(new QTreeWidget(this), IDC_LIST);
  m_list->setColumnCount(1);
  m_list->setHeaderLabels({QStringLiteral("Item")});
  m_list->header()->setStretchLastSection(true);
  m_list->setRootIsDecorated(false);
  // A Qt view does not take ownership of its delegate; the list as parent is what gets it deleted.
  m_list->setItemDelegate(new CGridLinesDelegate(m_list));
  for (const auto& item : items) {
    auto* row = new QTreeWidgetItem(m_list, {Q(item.name)});
    // Adds to the flags already there, as replacing them would make the row neither selectable nor
    // enabled.
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    // Set for unchecked loads as well, because an item that has no check state is drawn without a
    // box.
    row->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
    row->setToolTip(0, Q(item.name));
    // Each load with its own picture, as the tree shows it.
    if (images != nullptr) row->setIcon(0, kinomat::ImageListIcon(images, item.icon));
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
}

std::vector<kinomat::LoadItem> CItemsPage::GetItems() const
{
  // Only the check marks are read from the list; names and icons come from the stored items, so
  // nothing is lost by passing through the display.
  std::vector<kinomat::LoadItem> out = m_items;
  // Both limits guard the indexing: the loop stops at the shorter of the list and the items.
  for (int i = 0; i < m_list->topLevelItemCount() && i < static_cast<int>(out.size()); ++i) {
    out[static_cast<std::size_t>(i)].checked = m_list->topLevelItem(i)->checkState(0) == Qt::Checked;
  }
  return out;
}
