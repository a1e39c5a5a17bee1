// The add-in's About dialog.
#pragma once

#include "addin/ui/help_dialog.h"
#include "torvik_version.h"

#include <string>

class CHyperLink;
class QPixmap;
class QPushButton;

namespace torvik_10102006 {

/// "A propos de Torvik": the product's title, its version line, the maker's e-mail address
/// (1221) and web site (1222) opened by the desktop, "Vérifier les mises à jour..." (1623,
/// with a CAD program of major revision 20 or later) and OK 1 (template 17765, the version
/// line 1207 and a picture above it).
class CDlgAbout : public CHelpDialog {
 public:
  enum : int { kTemplate = 17765 };
  /// The add-in's version as the version line shows it (the build's).
  static constexpr const char* kProductVersion = TORVIK_PRODUCT_VERSION;
  /// The version of the add-in's file, compared with the update site's (the build's).
  static constexpr const wchar_t* kFileVersion = L"" TORVIK_FILE_VERSION;
  enum : int { kIdMail = 1221, kIdWebSite = 1222 };
  /// The links' addresses.
  static constexpr const wchar_t* kMailAddress = L"mailto:support@brano.fr";
  static constexpr const wchar_t* kWebSite = L"https://www.brano.fr/torvik";
  static constexpr const wchar_t* kUpToDateText = L"Votre version de Torvik est à jour.";
  enum : int { kIdCheckUpdates = 1623 };
  /// The lowest major revision of the CAD program whose installers the update site keeps.
  static constexpr int kFirstUpdatedRevision = 20;

  /// The revision is the CAD program's major revision (0 when unknown).
  explicit CDlgAbout(QWidget* parent, int cadRevision = 0);
  /// "Version %s - XP %d bits" (or Vista, Seven, Eight: the first of the shared library's
  /// version tests that answers) with the product version and the bit count of the process;
  /// "Version %s" when none answers.
  static std::wstring VersionLine();
  /// The template's picture (a four-bar linkage), kPictureSize pixels square.
  static QPixmap Picture();
  static constexpr int kPictureSize = 64;
  /// "Torvik_Sw%d_x%d": the CAD year (2013 for revision 21, 2014 for 22, else 2012) and the
  /// bit count.
  static std::wstring UpdateProductName(int cadRevision);

  /// "Vérifier les mises à jour...": the update check against the site of the machine
  /// setting (or the maker's); "Votre version de Torvik est à jour." when nothing newer is
  /// there. The button waits while the check runs. Returns the check's result.
  int OnCheckUpdates();
  /// 1623: the update check; the others as the base handles them (OK ends the box).
  bool OnCommand(int id) override;

 private:
  int m_nRevision;
  CHyperLink* m_mail = nullptr;
  CHyperLink* m_webSite = nullptr;
  QPushButton* m_checkUpdates = nullptr;
};

}  // namespace torvik_10102006
