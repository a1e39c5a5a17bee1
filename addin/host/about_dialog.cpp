// The About dialog: title, version line, the update check and OK.
#include "addin/host/about_dialog.h"

#include "addin/host/auto_updater.h"
#include "platform/ui/message_service.h"
#include "shared/controls/buttonst.h"
#include "shared/controls/hyperlink.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

#include <sys/utsname.h>

namespace torvik_10102006 {

namespace {

constexpr int kBitCount = static_cast<int>(sizeof(void*) * 8);

}  // namespace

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
  if (m_nRevision >= kFirstUpdatedRevision) {
    m_checkUpdates = AddButton(kIdCheckUpdates, QString::fromUtf8("Vérifier les mises à jour..."));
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
  if (id != kIdCheckUpdates) return CHelpDialog::OnCommand(id);
  OnCheckUpdates();
  return true;
}

std::wstring CDlgAbout::VersionLine()
{
  // The system as the kernel names itself ("Linux"); without an answer, no system.
  struct utsname system {};
  const std::wstring version = L"Version " + QString::fromUtf8(kProductVersion).toStdWString() + L" - ";
  const std::wstring bits = std::to_wstring(kBitCount) + L" bits";
  if (::uname(&system) != 0 || system.sysname[0] == '\0') return version + bits;
  return version + QString::fromUtf8(system.sysname).toStdWString() + L" " + bits;
}

std::wstring CDlgAbout::UpdateProductName(int cadRevision)
{
  const int year = cadRevision == 21 ? 2013 : cadRevision == 22 ? 2014 : 2012;
  return L"Torvik_Sw" + std::to_wstring(year) + L"_x" + std::to_wstring(kBitCount);
}

int CDlgAbout::OnCheckUpdates()
{
  if (m_checkUpdates != nullptr) m_checkUpdates->setEnabled(false);
  CAutoUpdater updater;
  const int result = updater.CheckForUpdate(CAutoUpdater::BaseAddress(), UpdateProductName(m_nRevision), kFileVersion);
  if (result == CAutoUpdater::kUpToDate) {
    // A plain box: the text alone, no icon.
    tvk::ui::ShowMessage({kUpToDateText, L"Torvik", tvk::ui::MessageIcon::None});
  }
  if (m_checkUpdates != nullptr) m_checkUpdates->setEnabled(true);
  return result;
}

}  // namespace torvik_10102006
