// The picked-objects list, the kind bar, the value edit and the password edit.
#include "addin/ui/controls/small_controls.h"

#include "platform/texts/string_table.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/englishlocale.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace torvik_10102006 {

// ---- CSymbolList ----

namespace {

// The owner's int for the item: 0 from InsertItem until SetItemValue, and copied into m_deleted
// when the Delete key removes the item.
constexpr int kValueRole = Qt::UserRole;
// Holds the checked state in both modes; the icon or the tick box just mirrors it, and
// IsItemChecked reads this role alone.
constexpr int kCheckedRole = Qt::UserRole + 1;
// The items' two states: bitmap 134 (48 x 15) cut into images 24 pixels wide.
constexpr int kStateBitmap = 134;
constexpr int kStateImageWidth = 24;

}  // namespace

CSymbolList::CSymbolList(QWidget* parent) : QListWidget(parent)
{
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  SetIconBitmap(kStateBitmap, kStateImageWidth);
  // A selection change does not come through dataChanged, so it needs this connection of its own.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CSymbolList::OnSelectionChange);
  // Any other change of an item (its text, its icon, its check) is told too.
  connect(model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
    // The range is inclusive. Writes to the value and checked roles arrive here too, and
    // m_settingCheck does not hold them back: it silences `ticked`, not this notice.
    for (int row = first.row(); row <= last.row(); ++row) emit itemChangeNotice(row, this);
  });
}

CSymbolList::~CSymbolList() = default;

// With fewer than two pictures loaded the icon is empty, and the items show their text alone.
QIcon CSymbolList::StateIcon(bool checked) const
{
  // A box, ticked when checked: image 0 or 1 of the list's pictures.
  if (m_stateImages.size() < 2) return {};
  return QIcon(m_stateImages.at(checked ? 1 : 0));
}

bool CSymbolList::SetIconBitmap(int bitmapId, int imageWidth)
{
  if (!m_icons) return true;  // nothing to show: the pictures are not needed
  const QPixmap strip = pictures::Bitmap(pictures::PictureOwner::Torvik, bitmapId);
  // Two whole images must fit: a strip of 48 passes at width 24, one of 47 does not. The test
  // comes before any member is written, so a refused strip leaves the old pictures in use.
  if (strip.isNull() || imageWidth <= 0 || strip.width() < 2 * imageWidth) return false;
  QList<QPixmap> images;
  for (int i = 0; i < 2; ++i) images.push_back(strip.copy(i * imageWidth, 0, imageWidth, strip.height()));
  m_stateImages = images;
  setIconSize(QSize(imageWidth, strip.height()));
  // Items already in the list are redrawn from their stored state. With user ticks on, Qt draws
  // the box and no icon is set.
  if (!m_userTicks) {
    for (int i = 0; i < count(); ++i) item(i)->setIcon(StateIcon(item(i)->data(kCheckedRole).toBool()));
  }
  return true;
}

void CSymbolList::SetUserTicks(bool on)
{
  m_userTicks = on;
  // The connection is made once and stays; switching off works through the m_userTicks test inside
  // it. A second connection would send `ticked` twice for one click.
  if (!on || m_ticksConnected) return;
  m_ticksConnected = true;
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
    if (!m_userTicks || m_settingCheck || entry == nullptr) return;
    const bool checked = entry->checkState() == Qt::Checked;
    // itemChanged also fires for a new text or value, so a tick is recognised by the box differing
    // from the stored state.
    if (entry->data(kCheckedRole).toBool() == checked) return;
    // This write fires itemChanged again; the nested call finds both states equal and stops.
    // Storing before the emit also lets a receiver of `ticked` read the new state with
    // IsItemChecked.
    entry->setData(kCheckedRole, checked);
    emit ticked(row(entry), checked);
  });
}

int CSymbolList::AddItem(const std::wstring& text) { return InsertItem(count(), text); }

