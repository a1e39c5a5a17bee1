// The About dialog: title, version line, the update check and OK.
#include "addin/host/about_dialog.h"

#include "addin/host/auto_updater.h"
#include "platform/ui/message_service.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/hyperlink.h"
#include "shared/utility/utility.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

namespace torvik_10102006 {

namespace {

// Builds the About box in its constructor and, on request, checks for a newer installer. A command
// from the update button goes through OnCommand to OnCheckUpdates, which hands the site's address,
// an installer name built from the CAD revision and the file version to CAutoUpdater. The version
// line and the picture come from static functions that need no dialog. The bit count below is that
// of the running process, 64 when pointers take eight bytes, and goes into both the version line
// and the installer name.
constexpr int kBitCount = static_cast<int>(sizeof(void*) * 8);

}  // namespace

// Rows are added to the vertical layout from top to bottom, so the order of the addWidget calls is
// the order on screen. The widgets are children of the dialog, which deletes them.
CDlgAbout::CDlgAbout(QWidget* parent, int cadRevision) : CHelpDialog(kTemplate, parent), m_nRevision(cadRevision)
{
  m_strCaption = L"A propos de Torvik";
  setWindowTitle(QString::fromStdWString(m_strCaption));
  auto* layout = new QVBoxLayout(this);
  auto* banner = new QLabel(QString::fromUtf8(TORVIK_TITLE), this);
  banner->setObjectName("1180");
  QFont font = banner->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.5);
  banner->setFont(font);
  banner->setAlignment(Qt::AlignCenter);
  layout->addWidget(banner);
  auto* picture = new QLabel(this);
  picture->setObjectName("picture");
  picture->setPixmap(Picture());
  picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture);
  auto* version = new QLabel(QString::fromStdWString(VersionLine()), this);
  version->setObjectName("1207");
  version->setAlignment(Qt::AlignCenter);
  layout->addWidget(version);
  // The maker's e-mail address and web site, opened by the desktop's programs.
  const auto addLink = [this, layout](int id, const wchar_t* address, const QString& text) {
    auto* link = new CHyperLink(this);
    link->setObjectName(QString::number(id));
    link->setText(text);
    link->SetURL(address);
    link->setAlignment(Qt::AlignCenter);
    layout->addWidget(link);
    return link;
  };
  m_mail = addLink(kIdMail, kMailAddress, QStringLiteral("support@brano.fr"));
  m_webSite = addLink(kIdWebSite, kWebSite, QStringLiteral("www.brano.fr/torvik"));
  // The update check beside OK; both reach OnCommand, OK dressed by the base.
  auto* buttons = new QHBoxLayout;
  // With a lower revision, or the default 0, no button is made and m_checkUpdates stays null;
  // OnCheckUpdates allows for that.
  if (m_nRevision >= kFirstUpdatedRevision) {
    m_checkUpdates = AddButton(kIdCheckUpdates, QString::fromUtf8("Vérifier les mises à jour..."));
    // Push buttons in a Qt dialog are auto-default, so one that has the focus would answer Enter.
    // Turning this off leaves Enter to OK.
    m_checkUpdates->setAutoDefault(false);
    buttons->addWidget(m_checkUpdates);
  }
  buttons->addStretch(1);
  QPushButton* ok = AddButton(kIdOk, QStringLiteral("OK"));
  ok->setDefault(true);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
}

bool CDlgAbout::OnCommand(int id)
{
  // Only the update button is handled here; the other identifiers, OK among them, must still reach
  // the base.
  if (id != kIdCheckUpdates) return CHelpDialog::OnCommand(id);
  OnCheckUpdates();
  return true;
}

std::wstring CDlgAbout::VersionLine()
{
  // The system as the shared library's version tests tell it, tried in this order.
  struct SystemTest {
    bool (*test)();
    const wchar_t* name;
  };
  static const SystemTest kSystems[] = {{CUtility::IsWinXP, L"XP"},
                                        {CUtility::IsWinVista, L"Vista"},
                                        {CUtility::IsWinSeven, L"Seven"},
                                        {CUtility::IsWinEight, L"Eight"}};
  const std::wstring version = L"Version " + QString::fromUtf8(kProductVersion).toStdWString();
  for (const SystemTest& system : kSystems) {
    // The first test that answers true ends the search, so the order of the table decides when
    // several would. In a 64-bit process where IsWinSeven is the first to answer, the line ends in
    // " - Seven 64 bits".
    if (system.test()) return version + L" - " + system.name + L" " + std::to_wstring(kBitCount) + L" bits";
  }
  return version;
}

QPixmap CDlgAbout::Picture()
{
  // A four-bar linkage: the frame's two pivots, the crank, the coupler and the rocker.
  QPixmap picture(kPictureSize, kPictureSize);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The drawing is laid out on a grid of 16 by 16 units, so it scales with kPictureSize. At 64
  // pixels a unit is 4 pixels, and the pivot a at (3, 12) falls on pixel (12, 48).
  const double unit = kPictureSize / 16.0;
  const QPointF a(3 * unit, 12 * unit), b(4.5 * unit, 6 * unit), c(11 * unit, 4.5 * unit), d(12 * unit, 12 * unit);
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), unit * 0.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(1 * unit, 13.5 * unit), QPointF(15 * unit, 13.5 * unit));
  painter.setPen(QPen(QColor(0x1F, 0x4E, 0x9E), unit, Qt::SolidLine, Qt::RoundCap));
  painter.drawPolyline(QPolygonF({a, b, c, d}));
  painter.setBrush(Qt::white);
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), unit * 0.4));
  // The pivots come last so that their white discs cover the ends and corners of the blue line.
  for (const QPointF& pivot : {a, b, c, d}) painter.drawEllipse(pivot, unit * 0.8, unit * 0.8);
  return picture;
}

std::wstring CDlgAbout::UpdateProductName(int cadRevision)
{
  // Revision 20 takes the fallback year 2012, as does any revision other than 21 and 22. Revision
  // 21 in a 64-bit process gives a name ending in "Sw2013_x64".
  const int year = cadRevision == 21 ? 2013 : cadRevision == 22 ? 2014 : 2012;
  return L"Torvik_Sw" + std::to_wstring(year) + L"_x" + std::to_wstring(kBitCount);
}

int CDlgAbout::OnCheckUpdates()
{
  // The check runs event loops of its own, so the button is disabled to keep it from being started
  // again meanwhile.
  if (m_checkUpdates != nullptr) m_checkUpdates->setEnabled(false);
  CAutoUpdater updater;
  const int result = updater.CheckForUpdate(CAutoUpdater::BaseAddress(), UpdateProductName(m_nRevision), kFileVersion);
  // This is the one result reported here; CheckForUpdate shows its own messages for failures and
  // for a finished download.
  if (result == CAutoUpdater::kUpToDate) {
    // A plain box: the text alone, no icon.
    tvk::ui::ShowMessage({kUpToDateText, L"Torvik", tvk::ui::MessageIcon::None});
  }
  if (m_checkUpdates != nullptr) m_checkUpdates->setEnabled(true);
  return result;
}

}  // namespace torvik_10102006
