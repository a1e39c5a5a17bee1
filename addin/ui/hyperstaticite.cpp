// The hyperstatism assistant's window: its controls, the list of links with their ticks and
// equivalences, the search and its solution pages.
#include "addin/ui/hyperstaticite.h"

#include "addin/services/open_dialog.h"
#include "addin/services/model_context.h"
#include "addin/model/link.h"
#include "addin/model/mechanism.h"
#include "addin/ui/controls/list_ctrl.h"
#include "addin/ui/controls/small_controls.h"
#include "addin/ui/dialog_icons.h"
#include "addin/ui/field_messages.h"
#include "addin/ui/image_list.h"
#include "addin/ui/modal_runner.h"
#include "numeric_controls/num_edit.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/utility.h"

#include <QBrush>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Runs the hyperstatism assistant: a list of links whose ticks and equivalences are written into
// the rows of m_search, and a search whose solutions become tab pages. Create builds the dialog
// and then calls Initialise, which fetches the degree and fills the list before anything is shown.
// List row i stands for row i of m_search, so both must keep the same order. A changed tick or
// equivalence drops the pages found earlier, and Analyse builds new ones. The solver is called
// within the model context that was current at construction.
QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

}  // namespace

// m_text keeps the text with its CR LF, as GetText returns it; only the copy given to the edit is
// converted.
CHyperpage::CHyperpage(const std::wstring& text, QWidget* parent) : QDialog(parent), m_text(text)
{
  setObjectName(QString::number(17922));
  // A QDialog is a separate window by default, even with a parent; the plain widget flag lets it
  // sit inside a tab.
  setWindowFlags(Qt::Widget);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* edit = torvik_10102006::Named(new QPlainTextEdit(this), kText);
  edit->setReadOnly(true);
  // The edit shows one line per CR LF.
  edit->setPlainText(Text(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  layout->addWidget(edit);
}

namespace torvik_10102006 {

// The check for an open dialog must come before construction, because the constructor registers
// the new dialog as the open one. When Initialise fails, the unique_ptr destroys the dialog and
// its destructor releases that registration.
std::unique_ptr<CHyperstaticite> CHyperstaticite::Create(QWidget* parent)
{
  if (CurrentModelContext().dialogOpen || COpenDialog::Get() != nullptr) return nullptr;
  auto dialog = std::make_unique<CHyperstaticite>(parent);
  if (!dialog->Initialise()) return nullptr;
  return dialog;
}

// The dialog lives only for this call. True means that it ran, whatever its result was.
bool CHyperstaticite::ShowModal(QWidget* parent)
{
  std::unique_ptr<CHyperstaticite> dialog = Create(parent);
  if (dialog == nullptr) return false;
  RunModal(*dialog);
  return true;
}

CHyperstaticite::CHyperstaticite(QWidget* parent)
    : CHelpDialog(17921, parent), m_search(CurrentModelContext().mechanism), m_pContext(&CurrentModelContext())
{
  m_strCaption = kCaption;
  m_strHelpTopic = kHelpTopic;
  setWindowTitle(Text(kCaption));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QString::fromUtf8("Degré d'hyperstaticité :"), this), 0, 0);
  m_degree = Named(new QLabel(this), kDegree);
  top->addWidget(m_degree, 0, 1);
  top->addWidget(new QLabel(QString::fromUtf8("Hyperstaticité maximale :"), this), 1, 0);
  auto* maximumRow = new QHBoxLayout;
  m_maximum = Named(new CNumEdit(this), kMaximum);
  m_maximum->setMaximumWidth(60);
  m_spin = Named(new CNumSpinCtrl(this), kSpin);
  m_spin->SetBuddy(m_maximum);
  m_spin->SetDelta(1);
  // Up to the mechanism's degree, the edit's own range.
  kinomat::SetField(m_maximum, L"Hyperstaticité maximale", kinomat::kNotNegative);
  maximumRow->addWidget(m_maximum);
  maximumRow->addWidget(m_spin);
  maximumRow->addStretch();
  top->addLayout(maximumRow, 1, 1);
  auto* buttons = new QVBoxLayout;
  // Icon buttons with the hand cursor; "Fin" and "Aide" get theirs with the standard ones.
  CButtonST* analyse = AddButton(kAnalyse, QString::fromUtf8("Analyser"));
  analyse->SetIcon(DialogIcon(kIconAnalyse));
  SetHandCursor(analyse);
  buttons->addWidget(analyse);
  buttons->addWidget(AddButton(kFinish, QString::fromUtf8("Fin")));
  buttons->addWidget(AddButton(kHelp, QString::fromUtf8("Aide")));
  top->addLayout(buttons, 0, 2, 2, 1);
  layout->addLayout(top);

  m_list = Named(new CListCtrlEx(this), kList);
  m_list->setColumnCount(2);
  m_list->setHeaderLabels({QString::fromUtf8("Liaisons"), QString::fromUtf8("Equivalences")});
  m_list->setRootIsDecorated(false);
  m_list->setAllColumnsShowFocus(true);
  m_list->SetGridLines(true);
  m_list->setMinimumSize(360, 160);
  layout->addWidget(m_list);
  // itemChanged also fires when the code itself writes to an item, so m_bFilling silences it
  // meanwhile. Only column 0, which holds the check box, matters here; equivalence texts in column
  // 1 are handled by ClickEquivalence.
  connect(m_list, &QTreeWidget::itemChanged, this, InContext(*m_pContext, [this](QTreeWidgetItem*, int column) {
    if (column == 0 && !m_bFilling) OnListChanged();
  }));
  connect(m_list, &QTreeWidget::itemClicked, this, InContext(*m_pContext, [this](QTreeWidgetItem* item, int column) {
    if (column == 1) ClickEquivalence(m_list->indexOfTopLevelItem(item));
  }));

  // The expander: "+" shows the lower part, "-" hides it; the marker is where it begins.
  auto* expander = new QHBoxLayout;
  m_expand = Named(new QPushButton(QStringLiteral("+"), this), kExpand);
  m_collapse = Named(new QPushButton(QStringLiteral("-"), this), kCollapse);
  for (QPushButton* b : {m_expand, m_collapse}) b->setFixedWidth(24);
  connect(m_expand, &QPushButton::clicked, this, InContext(*m_pContext, [this] { Expand(true); }));
  connect(m_collapse, &QPushButton::clicked, this, InContext(*m_pContext, [this] { Expand(false); }));
  auto* marker = Named(new QFrame(this), kCollapsedMarker);
  marker->setFrameShape(QFrame::HLine);
  marker->setAccessibleName(QStringLiteral("Collapsed"));
  expander->addWidget(m_expand);
  expander->addWidget(m_collapse);
  expander->addWidget(marker, 1);
  layout->addLayout(expander);

  m_lower = new QWidget(this);
  auto* stack = new QStackedLayout(m_lower);
  // StackAll keeps the layout from hiding all but its current widget, so ShowTabs alone decides
  // between picture and tabs.
  stack->setStackingMode(QStackedLayout::StackAll);
  m_picture = Named(new QLabel(m_lower), kPicture);
  // The picture (17923) where the solutions come.
  m_picture->setPixmap(pictures::Bitmap(pictures::PictureOwner::Torvik, 17923));
  m_picture->setAlignment(Qt::AlignCenter);
  m_tabs = Named(new QTabWidget(m_lower), kTabs);
  m_tabs->setMinimumSize(360, 200);
  // Tab titles: white under the mouse, black, the selected one blue.
  m_tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { color: black; } QTabBar::tab:hover { color: white; }"
                                                 " QTabBar::tab:selected { color: blue; }"));
  stack->addWidget(m_picture);
  stack->addWidget(m_tabs);
  ShowTabs(false);
  layout->addWidget(m_lower, 1);
  Expand(false);

  // The open dialog while it lives, in the context of the tab that opened it.
  m_registration.Register(this);
}

