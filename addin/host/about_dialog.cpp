// The About dialog: title, version line and OK.
#include "addin/host/about_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

namespace torvik_10102006 {

CDlgAbout::CDlgAbout(QWidget* parent) : QDialog(parent)
{
  setObjectName("CDlgAbout");
  setWindowTitle(QString::fromUtf8("A propos de Torvik"));
  auto* layout = new QVBoxLayout(this);
  auto* banner = new QLabel(QString::fromUtf8("Torvik v13.0"), this);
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
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("IDOK");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

std::wstring CDlgAbout::VersionLine()
{
  return L"Version " + QString::fromUtf8(kProductVersion).toStdWString() + L" - " +
         std::to_wstring(sizeof(void*) * 8) + L" bits";
}

}  // namespace torvik_10102006
