// The curve window.
#include "curves/curvanodlg.h"

#include "numeric_controls/num_edit.h"
#include "curves/configsheet.h"
#include "curves/curvano.h"
#include "curves/crbview.h"
#include "curves/datafile.h"
#include "curves/drawing.h"
#include "curves/htmlreport.h"
#include "curves/page2.h"
#include "curves/reportdlg.h"
#include "curves/seams.h"
#include "curves/texts.h"
#include "curves/units.h"
#include "curves/xlistctrlex.h"
#include "platform/texts/encoding.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// Control identifiers of the window.
enum : int {
  // Each number serves twice: `named` makes it the control's object name, and `OnCommand` switches
  // on it for the buttons. Two controls must not share one.
  IDC_SHEET = 1001, IDC_COORDINATES = 1013, IDC_CURVES = 1014, IDC_HELP = 1042, IDC_EXIT = 1044,
  IDC_CONFIG = 1047, IDC_BANNER = 1095, IDC_SYNC = 1103, IDC_ANIMATE = 1105, IDC_REWIND = 1106,
  IDC_FORWARD = 1107, IDC_STOP = 1108, IDC_FIRST = 1109, IDC_LAST = 1110, IDC_SCALE_LABEL = 1129,
  IDC_SCALE = 1130, IDC_SCALE_SPIN = 1131, IDC_INCREMENT = 1132, IDC_INCREMENT_SPIN = 1133, IDC_SYNC_GROUP = 1137
};
// Messages of the pages, charts and the coordinate list.
enum : int { kPageActive = 1034, kRowSelected = 1044, kPointPicked = 1045, kShowTip = 1054, kHideTip = 1055,
             // The values 1045, 1073, 1074 and 1079 must stay equal to those `CCrbView` sends,
             // since they arrive here as plain numbers.
             kPrintCurrent = 1073, kPrintAll = 1074, kPreview = 1079 };
// Sources of a cursor move.
enum : int { kFromList, kFromChart, kFromStep };
// Button states.
enum : int { kPressed, kReleasedDisabled, kReleasedEnabled };

// The opening size of the window.
constexpr int kWidth = 660, kHeight = 420;
// Period of the animation, in milliseconds.
constexpr int kAnimationPeriod = 1;
// Largest display coefficient.
constexpr double kMaxScale = 10000000.0;
// A value whose integer part exceeds this is written in exponent form in the list.
constexpr double kLargeValue = 1000000.0;
// The position is the number of decimals for entries 1 to 6, and entry 0 is the exponent form;
// `ChooseFormats` indexes the table on that basis.
constexpr const char* kFormats[] = {"%+.2e", "%.1lf", "%.2lf", "%.3lf", "%.4lf", "%.5lf", "%.6lf"};
// The room a curve list cell leaves on each side of its text.
constexpr int kCellPadding = 3;
// The stored window size.
constexpr const wchar_t* kDialogSize = L"DialogSize";

QString id(int n) { return QString::number(n); }

// Columns at least as wide as their heading and their texts need; the column `elastic` gives
// up what the others take beyond their share, down to what its own texts need.
void FitColumns(QTableWidget& table, int elastic) {
  int taken = 0;
  int elasticNeed = 0;
  for (int c = 0; c < table.columnCount(); ++c) {
    // The cast is needed because `QTableView` redeclares `sizeHintForColumn` as protected, while
    // the base class has it public.
    const int need = std::max(table.horizontalHeader()->sectionSizeHint(c), static_cast<const QAbstractItemView&>(table).sizeHintForColumn(c));
    if (c == elastic) {
      elasticNeed = need;
    } else if (need > table.columnWidth(c)) {
      // A column of 50 that needs 70 adds 20 to `taken`; an elastic column of 200 then ends at
      // 180, unless its own texts need more.
      taken += need - table.columnWidth(c);
      table.setColumnWidth(c, need);
    }
  }
  if (elastic >= 0 && elastic < table.columnCount())
    table.setColumnWidth(elastic, std::max(table.columnWidth(elastic) - taken, elasticNeed));
}

// When the columns together are wider than the list, the column `elastic` of a list whose
// texts wrap keeps only the room left (no less than its heading and its longest word need)
// and its texts go on the next line, so that every column shows whole.
void WrapElasticColumn(QTableWidget& table, int elastic) {
  if (!table.wordWrap() || elastic < 0 || elastic >= table.columnCount()) return;
  const QFontMetrics metrics = table.fontMetrics();
  // Room on both sides of a word: the padding the row delegate draws with, or the style's own text
  // margin when that is larger.
  const int padding = 2 * std::max(kCellPadding, table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
  // The width the column never goes below: its heading or its longest single word, since texts are
  // broken at spaces only.
  int floor = table.horizontalHeader()->sectionSizeHint(elastic);
  for (int r = 0; r < table.rowCount(); ++r) {
    const QTableWidgetItem* cell = table.item(r, elastic);
    if (cell == nullptr) continue;
    for (const QString& word : cell->text().split(' ', Qt::SkipEmptyParts))
      floor = std::max(floor, metrics.horizontalAdvance(word) + padding);
  }
  const auto fit = [&](int room) {
    int others = 0;
    for (int c = 0; c < table.columnCount(); ++c) {
      if (c != elastic) others += table.columnWidth(c);
    }
    const int over = others + table.columnWidth(elastic) - room;
    // With room for 300, other columns of 120 and an elastic one of 220, the excess is 40 and the
    // column shrinks to 180, or to `floor` if that is more.
    if (over > 0) table.setColumnWidth(elastic, std::max(floor, table.columnWidth(elastic) - over));
    // Row heights depend on how the texts wrap, so they are computed after the column has its new
    // width.
    table.resizeRowsToContents();
  };
  int room = table.viewport()->width();
  fit(room);
  // Rows grown past the list's height bring its vertical scroll bar, which takes its width.
  int rows = 0;
  for (int r = 0; r < table.rowCount(); ++r) rows += table.rowHeight(r);
  // A scroll bar already visible is not subtracted, because the viewport's width excludes it.
  if (rows > table.viewport()->height() && !table.verticalScrollBar()->isVisible()) {
    room -= table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
    fit(room);
  }
}

template <class W>
W* named(W* widget, int identifier, const QRect& geometry) {
  // The object name is the identifier in decimal, so a control can be looked up by its number.
  widget->setObjectName(id(identifier));
  widget->setGeometry(geometry);
  return widget;
}

// Draws the curve list's rows: the text colour the window gives each row on the list's
// background, the selection marked by the text colour alone.
class CurveRowDelegate : public QStyledItemDelegate {
 public:
  // The window is only referred to, not owned. The delegate is a child of the list, which is
  // itself a child of that window.
  CurveRowDelegate(const CCurvanoDlg* window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    // The base class's painting is not called, so the style draws neither a selection background
    // nor a focus frame.
    painter->fillRect(option.rect, curvano::ColorFromRef(CCurvanoDlg::kListBackground));
    painter->setPen(curvano::ColorFromRef(m_window->CurveRowColour(index.row())));
    painter->setFont(option.font);
    // A list whose texts wrap shows them on as many lines as its row holds, broken at spaces.
    const QString text = Wraps(option) ? WrapAtSpaces(index.data().toString(), option.fontMetrics, option.rect.width() - 2 * kCellPadding)
                                       : option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                                       option.rect.width() - 2 * kCellPadding);
    painter->drawText(option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    // The view uses the same painter for other cells, so the pen and font set here must not leak
    // out.
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!Wraps(option)) return size;
    // Wraps with the same width formula as `paint`, so that the row height fits the lines drawn
    // later.
    const QString text = WrapAtSpaces(index.data().toString(), option.fontMetrics, option.rect.width() - 2 * kCellPadding);
    const int lines = static_cast<int>(text.count('\n')) + 1;
    // Three lines with a spacing of 15 need 3 * 15 + 4 = 49 pixels; a larger height from the base
    // class is kept.
    size.setHeight(std::max(size.height(), lines * option.fontMetrics.lineSpacing() + 4));
    return size;
  }
  /// The text on as few lines as fit that width, broken at spaces only.
  static QString WrapAtSpaces(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    // Empty parts are skipped, so a run of spaces counts as one.
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
      const QString joined = line.isEmpty() ? word : line + ' ' + word;
      // The test for an empty line keeps a word wider than the column whole on a line of its own,
      // rather than putting an empty line before it.
      if (!line.isEmpty() && metrics.horizontalAdvance(joined) > width) {
        lines << line;
        line = word;
      } else {
        line = joined;
      }
    }
    // The last line is still pending after the loop. An empty text yields one empty line, so the
    // line count is at least one.
    lines << line;
    return lines.join('\n');
  }

 private:
  static bool Wraps(const QStyleOptionViewItem& option) {
    // In a view that is not a table the cast gives null, and the text is then elided on one line.
    const auto* view = qobject_cast<const QTableView*>(option.widget);
    return view != nullptr && view->wordWrap();
  }
  const CCurvanoDlg* m_window;
};

}  // namespace