int CSymbolList::InsertItem(int index, const std::wstring& text)
{
  auto* item = new QListWidgetItem(QString::fromStdWString(text));
  // The data and flags are set while the item belongs to no list, so they raise no change notice.
  item->setData(kValueRole, 0);
  if (m_icons) {
    item->setData(kCheckedRole, false);
    if (m_userTicks) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    } else {
      item->setIcon(StateIcon(false));
    }
  }
  const bool setting = m_settingCheck;
  m_settingCheck = true;
  insertItem(index, item);
  m_settingCheck = setting;
  // Qt clamps the position, so the real row is returned: index 10 in a list of three items gives
  // 3.
  return row(item);
}

int CSymbolList::GetSelectedCount() const { return static_cast<int>(selectedItems().size()); }

int CSymbolList::GetSelectedIndices(int n, std::vector<int>& indices) const
{
  indices.clear();
  for (int i = 0; i < count() && static_cast<int>(indices.size()) < n; ++i) {
    if (item(i)->isSelected()) indices.push_back(i);
  }
  return static_cast<int>(indices.size());
}

// Passing the previous result as `start` walks through duplicates. `start` must be at least -1,
// because the items are used without a null test.
int CSymbolList::FindItemText(int start, const std::wstring& text) const
{
  const QString wanted = QString::fromStdWString(text);
  for (int i = start + 1; i < count(); ++i) {
    if (item(i)->text() == wanted) return i;
  }
  return -1;
}

void CSymbolList::SetItemValue(int index, int value)
{
  if (QListWidgetItem* entry = item(index)) entry->setData(kValueRole, value);
}

bool CSymbolList::SetItemChecked(int index, bool checked)
{
  // Without icons there is no state to keep: the call succeeds and stores nothing, whatever the
  // index.
  if (!m_icons) return true;
  QListWidgetItem* entry = item(index);
  if (entry == nullptr) return false;
  if (entry->data(kCheckedRole).toBool() != checked) {
    const bool setting = m_settingCheck;
    // Needed before the next write: with user ticks on, the itemChanged handler would otherwise
    // see the role changed but the box not yet, write the old state back and send `ticked`. The
    // former flag value is put back afterwards, so a nested call does not end an outer guard.
    m_settingCheck = true;
    entry->setData(kCheckedRole, checked);
    if (m_userTicks) {
      entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    } else {
      entry->setIcon(StateIcon(checked));
    }
    m_settingCheck = setting;
  }
  return true;
}

bool CSymbolList::SetAllChecked(bool checked)
{
  bool all = true;
  // The call stands left of `&&` so that it runs for the remaining items even after one has
  // failed.
  for (int i = 0; i < count(); ++i) all = SetItemChecked(i, checked) && all;
  return all;
}

bool CSymbolList::IsItemChecked(int index) const
{
  const QListWidgetItem* entry = item(index);
  return entry != nullptr && entry->data(kCheckedRole).toBool();
}

void CSymbolList::SetItemSelected(int index, bool selected)
{
  if (QListWidgetItem* entry = item(index)) entry->setSelected(selected);
}

void CSymbolList::SetHighlight(bool on)
{
  // The background is saved on the first call alone; saving it again while the list is tinted
  // would make the tint its own background.
  if (!m_backgroundSaved) {
    m_background = palette().color(QPalette::Base);
    m_backgroundSaved = true;
  }
  QPalette colours = palette();
  colours.setColor(QPalette::Base, on ? QColor(kHighlight) : m_background);
  setPalette(colours);
  viewport()->repaint();
}

int CSymbolList::GetKeys(std::vector<int>& keys) const
{
  // The keys come out ascending, as the map is ordered.
  keys.clear();
  for (const auto& [key, record] : m_deleted) keys.push_back(key);
  return static_cast<int>(keys.size());
}

std::wstring CSymbolList::GetItemLabel(int key) const
{
  const auto found = m_deleted.find(key);
  return found == m_deleted.end() ? std::wstring() : found->second.text;
}

