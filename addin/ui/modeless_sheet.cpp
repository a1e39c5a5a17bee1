// The define sheets' base: pages as tabs or as a wizard, the sheet's own buttons placed as
// the define sheets have them, and the modeless life that ends with the window.
#include "addin/ui/modeless_sheet.h"

#include "addin/services/model_context.h"
#include "addin/ui/help_property_page.h"
#include "shared/utility/utility.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace torvik_10102006 {

// Shows a set of pages in a dialog, either behind tabs or as wizard steps, and runs it modeless
// through Create or modal through DoModal. Pages are collected first; Initialise then builds the
// tab control or the stack once and activates the first page. Page changes go through
// SetActivePage, which may be refused by the page being left, and button clicks go through
// OnCommand. The mode set at opening decides how the sheet ends: a modeless one closes and is
// deleted, a modal one returns a result code through done.
const wchar_t* const CModelessSheet::kAddText = L"Ajouter";
const wchar_t* const CModelessSheet::kCancelText = L"Annuler";
const wchar_t* const CModelessSheet::kHelpText = L"Aide";
const wchar_t* const CModelessSheet::kOptionsText = L"Options";

namespace {

// Margin around the pages, and the wizard's buttons (the property sheet's own sizes).
constexpr int kMargin = 7;
constexpr int kWizardButtonWidth = 80, kWizardButtonHeight = 23;
// Size given to a sheet whose pages ask for none.
constexpr int kDefaultPageWidth = 320, kDefaultPageHeight = 200;

QString Text(const wchar_t* text) { return QString::fromWCharArray(text); }

}  // namespace

CModelessSheet::CModelessSheet(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent),
      m_firstPage(selectPage),
      m_guard(
          *this, [this](CTvkObject* object) { ForgetObject(object); },
          [this] {
            // The way out must match the way in: close() for a sheet opened by Create, done() for
            // one running in exec().
            if (m_modeless) {
              close();
            } else {
              done(kIdCancel);
            }
          })
{
  setWindowTitle(caption);
}

void CModelessSheet::HoldObjects(const std::vector<CTvkObject*>& objects) { m_guard.Hold(objects); }

void CModelessSheet::ForgetObject(CTvkObject*) {}

CModelessSheet::~CModelessSheet() = default;

// The sheet becomes the page's parent and so destroys it unless it is removed first. Pages, titles
// and initialised flags are parallel vectors sharing one index, so they must grow and shrink
// together.
void CModelessSheet::AddPage(CHelpPropertyPage* page, const QString& title)
{
  page->setParent(this);
  page->hide();
  m_pages.push_back(page);
  m_titles.push_back(title);
  m_pageInitialised.push_back(false);
  if (m_stack != nullptr) {
    m_stack->addWidget(page);
    // A page added to a shown wizard larger than the others makes the sheet grow.
    const QSize pages = PageSize();
    if (pages != m_stack->size()) LayoutWizard(pages);
  }
}

bool CModelessSheet::RemovePage(CHelpPropertyPage* page)
{
  const auto found = std::find(m_pages.begin(), m_pages.end(), page);
  if (found == m_pages.end()) return false;
  const auto index = static_cast<std::size_t>(found - m_pages.begin());
  const bool active = GetActivePage() == page;
  RemovePageOnClosing(page);
  // After the removal the same index names the following page, and the clamp covers the last one:
  // taking out index 2 of three pages activates index 1.
  if (active && !m_pages.empty()) SetActivePage(std::min(static_cast<int>(index), GetPageCount() - 1));
  return true;
}