CCurvanoDlg::CCurvanoDlg(QWidget* parent) : CResizingDialog(268, parent) {
  setObjectName(QStringLiteral("CCurvanoDlg"));
  setWindowTitle(QStringLiteral("Curvano"));
  // Icon 128, big and small: the title bar, the task bar and the minimised window show it.
  setWindowIcon(pictures::Icon(pictures::PictureOwner::Curvano, 128));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
  resize(kWidth, kHeight);
  BuildControls();
  for (const auto& [control, flags] : {std::pair{IDC_BANNER, 4}, {IDC_COORDINATES, 8}, {IDC_SHEET, 12},
                                       {IDC_CURVES, 6}, {IDC_SCALE_LABEL, 2}, {IDC_SCALE, 2}, {IDC_SCALE_SPIN, 2},
                                       {IDC_SYNC_GROUP, 2}, {IDC_SYNC, 2}, {IDC_ANIMATE, 2}, {IDC_STOP, 2},
                                       {IDC_FIRST, 2}, {IDC_REWIND, 2}, {IDC_FORWARD, 2}, {IDC_LAST, 2},
                                       {IDC_INCREMENT, 2}, {IDC_INCREMENT_SPIN, 2}, {IDC_CONFIG, 3}, {IDC_HELP, 3},
                                       {IDC_EXIT, 3}}) {
    SetControlInfo(control, flags);
  }
  // Recorded once the window has its opening size and the controls stand at their first positions.
  RecordCreationSize();
  m_timer.setInterval(kAnimationPeriod);
  // Each tick goes through the same command as the forward button, so the animation also steps by
  // the increment, wraps at the end and notifies the owner.
  connect(&m_timer, &QTimer::timeout, this, [this] { OnCommand(IDC_FORWARD); });
}

// After `ReleaseAll` the sheet is already null and deleting it does nothing; the deletion counts
// when the window is destroyed without having been released.
CCurvanoDlg::~CCurvanoDlg() {
  m_timer.stop();
  // The pages hold the curves' pointers: they go before the model.
  delete m_sheet;
  m_sheet = nullptr;
}

// Places the controls for the opening size of 660 by 420. The stepping controls start disabled and
// are enabled by `OnSync`.
void CCurvanoDlg::BuildControls() {
  m_banner = named(new QLabel(QStringLiteral("MECHANISM"), this), IDC_BANNER, QRect(8, 4, 644, 18));
  m_banner->setAlignment(Qt::AlignCenter);
  m_coordinates = named(new CXListCtrlEx(this), IDC_COORDINATES, QRect(8, 26, 210, 250));
  // Only holds the area for the property sheet, which `Initialise` creates and attaches to it once
  // the data is loaded.
  m_placeholder = named(new CPropRect(this), IDC_SHEET, QRect(226, 26, 426, 250));
  m_curveList = named(new QTableWidget(this), IDC_CURVES, QRect(8, 284, 380, 128));
  SetFlatScrollBars(m_curveList);
  m_curveList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_curveList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_curveList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_curveList->verticalHeader()->hide();
  m_curveList->verticalHeader()->setDefaultSectionSize(m_curveList->fontMetrics().height() + 4);
  // The coordinate list's styles: plain headings, left-aligned, that do not act as buttons.
  m_curveList->horizontalHeader()->setSectionsClickable(false);
  m_curveList->horizontalHeader()->setHighlightSections(false);
  m_curveList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A long curve name goes on two lines rather than push the last columns out of sight.
  m_curveList->setWordWrap(true);
  m_curveList->setItemDelegate(new CurveRowDelegate(this, m_curveList));
  QPalette palette = m_curveList->palette();
  palette.setColor(QPalette::Base, curvano::ColorFromRef(kListBackground));
  m_curveList->setPalette(palette);
  // `cellClicked` comes from the mouse only, so rows selected by the code with `setCurrentCell` do
  // not come back as clicks.
  connect(m_curveList, &QTableWidget::cellClicked, this, [this](int row, int) { OnCurveListClick(row); });

  m_scaleLabel = named(new QLabel(QStringLiteral("Echelle affichage"), this), IDC_SCALE_LABEL, QRect(396, 284, 120, 18));
  m_scaleEdit = named(new CNumEdit(this), IDC_SCALE, QRect(396, 304, 80, 22));
  m_scaleSpin = named(new CNumSpinCtrl(this), IDC_SCALE_SPIN, QRect(476, 304, 18, 22));
  // `textChanged` also fires for text set by the code; `OnScaleChange` ignores a value equal to
  // the curve's present coefficient.
  connect(m_scaleEdit, &QLineEdit::textChanged, this, [this] { OnScaleChange(); });

  auto* group = named(new QGroupBox(this), IDC_SYNC_GROUP, QRect(396, 330, 190, 82));
  // The synchronisation controls are siblings of the group box, not its children, so the box has
  // to lie beneath them to leave them visible and clickable.
  group->lower();
  m_syncBox = named(new QCheckBox(QStringLiteral("Synchronisation"), this), IDC_SYNC, QRect(404, 336, 150, 20));
  // `clicked` reports the user's action only; a state set by the code does not start or stop the
  // synchronisation.
  connect(m_syncBox, &QCheckBox::clicked, this, [this](bool ticked) { OnSync(ticked); });
  auto button = [this](int identifier, QRect r) {
    auto* b = named(new CButtonST(this), identifier, r);
    connect(b, &QPushButton::clicked, this, [this, identifier] { OnCommand(identifier); });
    return b;
  };
  m_first = button(IDC_FIRST, QRect(404, 358, 28, 26));
  m_rewind = button(IDC_REWIND, QRect(434, 358, 28, 26));
  m_animate = button(IDC_ANIMATE, QRect(464, 358, 28, 26));
  m_stop = button(IDC_STOP, QRect(494, 358, 28, 26));
  m_forward = button(IDC_FORWARD, QRect(524, 358, 28, 26));
  m_last = button(IDC_LAST, QRect(554, 358, 28, 26));
  m_incrementEdit = named(new QLineEdit(this), IDC_INCREMENT, QRect(404, 388, 50, 20));
  m_incrementEdit->setReadOnly(true);
  m_incrementSpin = named(new QSpinBox(this), IDC_INCREMENT_SPIN, QRect(454, 388, 18, 20));
  m_incrementSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // The spin rests at 0 between steps, so the range must extend both ways for either arrow to
  // work.
  m_incrementSpin->setRange(-1000000, 1000000);
  connect(m_incrementSpin, &QSpinBox::valueChanged, this, [this](int value) {
    // The spin only reports its steps: up raises the increment.
    if (value != 0) OnIncrementDelta(-value);
    // Going back to 0 would emit `valueChanged` again, so the signal is blocked while the spin is
    // made ready for its next step.
    QSignalBlocker block(m_incrementSpin);
    m_incrementSpin->setValue(0);
  });
  // Wide enough for their pictures and texts.
  m_config = button(IDC_CONFIG, QRect(588, 284, 68, 32));
  m_help = button(IDC_HELP, QRect(588, 320, 68, 32));
  m_exit = button(IDC_EXIT, QRect(588, 356, 68, 32));
  m_config->setText(QStringLiteral("Config"));
  m_help->setText(QStringLiteral("Aide"));
  m_exit->setText(QStringLiteral("&Sortie"));
  // Enter in the dialog therefore leaves the window when no other button takes it.
  m_exit->setDefault(true);
  for (QWidget* w : std::initializer_list<QWidget*>{m_animate, m_stop, m_first, m_rewind, m_forward, m_last,
                                                     m_incrementEdit, m_incrementSpin}) {
    w->setEnabled(false);
  }
  m_coordinates->SetMessageTarget([this](int m, std::int64_t w) { OnMessage(m, w); });
  m_coordinates->SetCommandTarget([this](int command) { OnCommand(command); });
}

