// Reading a workbook into the column list, ticking columns, building the preview and
// writing the curve file.
#include "converter/parluxdlg.h"

#include "converter/helpdlg.h"
#include "converter/version.h"
#include "platform/files/input_file.h"
#include "platform/files/write_guard.h"
#include "platform/texts/encoding.h"
#include "shared/pictures/pictures.h"
#include "shared/splines/curvefile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QShortcut>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kBadFormat = "Mauvais format de fichier !!";
// The list shows this many rows at the most: the curve takes every row of the sheet, the list
// only shows its start (a widget item a cell costs too much past that).
constexpr int kMaxShownRows = 5000;
const char* const kSmoothingNames[] = {"Aucun", "Cubique", "Akima", "Carlson"};

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The check box drawn in a column heading, ticked or not (image list 129: 0 left out, 1 ticked).
QIcon HeaderCheckIcon(bool ticked) {
  return QIcon(pictures::ImageList(pictures::PictureOwner::Parlux, 129).at(ticked ? 1 : 0));
}

// The column headings' style: a heading too long for its column is cut at its end with "…"
// in the room its check image leaves (the header view cuts it to the whole column, and the
// image then pushes it past both edges). The whole heading is in the column's tip.
class HeadingStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (element != CE_HeaderLabel || header == nullptr) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    QStyleOptionHeader cut(*header);
    const int margin = pixelMetric(PM_HeaderMargin, option, widget);
    int room = header->rect.width() - 2 * margin;
    if (!header->icon.isNull()) room -= pixelMetric(PM_SmallIconSize, option, widget) + margin;
    cut.text = header->fontMetrics.elidedText(header->text, Qt::ElideRight, std::max(room, 0));
    QProxyStyle::drawControl(element, &cut, painter, widget);
  }
};

// Gives a control its identifier as object name.
template <typename Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

// A file name suggested from a column heading: characters that would change the folder go,
// and so do the blanks around it (never "angle .crb").
QString SuggestedFileName(const QString& heading) {
  QString name = heading.trimmed();
  name.replace('/', '_');
  name.replace(QChar('\0'), '_');
  if (name.isEmpty() || name == "." || name == "..") name = QStringLiteral("courbe");
  return name + QStringLiteral(".crb");
}

// The first character of `text` that Windows-1252, the curve file's encoding, lacks; 0 when
// there is none.
char32_t FirstOutsideWindows1252(const std::wstring& text) {
  for (const wchar_t c : text)
    if (c != 0 && tvk::WideToWindows1252(std::wstring_view(&c, 1), '\0').front() == '\0') return static_cast<char32_t>(c);
  return 0;
}

// Reads a number typed by the user, with a decimal point or comma.
bool ParseTypedNumber(QString text, double& value) {
  text = text.trimmed().replace(',', '.');
  bool ok = false;
  value = QLocale::c().toDouble(text, &ok);
  return ok;
}

}  // namespace

CParluxDlg::CParluxDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("102"));
  setWindowTitle(QStringLiteral("%1 %2").arg(QString::fromLatin1(parlux::kProgramName),
                                             QString::fromLatin1(parlux::kVersion)));
  setWindowIcon(pictures::Icon(pictures::PictureOwner::Parlux, 128));
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  BuildControls();

  auto* about = new QAction(QStringLiteral("&A propos de Parlux..."), this);
  about->setObjectName(QString::number(IDM_ABOUTBOX));
  connect(about, &QAction::triggered, this, &CParluxDlg::OnAbout);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  addAction(separator);
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
  connect(helpKey, &QShortcut::activated, this, &CParluxDlg::OnHelp);
}

QToolButton* CParluxDlg::MakeIconButton(int id, int icon, int other, const QString& tip) {
  auto* button = new QToolButton(this);
  button->setObjectName(QString::number(id));
  QIcon icons = pictures::Icon(pictures::PictureOwner::Parlux, icon);
  if (other != 0) {
    for (int size : {16, 32}) icons.addPixmap(pictures::Bitmap(pictures::PictureOwner::Parlux, other, size), QIcon::Active);
  }
  button->setIcon(icons);
  button->setIconSize(QSize(32, 32));
  button->setAutoRaise(true);
  button->setToolTip(tip);
  button->setCursor(pictures::Cursor(pictures::PictureOwner::Parlux, pictures::HandCursorId(pictures::PictureOwner::Parlux)));
  return button;
}