int CSymbolList::GetItemValue(int key) const
{
  const auto found = m_deleted.find(key);
  // An unknown key gives 0, the same as an item whose value was never set.
  return found == m_deleted.end() ? 0 : found->second.value;
}

void CSymbolList::OnSelectionChange(const QItemSelection& selected, const QItemSelection& deselected)
{
  // Later changes of the burst neither restart the timer nor reset the count, so a long drag over
  // the items cannot keep putting the notice off.
  if (!m_pending) {
    m_pending = true;
    m_ticks = 0;
    m_timer.start(kTimerPeriod, this);
  }
  // Rows that lost the selection changed as well: moving it from row 2 to row 5 reports 5, then 2.
  for (const QItemSelection* change : {&selected, &deselected}) {
    for (const QModelIndex& index : change->indexes()) emit itemChangeNotice(index.row(), this);
  }
}

void CSymbolList::timerEvent(QTimerEvent* event)
{
  // The base class runs timers of its own on this object, and their events must reach it.
  if (event->timerId() != m_timer.timerId()) {
    QListWidget::timerEvent(event);
    return;
  }
  // Ticks 1 to 4 return here; the fifth sends the notice, about 50 ms after the first change.
  if (++m_ticks < kTicks) return;
  FlushNotice();
}

bool CSymbolList::FlushNotice()
{
  if (!m_pending) return false;
  m_timer.stop();
  // Cleared before the emit, so a receiver that changes the selection starts a new burst instead
  // of having its change swallowed.
  m_pending = false;
  m_ticks = 0;
  // -1 means no command is set; the burst still ends and the result is still true.
  if (m_notifyCommand != -1) emit notifyCommand(m_notifyCommand, this);
  return true;
}

void CSymbolList::keyPressEvent(QKeyEvent* event)
{
  if (m_deleteKey && event->key() == Qt::Key_Delete && GetSelectedCount() > 0) {
    // Reached just when something is selected, so pressing Delete on an empty selection keeps the
    // earlier records.
    m_deleted.clear();
    std::vector<int> indices;
    GetSelectedIndices(count(), indices);
    // Removal runs from the last row to the first, so the rows still to go keep their indices.
    // With rows 1 and 3 selected, 3 goes first and the keys are 1 and 3; going forwards, the old
    // row 3 would by then be row 2.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
      QListWidgetItem* entry = item(*it);
      m_deleted[*it] = {entry->data(kValueRole).toInt(), entry->text().toStdWString()};
      // takeItem hands the item over to the caller, who must delete it; its value and text are
      // recorded just before.
      delete takeItem(*it);
    }
    // Sent once after the whole removal: the receiver sees the shortened list, while the keys are
    // positions in the old one.
    emit deleted(kCmdDeleted, this);
  }
  QListWidget::keyPressEvent(event);
}

int GetListItemCount(const QAbstractItemView* list)
{
  const QAbstractItemModel* model = list != nullptr ? list->model() : nullptr;
  return model != nullptr ? model->rowCount(list->rootIndex()) : 0;
}

// ---- CTypeBarCtrl ----