void CCurvanoDlg::SetupButtons() {
  // Each button's icons (normal, pressed, disabled) and its tooltip; the hand cursor 143.
  struct Setup {
    CButtonST* button;
    int normal, other, disabled;
    const char* tip;
  } setups[] = {
      {m_exit, 172, 0, 0, "Sortie du gestionnaire de courbes"},
      {m_help, 185, 0, 0, "Aide"},
      {m_config, 192, 0, 0, "Configuration"},
      {m_animate, 256, 256, 273, "Animer"},
      {m_stop, 163, 163, 274, "Arrêter"},
      {m_rewind, 257, 257, 269, "Rembobiner"},
      {m_forward, 255, 255, 272, "Avance rapide"},
      {m_first, 267, 267, 270, "Début"},
      {m_last, 266, 266, 271, "Fin"},
  };
  for (const Setup& s : setups) {
    pictures::SetButtonPicture(s.button, pictures::PictureOwner::Curvano, s.normal, s.other, s.disabled);
    s.button->DrawBorder(true);
    s.button->SetBtnCursor(pictures::HandCursor(pictures::PictureOwner::Curvano));
    s.button->SetTooltipText(QString::fromUtf8(s.tip).toStdWString());
  }
  m_rewind->ActivateAutoRepeat(true);
  m_forward->ActivateAutoRepeat(true);
  // Animate and stop work as a pair of which one is shown pressed; the timer is idle at the start,
  // so it is stop.
  m_animate->SetCheck(0);
  m_stop->SetCheck(1);
}

// Gives null for an index without a page, as when no data was loaded; the callers test for it.
CPage2* CCurvanoDlg::Page(int i) const {
  return i >= 0 && i < GetPageCount() ? m_pages[static_cast<size_t>(i)] : nullptr;
}

// A modal window, or one without an owner callback, stays silent, so callers need not test for
// that themselves.
void CCurvanoDlg::Notify(int command, std::intptr_t value) {
  if (m_modeless && m_owner) m_owner(command, value);
}

// Expects the data, the modeless flag and the owner to be set already. The order inside matters:
// the catalogue comes before the data file that uses it, the options before the formula curve, and
// the pages before the sheet that shows them.
void CCurvanoDlg::Initialise() {
  // Sent before the data is read, so the owner also receives it when the load then fails. The
  // value is the window's address.
  if (m_modeless) Notify(curvano::kNotifyOpened, reinterpret_cast<std::intptr_t>(this));
  m_syncBox->setEnabled(m_modeless != 0);
  SetupButtons();
  m_catalogue = std::make_unique<CUnitTranslator>();
  m_coordinates->AddMenuCommand(ID_SHOW_POSITIONS, QStringLiteral("Afficher les positions"), true);
  m_coordinates->AddMenuCommand(ID_CHOOSE_UNITS, QString::fromUtf8("Choix des unités"));
  m_coordinates->AddMenuCommand(ID_COPY_DATA, QStringLiteral("&Copier les données"));
  m_coordinates->AddMenuCommand(ID_SAVE_DATA, QStringLiteral("&Enregistrer les données"));
  m_coordinates->AddMenuCommand(ID_CREATE_REPORT, QStringLiteral("Créer un rapport"));
  m_coordinates->setToolTip(QString::fromUtf8("Liste des coordonnées"));
  QPalette palette = m_coordinates->palette();
  palette.setColor(QPalette::Base, curvano::ColorFromRef(kListBackground));
  palette.setColor(QPalette::Text, curvano::ColorFromRef(kListText));
  m_coordinates->setPalette(palette);

  m_file = std::make_unique<CDataFile>(m_catalogue.get());
  if (!m_data || !m_file->Load(m_data)) {
    CUtility::MessageBoxW(L"Data file not found !!!", L"Curvano", 0);
    // The window stays open but empty: there is no sheet, page or options key, which is why later
    // methods test for them.
    m_data = nullptr;
    return;
  }
  m_subtitle = m_file->GetSubtitle();
  m_title = m_file->GetTitle();
  m_sourceName = m_file->GetSourceName();
  m_windowTitle = m_file->GetWindowTitle();
  m_sourceText = m_file->GetSourceText();
  m_data = nullptr;  // never read again
  // Taken before the formula curve is built, so `m_curveCount` counts the source curves only, and
  // a formula curve gets exactly this index.
  m_curveCount = static_cast<int>(m_file->GetCurveCount());
  const int kind = m_file->GetKind();
  // For a window title W, a title T and a source S the result reads "W [T / S]"; with several
  // studies the source gives way to "Etudes multiples".
  setWindowTitle(QString::fromStdWString(
      kind == CDataFile::kStudies ? m_windowTitle + L" [" + m_title + L" / Etudes multiples]"
                                  : m_windowTitle + L" [" + m_title + L" / " + m_sourceName + L"]"));

  m_sheet = new CCrbPropertySheet(QString::fromStdWString(m_sourceText), this);
  // Decides the whole layout. Three curves of kind `kCurves` share one chart, while three of a
  // kind other than `kCurves` and `kStudies` get three tabs, where page i holds curve i.
  m_combined = (m_curveCount > 1 || m_file->GetFormulaFlag()) &&
               (kind == CDataFile::kCurves || kind == CDataFile::kStudies);
  auto newPage = [this](int index) {
    auto* page = new CPage2;
    page->SetPageIndex(index);
    page->SetMainWindow([this](int m, std::int64_t w) { OnMessage(m, w); });
    // The chart needs the catalogue before `ApplyOptions`, which converts the curves with it.
    page->Chart().SetCatalogue(m_catalogue.get());
    m_pages.push_back(page);
    return page;
  };
  if (m_combined) {
    CPage2* page = newPage(0);
    // With the formula option the source curves are added hidden, and only the formula curve,
    // added further down, is shown.
    for (int i = 0; i < m_curveCount; ++i) page->AddCurve(m_file->GetCurve(i), kind, !m_file->GetFormulaOption());
  } else {
    // A page per curve, however many curves the table holds.
    for (int i = 0; i < m_curveCount; ++i) newPage(i)->AddCurve(m_file->GetCurve(i), kind, true);
  }

  m_key = std::make_unique<CKey>();
  m_key->Open(HKEY_CURRENT_USER, CUtility::GetOptionKey() + L"\\Curvano", true);
  m_options.LoadFromRegistry(*m_key);
  for (CPage2* page : m_pages) page->Chart().ApplyOptions(m_options);

  if (m_file->GetFormulaFlag() && !m_file->GetFormula().empty()) {
    // Built after `ApplyOptions` has converted the source curves to the preferred units. The count
    // is compared afterwards, so nothing is added when no curve was built.
    m_file->BuildFormulaCurve(m_curveCount, true);
    if (m_file->GetCurveCount() > m_curveCount) m_pages.front()->AddCurve(m_file->GetCurve(m_curveCount), kind, true);
  }
  m_sheet->SetDataFile(m_file.get());
  // The tabs start without a text; `UpdateTabLabels` writes them once all pages are in.
  for (CPage2* page : m_pages) m_sheet->AddPage(page, QString());
  m_placeholder->Attach(this, m_sheet);
  m_sheet->show();
  m_sheet->raise();

  // The formula curve is the last in the table, and with the formula option it is the one the
  // scale and the banner refer to.
  const CDataBlock* current = m_file->GetCurve(m_file->GetFormulaOption() ? m_file->GetCurveCount() - 1 : 0);
  m_scaleSpin->SetBuddy(m_scaleEdit);
  m_scaleSpin->SetRange(0, kMaxScale);
  m_scaleSpin->SetPos(current ? current->GetScale() : 1.0);
  // One step is a tenth of the coefficient: 0.1 for a coefficient of 1.
  m_scaleSpin->SetDelta(current ? current->GetScale() / 10 : 0.1);
  m_incrementEdit->setText(QString::number(m_increment));
  m_banner->setText(QString::fromStdWString(current ? current->GetSourceText() : m_sourceText));
  LoadWindowSize();
  m_sheet->UpdateTabLabels();
  OnPageActive(0);
  FillCurveList();
}

