// The help page's text, the sizing of the help box to it, and the about box.
#include "converter/helpdlg.h"

#include "converter/version.h"
#include "platform/ui/size_grip.h"
#include "shared/pictures/pictures.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The help box is made at least this wide when searching the width that fits the text.
constexpr int kMinHelpWidth = 100;
// A long page leaves this much of the screen's height free, and scrolls.
constexpr int kScreenHeightKept = 80;
// Gap between the page and the box's edges.
constexpr int kHelpMargin = 2;

// The single arg() call fills every %1, so the title and the first paragraph show the same
// version. The text repeats rules kept elsewhere in code: the 1 to 5000 s range is kMinTimeSpan to
// kMaxTimeSpan, and the way rows are read is that of DataRowCount. A change there needs the same
// change here.
QString ParluxHelpPage() {
  return QStringLiteral(
             "<html><body style=\"font-family: sans-serif;\">"
             "<h2>Parlux %1</h2>"
             "<p>Parlux, version %1, transforme deux colonnes d'une feuille de calcul en un "
             "fichier courbe (<b>.crb</b>) que Torvik et son &eacute;diteur de courbes lisent "
             "comme loi de mouvement ou courbe d'effort.</p>"
             "<h3>Feuille de calcul utilisable</h3>"
             "<p>La feuille contient des colonnes de m&ecirc;me longueur dont les cellules sont "
             "des nombres, sauf la premi&egrave;re cellule de chaque colonne, qui en est le "
             "titre. Les lignes se lisent dans la premi&egrave;re colonne jusqu'&agrave; sa "
             "premi&egrave;re cellule vide : les lignes de commentaire ou de formule se placent "
             "apr&egrave;s les donn&eacute;es, s&eacute;par&eacute;es d'elles par au moins une "
             "ligne vide. Avec la colonne <i>Temps</i>, toutes les lignes jusqu'&agrave; la "
             "derni&egrave;re remplie sont lues : la feuille n'a alors rien sous les "
             "donn&eacute;es.</p>"
             "<p>Parlux lit les classeurs <b>.xls</b>, <b>.xlsx</b> et <b>.ods</b>, ainsi que "
             "les fichiers texte <b>.csv</b> (s&eacute;parateur virgule, point-virgule ou "
             "tabulation ; avec le point-virgule, la virgule d&eacute;cimale est admise). Un "
             "fichier <b>.csv</b> n'a qu'une feuille, lue quel que soit le nom saisi. Le "
             "classeur n'est jamais modifi&eacute;.</p>"
             "<h3>Marche &agrave; suivre</h3>"
             "<ol>"
             "<li>Saisir le nom de la feuille dans <i>Feuille de calcul</i> avant de choisir le "
             "classeur.</li>"
             "<li>Ouvrir le classeur : les colonnes num&eacute;riques s'affichent dans la "
             "liste.</li>"
             "<li>Cocher deux colonnes dans l'en-t&ecirc;te de la liste : la premi&egrave;re "
             "donne les abscisses, la seconde les ordonn&eacute;es. La courbe s'affiche dans "
             "l'aper&ccedil;u. Les abscisses doivent &ecirc;tre strictement croissantes.</li>"
             "<li>Choisir le lissage, la p&eacute;riodicit&eacute; et l'unit&eacute;.</li>"
             "<li><i>Intervalle de temps</i> ajoute en t&ecirc;te une colonne <i>Temps</i> "
             "r&eacute;partie r&eacute;guli&egrave;rement de 0 &agrave; la dur&eacute;e saisie "
             "(de 1 &agrave; 5000 s).</li>"
             "<li>Le bouton d'enregistrement &eacute;crit le fichier courbe, &agrave; utiliser "
             "dans Torvik et dans son &eacute;diteur de courbes.</li>"
             "</ol>"
             "</body></html>")
      .arg(QString::fromLatin1(parlux::kVersion));
}

// The message is plain text, so it is escaped before it goes into the markup; a "<" in it shows as
// a character instead of opening a tag.
QString ErrorPage(const QString& line) {
  return QStringLiteral(
             "<html><body><p style=\"color: #ff0000; font-weight: bold;\">HelpDialog Internal "
             "Error</p><p>%1</p></body></html>")
      .arg(line.toHtmlEscaped());
}

}  // namespace

// A pageId other than 0 selects a built-in page and takes precedence over any HTML given to
// SetHtml; with 0 the caller has to supply the HTML before the box is shown. The id is only stored
// here, and the text is looked up at show time.
CRtfHelpDlg::CRtfHelpDlg(QWidget* parent, int pageId)
    : QDialog(parent), browser_(new QTextBrowser(this)), pageId_(pageId) {
  setObjectName(QStringLiteral("143"));
  setWindowTitle(QStringLiteral("Help"));
  // Icon 144, big and small.
  setWindowIcon(pictures::Icon(pictures::PictureOwner::Parlux, 144));
  setSizeGripEnabled(true);
  browser_->setReadOnly(true);
  // A clicked web link goes to the desktop's handler; otherwise the browser would try to load the
  // target as a page of its own.
  browser_->setOpenExternalLinks(true);
  // Background and text colours are both taken from the tooltip pair, so they stay readable
  // together under a dark or light theme. The palette is a copy and takes effect only through
  // setPalette.
  QPalette palette = browser_->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
  browser_->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kHelpMargin, kHelpMargin, kHelpMargin, kHelpMargin);
  layout->addWidget(browser_);
  // The size grip in the corner leaves the text's scroll bar free.
  tvk::ui::KeepClearOfSizeGrip(*this);
}