QString BreakBetweenWords(const QFontMetrics& fm, const QString& text, int width)
{
  // Measured as the button measures its text.
  const auto wide = [&fm](const QString& line) { return fm.size(Qt::TextShowMnemonic, line).width(); };
  QStringList lines;
  QString line;
  // Runs of spaces count as one break, so they leave no empty words behind.
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    // The empty-line test keeps an overlong word from pushing out an empty line before it. At
    // width 50, words of 30 and 15 with a space of 5 make exactly 50 and stay together.
    if (!line.isEmpty() && wide(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines.push_back(line);
  return lines.join(QLatin1Char('\n'));
}

CTypeBarCtrl::CTypeBarCtrl(QWidget* parent) : QWidget(parent) {}

CTypeBarCtrl::~CTypeBarCtrl() = default;

// Button i has group id i and entry i in both m_buttons and m_texts, and its object name is its
// command identifier; the other methods rely on this. SetButtonBitmapSize must come first, since
// the size is read here. No button is checked yet afterwards.
bool CTypeBarCtrl::CreateBar(int id, const std::vector<int>& commandIds, bool withTexts, const QPixmap& strip,
                             const Texts& texts)
{
  setObjectName(QString::number(id));
  const Texts text = texts ? texts : [](int command) {
    const tvk::ResourceModule* module = tvk::GetResourceHandle();
    const std::wstring* found = module ? module->String(static_cast<std::uint32_t>(command)) : nullptr;
    return found ? *found : std::wstring();
  };
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_group = new QButtonGroup(this);
  m_group->setExclusive(true);
  const bool showTexts = withTexts && HasButtonText();
  for (std::size_t i = 0; i < commandIds.size(); ++i) {
    const int command = commandIds[i];
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(command));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIconSize(m_bitmapSize);
    const int width = m_bitmapSize.width();
    // A strip too short leaves the later buttons without a picture: 40 pixels at width 16 serve
    // two buttons, the third would need 48.
    if (!strip.isNull() && strip.width() >= width * static_cast<int>(i + 1)) {
      button->setIcon(QIcon(strip.copy(width * static_cast<int>(i), 0, width, m_bitmapSize.height())));
    }
    const QString name = QString::fromStdWString(text(command));
    button->setToolTip(name.left(kMaxTooltip));
    if (showTexts) {
      button->setText(name);
      button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
      m_texts.push_back(name);
    } else {
      // An empty entry keeps m_texts in step with m_buttons, which SetRows reads by the same
      // index.
      m_texts.emplace_back();
    }
    // The explicit id makes checkedId() return the index; ids Qt picks itself are negative.
    m_group->addButton(button, static_cast<int>(i));
    layout->addWidget(button);
    m_buttons.push_back(button);
    // `this->` is needed because the captured int hides the signal of the same name. `clicked`
    // does not fire on setChecked, so SetCheckedIndex sends no command.
    connect(button, &QToolButton::clicked, this, [this, command] { emit this->command(command); });
  }
  layout->addStretch();
  return true;
}

// -1 before CreateBar and as long as no button is checked.
int CTypeBarCtrl::GetCheckedIndex() const { return m_group ? m_group->checkedId() : -1; }

int CTypeBarCtrl::GetCheckedCommand() const
{
  const int index = GetCheckedIndex();
  return index < 0 ? -1 : m_buttons[static_cast<std::size_t>(index)]->objectName().toInt();
}

void CTypeBarCtrl::SetCheckedIndex(int index)
{
  if (QToolButton* button = Button(index)) button->setChecked(true);
}

QToolButton* CTypeBarCtrl::Button(int index) const
{
  return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<std::size_t>(index)] : nullptr;
}

void CTypeBarCtrl::EnableAllButtons(bool enable)
{
  for (QToolButton* button : m_buttons) button->setEnabled(enable);
  // Comes after the loop, so with `enable` false the checked button ends up enabled.
  if (QToolButton* checked = Button(GetCheckedIndex())) checked->setEnabled(true);
}

void CTypeBarCtrl::SetRows(int rows, const QSize& button)
{
  rows = std::max(1, rows);
  const int count = static_cast<int>(m_buttons.size());
  // Rounded up: 7 buttons in 3 rows give (7 + 2) / 3 = 3 columns, filled 3, 3 and 1.
  const int columns = std::max(1, (count + rows - 1) / rows);
  // A widget holds one layout, so the old one must go before the grid is installed. The buttons
  // are children of the bar and survive it.
  delete layout();
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  for (int i = 0; i < count; ++i) {
    QToolButton* b = m_buttons[static_cast<std::size_t>(i)];
    b->setFixedSize(button);
    // Taken from the whole text, not from the button, so a further call with another size does not
    // inherit the old breaks.
    const QString& text = m_texts[static_cast<std::size_t>(i)];
    if (!text.isEmpty()) {
      // The room for the text, which stands under the picture: the button less what its
      // frame and margins take around a text.
      b->setText(BreakBetweenWords(b->fontMetrics(), text, button.width() - TextFrameWidth(*b)));
    }
    grid->addWidget(b, i / columns, i % columns);
  }
}