void CCurvanoDlg::LoadWindowSize() {
  std::int32_t size[2] = {0, 0};
  // A missing value or a size that is not positive leaves the opening size in place.
  if (m_key && m_key->GetBinaryValue(size, sizeof size, kDialogSize) && size[0] > 0 && size[1] > 0) {
    resize(size[0], size[1]);
  }
}

void CCurvanoDlg::SaveWindowSize() {
  if (!m_key) return;
  // Width first, then height, as two 32-bit integers; `LoadWindowSize` reads them back in that
  // order.
  const std::int32_t size[2] = {width(), height()};
  m_key->SetBinaryValue(size, sizeof size, kDialogSize);
}

// The stepping commands and the limit of the increment are measured on curve 0, whichever curve is
// current. Without a file the count is 0.
std::int64_t CCurvanoDlg::FirstCurvePoints() const {
  const CDataBlock* first = m_file ? m_file->GetCurve(0) : nullptr;
  return first ? first->GetPointCount() : 0;
}

// The curve the coordinate list is about. The formula curve takes precedence; otherwise it is the
// selected curve of a shared chart or, with a page per curve, the one with the page's index.
CDataBlock* CCurvanoDlg::ConcernedCurve() const {
  if (!m_file) return nullptr;
  if (m_file->GetFormulaOption() && m_file->GetFormulaFlag()) return m_file->GetCurve(m_file->GetCurveCount() - 1);
  return m_file->GetCurve(m_combined ? m_currentCurve : std::max(m_currentPage, 0));
}

// Called by the row delegate for every cell it paints; the selected row is told apart by this
// colour alone.
std::uint32_t CCurvanoDlg::CurveRowColour(int row) const {
  const bool selected = m_curveList->currentRow() == row;
  if (!selected) return kListText;
  if (m_combined && !m_pages.empty()) {
    // With the formula option the list has a single row, so row 0 must lead to the last curve:
    // with three source curves that is curve 3.
    const int first = m_file->GetFormulaOption() ? static_cast<int>(m_file->GetCurveCount()) - 1 : 0;
    return m_pages.front()->Chart().GetDrawnCurveColor(first + row);
  }
  return 0x000000;
}