CHyperstaticite::~CHyperstaticite()
{
  // The destructor's body runs before the members and child widgets are destroyed, so the
  // registration ends while the dialog is still whole.
  m_registration.Release();
}

bool CHyperstaticite::Initialise()
{
  ModelContextScope scope(*m_pContext);
  const int degree = m_search.Open();
  // Covers both a mechanism with nothing to reduce and a failed computation. With a degree of 3,
  // the spin below runs from 0 to 3 and starts at 3.
  if (degree <= 0) return false;
  m_degree->setText(QString::number(degree));
  m_spin->SetRange(0, degree);
  m_spin->SetPos(degree);
  FillList();
  return true;
}

void CHyperstaticite::FillList()
{
  // Filling the items would otherwise raise itemChanged for each write and run OnListChanged on a
  // half-built list.
  m_bFilling = true;
  m_list->clear();
  for (const HyperLinkRow& row : m_search.Rows()) {
    std::wstring label;
    row.link->GetTreeLabel(label);
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, Text(label));
    item->setIcon(0, QIcon(QPixmap::fromImage(TreeImage(HyperIconIndex(row.link->GetKind())))));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    // Only pivots have an equivalence; the second column stays blank for the other links.
    if (row.link->GetKind() == kPivotLinkType) item->setText(1, Text(EquivalenceText(row.equivalence)));
  }
  m_bFilling = false;
  // "Equivalences" a quarter of the width, or what its texts need; "Liaisons" the rest of the
  // list's width, whatever it becomes.
  const int width = m_list->viewport()->width() > 0 ? std::max(m_list->viewport()->width(), 360) : 360;
  // Left on, this would give the spare width to the last column, "Equivalences", instead of
  // "Liaisons".
  m_list->header()->setStretchLastSection(false);
  m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // With a width of 400 the quarter is 100; if the texts need 130, the column gets 130.
  m_list->setColumnWidth(1, std::max(width / 4, EquivalenceColumnWidth()));
}