// Only stores the text: a box already on screen keeps its page until it is next shown. The flag
// makes an empty string count as supplied, so it gives a blank page, not the error page.
void CRtfHelpDlg::SetHtml(const QString& html) {
  suppliedHtml_ = html;
  textSupplied_ = true;
}

// An empty result means that the id is unknown; PageText turns it into an error page.
QString CRtfHelpDlg::BuiltInPage(int pageId) {
  return pageId == kParluxHelpPage ? ParluxHelpPage() : QString();
}

QString CRtfHelpDlg::PageText() const {
  if (pageId_ != 0) {
    const QString page = BuiltInPage(pageId_);
    return page.isEmpty() ? ErrorPage(QStringLiteral("Failed to load the help page %1 built into the "
                                                     "program, check your code!")
                                          .arg(pageId_))
                          : page;
  }
  if (textSupplied_) return suppliedHtml_;
  return ErrorPage(QStringLiteral("no help page ID set in constructor AND no HTML text supplied, "
                                  "check your code!"));
}

QString CRtfHelpDlg::Html() const { return PageText(); }

void CRtfHelpDlg::showEvent(QShowEvent* event) {
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored. Skipping them keeps the user's size and scroll position; each show made by the
  // program reloads the text and sizes the box again.
  if (!event->spontaneous()) {
    browser_->setHtml(PageText());
    SizeToText();
  }
  QDialog::showEvent(event);
}

// The narrowest width that keeps the text as short as at the first probe, found by halving
// between the least width and the screen's; the height is capped so that a long page
// scrolls inside the screen.
void CRtfHelpDlg::SizeToText() {
  // Without any screen, an 800 by 600 area stands in, so the arithmetic below still has usable
  // bounds.
  QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect full = screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
  QTextDocument* document = browser_->document();
  // Each probe lays the document out again and leaves its text width changed, which is why the
  // width is reset after the search.
  auto heightAt = [document](int width) {
    document->setTextWidth(width);
    return document->size().height();
  };
  // On a screen 1920 wide the range is 100 to 1920 and the first probe is at 1010. The maximum
  // keeps low from exceeding high on a screen narrower than 100, where the loop is then skipped.
  int low = kMinHelpWidth, high = std::max(kMinHelpWidth, full.width());
  // The height at the first probe, half-way, is the reference: the box keeps the proportions
  // of a text laid out over half the screen, not a strip as wide as the screen.
  const double reference = heightAt((low + high) / 2);
  while (low < high) {
    const int middle = (low + high) / 2;
    // An equal height still fits, so high moves down to middle; a taller one rules middle out.
    // From 100 to 1920, the first pass gives high = 1010 and the next tries 555. The halving
    // relies on text not getting taller as it gets wider.
    if (heightAt(middle) > reference)
      low = middle + 1;
    else
      high = middle;
  }
  // Measured again because the last probe may have been at another width; rounding up keeps a
  // fraction of a pixel from cutting the last line.
  const int textHeight = static_cast<int>(std::ceil(heightAt(low)));
  document->setTextWidth(-1);  // the browser lays the text out at its own width again
  const int frame = 2 * browser_->frameWidth();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Room for the scroll bar is added even if none appears, so a page that scrolls still has the
  // width found for its text.
  const int width = low + frame + scrollBar;
  // On a screen 1080 high the page gets at most 1000; longer text scrolls.
  const int height = std::min(textHeight + frame + 2, full.height() - kScreenHeightKept);
  // Fixing the size makes adjustSize() fit the dialog to it instead of to the browser's own size
  // hint. The limits are lifted only afterwards.
  browser_->setFixedSize(width, height);
  adjustSize();
  // The box stays resizable; the page follows it.
  browser_->setMinimumSize(0, 0);
  browser_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(QStringLiteral("About Parlux"));
  setWindowIcon(pictures::Icon(pictures::PictureOwner::Parlux, 128));
  auto* layout = new QVBoxLayout(this);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("128"));
  icon->setPixmap(pictures::Bitmap(pictures::PictureOwner::Parlux, 128));
  auto* name = new QLabel(QStringLiteral("%1 %2").arg(QString::fromLatin1(parlux::kProgramName),
                                                      QString::fromLatin1(parlux::kVersion)),
                          this);
  name->setObjectName(QStringLiteral("name"));
  auto makeLink = [this](const char* id, const QString& target, const QString& shown) {
    // Both values go in with one arg() call, so a percent sign followed by a digit inside the
    // target is not taken for a place marker. Only the shown text is escaped; the target must
    // already be fit for an attribute.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(target, shown.toHtmlEscaped()), this);
    link->setObjectName(QString::fromLatin1(id));
    link->setTextFormat(Qt::RichText);
    // Makes the link usable by mouse and keyboard.
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setOpenExternalLinks(true);
    link->setCursor(pictures::Cursor(pictures::PictureOwner::Parlux, 140));
    return link;
  };
  auto* links = new QFormLayout;
  links->addRow(QStringLiteral("Internet :"),
                makeLink("1008", QString::fromLatin1(kWebSite), QString::fromLatin1(kWebSite)));
  // The mailto: prefix goes only into the target, so the label shows the bare address.
  links->addRow(QStringLiteral("Contact :"),
                makeLink("1009", QStringLiteral("mailto:") + QString::fromLatin1(kMail),
                         QString::fromLatin1(kMail)));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  // The Ok button has the accept role, so pressing it emits accepted() and closes the box.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* top = new QHBoxLayout;
  // The inner layouts are created without a parent; addLayout below hands them to the main layout.
  top->addWidget(icon);
  top->addWidget(name, 1);
  layout->addLayout(top);
  layout->addLayout(links);
  layout->addWidget(buttons);
}
