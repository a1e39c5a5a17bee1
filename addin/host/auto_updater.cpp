// The update check: the site's version against the installed one, the question, the
// download into the download folder.
#include "addin/host/auto_updater.h"

#include "addin/host/url_download_dialog.h"
#include "addin/ui/modal_runner.h"
#include "platform/texts/encoding.h"
#include "platform/ui/message_service.h"
#include "shared/utility/utility.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace torvik_10102006 {

// Asks the update site for its version, compares it with the installed one and, if the user
// agrees, downloads the installer. CheckForUpdate drives the whole sequence: Fetch makes each
// small request, VersionParts and CompareVersions judge the answer, ResolveDownloadFolder finds
// the target, and the download dialog fetches the file. Each step needs the result of the one
// before, and the first that fails or is declined ends the check with its own result code. Fetch
// waits in a local event loop, so the calls read as a plain sequence although the network works
// asynchronously.
const wchar_t* const CAutoUpdater::kFailedFormat = L"La vérification des mises à jour a échoué : %s";
const wchar_t* const CAutoUpdater::kUnknownVersionText =
    L"La version installée de Torvik est inconnue : la recherche de mises à jour est impossible.";
const wchar_t* const CAutoUpdater::kQuestionFormat = L"La version %s de %s est disponible.\nVoulez-vous %s ?";
const wchar_t* const CAutoUpdater::kCaption = L"Mise à jour disponible";
const wchar_t* const CAutoUpdater::kExistsFormat = L"Le fichier %s existe déjà. Voulez-vous le remplacer ?";
const wchar_t* const CAutoUpdater::kDoneFormat = L"Le fichier %s a été téléchargé avec succès dans %s [%s].";
const wchar_t* const CAutoUpdater::kDownloadsName = L"le répertoire des Téléchargements";
const wchar_t* const CAutoUpdater::kDocumentsName = L"Mes documents";
const wchar_t* const CAutoUpdater::kBaseAddressValue = L"UpdateURL";
const wchar_t* const CAutoUpdater::kDefaultBaseAddress = L"https://mises-a-jour.brano.fr/Torvik/versions/v13.0/";