// Measures the two possible texts and the column title, each with its style margins on both sides,
// and adds the air to the wider result: texts of 90 and a title of 80 give 98.
int CHyperstaticite::EquivalenceColumnWidth() const
{
  // Air beside the widest text, so that it does not touch the column's edge.
  constexpr int kAir = 8;
  const int cellMargin = m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
  int widest = 0;
  for (const wchar_t* text : {kSlidingPivotText, kBallJointText})
    widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(Text(text)) + 2 * cellMargin);
  const QHeaderView* header = m_list->header();
  const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int title = header->fontMetrics().horizontalAdvance(m_list->headerItem()->text(1)) + 2 * headerMargin;
  return std::max(widest, title) + kAir;
}

// Copies every check box into the search rows, then discards the solution pages, since they answer
// the former choice. The list is shown again because a successful Analyse hides it.
void CHyperstaticite::OnListChanged()
{
  auto& rows = m_search.Rows();
  for (int i = 0; i < GetListItemCount(m_list) && i < static_cast<int>(rows.size()); ++i)
    rows[static_cast<std::size_t>(i)].ticked = m_list->topLevelItem(i)->checkState(0) == Qt::Checked;
  RemovePages();
  ShowTabs(false);
  m_list->show();
  Expand(false);
}

void CHyperstaticite::ShowTabs(bool show)
{
  m_tabs->setVisible(show);
  m_picture->setVisible(!show);
}

// A real change of state raises itemChanged, which leads to OnListChanged just as a user's click
// does. A row outside the list is ignored.
void CHyperstaticite::SetTicked(int row, bool ticked)
{
  if (QTreeWidgetItem* item = m_list->topLevelItem(row)) item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void CHyperstaticite::ClickEquivalence(int row)
{
  auto& rows = m_search.Rows();
  // A clicked item that is not at top level gives row -1, which stops here.
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  HyperLinkRow& entry = rows[static_cast<std::size_t>(row)];
  if (entry.link->GetKind() != kPivotLinkType) return;
  entry.equivalence = entry.equivalence == kSlidingPivot ? kBallJoint : kSlidingPivot;
  m_bFilling = true;
  m_list->topLevelItem(row)->setText(1, Text(EquivalenceText(entry.equivalence)));
  m_bFilling = false;
  // Called directly, because the itemChanged handler does not react to column 1.
  OnListChanged();
}

void CHyperstaticite::Expand(bool expand)
{
  m_bExpanded = expand;
  m_lower->setVisible(expand);
  m_expand->setVisible(!expand);
  m_collapse->setVisible(expand);
  // Lets the window shrink or grow with the lower part.
  adjustSize();
}

// removeTab only detaches a page without deleting it, hence the explicit delete. The remaining
// tabs move down, so index 0 is the next page until none is left.
void CHyperstaticite::RemovePages()
{
  while (m_tabs->count() > 0) {
    QWidget* page = m_tabs->widget(0);
    m_tabs->removeTab(0);
    delete page;
  }
}

int CHyperstaticite::GetPageCount() const { return m_tabs->count(); }

// Null when the index is out of range.
CHyperpage* CHyperstaticite::GetPage(int index) const { return dynamic_cast<CHyperpage*>(m_tabs->widget(index)); }

// Checks the typed fields first, then asks for confirmation, and only then searches. The old pages
// are removed once the new result is there, so a refusal at either step leaves them in the tabs.
// Without a solution the list stays in view and the lower part collapsed; otherwise the pages take
// the list's place.
void CHyperstaticite::Analyse()
{
  ModelContextScope scope(*m_pContext);
  if (!FieldsHold(*this)) return;
  Expand(false);
  if (!m_search.ConfirmSearch()) return;
  ShowTabs(false);
  // The cast drops any fraction: 2.7 searches with 2.
  const int maximum = static_cast<int>(m_spin->GetPos());
  const std::vector<HyperSolution> solutions = m_search.Analyse(maximum);
  RemovePages();
  if (solutions.empty()) {
    m_list->show();
    return;
  }
  for (const HyperSolution& solution : solutions)
    m_tabs->addTab(new CHyperpage(solution.text, m_tabs), Text(solution.title));
  ShowTabs(true);
  m_list->hide();
  Expand(true);
  // The user reads the pages next.
  m_tabs->setFocus();
}

// "Fin" shares number 1 with the base's OK, so it must be caught here: close() ends the dialog
// without accepting it. "Aide" names the help file as well as the topic, whereas F1 arrives as
// command 1017 and goes to the base, which passes the topic alone.
bool CHyperstaticite::OnCommand(int id)
{
  switch (id) {
    case kAnalyse: Analyse(); return true;
    case kFinish: close(); return true;
    case kHelp: CUtility::OnHelp(kHelpTopic, kHelpFile); return true;
    default: return CHelpDialog::OnCommand(id);
  }
}

}  // namespace torvik_10102006