// Takes a page out without activating another, which RemovePage adds on top. The page is handed
// back without a parent, so the sheet no longer destroys it.
bool CModelessSheet::RemovePageOnClosing(CHelpPropertyPage* page)
{
  const auto found = std::find(m_pages.begin(), m_pages.end(), page);
  if (found == m_pages.end()) return false;
  const auto index = static_cast<std::size_t>(found - m_pages.begin());
  if (m_activePage == page) {
    // The page taken out gives way whatever it answers.
    page->OnKillActive();
    // Cleared so that the next SetActivePage does not ask the removed page to give way again.
    m_activePage = nullptr;
  }
  if (m_stack != nullptr) m_stack->removeWidget(page);
  if (m_tabs != nullptr) m_tabs->removeTab(static_cast<int>(index));
  page->hide();
  page->setParent(nullptr);
  m_pages.erase(found);
  m_titles.erase(m_titles.begin() + static_cast<std::ptrdiff_t>(index));
  m_pageInitialised.erase(m_pageInitialised.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

// Flag bits: 1 enables Back, 2 enables Next, 4 shows Finish in place of Next. The choice lasts
// until the next page activation, which resets it, so a page has to set it from OnSetActive or
// later. A negative value gives the default by position.
void CModelessSheet::SetWizardButtons(int flags)
{
  m_wizardFlags = flags;
  UpdateWizardButtons();
}

void CModelessSheet::SetWizardMode() { m_wizard = true; }

// The sheet must be allocated with new, since closing deletes it. The mode is set before
// Initialise so that code run from there already ends the sheet the modeless way.
bool CModelessSheet::Create()
{
  m_modeless = true;
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  Initialise();
  show();
  m_registration.Register(this);
  return true;
}

int CModelessSheet::DoModal()
{
  m_modeless = false;
  Initialise();
  return exec();
}

void CModelessSheet::Initialise()
{
  if (m_initialised) return;
  // Set before the virtual call, so a nested Initialise returns at once and the controls are built
  // only once.
  m_initialised = true;
  OnInitDialog();
}

QSize CModelessSheet::PageSize() const
{
  // A page that sets the sheet's width while active gives its height only.
  QSize size(kDefaultPageWidth, kDefaultPageHeight);
  for (const CHelpPropertyPage* page : m_pages) {
    const QSize own = page->sizeHint().expandedTo(page->minimumSize());
    // With the 320 x 200 default, an ordinary 400 x 150 page and a width-setting 600 x 250 page
    // give 400 x 250.
    size = size.expandedTo(page->SetsSheetWidth() ? QSize(0, own.height()) : own);
  }
  return size;
}

void CModelessSheet::SetSheetWidth(int width)
{
  if (width <= 0 || width == this->width()) return;
  if (m_stack != nullptr) {
    // The height stays and the margins come off the width. LayoutWizard still keeps room for the
    // buttons, so asking for 300 makes the stack 286 wide but the sheet 428.
    LayoutWizard(QSize(width - 2 * kMargin, m_stack->height()));
  } else {
    // The tab sheet is not laid out again: the tabs widen by the difference and the buttons shift
    // by it, keeping their distance from the right edge.
    const int delta = width - this->width();
    if (m_tabs != nullptr) m_tabs->resize(m_tabs->width() + delta, m_tabs->height());
    for (int id : {kIdHelpButton, kIdCancelButton, kIdAdd}) {
      if (auto* button = findChild<QPushButton*>(QString::number(id))) button->move(button->x() + delta, button->y());
    }
    setFixedWidth(width);
  }
  if (QWidget* page = GetActivePage()) {
    if (QWidget* place = page->parentWidget(); place != nullptr && place != this)
      page->resize(place->contentsRect().width(), page->height());
  }
}

QPushButton* CModelessSheet::MakeButton(int id, const QString& text)
{
  auto* button = new QPushButton(text, this);
  // The decimal id as object name is how the layout and update methods find the button again.
  button->setObjectName(QString::number(id));
  // Keeps Enter in a page's field from clicking the button.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, InContext(m_registration.CommandContext(), [this, id] { OnCommand(id); }));
  return button;
}

bool CModelessSheet::OnInitDialog()
{
  if (m_wizard) {
    PlaceWizard(PageSize());
  } else {
    PlaceTabSheet(PageSize());
  }
  // The inner max keeps the clamp's bounds in order for a sheet without pages; SetActivePage then
  // just returns false.
  SetActivePage(std::clamp(m_firstPage, 0, std::max(0, GetPageCount() - 1)));
  return true;
}

void CModelessSheet::PlaceTabSheet(const QSize& pages)
{
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QString::number(kIdTabControl));
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    m_pages[i]->setMinimumSize(pages);
    m_tabs->addTab(m_pages[i], m_titles[i]);
  }
  // Connected after the tabs are added, because adding the first one already emits currentChanged;
  // the first activation is left to OnInitDialog.
  connect(m_tabs, &QTabWidget::currentChanged, this, InContext(m_registration.CommandContext(), [this](int index) { SetActivePage(index); }));
  const QSize tabs = m_tabs->sizeHint().expandedTo(pages);
  m_tabs->setGeometry(kMargin, kMargin, tabs.width(), tabs.height());
  // The sheet's own height, then 40 pixels for its buttons.
  const int width = tabs.width() + 2 * kMargin;
  const int height = tabs.height() + 2 * kMargin + kExtraHeight;
  setFixedSize(width, height);
  const struct {
    int id;
    const wchar_t* text;
  } buttons[] = {{kIdHelpButton, kHelpText}, {kIdCancelButton, kCancelText}, {kIdAdd, kAddText}};
  // Placed from right to left, so the first entry, Help, ends up rightmost.
  int left = width - kButtonWidth - kButtonRight;
  for (const auto& entry : buttons) {
    MakeButton(entry.id, Text(entry.text))
        ->setGeometry(left, height - kButtonHeight - kButtonBottom, kButtonWidth, kButtonHeight);
    left -= kButtonStep;
  }
}