void CCurvanoDlg::FillCurveList() {
  if (!m_file) return;
  m_curveList->clear();
  m_curveList->setRowCount(0);
  // A display coefficient only makes sense between curves sharing one chart, so otherwise the
  // controls are greyed and the column is left out.
  const bool scale = m_combined && !m_file->GetFormulaOption();
  m_scaleEdit->setEnabled(scale);
  m_scaleSpin->setEnabled(scale);
  m_scaleLabel->setEnabled(scale);
  // The width is shared out in twentieths: 15 + 3 + 2 with the scale column, 17 + 3 without it,
  // and 4 + 11 + 3 + 2 for studies. The scroll bar's width is set aside beforehand.
  const int w = (m_curveList->viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / 20;
  const bool studies = m_file->GetKind() == CDataFile::kStudies;
  QStringList heads;
  std::vector<int> widths;
  if (studies) {
    heads << QStringLiteral("Etude") << QStringLiteral("Courbe");
    widths = {4 * w, 11 * w};
  } else {
    heads << QStringLiteral("Courbe");
    widths = {(scale ? 15 : 17) * w};
  }
  heads << QString::fromUtf8("Référentiel");
  widths.push_back(3 * w);
  if (scale) {
    heads << QStringLiteral("Echelle");
    widths.push_back(2 * w);
  }
  m_curveList->setColumnCount(static_cast<int>(heads.size()));
  m_curveList->setHorizontalHeaderLabels(heads);
  for (size_t c = 0; c < widths.size(); ++c) m_curveList->setColumnWidth(static_cast<int>(c), widths[c]);
  const std::int64_t last = m_file->GetCurveCount() - 1;
  const std::int64_t first = m_file->GetFormulaOption() ? last : 0;
  for (std::int64_t i = first; i <= last; ++i) {
    const CDataBlock* curve = m_file->GetCurve(i);
    const int row = m_curveList->rowCount();
    m_curveList->insertRow(row);
    int column = 0;
    // Each call fills the next column, so the calls below must follow the order of the headings.
    auto cell = [&](const std::wstring& text) {
      m_curveList->setItem(row, column++, new QTableWidgetItem(QString::fromStdWString(text)));
    };
    if (studies) cell(curve->GetSourceName());
    cell(curve->GetName());
    cell(curve->GetRefSystem());
    if (scale) cell(curvano::FormatNumber("%.2lf", curve->GetScale()));
  }
  // The columns first take what their texts need, and only then is the name column narrowed to the
  // room left; wrapping works on the widths this call sets.
  FitColumns(*m_curveList, studies ? 1 : 0);
  WrapElasticColumn(*m_curveList, studies ? 1 : 0);
  const int selected = m_combined ? m_currentCurve : std::max(m_currentPage, 0);
  if (selected < m_curveList->rowCount()) m_curveList->setCurrentCell(selected, 0);
}

// Chooses one format per column from the largest magnitude on that axis, so that all values of a
// column have the same number of decimals.
void CCurvanoDlg::ChooseFormats(int index) {
  const CDataBlock* curve = m_file ? m_file->GetCurve(index) : nullptr;
  if (!curve) return;
  double xMin, yMin, xMax, yMax;
  curve->GetRange(xMin, yMin, xMax, yMax, false);
  auto choose = [this](double a, double b) -> std::string {
    // Truncation comes first because `%.0lf` rounds: 999.7 would otherwise be counted as the four
    // digits of 1000.
    const double v = std::trunc(std::max(std::fabs(a), std::fabs(b)));
    if (v > kLargeValue) return kFormats[0];
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0lf", v);
    const int d = std::min(7, static_cast<int>(std::strlen(digits)));
    if (d == 7) return kFormats[0];
    // Digits and decimals together stay within seven. For a largest value of 1234.5 there are 4
    // digits, so at most 3 decimals; an option of 5 decimals gives `%.3lf`, an option of 2 gives
    // `%.2lf`.
    const int n = std::min(m_options.ListDecimalNumber, 7 - d);
    return kFormats[std::clamp(n, 0, 6)];
  };
  m_xFormat = choose(xMin, xMax);
  m_yFormat = choose(yMin, yMax);
}

void CCurvanoDlg::FillCoordinateList(int index) {
  if (!m_file) return;
  // Avoids repainting for each cell; every way out of the method has to switch the updates on
  // again.
  m_coordinates->setUpdatesEnabled(false);
  m_coordinates->clear();
  m_coordinates->setRowCount(0);
  m_coordinates->setColumnCount(0);
  m_coordinates->ResetSelection();
  // With the formula option the index passed in is replaced, so callers may give their current
  // curve or page without testing for it.
  if (m_file->GetFormulaOption() && m_file->GetFormulaFlag()) index = static_cast<int>(m_file->GetCurveCount()) - 1;
  const CDataBlock* curve = m_file->GetCurve(index);
  if (!curve) {
    m_coordinates->setUpdatesEnabled(true);
    return;
  }
  // Must run before the cells are written, since they use the two formats it stores.
  ChooseFormats(index);
  // The list's client width (its vertical scroll bar, if still shown, given back) less a
  // scroll bar's width: the columns share it whatever their headings, which their tips show.
  const QScrollBar* bar = m_coordinates->verticalScrollBar();
  int a = m_coordinates->viewport()->width() + (bar->isVisible() ? bar->width() : 0) -
          style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const bool positions = curve->GetPositionsShown() != 0;
  QStringList heads;
  std::vector<int> widths;
  if (positions) {
    heads << QStringLiteral("Pos.");
    // Of a width of 500 the position column takes 100, and the remaining 400 is split into 200 for
    // each coordinate.
    widths.push_back(a / 5);
    a -= a / 5;
  }
  heads << QString::fromStdWString(curve->GetXHeading()) << QString::fromStdWString(curve->GetYHeading());
  widths.push_back(a / 2);
  widths.push_back(a / 2);
  m_coordinates->setColumnCount(static_cast<int>(heads.size()));
  m_coordinates->setHorizontalHeaderLabels(heads);
  for (size_t c = 0; c < widths.size(); ++c) {
    m_coordinates->setColumnWidth(static_cast<int>(c), widths[c]);
    m_coordinates->AddHeaderTip(static_cast<int>(c));
  }
  const std::int64_t n = curve->GetPointCount();
  m_coordinates->setRowCount(static_cast<int>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    double x, y;
    curve->GetPoint(i, x, y);
    int column = 0;
    const int row = static_cast<int>(i);
    // Positions count from 0 and are the same indices the chart and the step commands use.
    if (positions) m_coordinates->SetCell(row, column++, std::to_wstring(i), kListText, kListBackground);
    m_coordinates->SetCell(row, column++, curvano::FormatNumber(m_xFormat.c_str(), x), kListText, kListBackground);
    // The comparison is exact: a value that merely rounds to 0.1 in the list keeps the ordinary
    // colour.
    m_coordinates->SetCell(row, column, curvano::FormatNumber(m_yFormat.c_str(), y), (y == 0.1 || y == -0.1) ? kRed : kListText,
                           kListBackground);
  }
  m_coordinates->SelectRow(0);
  m_coordinates->setUpdatesEnabled(true);
}

void CCurvanoDlg::OnPageActive(int page) {
  // A repeated notice for the page already shown does not refill the list, which would lose the
  // selected row.
  if (page == m_currentPage) return;
  m_currentPage = page;
  // The curve list may still be empty when the first page becomes active, hence the test on its
  // rows.
  if (page < m_curveList->rowCount()) m_curveList->setCurrentCell(page, 0);
  if (!m_combined && m_sheet) m_sheet->UpdateTabLabels();
  FillCoordinateList(page);
  update();
}

// Receives the messages of the pages, which pass on those of their charts, and of the coordinate
// list; `wParam` is a page, a point or a state according to the message.
void CCurvanoDlg::OnMessage(int message, std::int64_t wParam) {
  switch (message) {
    case kPageActive:
      OnPageActive(static_cast<int>(wParam));
      break;
    case kRowSelected:
    case kPointPicked:
      SyncCursor(message == kRowSelected ? kFromList : kFromChart, wParam);
      // Sent after `SyncCursor`, which has stored the new point in `m_currentPoint`.
      if (m_syncBox->isChecked()) Notify(curvano::kNotifySync, static_cast<std::intptr_t>(m_currentPoint));
      break;
    case kShowTip:
      ShowPointTip(wParam);
      break;
    case kHideTip:
      m_pointTipShown = 0;
      m_pointTip.clear();
      m_coordinates->setToolTip(QString::fromUtf8("Liste des coordonnées"));
      break;
    case kPrintCurrent:
      PrintCurrent();
      break;
    case kPrintAll:
      // A shared chart is a single page, so there is nothing more to print than the current one.
      // With a page per curve, confirmation is asked from two curves on.
      if (m_combined) break;
      if (m_curveCount >= 2) {
        char text[128];
        std::snprintf(text, sizeof text, "Voulez-vous vraiment imprimer les %d courbes ?", m_curveCount);
        constexpr std::uint32_t kYesNo = 0x4;
        constexpr int kYes = 6;
        if (CUtility::MessageBoxW(QString::fromUtf8(text).toStdWString(), L"Curvano", kYesNo) != kYes) break;
      }
      PrintAll();
      break;
    case kPreview:
      // 1 means that the chart has left its preview. Together with `OnSync`, which greys the
      // preview command, this keeps preview and synchronisation from being on together.
      m_syncBox->setEnabled(wParam == 1 && m_modeless);
      break;
    default:
      break;
  }
}

void CCurvanoDlg::ShowPointTip(std::int64_t i) {
  const CDataBlock* curve = ConcernedCurve();
  // The index comes from the list and is checked against the curve before the point is read; an
  // index outside it leaves the present tip.
  if (!curve || i < 0 || i >= curve->GetPointCount()) return;
  double x, y;
  curve->GetPoint(i, x, y);
  m_pointTip = QString::fromStdWString(curvano::FormatNumbers(std::fabs(y) > kLargeValue ? "%lf, %.6e" : "%lf, %lf", x, y));
  m_pointTipShown = 1;
  m_coordinates->setToolTip(m_pointTip);
}

// Keeps the chart's cursor and the list's row on the same point. The side the move came from is
// already there, so only the other one is moved; a step moves both.
void CCurvanoDlg::SyncCursor(int source, std::int64_t i) {
  CPage2* page = Page(m_combined ? 0 : m_currentPage);
  if (source == kFromList) {
    if (i != m_currentPoint && page) page->Chart().SetCursorPoint(i);
  } else if (source == kFromChart) {
    if (i != m_currentPoint) {
      // The point is stored before the row is selected: should the list report that selection
      // back, the index is no longer new and the chart is not moved again.
      m_currentPoint = i;
      m_coordinates->SelectRow(static_cast<int>(i));
    }
  } else {
    if (page) page->Chart().SetCursorPoint(i);
    m_currentPoint = i;
    m_coordinates->SelectRow(static_cast<int>(i));
  }
  m_currentPoint = i;
}

void CCurvanoDlg::SetButtonState(CButtonST* button, int state) {
  button->SetCheck(state == kPressed ? 1 : 0);
  // The pressed state leaves the enabling as it was; only the two released states change it.
  if (state != kPressed) button->setEnabled(state == kReleasedEnabled);
  // Repaints at once instead of waiting for the event loop, so the new state shows even while the
  // animation keeps it busy.
  button->repaint();
}

void CCurvanoDlg::OnSync(bool ticked) {
  // The preview is unavailable during synchronisation; `OnMessage` covers the opposite case by
  // disabling the box during a preview.
  if (CPage2* page = Page(m_combined ? 0 : m_currentPage)) page->Chart().EnablePreviewCommand(!ticked);
  if (ticked) {
    // The owner is told the current point at once; when none is chosen yet, a negative index is
    // sent as 0.
    Notify(curvano::kNotifySync, static_cast<std::intptr_t>(std::max<std::int64_t>(m_currentPoint, 0)));
    m_synchronising = 1;
  } else {
    // Unticking also ends a running animation, whose ticks would otherwise go on moving the
    // cursor.
    if (m_timer.isActive()) {
      m_timer.stop();
      SetButtonState(m_animate, kReleasedEnabled);
      SetButtonState(m_stop, kPressed);
    }
    if (m_synchronising) Notify(curvano::kNotifySync, 0);
    m_synchronising = 0;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{m_animate, m_stop, m_first, m_rewind, m_forward, m_last,
                                                     m_incrementEdit, m_incrementSpin}) {
    // Comes after `SetButtonState`, which enables the animate button; when the box is unticked
    // this loop has to have the last word.
    w->setEnabled(ticked);
  }
}

// The owner hears of the point before the chart and the list move to it.
void CCurvanoDlg::StepTo(std::int64_t i) {
  if (m_syncBox->isChecked()) Notify(curvano::kNotifySync, static_cast<std::intptr_t>(i));
  SyncCursor(kFromStep, i);
}

void CCurvanoDlg::OnIncrementDelta(int delta) {
  const std::int64_t n = std::max<std::int64_t>(FirstCurvePoints(), 1);
  // The sign is reversed: at an increment of 5 a delta of -1 gives 6. The result stays between 1
  // and the points of the first curve. That count is taken as at least 1, because `std::clamp`
  // requires its lower bound not to exceed the upper one.
  m_increment = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{m_increment} - delta, 1, n));
  m_incrementEdit->setText(QString::number(m_increment));
}

