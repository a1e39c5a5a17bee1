// Curvano's entry points and the about box.
#include "curves/curvano.h"

#include "curves/configsheet.h"
#include "curves/seams.h"
#include "curves/units.h"
#include "platform/settings/settings.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/regkey.h"
#include "shared/utility/utility.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iostream>

namespace curvano {
const char* Version() { return "1.0.0"; }
}  // namespace curvano

void ShowGraph(QWidget* owner, const CCrbDataStruct* data, int modeless, int increment, int, curvano::Notify notify) {
  try {
    if (modeless) {
      auto* window = new CCurvanoDlg(owner ? owner->window() : nullptr);
      window->SetModeless(modeless);
      window->SetIncrement(increment > 0 ? increment : 1);
      window->SetData(data);
      window->SetOwner(std::move(notify));
      window->setAttribute(Qt::WA_DeleteOnClose);
      window->Initialise();
      window->show();
      return;
    }
    CCurvanoDlg window(owner);
    window.SetData(data);
    window.SetModeless(0);
    window.SetOwner(std::move(notify));
    window.Initialise();
    curvano::RunDialog(window);
  } catch (const std::exception& error) {
    // The user is told in French; the program's own reason goes to the error output.
    std::cerr << "Curvano: " << error.what() << '\n';
    CUtility::MessageBoxW(L"Les courbes ne peuvent pas être affichées.", L"Curvano", 0x10);
  }
}

void ConfigUnits() {
  try {
    // The options' key, created when missing; when it can be neither opened nor created the
    // user is told which key and which settings file, and no sheet is shown whose choices
    // could not be kept.
    const std::wstring keyPath = CUtility::GetOptionKey() + L"\\Curvano";
    CKey key;
    if (!key.Open(HKEY_CURRENT_USER, keyPath, true)) {
      CUtility::MessageBoxW(L"Les options de Curvano ne peuvent pas être ouvertes : la clé HKEY_CURRENT_USER\\" +
                                keyPath + L" ne peut être ni lue ni créée dans le fichier de réglages " +
                                tvk::settings::ScopeFile(tvk::settings::Scope::User).wstring() + L".",
                            L"Curvano", 0);
      return;
    }
    // The options sheet's two unit pages in a sheet of their own, without Apply.
    QDialog sheet;
    sheet.setObjectName(QStringLiteral("ConfigUnits"));
    sheet.setWindowTitle(QStringLiteral("Options de Curvano"));
    auto* layout = new QVBoxLayout(&sheet);
    auto* tabs = new QTabWidget(&sheet);
    tabs->setObjectName(QStringLiteral("12320"));
    auto* units = new CPageUnits;
    auto* units2 = new CPageUnit2;
    tabs->addTab(units, QString::fromUtf8("Unités I"));
    tabs->addTab(units2, QString::fromUtf8("Unités II"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(&sheet);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    auto* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    // OK: the pages that were shown keep their lists' selections before the sheet closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, [&sheet, units, units2] {
      units->OnOK();
      units2->OnOK();
      sheet.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    layout->addWidget(buttons);

    const CUnitTranslator catalogue;
    units->SetCatalogue(&catalogue);
    units2->SetCatalogue(&catalogue);
    CConfigStruct options;
    options.LoadFromRegistry(key);
    units->SetConfig(options);
    units2->SetConfig(options);
    // The whole record goes back to the key however the sheet closes (values the key lacked
    // get their defaults): after Cancel the units as loaded, after OK the confirmed ones.
    curvano::RunDialog(sheet);
    units->GetConfig(options);
    units2->GetConfig(options);
    options.SaveToRegistry(key);
  } catch (const std::exception&) {
    // Nothing is stored when the sheet cannot be built.
  }
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("A propos de Curvano"));
  setWindowIcon(pictures::Icon(pictures::PictureOwner::Curvano, 128));
  auto* layout = new QVBoxLayout(this);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon128"));
  icon->setPixmap(pictures::Bitmap(pictures::PictureOwner::Curvano, 128));
  layout->addWidget(icon);
  layout->addWidget(new QLabel(QStringLiteral("Curvano version"), this));
  auto* version = new QLabel(QString::fromLatin1(curvano::Version()), this);
  version->setObjectName(QStringLiteral("1098"));
  layout->addWidget(version);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok);
}