void CModelessSheet::PlaceWizard(const QSize& pages)
{
  m_stack = new QStackedWidget(this);
  m_stack->setObjectName(QString::number(kIdTabControl));
  for (CHelpPropertyPage* page : m_pages) m_stack->addWidget(page);
  auto* divider = new QFrame(this);
  divider->setObjectName("12326");
  divider->setFrameShape(QFrame::HLine);
  MakeButton(kIdCancel, Text(kCancelText));
  MakeButton(kIdWizardNext, QString::fromUtf8("Suivant >"));
  MakeButton(kIdWizardFinish, QString::fromUtf8("Terminer"));
  MakeButton(kIdWizardBack, QString::fromUtf8("< Précédent"));
  // The Options button: Cancel's height and size, at the pages' left; hidden at once.
  m_options = MakeButton(kIdOptions, Text(kOptionsText));
  m_options->hide();
  LayoutWizard(pages);
}

// Everything follows from the page size. Pages of 320 x 200 need 334 pixels, but the button row
// asks for 5 * 80 + 4 * 7 = 428, which wins. The divider is then at 214, the buttons at 223 and
// the sheet is 253 high; Cancel starts at x = 341, Next and Finish share 254, Back touches them at
// 174 and Options sits at 7.
void CModelessSheet::LayoutWizard(const QSize& pages)
{
  m_stack->setGeometry(kMargin, kMargin, pages.width(), pages.height());
  const int width = std::max(pages.width() + 2 * kMargin, 5 * kWizardButtonWidth + 4 * kMargin);
  const int dividerTop = kMargin + pages.height() + kMargin;
  if (auto* divider = findChild<QFrame*>("12326")) divider->setGeometry(kMargin, dividerTop, width - 2 * kMargin, 2);
  const int top = dividerTop + 2 + kMargin;
  const QRect cancel(width - kMargin - kWizardButtonWidth, top, kWizardButtonWidth, kWizardButtonHeight);
  const QRect next = cancel.translated(-(kWizardButtonWidth + kMargin), 0);
  const struct {
    int id;
    QRect place;
  } places[] = {{kIdCancel, cancel},
                {kIdWizardNext, next},
                {kIdWizardFinish, next},
                {kIdWizardBack, next.translated(-kWizardButtonWidth, 0)},
                {kIdOptions, QRect(m_stack->x(), cancel.y(), cancel.width(), cancel.height())}};
  for (const auto& entry : places) {
    if (auto* button = findChild<QPushButton*>(QString::number(entry.id))) button->setGeometry(entry.place);
  }
  setFixedSize(width, top + kWizardButtonHeight + kMargin);
}

void CModelessSheet::UpdateWizardButtons()
{
  if (!m_wizard) return;
  const int index = GetActiveIndex();
  const bool last = index + 1 >= GetPageCount();
  // The page's own choice, else back after the first page, finish on the last, next before.
  const int flags = m_wizardFlags >= 0 ? m_wizardFlags : (index > 0 ? 1 : 0) | (last ? 4 : 2);
  const bool finish = (flags & 4) != 0;
  if (auto* back = findChild<QPushButton*>(QString::number(kIdWizardBack))) back->setEnabled((flags & 1) != 0);
  if (auto* next = findChild<QPushButton*>(QString::number(kIdWizardNext))) {
    next->setVisible(!finish);
    next->setEnabled((flags & 2) != 0);
  }
  if (auto* finishButton = findChild<QPushButton*>(QString::number(kIdWizardFinish))) finishButton->setVisible(finish);
}