void CCurvanoDlg::OnCommand(int identifier) {
  const std::int64_t n = FirstCurvePoints();
  switch (identifier) {
    case IDC_FIRST:
      StepTo(0);
      break;
    case IDC_LAST:
      StepTo(n - 1);
      break;
    case IDC_FORWARD: {
      const std::int64_t next = m_currentPoint + m_increment;
      // Passing the end returns to the first point, and the excess is not carried over: with 100
      // points, from 95 by 10, the next point is 0 and not 5.
      StepTo(next >= n ? 0 : next);
      break;
    }
    case IDC_REWIND: {
      const std::int64_t previous = m_currentPoint - m_increment;
      // Likewise backwards: from 5 by 10 the result would be -5, so the cursor goes to the last
      // point, 99 of 100.
      StepTo(previous < 0 ? n - 1 : previous);
      break;
    }
    case IDC_ANIMATE:
      // Only starts the timer; each tick then runs the forward command until stop, unticking the
      // synchronisation or closing ends it.
      m_timer.start();
      SetButtonState(m_animate, kPressed);
      SetButtonState(m_stop, kReleasedEnabled);
      break;
    case IDC_STOP:
      m_timer.stop();
      SetButtonState(m_animate, kReleasedEnabled);
      SetButtonState(m_stop, kPressed);
      break;
    case IDC_CONFIG:
      EditOptions();
      break;
    case IDC_HELP:
      curvano::OpenHelp(L"hlp_curvano");
      break;
    case IDC_EXIT:
      ReleaseAll();
      break;
    case ID_CHOOSE_UNITS:
      ChooseUnits();
      break;
    case ID_COPY_DATA:
      if (CPage2* page = Page(m_currentPage)) page->CopyData();
      break;
    case ID_SAVE_DATA:
      if (CPage2* page = Page(m_currentPage)) page->SaveData();
      break;
    case ID_CREATE_REPORT:
      CreateHtmlReport();
      break;
    case ID_SHOW_POSITIONS:
      if (CDataBlock* curve = ConcernedCurve()) {
        curve->SetPositionsShown(!curve->GetPositionsShown());
        // The positions are a column of their own, so the whole list is rebuilt rather than its
        // cells changed.
        FillCoordinateList(m_combined ? m_currentCurve : m_currentPage);
        m_coordinates->CheckMenuCommand(ID_SHOW_POSITIONS, curve->GetPositionsShown() != 0);
      }
      break;
    default:
      break;
  }
}

void CCurvanoDlg::OnCurveListClick(int row) {
  // With a page per curve the row is compared with the page shown: a tab may have changed it
  // since the last click, and the list and the pages must not disagree.
  const int current = m_combined ? m_currentCurve : m_currentPage;
  if (row < 0 || row == current) return;
  // Set before the scale controls change. Their new text leads to `OnScaleChange`, which works on
  // `m_currentCurve`; with the old index the new curve's coefficient would be stored in the
  // previous one.
  m_currentCurve = row;
  if (m_combined) {
    FillCoordinateList(row);
    m_pages.front()->SetCurrentCurve(row);
    if (const CDataBlock* curve = m_file->GetCurve(row)) {
      m_scaleSpin->SetPos(curve->GetScale());
      m_scaleSpin->SetDelta(curve->GetScale() / 10);
    }
  } else if (m_sheet) {
    // The coordinate list is not filled here: that happens in `OnPageActive`, when the page
    // reports that it is shown.
    m_sheet->SetActivePage(row);
  }
}