namespace {

// The most read of a text file of the site: a version or notes.
constexpr qint64 kTextLimit = 4096;
// A version has at most this many parts, each of at most that many digits, and is at most
// that long.
constexpr std::size_t kVersionParts = 4;
// Twenty digits can exceed a 64-bit integer, which is why parts are kept as text and compared by
// CompareNumbers.
constexpr std::size_t kPartDigits = 20;
constexpr std::size_t kVersionLength = 64;

// The text with each "%s" replaced by the next argument.
std::wstring Format(const wchar_t* format, std::initializer_list<std::wstring> arguments)
{
  std::wstring text = format;
  std::size_t from = 0;
  for (const std::wstring& argument : arguments) {
    const std::size_t at = text.find(L"%s", from);
    if (at == std::wstring::npos) break;
    text.replace(at, 2, argument);
    // The search goes on behind the inserted text, so a "%s" inside an argument is not taken for a
    // placeholder.
    from = at + argument.size();
  }
  return text;
}

// Strips spaces, tabs and line ends from both sides, so a version followed by a newline still
// parses. A text of nothing else gives an empty string.
std::wstring Trim(const std::wstring& text)
{
  const std::size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// The four parts of a version, each its digits without leading zeros ("0" for zero);
// nothing for a text that is not a version.
std::optional<std::vector<std::wstring>> VersionParts(const std::wstring& text)
{
  // No part empty ("14..0"), none longer than a number is written, the whole short.
  if (text.size() > kVersionLength) return std::nullopt;
  std::vector<std::wstring> parts;
  std::wstring part;
  // The added dot closes the last part, so it goes through the same checks as the others. An empty
  // text then gives an empty part and is refused.
  for (wchar_t c : text + L".") {
    if (c == L'.') {
      if (part.empty() || part.size() > kPartDigits) return std::nullopt;
      parts.push_back(part);
      part.clear();
    } else if (c >= L'0' && c <= L'9') {
      part += c;
    } else {
      return std::nullopt;
    }
  }
  if (parts.empty() || parts.size() > kVersionParts) return std::nullopt;
  for (std::wstring& p : parts) {
    // Stops short of the last digit, so a part of zeros keeps one: "007" loses two characters and
    // becomes "7", "000" becomes "0".
    p.erase(0, std::min(p.find_first_not_of(L'0'), p.size() - 1));
  }
  parts.resize(kVersionParts, L"0");
  return parts;
}

// Two numbers written in digits without leading zeros: the longer is the larger.
int CompareNumbers(const std::wstring& a, const std::wstring& b)
{
  // Length decides first, since plain text order would put "10" before "9". Texts of equal length
  // sort as their numbers do, and this relies on leading zeros being gone.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a == b ? 0 : (a < b ? -1 : 1);
}

// The check needs a QApplication for its dialogs and event loops; with a plain QCoreApplication,
// or no application object, the cast gives null.
bool HasWindows() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

/// What a request gave: the body (at most kTextLimit bytes; cut, when the answer was longer),
/// or the result code of its failure and the reason.
struct CAutoUpdater::Fetched {
  // A request counts as successful unless Fetch sets another code.
  int code = kDownloaded;
  QByteArray body;
  bool cut = false;
  std::wstring reason;
};

CAutoUpdater::CAutoUpdater() = default;

CAutoUpdater::CAutoUpdater(Deadlines deadlines) : m_deadlines(deadlines) {}

// A folder set here is used in place of the user's download folder; an empty one leaves the choice
// to ResolveDownloadFolder. The name is only what the final message calls the folder.
void CAutoUpdater::SetDownloadFolder(const std::wstring& folder, const std::wstring& name)
{
  m_folder = folder;
  m_folderName = name;
}

int CAutoUpdater::CompareVersions(const std::wstring& first, const std::wstring& second)
{
  const auto a = VersionParts(first);
  if (!a) return -21;
  const auto b = VersionParts(second);
  if (!b) return -22;
  for (std::size_t i = 0; i < kVersionParts; ++i) {
    if (const int order = CompareNumbers((*a)[i], (*b)[i]); order != 0) return order;
  }
  return 0;
}

std::wstring CAutoUpdater::BaseAddress()
{
  std::wstring address;
  if (!CUtility::GetCurrentPath(kBaseAddressValue, address) || address.empty()) address = kDefaultBaseAddress;
  // File names are appended directly to the address, so it has to end in a slash; the default
  // above ensures that it is not empty here.
  if (address.back() != L'/') address += L'/';
  return address;
}

// Makes one request and waits for it, at most until the request deadline. Failures come back as a
// code and a reason without any message, so the caller can decide whether they matter. With
// headOnly only the headers are asked for, which tells whether a file is there without
// transferring it.
CAutoUpdater::Fetched CAutoUpdater::Fetch(const std::wstring& address, bool headOnly) const
{
  Fetched out;
  const QUrl url(QString::fromStdWString(address), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
      url.host().isEmpty()) {
    out.code = kNoConnection;
    out.reason = L"l'adresse " + address + L" n'est pas une adresse Internet";
    return out;
  }
  QNetworkAccessManager network;
  QNetworkRequest request(url);
  // An answer from a cache could hide a new version, so the request goes to the network and the
  // reply is not stored.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setRawHeader("Cache-Control", "no-cache");
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("AutoUpdateAgent"));
  QNetworkReply* reply = headOnly ? network.head(request) : network.get(request);
  // What the reply holds unread stays small, however much the site sends.
  reply->setReadBufferSize(kTextLimit);
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  bool timedOut = false;
  bool full = false;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    // Reads no more than what is left up to the limit: with 4000 bytes held, at most 96 more.
    out.body += reply->read(kTextLimit - out.body.size());
    if (out.body.size() >= kTextLimit) {
      full = true;  // enough read: the rest is not needed
      // Aborting ends the reply with a cancellation error and its finished signal, which leaves
      // the loop. The flag is set first so that the code below can tell this from a real failure.
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    reply->abort();
  });
  deadline.start(m_deadlines.request);
  // The user's clicks wait until the answer or the deadline: nothing starts a second check.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  deadline.stop();
  // Takes what arrived after the last readyRead. A reply cut off or failed is not read again.
  if (!full && reply->error() == QNetworkReply::NoError) out.body += reply->read(kTextLimit - out.body.size());
  const QNetworkReply::NetworkError error = reply->error();
  const std::wstring why = reply->errorString().toStdWString();
  // The handlers refer to local variables of this call, so they are detached before the reply
  // goes. Error and text were copied above because they belong to the reply.
  reply->disconnect();
  delete reply;
  out.cut = full;
  // Tested before the error, as a body cut at the limit carries the cancellation error of our own
  // abort.
  if (full || error == QNetworkReply::NoError) return out;
  out.body.clear();
  // The deadline also aborts the reply, so it has to be told apart by its flag before the error
  // code is looked at.
  if (timedOut) {
    out.code = kNoConnection;
    out.reason = L"le site " + url.host().toStdWString() + L" ne répond pas";
  } else if (error < QNetworkReply::ContentAccessDenied) {
    // Connection and proxy errors: the site was not reached.
    out.code = kNoConnection;
    out.reason = L"le site " + url.host().toStdWString() + L" ne peut pas être joint (" + why + L")";
  } else {
    out.code = kNotOpened;
    out.reason = L"le fichier " + address + L" ne peut pas être ouvert (" + why + L")";
  }
  return out;
}