CHelpPropertyPage* CModelessSheet::GetPage(int index) const
{
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

// The index comes from the control, not from m_activePage: while a tab click is handled, the
// control has already moved and m_activePage still names the page being left. It is -1 until the
// controls are built.
int CModelessSheet::GetActiveIndex() const
{
  if (m_tabs != nullptr) return m_tabs->currentIndex();
  if (m_stack != nullptr) return m_stack->currentIndex();
  return -1;
}

CHelpPropertyPage* CModelessSheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

// Returns false for an index out of range, so Back on the first page does nothing, and when the
// current page refuses to be left.
bool CModelessSheet::SetActivePage(int index)
{
  CHelpPropertyPage* page = GetPage(index);
  if (page == nullptr) return false;
  if (m_activePage != nullptr && m_activePage != page && !m_activePage->OnKillActive()) {
    // The page keeps its place (a tab already moved goes back without a new activation).
    if (m_tabs != nullptr) {
      const QSignalBlocker blocker(m_tabs);
      m_tabs->setCurrentWidget(m_activePage);
    }
    return false;
  }
  // Recorded before the tab control moves: its signal calls this method again, and the nested call
  // must find the page already active or it would ask the old one twice.
  m_activePage = page;
  if (m_tabs != nullptr && m_tabs->currentIndex() != index) m_tabs->setCurrentIndex(index);
  if (m_stack != nullptr) m_stack->setCurrentIndex(index);
  // A page is initialised on its first activation, so one never visited never gets OnInitDialog.
  if (!m_pageInitialised[static_cast<std::size_t>(index)]) {
    m_pageInitialised[static_cast<std::size_t>(index)] = true;
    page->OnInitDialog();
  }
  // Reset before OnSetActive so that the flags a page sets there survive until the buttons are
  // updated.
  m_wizardFlags = -1;
  page->OnSetActive();
  UpdateWizardButtons();
  return true;
}

int CModelessSheet::ShowControl(bool show)
{
  if (m_options == nullptr) return 0;
  // isVisibleTo gives the button's own state even while the sheet itself is not shown.
  const int previous = m_options->isVisibleTo(this) ? 1 : 0;
  m_options->setVisible(show);
  return previous;
}

// Returns whether the id was handled; for Back and Next, whether the page really changed.
bool CModelessSheet::OnCommand(int id)
{
  switch (id) {
    case kIdAdd: OnAdd(); return true;
    case kIdHelpButton:
    case kIdHelp: OnHelp(); return true;
    case kIdOptions: OnOptions(); return true;
    case kIdCancelButton:
    case kIdCancel: OnCancel(); return true;
    case kIdOk: OnOK(); return true;
    case kIdWizardFinish: OnWizardFinish(); return true;
    case kIdWizardBack: return SetActivePage(GetActiveIndex() - 1);
    case kIdWizardNext: return SetActivePage(GetActiveIndex() + 1);
    default: return false;
  }
}

void CModelessSheet::DrawOverlay() {}

void CModelessSheet::OnTreeCommand(std::uint32_t, const std::vector<CTvkObject*>&) {}

void CModelessSheet::OnAdd() { close(); }

void CModelessSheet::OnHelp()
{
  const CHelpPropertyPage* page = GetActivePage();
  if (page != nullptr && !page->GetHelpTopic().empty()) CUtility::OnHelp(page->GetHelpTopic().c_str());
}

void CModelessSheet::OnOptions() {}

void CModelessSheet::OnCancel()
{
  if (m_modeless) {
    close();
  } else {
    // Calling close() here would loop: Qt's close handling of a visible dialog calls reject(),
    // which leads back to this method.
    done(kIdCancel);
  }
}

void CModelessSheet::OnOK()
{
  // A modeless sheet ignores OK unless a derived class overrides this.
  if (!m_modeless) done(kIdOk);
}

void CModelessSheet::OnWizardFinish()
{
  if (m_modeless) {
    close();
  } else {
    done(kIdWizardFinish);
  }
}

// Escape reaches a QDialog as reject(), so it takes the same path as the Cancel button.
void CModelessSheet::reject() { OnCancel(); }

void CModelessSheet::closeEvent(QCloseEvent* event)
{
  if (m_modeless) {
    // The window goes: the registration and the holds end now, the object with the window.
    m_registration.Release();
    m_guard.ReleaseAll();
    event->accept();
    return;
  }
  QDialog::closeEvent(event);
}

void CModelessSheet::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_F1) {
    OnCommand(kIdHelp);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace torvik_10102006