// Asks the style how wide a button would be around an empty text, so the result follows the
// current style and font.
int CTypeBarCtrl::TextFrameWidth(const QToolButton& button) const
{
  QStyleOptionToolButton option;
  option.initFrom(&button);
  option.toolButtonStyle = Qt::ToolButtonTextOnly;
  // The tool button's own spacing around its text: a space each side.
  const QSize contents(2 * button.fontMetrics().horizontalAdvance(QLatin1Char(' ')), button.fontMetrics().height());
  return button.style()->sizeFromContents(QStyle::CT_ToolButton, &option, contents, &button).width();
}

// ---- CDbleEdit ----

CDbleEdit::CDbleEdit(QWidget* parent) : CNotifyEdit(parent)
{
  // textEdited fires for the user's typing but not for setText, so SetValue and SetText update the
  // state themselves.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_modified = true;
    m_text = text.toStdWString();
    ParseText();
  });
  UpdateColour();
}

std::wstring& CDbleEdit::FormatValue(std::wstring& text) const
{
  char buffer[64];
  {
    CEnglishLocale english;
    // 5e-7 gives "5E-07" and 0.25 gives "0.250000"; zero also takes the first format and shows as
    // "0".
    std::snprintf(buffer, sizeof buffer, std::fabs(m_value) < 1e-6 ? "%.3G" : "%lf", m_value);
  }
  text.assign(buffer, buffer + std::char_traits<char>::length(buffer));
  return text;
}

void CDbleEdit::SetValue(double x)
{
  // At the default threshold of 1e-12, 5e-13 is stored as 0.
  m_value = std::fabs(x) < m_threshold ? 0.0 : x;
  FormatValue(m_text);
  // With the flag off, GetValue does not read the rounded text back: 0.1234567 shows as "0.123457"
  // but is returned in full.
  m_modified = false;
  m_invalid = false;
  setText(QString::fromStdWString(m_text));
  UpdateColour();
}

double CDbleEdit::GetValue()
{
  if (m_modified) {
    m_text = text().toStdWString();
    ParseText();
  }
  // While the text is invalid this is the last valid value; IsInvalid tells the two cases apart.
  return m_value;
}

void CDbleEdit::ParseText()
{
  if (!m_modified) return;
  m_modified = false;
  double number = 0;
  wchar_t* end = nullptr;
  {
    CEnglishLocale english;
    number = std::wcstod(m_text.c_str(), &end);
  }
  // The number must use up the whole text: "12abc" stops at the "a" and leaves m_value alone. An
  // empty text reads as 0 and is valid.
  m_invalid = end != nullptr && *end != L'\0';
  if (!m_invalid) m_value = std::fabs(number) < m_threshold ? 0.0 : number;
  UpdateColour();
}

void CDbleEdit::UpdateColour()
{
  QPalette colours = palette();
  // Invalid wins over read-only, so a bad text stays red in a read-only edit.
  const QRgb text = m_invalid ? kInvalidText : (isReadOnly() ? kReadOnlyText : kValidText);
  colours.setColor(QPalette::Text, QColor(text));
  colours.setColor(QPalette::Base, Qt::white);
  setPalette(colours);
}

void CDbleEdit::SetReadOnly(bool on)
{
  setReadOnly(on);
  // Puts the stored text back if the window was given another one without going through this
  // class.
  if (text().toStdWString() != m_text) setText(QString::fromStdWString(m_text));
  UpdateColour();
}

