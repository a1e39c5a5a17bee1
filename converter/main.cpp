// Parlux, the spreadsheet-to-curve converter: the application object runs the main dialog.
// Options open a workbook, tick columns by heading and save a picture of the window (drawn
// with the pinned picture fonts, whatever fonts the machine has).
#include "converter/helpdlg.h"
#include "converter/parluxdlg.h"
#include "platform/files/replacing_file.h"
#include "converter/version.h"
#include "platform/files/checked_output.h"
#include "platform/ui/picture_file.h"
#include "platform/ui/picture_font.h"
#include "platform/ui/qt_translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include <cstdio>

class CParluxApp : public QApplication {
 public:
  CParluxApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(parlux::kProgramName));
    setApplicationVersion(QString::fromLatin1(parlux::kVersion));
  }

  int Run();
};

int CParluxApp::Run() {
  QCommandLineParser options;
  options.setApplicationDescription(QStringLiteral("Converts two spreadsheet columns into a curve file."));
  const QCommandLineOption help = options.addHelpOption();
  const QCommandLineOption version = options.addVersionOption();
  const QCommandLineOption sheet(QStringLiteral("sheet"), QStringLiteral("Sheet to read."),
                                 QStringLiteral("name"));
  const QCommandLineOption tick(QStringLiteral("tick"),
                                QStringLiteral("Tick the column with this heading (repeat for two)."),
                                QStringLiteral("heading"));
  const QCommandLineOption picture(QStringLiteral("picture"),
                                   QStringLiteral("Save a picture of the window to this PNG file and quit."),
                                   QStringLiteral("file"));
  const QCommandLineOption time(QStringLiteral("time"),
                                QStringLiteral("Add the \"Temps\" column running from 0 to this span."),
                                QStringLiteral("span"));
  const QCommandLineOption helpPicture(QStringLiteral("help-picture"),
                                       QStringLiteral("Save a picture of the help box to this PNG file and quit."),
                                       QStringLiteral("file"));
  options.addOptions({sheet, tick, picture, time, helpPicture});
  options.addPositionalArgument(QStringLiteral("workbook"), QStringLiteral("Workbook to open."));
  // Parsed here rather than by process(), which ends the program with status 0 on --help
  // whether or not the usage could be written: the caller checks standard output.
  if (!options.parse(arguments())) {
    std::fprintf(stderr, "parlux: %s\n", qPrintable(options.errorText()));
    return 2;
  }
  if (options.isSet(help) || options.isSet(QStringLiteral("help-all"))) {
    std::fputs(qPrintable(options.helpText()), stdout);
    return 0;
  }
  if (options.isSet(version)) {
    std::printf("%s %s\n", parlux::kProgramName, parlux::kVersion);
    return 0;
  }
  // The file dialog's and buttons' words in French; the usage above stays in the language of
  // every program's usage.
  tvk::ui::InstallQtFrench();
  tvk::ui::KeepPointDecimals();  // numbers with a point whatever the locale
  // Curve files a killed run was writing.
  tvk::ReplacingFile::RemoveAbandonedTemporaries();

  if (options.isSet(picture) || options.isSet(helpPicture)) {
    const std::string fontError = tvk::ui::PinPictureFont();
    if (!fontError.empty()) {
      std::fprintf(stderr, "parlux: %s\n", fontError.c_str());
      return 1;
    }
  }
  // A picture of the window drawn now: 0, or 1 with the reason on standard error.
  auto savePicture = [this](QWidget& window, const QString& path) {
    processEvents();
    const std::string failure = tvk::ui::SavePicture(window.grab().toImage(), path.toStdString());
    if (failure.empty()) return 0;
    std::fprintf(stderr, "parlux: %s\n", failure.c_str());
    return 1;
  };
  if (options.isSet(helpPicture)) {
    // The help box as "Besoin d'aide ?" opens it, sized to its text on this screen.
    CRtfHelpDlg help(nullptr, CRtfHelpDlg::kParluxHelpPage);
    help.SetCaption(QString::fromLatin1(parlux::kHelpCaption));
    help.show();
    return savePicture(help, options.value(helpPicture));
  }
  CParluxDlg dialog;
  // A workbook given on the command line is refused on standard error, as the picture's
  // messages are; the window's own opening keeps its message boxes.
  if (options.isSet(picture) || !options.positionalArguments().isEmpty())
    dialog.SetMessageSink([](const QString& text) { std::fprintf(stderr, "parlux: %s\n", qPrintable(text)); });
  if (options.isSet(picture)) {
    dialog.resize(900, 480);
    dialog.show();
    processEvents();
  }
  dialog.findChild<QLineEdit*>(QString::number(IDC_SHEET))->setText(options.value(sheet));
  // A span the window refuses is a bad argument: named with the window's message, exit 2,
  // before any workbook is read.
  if (options.isSet(time)) {
    const QString span = options.value(time);
    dialog.SetMessageSink([&span](const QString& text) {
      std::fprintf(stderr, "parlux: --time %s : %s\n", qPrintable(span), qPrintable(text));
    });
    if (!dialog.SetTimeSpan(span)) return 2;
    dialog.SetMessageSink([](const QString& text) { std::fprintf(stderr, "parlux: %s\n", qPrintable(text)); });
  }
  // A workbook named on the command line that cannot be listed: its message, then exit 1.
  if (!options.positionalArguments().isEmpty() && !dialog.OpenWorkbook(options.positionalArguments().first()))
    return 1;
  auto* list = dialog.findChild<QTableWidget*>(QString::number(IDC_LIST));
  // The window empties its list for a sheet without numbers and says nothing; named on the
  // command line, such a workbook gives no curve, and that is said.
  if (!options.positionalArguments().isEmpty() && list->columnCount() == 0) {
    std::fprintf(stderr, "parlux: %s : la feuille ne contient aucune colonne de nombres\n",
                 qPrintable(options.positionalArguments().first()));
    return 1;
  }
  const QStringList ticks = options.values(tick);
  if (!ticks.isEmpty() && dialog.IsTicked(0)) dialog.ToggleTick(0);
  for (const QString& heading : ticks)
    for (int c = 0; c < list->columnCount(); ++c)
      if (list->horizontalHeaderItem(c)->text() == heading && !dialog.IsTicked(c)) dialog.ToggleTick(c);

  if (options.isSet(picture)) return savePicture(dialog, options.value(picture));
  dialog.SetMessageSink(nullptr);
  dialog.exec();
  return 0;
}

int main(int argc, char** argv) {
  CParluxApp app(argc, argv);
  return tvk::FinishStandardOutput("parlux", app.Run());
}