void CCurvanoDlg::OnScaleChange() {
  if (!m_file || !m_combined || m_file->GetFormulaOption()) return;
  CDataBlock* curve = m_file->GetCurve(m_currentCurve);
  // A hidden curve or a text that is not a valid number changes nothing, so a value half typed
  // leaves the coefficient alone.
  if (!curve || !curve->IsShown() || m_scaleEdit->IsValid() != CNumEdit::kValid) return;
  const double value = m_scaleEdit->GetValue();
  // An equal value is what a change made by the code produces, and stopping here ends that round
  // trip. Zero and negative coefficients are refused.
  if (value == curve->GetScale() || value <= 0) return;
  curve->SetScale(value);
  // "Echelle" is the last column: index 2 after the name and the reference system, or 3 when
  // studies put their own column in front.
  const int column = m_file->GetKind() == CDataFile::kStudies ? 3 : 2;
  if (QTableWidgetItem* cell = m_curveList->item(m_currentCurve, column)) {
    cell->setText(QString::fromStdWString(curvano::FormatNumber("%.2lf", value)));
  }
  m_pages.front()->SetCurrentCurve(m_currentCurve);
  m_pages.front()->Chart().update();
  // The step follows the value: at a coefficient of 50 one click changes it by 5.
  m_scaleSpin->SetDelta(value / 10);
}

// Prints the given pages as one job. False means that the choice of printer was cancelled or that
// the painter could not start or finish on it.
bool CCurvanoDlg::Print(const std::vector<int>& pages) {
  QPrinter printer;
  printer.setDocName(QStringLiteral("Impression courbe ..."));
  if (!curvano::ChoosePrinter(printer, this)) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Each page is made the sheet's active one and given its paint before it prints: a tab
  // never opened has not yet its size, and the markers scale with the chart's size. The page
  // active before printing is active again afterwards.
  const bool activate = m_sheet != nullptr && pages.size() > 1;
  const int active = activate ? m_sheet->GetActiveIndex() : 0;
  bool first = true;
  for (int index : pages) {
    CPage2* page = Page(index);
    if (!page) continue;
    if (activate) {
      m_sheet->SetActivePage(index);
      QCoreApplication::processEvents();
    }
    // A new sheet is started before every page but the first, so the job has no blank sheet at
    // either end.
    if (!first) printer.newPage();
    first = false;
    page->Chart().DrawPage(painter, printer.width(), printer.height(), true);
  }
  if (activate) m_sheet->SetActivePage(active);
  return painter.end();
}

void CCurvanoDlg::PrintCurrent() {
  // Before any page has been reported active the index may be negative, in which case the first
  // page is printed.
  if (!m_pages.empty()) Print({m_combined ? 0 : std::max(m_currentPage, 0)});
}

void CCurvanoDlg::PrintAll() {
  std::vector<int> pages;
  for (int i = 0; i < GetPageCount(); ++i) pages.push_back(i);
  Print(pages);
}

// Changes the units of the selected curve after the dialog is confirmed, then refreshes everything
// that shows values or unit names.
void CCurvanoDlg::ChooseUnits() {
  if (!m_file || m_pages.empty()) return;
  const int index = m_combined ? m_currentCurve : std::max(m_currentPage, 0);
  CDataBlock* curve = m_file->GetCurve(index);
  if (!curve) return;
  // The formula curve is computed from the others and has no units of its own to choose. It is
  // recognised by the formula option or by being the last in the table.
  const bool formulaCurve = m_file->GetFormulaFlag() &&
                            (m_file->GetFormulaOption() || index == m_file->GetCurveCount() - 1);
  if (formulaCurve) {
    constexpr std::uint32_t kInformation = 0x40;
    CUtility::MessageBoxW(QString::fromUtf8("Pas de changement d'unités sur une courbe combinée").toStdWString(),
                          L"Curvano", kInformation);
    return;
  }
  CDlgUnits dialog(this);
  if (!dialog.SetUnits(m_catalogue.get(), curve->GetXUnit(), curve->GetYUnit())) return;
  if (curvano::RunDialog(dialog) != 1) return;
  std::wstring xUnit, yUnit;
  dialog.GetUnits(xUnit, yUnit);
  // Compared before `SetUnits` overwrites the curve's present unit.
  const bool xChanged = xUnit != curve->GetXUnit();
  if (m_combined) {
    curve->SetUnits(xUnit, yUnit);
    if (xChanged) {
      // The curves of a shared chart have one abscissa axis, so a new x unit goes to all of them
      // while each keeps its own y unit. The loop stops before the formula curve, which is rebuilt
      // below.
      for (int i = 0; i < m_curveCount; ++i) {
        CDataBlock* other = m_file->GetCurve(i);
        if (other != curve) other->SetUnits(xUnit, other->GetYUnit());
      }
    }
    if (m_file->GetFormulaFlag() && !m_file->GetFormula().empty()) m_file->BuildFormulaCurve(m_curveCount, false);
    // The visible window is expressed in the old units, so it is dropped with the rulers and the
    // next paint builds both again.
    m_pages.front()->Chart().ResetRulers();
    m_pages.front()->Chart().update();
  } else {
    // With a page per curve the chosen pair of units applies to every curve, not only to the one
    // on the active page.
    for (int i = 0; i < m_curveCount; ++i) m_file->GetCurve(i)->SetUnits(xUnit, yUnit);
    for (CPage2* page : m_pages) {
      page->Chart().ResetRulers();
      page->Chart().update();
    }
  }
  FillCurveList();
  m_sheet->UpdateTabLabels();
  FillCoordinateList(index);
}

// Applies the options to each chart, which converts its curves to the preferred units, and drops
// the rulers and window that were in the old ones.
void CCurvanoDlg::ApplyOptionsToPages() {
  for (CPage2* page : m_pages) {
    page->Chart().ApplyOptions(m_options);
    page->Chart().ResetRulers();
    page->Chart().update();
  }
  // The formula curve is rebuilt last, when all its source curves have been converted.
  if (m_file && m_file->GetFormulaFlag() && !m_file->GetFormula().empty()) m_file->BuildFormulaCurve(m_curveCount, false);
}

void CCurvanoDlg::EditOptions() {
  CConfigSheet sheet(QStringLiteral("Options de Curvano"), this);
  sheet.SetConfig(m_options, m_catalogue.get());
  // Anything but OK returns before `GetConfig`, so the present options stay untouched.
  if (curvano::RunDialog(sheet) != 1) return;
  sheet.GetConfig(m_options);
  // There is no key when the data could not be loaded; the options then hold for this window only.
  if (m_key) m_options.SaveToRegistry(*m_key);
  ApplyOptionsToPages();
  FillCurveList();
  if (m_sheet) m_sheet->UpdateTabLabels();
  FillCoordinateList(m_combined ? m_currentCurve : std::max(m_currentPage, 0));
}

void CCurvanoDlg::resizeEvent(QResizeEvent* event) {
  CResizingDialog::resizeEvent(event);
  // The columns are shares of the list's width, so they are computed again for each new size.
  // During construction there is no file yet and nothing to fill.
  if (m_file && m_curveList) FillCurveList();
}

// The single way out, reached from the exit button, from `reject` and from `closeEvent`. The flag
// makes a second call harmless, since closing the dialog may lead back here.
void CCurvanoDlg::ReleaseAll() {
  if (m_released) return;
  m_released = true;
  m_timer.stop();
  // The size is stored first, while the window still has the one the user gave it.
  SaveWindowSize();
  delete m_sheet;
  m_sheet = nullptr;
  // The sheet has just taken its pages with it, so their pointers must not remain. Both go before
  // the data file, whose curves the pages refer to.
  m_pages.clear();
  if (m_modeless) {
    // An owner that is still synchronised first gets point 0, as when the box is unticked, and the
    // closing notice after it.
    if (m_synchronising) Notify(curvano::kNotifySync, 0);
    m_synchronising = 0;
    Notify(curvano::kNotifyClosed, 0);
  }
  m_file.reset();
  if (m_modeless) {
    hide();
    // Deletion is left to the event loop because this may be running inside a signal of one of the
    // window's own buttons.
    deleteLater();
  } else {
    done(QDialog::Accepted);
  }
}