// Stores the text without parsing it; the value and the invalid flag stay as they were.
std::wstring CDbleEdit::GetText()
{
  m_text = text().toStdWString();
  return m_text;
}

void CDbleEdit::SetText(const std::wstring& text)
{
  setText(QString::fromStdWString(text));
  m_text = text;
  // ParseText returns at once unless this is set. The given text stays in the window as it is, not
  // reformatted.
  m_modified = true;
  ParseText();
}

double CDbleEdit::SetThreshold(double x)
{
  const double previous = m_threshold;
  // The current value is not tested again; the new threshold counts from the next SetValue or
  // parse.
  m_threshold = x;
  return previous;
}

// Copies the value and the stored text; the window, the colour, the invalid flag and the threshold
// remain those of the target.
CDbleEdit& CDbleEdit::operator=(const CDbleEdit& other)
{
  m_value = other.m_value;
  m_text = other.m_text;
  return *this;
}

// ---- CSecureEdit ----

CSecureEdit::CSecureEdit(QWidget* parent) : CTTEdit(parent)
{
  connect(this, &QLineEdit::textEdited, this, [this] { OnUpdate(); });
}

void CSecureEdit::SetPasswordText(const std::wstring& text)
{
  m_strRealText = text;
  // OnUpdate compares the window's length with this count to tell whether characters were removed.
  m_shown = static_cast<int>(text.size());
  setText(QString(m_shown, QChar(kMask)));
}

// Rebuilds the real text from the masks and the characters just typed among them. Typing X in the
// middle of "abcd" shows two masks, X, two masks: b = c = 2, two masks follow, and the result is
// "abXcd". Its own setText does not fire textEdited, so it is not entered again.
void CSecureEdit::OnUpdate()
{
  const QString shown = text();
  const int n = static_cast<int>(shown.size());
  const int p = cursorPosition();
  const int m = m_shown;
  // The typed run: from the first character that is no mask to the last before a mask.
  int b = 0;
  while (b < n && shown[b] == QChar(kMask)) ++b;
  const bool typed = b < n;
  // Holds when no mask follows the run, which then reaches the end of the text.
  int c = n - 1;
  if (typed) {
    for (int i = b + 1; i < n; ++i) {
      if (shown[i] == QChar(kMask)) {
        c = i - 1;
        break;
      }
    }
  }
  std::wstring real = m_strRealText;
  if (n < m) {
    // Characters were removed before the caret's position.
    const int kept = std::min(p, static_cast<int>(real.size()));
    const int tail = std::max(0, std::min(n - p, static_cast<int>(real.size()) - kept));
    // The caret marks where the removal happened. Backspace after the "b" of "abcd" leaves n = 3
    // and p = 1: one character kept in front and two behind give "acd".
    real = real.substr(0, static_cast<std::size_t>(kept)) + real.substr(real.size() - static_cast<std::size_t>(tail));
    if (!typed) {
      m_strRealText = real;
      m_shown = n;
      setText(QString(n, QChar(kMask)));
      setCursorPosition(p);
      return;
    }
  } else if (!typed) {
    return;
  }
  // The typed run replaces what lay between the masks kept before and after it.
  const int after = n - c - 1;
  const std::size_t before = std::min(static_cast<std::size_t>(b), real.size());
  // Limits the tail to what lies beyond the front part, so no character is taken twice. The real
  // text is a public member, so its length may differ from the number of masks.
  const std::size_t tail = std::min(static_cast<std::size_t>(after), real.size() - before);
  // Also completes a selection replaced by something shorter. X typed over "bcd" in "abcdef" first
  // gives "abef" above; then one mask before and two after the X turn it into "aXef".
  m_strRealText = real.substr(0, before) + shown.mid(b, c - b + 1).toStdWString() + real.substr(real.size() - tail);
  m_shown = n;
  setText(QString(n, QChar(kMask)));
  // setText moves the caret to the end, so the position read at the start is put back.
  setCursorPosition(p);
}

}  // namespace torvik_10102006