void CParluxDlg::BuildControls() {
  sheet_ = Named(new QLineEdit(this), IDC_SHEET);
  auto* open = MakeIconButton(IDC_OPEN, 138, 139, QStringLiteral("Lire un fichier Excel"));
  save_ = MakeIconButton(IDC_SAVE, 133, 134,
                         QStringLiteral("Enregistrer un fichier courbe"));
  save_->setEnabled(false);
  auto* help = MakeIconButton(IDHELP, 141, 144, QStringLiteral("Besoin d'aide ?"));
  auto* quit = MakeIconButton(IDOK, 131, 130, QStringLiteral("Sortie du programme"));
  refresh_ = MakeIconButton(IDC_REFRESH, 148, 0,
                            QStringLiteral("Mise à jour de la liste"));
  refresh_->setEnabled(false);

  list_ = Named(new QTableWidget(this), IDC_LIST);
  list_->setShowGrid(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setWordWrap(false);
  list_->setTextElideMode(Qt::ElideRight);
  list_->verticalHeader()->setVisible(false);
  list_->horizontalHeader()->setSectionsClickable(true);
  list_->horizontalHeader()->setHighlightSections(false);
  list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* headingStyle = new HeadingStyle;
  headingStyle->setParent(list_->horizontalHeader());
  list_->horizontalHeader()->setStyle(headingStyle);
  list_->setMinimumWidth(300);
  connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &CParluxDlg::ToggleTick);

  preview_ = new CCurvePreviewWnd(this);
  timeColumn_ = Named(new QCheckBox(QStringLiteral("Intervalle de temps"), this), IDC_TIME_COLUMN);
  timeSpan_ = Named(new QLineEdit(QStringLiteral("1"), this), IDC_TIME_SPAN);
  timeSpan_->setEnabled(false);
  periodic_ = Named(new QCheckBox(QStringLiteral("Périodicité"), this), IDC_PERIODIC);
  unit_ = Named(new QLineEdit(this), IDC_UNIT);
  smoothing_ = Named(new QComboBox(this), IDC_SMOOTHING);
  for (const char* name : kSmoothingNames) smoothing_->addItem(QString::fromUtf8(name));
  smoothing_->setCurrentIndex(0);

  connect(open, &QToolButton::clicked, this, &CParluxDlg::OnOpenWorkbook);
  connect(save_, &QToolButton::clicked, this, &CParluxDlg::WriteCurveFile);
  connect(help, &QToolButton::clicked, this, &CParluxDlg::OnHelp);
  connect(quit, &QToolButton::clicked, this, &QDialog::accept);
  connect(refresh_, &QToolButton::clicked, this, &CParluxDlg::OnRefreshList);
  connect(timeColumn_, &QCheckBox::clicked, this, &CParluxDlg::OnTimeColumn);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Feuille de calcul"), this));
  top->addWidget(sheet_, 1);
  top->addWidget(open);
  top->addStretch(1);

  auto* middle = new QHBoxLayout;
  middle->addWidget(list_, 1);
  middle->addWidget(preview_, 1);

  auto* options = new QGridLayout;
  options->addWidget(timeColumn_, 0, 0);
  options->addWidget(timeSpan_, 0, 1);
  options->addWidget(refresh_, 0, 2);
  options->addWidget(periodic_, 1, 0);
  options->addWidget(new QLabel(QStringLiteral("Unité :"), this), 0, 3);
  options->addWidget(unit_, 0, 4);
  options->addWidget(new QLabel(QStringLiteral("Lissage :"), this), 1, 3);
  options->addWidget(smoothing_, 1, 4);
  options->setColumnStretch(5, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(help);
  buttons->addWidget(quit);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addLayout(options);
  layout->addLayout(buttons);
}

void CParluxDlg::Message(const QString& text) {
  if (messageSink_)
    messageSink_(text);
  else
    QMessageBox::warning(this, QString::fromLatin1(parlux::kProgramName), text);
}

bool CParluxDlg::UpdateData() {
  sheetName_ = sheet_->text();
  if (!timeColumn_->isChecked()) return true;
  double span = 0.0;
  if (!ParseTypedNumber(timeSpan_->text(), span) || span < parlux::kMinTimeSpan ||
      span > parlux::kMaxTimeSpan) {
    Message(QStringLiteral("Entrez un nombre compris entre 1 et 5000."));
    timeSpan_->setFocus();
    timeSpan_->selectAll();
    return false;
  }
  span_ = span;
  // Typed with a comma, shown with the point the list's numbers have.
  timeSpan_->setText(QString::number(span, 'g', 15));
  return true;
}

bool CParluxDlg::SetTimeSpan(const QString& span) {
  timeSpan_->setText(span);
  timeColumn_->setChecked(true);
  timeSpan_->setEnabled(true);
  refresh_->setEnabled(true);
  return UpdateData();
}

void CParluxDlg::OnOpenWorkbook() {
  if (!UpdateData()) return;
  const QString path =
      openChooser_ ? openChooser_()
                   : QFileDialog::getOpenFileName(
                         this, QStringLiteral("Open file"), QString(),
                         QStringLiteral("Classeurs (*.xls *.xlsx *.ods *.csv);;Tous les fichiers (*)"));
  if (path.isEmpty()) return;
  workbookPath_ = path;
  ReadWorkbook();
}

bool CParluxDlg::OpenWorkbook(const QString& path) {
  if (!UpdateData()) return false;
  workbookPath_ = path;
  return ReadWorkbook();
}

void CParluxDlg::OnRefreshList() {
  if (UpdateData()) ReadWorkbook();
}

void CParluxDlg::OnTimeColumn() {
  const bool on = timeColumn_->isChecked();
  timeSpan_->setEnabled(on);
  refresh_->setEnabled(on);
  if (UpdateData()) ReadWorkbook();
}

bool CParluxDlg::ReadWorkbook() {
  if (workbookPath_.isEmpty()) return false;
  const std::string path = QFile::encodeName(workbookPath_).toStdString();
  // A file that cannot be a workbook at all is named with its reason, not as a bad format.
  switch (tvk::InputFileStateOf(path)) {
    case tvk::InputFileState::Readable: break;
    case tvk::InputFileState::Missing:
      Message(QStringLiteral("Le fichier « %1 » n'existe pas.").arg(workbookPath_));
      return false;
    case tvk::InputFileState::Directory:
      Message(QStringLiteral("« %1 » est un dossier, pas un classeur.").arg(workbookPath_));
      return false;
    case tvk::InputFileState::Empty:
      Message(QStringLiteral("Le fichier « %1 » est vide.").arg(workbookPath_));
      return false;
    case tvk::InputFileState::NotRegular:
    case tvk::InputFileState::Unopenable:
      Message(QStringLiteral("Le fichier « %1 » ne peut pas être lu.").arg(workbookPath_));
      return false;
  }
  const parlux::SheetReading reading = parlux::ReadSheet(path, sheetName_.toStdString());
  if (reading.status == parlux::ReadStatus::NoSuchSheet) {
    QStringList names;
    for (const std::string& name : reading.sheetNames) names << FromUtf8(name);
    // No sheet named at all: the workbook is fine, the name is what is missing.
    if (sheetName_.trimmed().isEmpty())
      Message(QStringLiteral("Nommez dans « Feuille de calcul » la feuille de « %1 » à lire : %2.")
                  .arg(workbookPath_, names.join(QStringLiteral(", "))));
    else
      Message(QStringLiteral("%1\n\nFeuilles du classeur : %2")
                  .arg(QString::fromLatin1(kBadFormat), names.join(QStringLiteral(", "))));
    return false;
  }
  if (reading.status == parlux::ReadStatus::TooLarge) {
    Message(QStringLiteral("Le classeur « %1 » est refusé : %2.")
                .arg(workbookPath_, FromUtf8(parlux::LimitText(reading.limit))));
    return false;
  }
  if (reading.status == parlux::ReadStatus::NoReader) {
    Message(QStringLiteral("Les classeurs .xls ne peuvent pas être lus : le programme "
                           "parlux-xls-reader manque à côté de Parlux."));
    return false;
  }
  parlux::ListContent content;
  if (reading.status == parlux::ReadStatus::Ok)
    content = parlux::BuildListContent(reading.sheet, timeColumn_->isChecked(), span_);
  // A sheet without rows or columns is a bad format; one without numbers empties the list.
  if (content.sheetColumns == 0) {
    Message(QString::fromLatin1(kBadFormat));
    return false;
  }
  ShowList(std::move(content));
  return true;
}

void CParluxDlg::ClearList() {
  list_->clear();
  list_->clearSpans();
  list_->setRowCount(0);
  list_->setColumnCount(0);
  ticked_.clear();
  checks_.clear();
}

void CParluxDlg::ShowList(parlux::ListContent content) {
  ClearList();
  content_ = std::move(content);
  const int columns = static_cast<int>(content_.columns.size());
  if (columns == 0) {
    DropPreview();
    return;
  }
  list_->setColumnCount(columns);
  // Past kMaxShownRows, one last row across the list tells how many more rows the curve takes.
  const int shown = std::min(content_.rowCount, kMaxShownRows);
  const int more = content_.rowCount - shown;
  list_->setRowCount(shown + (more > 0 ? 1 : 0));
  // Every column of the sheet, listed or not, has its share of the list's client width, less
  // the vertical scroll bar the rows are about to need.
  int client = list_->viewport()->width();
  QScrollBar* bar = list_->verticalScrollBar();
  if (!bar->isVisible() && list_->rowCount() * list_->verticalHeader()->defaultSectionSize() > list_->viewport()->height())
    client -= list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
  const int width = client / (content_.sheetColumns + (content_.timeColumn ? 1 : 0));
  for (int c = 0; c < columns; ++c) {
    const parlux::ListColumn& column = content_.columns[c];
    auto* heading = new QTableWidgetItem(FromUtf8(column.heading));
    heading->setToolTip(heading->text());
    list_->setHorizontalHeaderItem(c, heading);
    list_->setColumnWidth(c, width);
    for (int r = 0; r < shown; ++r) {
      // One line a cell, cut with "…" (the list wraps no word), the whole text in its tip.
      auto* cell = new QTableWidgetItem(FromUtf8(column.cells[r].text));
      cell->setToolTip(cell->text());
      list_->setItem(r, c, cell);
    }
  }
  if (more > 0) {
    list_->setSpan(shown, 0, 1, columns);
    list_->setItem(shown, 0,
                   new QTableWidgetItem(more == 1 ? QStringLiteral("… + 1 ligne")
                                                  : QStringLiteral("… + %1 lignes").arg(more)));
  }
  checks_.assign(columns, false);
  checks_[0] = true;
  ticked_ = {0};
  UpdateHeaderChecks();
  DropPreview();
}

void CParluxDlg::UpdateHeaderChecks() {
  for (int c = 0; c < list_->columnCount(); ++c)
    if (QTableWidgetItem* item = list_->horizontalHeaderItem(c))
      item->setIcon(HeaderCheckIcon(checks_[c]));
}

bool CParluxDlg::IsTicked(int column) const {
  return column >= 0 && column < static_cast<int>(checks_.size()) && checks_[column];
}

void CParluxDlg::ToggleTick(int column) {
  if (column < 0 || column >= static_cast<int>(checks_.size())) return;
  checks_[column] = !checks_[column];
  UpdateHeaderChecks();
  OnColumnsTicked();
}

void CParluxDlg::OnColumnsTicked() {
  ticked_.clear();
  for (int c = 0; c < static_cast<int>(checks_.size()); ++c)
    if (checks_[c]) ticked_.push_back(c);
  if (ticked_.size() == 2)
    BuildPreview();
  else
    DropPreview();
}

// The numbers of a list column, or false (with a message naming the heading and the sheet
// row) when one of its cells holds no number.
bool CParluxDlg::ColumnNumbers(int listColumn, std::vector<double>& values) {
  const parlux::ListColumn& column = content_.columns[listColumn];
  values.clear();
  for (int r = 0; r < content_.rowCount; ++r) {
    if (!column.cells[r].value) {
      // Data row r lies on sheet row r + 2, below the headings.
      Message(QStringLiteral("La colonne « %1 » n'a pas de nombre à la ligne %2.")
                  .arg(FromUtf8(column.heading))
                  .arg(r + 2));
      return false;
    }
    values.push_back(*column.cells[r].value);
  }
  return true;
}

void CParluxDlg::BuildPreview() {
  PreviewData data;
  if (!ColumnNumbers(ticked_[0], data.x) || !ColumnNumbers(ticked_[1], data.y)) {
    DropPreview();
    return;
  }
  previewData_ = std::move(data);
  const auto [xMin, xMax] = std::minmax_element(previewData_->x.begin(), previewData_->x.end());
  const auto [yMin, yMax] = std::minmax_element(previewData_->y.begin(), previewData_->y.end());
  const QString xTitle = FromUtf8(content_.columns[ticked_[0]].heading);
  const QString yTitle = FromUtf8(content_.columns[ticked_[1]].heading);
  preview_->SetCurve(&*previewData_, *xMin, *yMin, *xMax, *yMax, xTitle, yTitle);
  defaultOutputName_ = yTitle;
  save_->setEnabled(true);
}

void CParluxDlg::DropPreview() {
  preview_->ClearCurve();
  previewData_.reset();
  save_->setEnabled(false);
}

void CParluxDlg::WriteCurveFile() {
  if (!UpdateData() || !previewData_) return;
  const std::vector<double>& x = previewData_->x;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (!(x[i] > x[i - 1])) {
      Message(QStringLiteral("Les abscisses de la colonne « %1 » ne sont pas strictement "
                             "croissantes (ligne %2) : le fichier courbe n'est pas écrit.")
                  .arg(FromUtf8(content_.columns[ticked_[0]].heading))
                  .arg(i + 2));
      return;
    }
  }
  // The unit line is written in Windows-1252: a character it lacks would become "?".
  if (const char32_t lacking = FirstOutsideWindows1252(unit_->text().toStdWString()); lacking != 0) {
    Message(QStringLiteral("L'unité « %1 » contient le caractère « %2 » (U+%3), que le fichier courbe, écrit en "
                           "Windows-1252, ne peut pas garder : le fichier courbe n'est pas écrit.")
                .arg(unit_->text(), QString::fromUcs4(&lacking, 1),
                     QString::number(static_cast<uint>(lacking), 16).toUpper().rightJustified(4, QChar('0'))));
    unit_->setFocus();
    return;
  }
  const QString suggested = SuggestedFileName(defaultOutputName_);
  QString path;
  if (saveChooser_) {
    path = saveChooser_(suggested);
  } else {
    QFileDialog dialog(this, QStringLiteral("Fichier courbe"), suggested,
                       QStringLiteral("Fichier courbe (*.crb);;Tous les fichiers (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("crb"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return;
  // A program that holds files open (the add-in, when it shares this process) keeps them.
  if (const std::wstring refusal = tvk::WriteRefusal(tvk::WidePath(path.toStdWString())); !refusal.empty()) {
    Message(QString::fromStdWString(refusal));
    return;
  }

  stavelo::CurveFileData curve;
  curve.kind = static_cast<spl_type>(std::clamp(smoothing_->currentIndex(), 0, 3));
  curve.periodic = periodic_->isChecked();
  curve.x = previewData_->x;
  curve.y = previewData_->y;
  curve.unit = unit_->text().toStdWString();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  std::wstring reason;
  const bool written = stavelo::WriteCurveFile(path.toStdWString(), curve, &reason);
  QGuiApplication::restoreOverrideCursor();
  if (!written)
    Message(QStringLiteral("Impossible d'écrire le fichier courbe « %1 » : %2.")
                .arg(path, QString::fromStdWString(reason)));
}

void CParluxDlg::OnHelp() {
  CRtfHelpDlg help(this, CRtfHelpDlg::kParluxHelpPage);
  help.SetCaption(QString::fromLatin1(parlux::kHelpCaption));
  help.exec();
}

void CParluxDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}