// Shows the reason and returns the code unchanged, so that a caller can report and leave in one
// statement.
int CAutoUpdater::Fail(int code, const std::wstring& reason) const
{
  tvk::ui::ShowMessage({Format(kFailedFormat, {reason}), L"Torvik", tvk::ui::MessageIcon::Warning});
  return code;
}

// Settles m_folder and m_folderName, which the target path and the closing message use afterwards.
// A folder already set is kept; otherwise the download folder is taken, then the documents folder.
// False means that no usable directory came of it.
bool CAutoUpdater::ResolveDownloadFolder()
{
  if (m_folder.empty()) {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty()) {
      m_folder = downloads.toStdWString();
      m_folderName = kDownloadsName;
    } else {
      m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdWString();
      m_folderName = kDocumentsName;
    }
  }
  if (m_folder.empty()) return false;
  std::error_code error;
  fs::create_directories(tvk::WidePath(m_folder), error);
  // The outcome of the creation is not looked at: what counts is whether the directory is there
  // now, and an error in asking counts as no.
  return fs::is_directory(tvk::WidePath(m_folder), error);
}

int CAutoUpdater::CheckForUpdate(const std::wstring& base, const std::wstring& product, const std::wstring& current)
{
  try {
    // Done before any request: without a valid installed version no answer from the site could be
    // compared. It also means that CompareVersions below cannot return -22.
    if (VersionParts(current) == std::nullopt) {
      tvk::ui::ShowMessage({kUnknownVersionText, L"Torvik", tvk::ui::MessageIcon::Warning});
      return kUnknownCurrentVersion;
    }
    if (!HasWindows()) return Fail(kNoConnection, L"aucune session Internet dans ce programme");
    std::wstring site = base;
    if (site.empty() || site.back() != L'/') site += L'/';

    const Fetched update = Fetch(site + L"update.txt", false);
    if (update.code != kDownloaded) return Fail(update.code, update.reason);
    // A cut text might end in the middle of a number and still look like a version, so it is
    // refused rather than parsed.
    if (update.cut) return Fail(kNoSiteVersion, L"le fichier update.txt du site est trop long pour donner une version");
    const std::wstring version = Trim(tvk::Windows1252ToWide(update.body.toStdString()));
    if (version.empty()) return Fail(kNoSiteVersion, L"le fichier update.txt du site est vide");
    const int order = CompareVersions(version, current);
    if (order == -21) return Fail(kNoSiteVersion, L"le fichier update.txt du site ne donne pas une version valide");
    // Only a higher version on the site is offered; an equal or lower one both count as up to
    // date.
    if (order != 1) return kUpToDate;

    // The version is digits and dots: the installer's name cannot leave its folder.
    if (product.empty() || product.find_first_of(L"/\\") != std::wstring::npos) {
      return Fail(kNotOpened, L"le nom du produit " + product + L" n'est pas un nom de fichier");
    }
    const Fetched history = Fetch(site + L"History_v" + version + L".txt", false);
    // Missing notes do not stop the update; they only lead to the plain question further down.
    const std::wstring notes = history.code == kDownloaded ? tvk::Windows1252ToWide(history.body.toStdString()) : L"";
    const std::wstring installer = product + L"_v" + version + L".exe";
    // Asked before the user is, so that nobody agrees to a download that the site does not have.
    const Fetched exists = Fetch(site + installer, true);
    if (exists.code != kDownloaded) return Fail(exists.code, exists.reason);

    const std::wstring question = Format(kQuestionFormat, {version, product, L"la télécharger"});
    const std::wstring shownNotes = Trim(notes);
    bool yes = false;
    // Notes that begin with "<" look like a web page rather than plain text and are not shown; the
    // simple yes or no box is used then, as it is for empty notes.
    if (!shownNotes.empty() && shownNotes.front() != L'<') {
      CUpdateVersionBox box(question, notes, QApplication::activeWindow());
      yes = RunModal(box) == CUpdateVersionBox::kIdYes;
    } else {
      yes = tvk::ui::ShowMessage({question, kCaption, tvk::ui::MessageIcon::Question,
                                  tvk::ui::ButtonYes | tvk::ui::ButtonNo}) == tvk::ui::ButtonYes;
    }
    if (!yes) return kDeclined;

    if (!ResolveDownloadFolder()) return Fail(kNoDownloadFolder, L"aucun répertoire où enregistrer le fichier");
    const fs::path target = tvk::WidePath(m_folder) / tvk::WidePath(installer);
    std::error_code error;
    // An error while looking counts as not there, and the download goes ahead without the question
    // about replacing.
    if (fs::exists(target, error)) {
      const auto answer = tvk::ui::ShowMessage({Format(kExistsFormat, {tvk::PathText(target)}), L"Torvik",
                                                tvk::ui::MessageIcon::Question, tvk::ui::ButtonYes | tvk::ui::ButtonNo});
      if (answer != tvk::ui::ButtonYes) return kKeptExisting;
    }
    CURLDownloadDlg download(QApplication::activeWindow());
    download.SetURL(site + installer);
    download.SetFile(tvk::PathText(target));
    download.SetStallDeadline(m_deadlines.stalledDownload);
    // Any end of the download dialog other than OK gives this one result, with no further message
    // from here.
    if (download.Run() != CURLDownloadDlg::kIdOk) return kDownloadFailed;
    tvk::ui::ShowMessage(
        {Format(kDoneFormat, {installer, m_folderName, m_folder}), L"Torvik", tvk::ui::MessageIcon::Information});
    return kDownloaded;
  } catch (const std::exception& error) {
    // Exceptions from any step end here as a failed check with their own text, so a std::exception
    // does not reach the caller, and the About box can enable its button again.
    return Fail(kNoConnection, tvk::Utf8ToWide(error.what()));
  }
}

}  // namespace torvik_10102006
