// The update check of the About box: the update site asked for its newest version over
// HTTP, the user asked, and the installer saved in the download folder, never run.
#pragma once

#include <string>

class QByteArray;
class QString;

namespace torvik_10102006 {

/// Asks the update site below a base address ("…/Torvik/versions/v13.0/") for:
/// - "update.txt": the newest version, digits and dots (blanks and line breaks around it
///   are ignored);
/// - "History_v<version>.txt": the version's notes (optional; Windows-1252);
/// - "<product>_v<version>.exe": the installer.
/// Every request goes to the network (no cached copy) and has a deadline; nothing waits
/// longer than it. The installer is written as "<target>.part" and renamed onto the target
/// once complete; it is saved without execute permission and never opened.
class CAutoUpdater {
 public:
  /// The outcomes of CheckForUpdate.
  enum Result : int {
    kDownloaded = 0,             ///< the installer was saved
    kNoConnection = 1,           ///< the site could not be reached
    kNotOpened = 2,              ///< "update.txt" or the installer is not on the site
    kNoDownloadFolder = 3,       ///< no folder to save into
    kNoSiteVersion = 4,          ///< "update.txt" is empty or holds no valid version
    kDownloadFailed = 5,         ///< the download failed or was stopped
    kUnknownCurrentVersion = 6,  ///< the installed version is not a valid version
    kKeptExisting = 7,           ///< the user kept a file of the installer's name
    kUpToDate = 8,               ///< the site's version is not newer
    kDeclined = 9,               ///< the user declined the update
  };

  /// Deadlines in milliseconds: of each request of the check, and of a download left
  /// without data.
  struct Deadlines {
    int request = 15000;
    int stalledDownload = 30000;
  };

  static const wchar_t* const kFailedFormat;       ///< "La vérification des mises à jour a échoué : %s"
  static const wchar_t* const kUnknownVersionText;  ///< the installed version cannot be told
  static const wchar_t* const kQuestionFormat;     ///< "La version %s de %s est disponible.\nVoulez-vous %s ?"
  static const wchar_t* const kCaption;            ///< "Mise à jour disponible"
  static const wchar_t* const kExistsFormat;       ///< "Le fichier %s existe déjà. Voulez-vous le remplacer ?"
  static const wchar_t* const kDoneFormat;         ///< "Le fichier %s a été téléchargé avec succès dans %s [%s]."
  static const wchar_t* const kDownloadsName;      ///< "le répertoire des Téléchargements"
  static const wchar_t* const kDocumentsName;      ///< "Mes documents"
  /// The machine setting beside "DLLPath" that gives the base address, and its default.
  static const wchar_t* const kBaseAddressValue;  ///< "UpdateURL"
  static const wchar_t* const kDefaultBaseAddress;

  CAutoUpdater();
  explicit CAutoUpdater(Deadlines deadlines);

  /// Sets the folder the installer is saved in and its name in messages (by default the
  /// user's download folder, created when missing, else the documents folder).
  void SetDownloadFolder(const std::wstring& folder, const std::wstring& name);

  /// The check (see the class): a current version that is not valid gives
  /// kUnknownCurrentVersion with its message; the site's version read, a version not newer
  /// gives kUpToDate; otherwise the question (the version box when there are notes that
  /// are not an error page, else a Yes/No box), the folder, the question on an existing
  /// file, the download window, and "Le fichier … a été téléchargé avec succès …". The
  /// failures of reaching the site, opening its files, reading a version or finding a
  /// folder give one message kFailedFormat with the reason. Never throws.
  int CheckForUpdate(const std::wstring& base, const std::wstring& product, const std::wstring& current);

  /// 1 when the first version is newer, -1 when older, 0 when equal; -21 when the first is
  /// not a valid version, -22 when the second is not. A version is at most four parts of
  /// digits joined by dots (runs of dots count as one, dots at either end are ignored);
  /// missing parts are 0; parts compare as numbers of any length.
  static int CompareVersions(const std::wstring& first, const std::wstring& second);

  /// The base address: the machine setting "UpdateURL" of the installation key when set,
  /// else kDefaultBaseAddress; always ending with "/".
  static std::wstring BaseAddress();

 private:
  struct Fetched;
  Fetched Fetch(const std::wstring& address, bool headOnly) const;
  int Fail(int code, const std::wstring& reason) const;
  bool ResolveDownloadFolder();

  Deadlines m_deadlines;
  std::wstring m_folder;
  std::wstring m_folderName;
};

}  // namespace torvik_10102006