// Escape goes through the same release as the exit button instead of merely hiding the dialog.
void CCurvanoDlg::reject() { ReleaseAll(); }

void CCurvanoDlg::contextMenuEvent(QContextMenuEvent* event) {
  // The window's own menu (the system menu of other platforms) offers the about box.
  QMenu menu(this);
  QAction* about = menu.addAction(QStringLiteral("&A propos de ..."));
  about->setObjectName(QString::number(ID_ABOUT));
  connect(about, &QAction::triggered, this, [this] {
    CAboutDlg box(this);
    curvano::RunDialog(box);
  });
  curvano::PopupMenu(menu, event->globalPos());
}

void CCurvanoDlg::closeEvent(QCloseEvent* event) {
  ReleaseAll();
  event->accept();
}

// --- Reports --------------------------------------------------------------------------------

void CCurvanoDlg::CreateHtmlReport() {
  // Proposes a folder and a name, lets the user change them, then writes either the report of the
  // active page or one table over all pages.
  CPage2* page = Page(m_currentPage);
  if (!page) return;
  std::wstring folder = m_subtitle.empty() ? std::wstring(L".") : m_subtitle;
  std::error_code ignored;
  // An error is ignored at this stage, since the folder is only a proposal that the dialog may
  // replace.
  std::filesystem::create_directories(std::filesystem::path(tvk::WideToUtf8(folder)), ignored);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  // `tm_mon` counts from 0 and `tm_year` from 1900, hence the additions. The stamp contains
  // neither slash nor colon, as it becomes part of a file name.
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02dh %02dmin %02dsec", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);

  CReportDlg dialog(this);
  // With one curve or a shared chart there is only one page to report on, so the dialog is told
  // that there is no choice.
  dialog.m_single = (m_curveCount <= 1 || m_combined) ? 1 : 0;
  dialog.m_folder = folder;
  dialog.m_name = m_title + L" " + tvk::Utf8ToWide(stamp);
  dialog.OnInitDialog();
  if (curvano::RunDialog(dialog) != 1) return;
  const std::wstring path = dialog.m_folder + L"/" + dialog.m_name;
  if (!dialog.m_allCurves || m_combined) {
    page->CreateReport(m_combined, path, dialog.m_attachChart != 0, dialog.m_showReport != 0);
  } else {
    CreateAllPagesReport(path, dialog.m_attachChart != 0, dialog.m_showReport != 0);
  }
}

// Writes one table with the abscissas of the first page and a column of ordinates per page,
// optionally with a linked chart page for each. Any failure goes through `fail` and returns false.
bool CCurvanoDlg::CreateAllPagesReport(const std::wstring& path, bool attach, bool show) {
  CPage2* first = Page(0);
  if (!first) return false;
  const std::wstring folder = curvano::FolderOf(path);
  CHtmlReport report(path, 800, 600);
  // The chart pages written for this report go with it when it fails; the message names
  // the file that could not be written and why.
  std::vector<std::wstring> written;
  auto fail = [&](const std::wstring& detail) {
    for (const std::wstring& chart : written) CHtmlCurve::Remove(folder, chart);
    CUtility::MessageBoxW(curvano::ReportFailureText(report.GetPath(), detail), L"Curvano", 0);
    return false;
  };
  if (!report.Begin(m_title, folder, L"", m_sourceText, L"")) return fail(report.Failure());
  // One free number is needed per page, and chart i takes base + i: with a base of 5 the page of
  // index 2 is named C7.
  const unsigned base = attach ? curvano::FreeChartNumber(folder, static_cast<unsigned>(GetPageCount())) : 0;
  // The two vectors run in parallel, one entry per column; the abscissa column has an empty link.
  std::vector<std::wstring> heads{first->GetXLabel(0)}, links{L""};
  const int active = m_sheet ? m_sheet->GetActiveIndex() : 0;
  // After the first chart that cannot be written no more are tried, but the loop still runs to its
  // end and the failure is reported once the active tab has been restored.
  bool charts = true;
  std::wstring chartFailure;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPage2* page = Page(i);
    heads.push_back(page->GetYLabel(0));
    std::wstring link;
    if (attach && charts) {
      if (m_sheet) m_sheet->SetActivePage(i);
      // Lets the page just activated receive its size and paint before its chart is rendered.
      QCoreApplication::processEvents();
      QImage image;
      page->Chart().RenderToBitmap(image, QRect(0, 0, curvano::kChartImageWidth, curvano::kChartImageHeight));
      link = L"C" + std::to_wstring(base + static_cast<unsigned>(i));
      CHtmlCurve chart(m_sourceText, 590, 660);
      charts = chart.Write(folder, link, image);
      // Only charts that were written are noted, by their bare name; the extension is added to the
      // link afterwards, and `fail` removes the charts by these names.
      if (charts) written.push_back(link);
      else chartFailure = chart.Failure();
      link += L".htm";
    }
    links.push_back(link);
  }
  // Restores the user's tab before any message appears, also when a chart has failed.
  if (attach && m_sheet) m_sheet->SetActivePage(active);
  if (!charts) return fail(chartFailure);
  report.WriteTableHead(heads, links, 650);
  // The first page's curve sets the number of rows. A shorter curve leaves its cells empty so that
  // the columns stay aligned, and the points of a longer one beyond that are not listed.
  for (std::int64_t k = 0; k < first->GetPointCount(); ++k) {
    std::vector<std::wstring> row{curvano::FormatNumber("%.6lf", first->GetValue(0, k, false))};
    for (int i = 0; i < GetPageCount(); ++i) {
      const CPage2* page = Page(i);
      const CDataBlock* curve = page->GetCurve(0);
      row.push_back(curve && k < curve->GetPointCount() ? curvano::FormatNumber("%.6lf", page->GetValue(0, k, true))
                                                        : std::wstring());
    }
    report.WriteRow(row);
  }
  std::vector<std::wstring> minimum{curvano::Text(curvano::IDS_ALL_MIN_ROW)}, maximum{curvano::Text(curvano::IDS_ALL_MAX_ROW)};
  for (int i = 0; i < GetPageCount(); ++i) {
    minimum.push_back(L"<b>" + curvano::FormatNumber("%lf", Page(i)->GetMinOrdinate(0)) + L"</b>");
    maximum.push_back(L"<b>" + curvano::FormatNumber("%lf", Page(i)->GetMaxOrdinate(0)) + L"</b>");
  }
  report.WriteRow(minimum);
  report.WriteRow(maximum);
  report.EndTable();
  // The file counts as written only once it has ended without error, so the confirmation or the
  // display comes after this test.
  if (!report.End()) return fail(report.Failure());
  if (show) {
    report.Show();
  } else {
    CUtility::MessageBoxW(curvano::ReplaceAll(curvano::Text(curvano::IDS_ALL_REPORT_DONE), L"%s", report.GetPath()),
                          L"Curvano", 0);
  }
  return true;
}
