// The download window and the version box of the update check.
#include "addin/host/url_download_dialog.h"
#include "platform/files/replacing_file.h"
#include "platform/texts/encoding.h"

#include "addin/ui/modal_runner.h"
#include "platform/ui/message_service.h"
#include "shared/pictures/pictures.h"
#include "shared/utility/englishlocale.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <filesystem>

namespace fs = std::filesystem;

namespace torvik_10102006 {

namespace {

// A size in the short form the progress shows: bytes, then kilobytes and megabytes with one
// decimal, numbers written the same whatever the locale.
QString ShortSize(qint64 bytes)
{
  // Held for the whole function, because "%.1f" takes its decimal sign from the locale in force.
  CEnglishLocale english;
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lld octets", static_cast<long long>(bytes));
  } else if (bytes < 1024 * 1024) {
    // The limits are exact powers of 1024, tested before rounding: 1536 bytes give "1.5 Ko",
    // 1048575 bytes still give "1024.0 Ko", and one byte more gives "1.0 Mo".
    std::snprintf(text, sizeof text, "%.1f Ko", static_cast<double>(bytes) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f Mo", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return QString::fromLatin1(text);
}

QLabel* Label(const QString& text, QWidget* parent, int id = 0)
{
  auto* label = new QLabel(text, parent);
  // An id of 0 leaves the label without an object name, as for the fixed captions whose text never
  // changes.
  if (id != 0) label->setObjectName(QString::number(id));
  return label;
}

// Why a transfer failed, in French (the network library's own texts are English).
QString NetworkReason(QNetworkReply::NetworkError error)
{
  switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QString::fromUtf8("Le site a refusé la connexion.");
    case QNetworkReply::RemoteHostClosedError:
      return QString::fromUtf8("Le site a fermé la connexion avant la fin du transfert.");
    case QNetworkReply::HostNotFoundError: return QString::fromUtf8("Le site est introuvable.");
    case QNetworkReply::TimeoutError: return QString::fromUtf8("Le site ne répond plus.");
    case QNetworkReply::OperationCanceledError: return QString::fromUtf8("Opération annulée.");
    case QNetworkReply::SslHandshakeFailedError: return QString::fromUtf8("La connexion sécurisée a échoué.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QString::fromUtf8("Le réseau est indisponible.");
    case QNetworkReply::ContentNotFoundError: return QString::fromUtf8("Le fichier n'est pas sur le site.");
    case QNetworkReply::ContentAccessDenied: return QString::fromUtf8("Le site refuse l'accès au fichier.");
    // Errors without a sentence of their own keep their Qt number in the text, so that the user
    // can still report which one it was.
    default:
      return QString::fromUtf8("Le transfert a échoué (erreur réseau %1).").arg(static_cast<int>(error));
  }
}

}  // namespace

// Builds the window only; the transfer begins in Start. The stop button stays disabled until a
// request exists that it can abort.
CURLDownloadDlg::CURLDownloadDlg(QWidget* parent) : QDialog(parent)
{
  setObjectName(QString::number(kTemplate));
  setWindowTitle(QString::fromUtf8("Téléchargement"));
  setWindowIcon(pictures::Icon(pictures::PictureOwner::Torvik, 18173));
  m_status = Label({}, this, kIdStatus);
  m_progress = Label({}, this, kIdProgress);
  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QString::number(kIdBar));
  m_bar->setRange(0, 100);
  m_bar->setValue(0);
  m_bar->setTextVisible(true);
  m_bar->setStyleSheet(QStringLiteral(
      "QProgressBar { color: black; text-align: center; }"
      "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 rgb(255,236,236), "
      "stop:1 rgb(255,0,0)); }"));
  m_stop = new QPushButton(QString::fromUtf8("S&top"), this);
  m_stop->setObjectName(QString::number(kIdStop));
  m_stop->setEnabled(false);
  // Single shot and started again at each sign of data, so it measures how long the site has been
  // silent, not how long the transfer has lasted.
  m_stall = new QTimer(this);
  m_stall->setSingleShot(true);

  auto* layout = new QVBoxLayout(this);
  auto* url = new QHBoxLayout;
  url->addWidget(Label(QString::fromUtf8("Url :"), this));
  url->addWidget(m_status, 1);
  layout->addLayout(url);
  auto* status = new QHBoxLayout;
  status->addWidget(Label(QString::fromUtf8("Status :"), this));
  status->addWidget(m_progress, 1);
  layout->addLayout(status);
  layout->addWidget(m_bar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_stop);
  layout->addLayout(buttons);

  connect(m_stop, &QPushButton::clicked, this, [this] { OnStop(); });
  connect(m_stall, &QTimer::timeout, this, [this] {
    // Set before the abort, which makes the reply emit finished: OnFinished reads this flag to
    // tell a stall from a network error.
    m_timedOut = true;
    if (m_reply) m_reply->abort();
  });
}

// Disconnected before the abort, so that finished can't call OnFinished, with its message and its
// done, on a window being destroyed. A part file still held here belongs to a transfer that did
// not complete, since both OnFinished's success and Fail let it go; it is therefore deleted.
CURLDownloadDlg::~CURLDownloadDlg()
{
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
  }
  if (m_part) {
    m_part->close();
    m_part->remove();
  }
}

// Checks the two inputs, launches the transfer and then enters the modal loop, in which the
// network signals arrive. The caller sees kIdOk only when OnFinished has put the file in place;
// every other ending comes back as kIdCancel.
int CURLDownloadDlg::Run()
{
  if (m_url.empty()) {
    tvk::ui::ShowMessage({L"Please enter a URL.", L"Torvik", tvk::ui::MessageIcon::Warning});
    return kIdCancel;
  }
  if (m_file.empty()) {
    tvk::ui::ShowMessage({L"Please enter a filename.", L"Torvik", tvk::ui::MessageIcon::Warning});
    return kIdCancel;
  }
  Start();
  const int result = RunModal(*this);
  return result == kIdOk ? kIdOk : kIdCancel;
}

void CURLDownloadDlg::Start()
{
  // A ".part" left by someone else (a link included) goes first: the data land in a new file.
  std::error_code ignored;
  // The error is ignored because a missing file is the usual case, and a path that can't be
  // written shows up when the file is opened just below.
  fs::remove(tvk::WidePath(PartFile()), ignored);
  m_part = std::make_unique<QFile>(QString::fromStdWString(PartFile()));
  if (!m_part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    m_part.reset();
    // Shown once the window runs, so that its end reaches its loop.
    QTimer::singleShot(0, this, [this] { Fail(kFailureCode, QString::fromUtf8("Le fichier ne peut pas être créé.")); });
    return;
  }
  m_network = std::make_unique<QNetworkAccessManager>();
  QNetworkRequest request(QUrl(QString::fromStdWString(m_url)));
  // The cache is bypassed both ways: nothing is read from it for this request and the answer is
  // not stored in it.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setRawHeader("Cache-Control", "no-cache");
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("AutoUpdateAgent"));
  m_status->setText(QString::fromStdWString(m_url));
  QNetworkReply* reply = m_network->get(request);
  m_reply = reply;
  // Connecting after get loses nothing, as the reply's signals are delivered later from the event
  // loop.
  connect(reply, &QNetworkReply::readyRead, this, [this] { OnData(); });
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 r, qint64 t) { OnProgress(r, t); });
  connect(reply, &QNetworkReply::finished, this, [this] { OnFinished(); });
  m_stopped = false;
  m_timedOut = false;
  // Started with the request itself, so a site that never answers at all also runs into the
  // deadline.
  m_stall->start(m_stallDeadline);
  m_stop->setEnabled(true);
  m_stop->setFocus();
}

// Only marks the stop and aborts; the window is closed by the finished signal that follows,
// through OnFinished and Fail. The flag comes first because OnFinished may run inside the abort.
void CURLDownloadDlg::OnStop()
{
  m_stopped = true;
  if (m_reply) m_reply->abort();
}

void CURLDownloadDlg::OnData()
{
  m_stall->start(m_stallDeadline);
  // Each block goes to the part file as it comes, so the whole download is never gathered in
  // memory here.
  if (m_reply && m_part) m_part->write(m_reply->readAll());
}

void CURLDownloadDlg::OnProgress(qint64 received, qint64 total)
{
  m_stall->start(m_stallDeadline);
  // Qt reports a total of -1 when the site gives no size; the bar then stays at 0 and only the
  // received amount is shown.
  if (total > 0) {
    m_progress->setText(QString::fromUtf8("Téléchargé %1 sur %2").arg(ShortSize(received), ShortSize(total)));
    // Multiplied before dividing, in 64 bits, to keep the percentage: 512000 of 2048000 gives 25,
    // where dividing first would give 0.
    m_bar->setValue(static_cast<int>(received * 100 / total));
  } else {
    m_progress->setText(QString::fromUtf8("Téléchargé %1").arg(ShortSize(received)));
    m_bar->setValue(0);
  }
}

// The one end of every started transfer, whether complete, stopped, stalled or failed. Each
// failing test leaves through Fail, which deletes the part file; only the last path renames it to
// the target and closes the window with kIdOk.
void CURLDownloadDlg::OnFinished()
{
  m_stall->stop();
  m_stop->setEnabled(false);
  QNetworkReply* reply = m_reply.data();
  m_reply = nullptr;
  if (reply == nullptr) return;
  // Deleted later rather than now, because this code runs inside a signal of that very reply.
  reply->deleteLater();
  // Takes the bytes that arrived after the last readyRead, before the size is compared.
  if (m_part) m_part->write(reply->readAll());
  // A missing length header reads as 0, which switches the size comparison below off.
  const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  const qint64 written = m_part ? m_part->size() : 0;
  // The two flags are tested before the reply's error: an abort also sets a cancellation error
  // there, and a stall would otherwise be reported as a cancelled operation.
  if (m_stopped) return Fail(kAbortCode, QString::fromUtf8("Opération annulée."));
  if (m_timedOut) return Fail(kTimeoutCode, QString::fromUtf8("Le site ne répond plus."));
  if (reply->error() != QNetworkReply::NoError) return Fail(kFailureCode, NetworkReason(reply->error()));
  // With 5000 bytes announced and 4200 written, the transfer is refused even though the network
  // reported no error.
  if (expected > 0 && written != expected) {
    return Fail(kFailureCode, QString::fromUtf8("Transfert incomplet : %1 octets reçus sur %2.").arg(written).arg(expected));
  }
  // Flushed explicitly so that a write error, a full disk for instance, is noticed before the file
  // takes its final name.
  if (!m_part->flush()) {
    // Copied at once, before other calls can change errno; a value of 0 is replaced by EIO so that
    // the message has a reason to give.
    const int system = errno;
    return Fail(kFailureCode, QString::fromStdString(tvk::FileErrorReason(system != 0 ? system : EIO)));
  }
  m_part->close();
  std::error_code error;
  const fs::path part = tvk::WidePath(PartFile()), target = tvk::WidePath(m_file);
  // The rights are set while the file still has its temporary name, so the target appears with
  // them already in place.
  fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                  error);
  // The rename waits for the rights to succeed, and one test below covers both steps. Until it
  // happens, a file already standing at the target is untouched.
  if (!error) fs::rename(part, target, error);
  if (error) return Fail(kFailureCode, QString::fromStdString(tvk::FileErrorReason(error.value())));
  m_part.reset();
  done(kIdOk);
}

// The common failure path: removes the part file, tells the user the code and reason, then ends
// the modal loop. It also serves when the part file could not be created, hence the test on
// m_part.
void CURLDownloadDlg::Fail(std::uint32_t code, const QString& text)
{
  if (m_part) {
    m_part->close();
    m_part->remove();
    m_part.reset();
  }
  wchar_t hex[16];
  // Padded to eight capital hexadecimal digits: a code of 26 reads 0000001A.
  std::swprintf(hex, sizeof hex / sizeof hex[0], L"%08lX", static_cast<unsigned long>(code));
  const std::wstring reason = text.isEmpty() ? L"No message available." : text.toStdWString();
  tvk::ui::ShowMessage({kFailedText + std::wstring(hex) + L"\n\n" + reason, L"Torvik", tvk::ui::MessageIcon::Error});
  done(kIdCancel);
}

void CURLDownloadDlg::keyPressEvent(QKeyEvent* event)
{
  // Handled here so that QDialog does not turn the key into a reject; Escape acts as the stop
  // button does.
  if (event->key() == Qt::Key_Escape) {
    OnStop();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CURLDownloadDlg::closeEvent(QCloseEvent* event)
{
  // The window ends with its transfer: closing asks for the stop, the end follows.
  if (IsRunning()) {
    OnStop();
    // Ignoring the event keeps the window open until the aborted transfer has reported its end and
    // its part file has been removed.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Covers the other ways a dialog is dismissed, with the same rule as closeEvent: a running
// transfer is stopped first, and its end closes the window.
void CURLDownloadDlg::reject()
{
  if (IsRunning()) {
    OnStop();
    return;
  }
  done(kIdCancel);
}

// Asks a question answered by the dialog's result: kIdYes or kIdNo, passed to done by the two
// buttons. The information button leaves the box open.
CUpdateVersionBox::CUpdateVersionBox(const std::wstring& question, const std::wstring& notes, QWidget* parent)
    : QDialog(parent), m_notes(notes)
{
  setObjectName(QStringLiteral("CUpdateVersionBox"));
  setWindowTitle(QString::fromUtf8("Mise à jour disponible"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  auto* band = new QLabel(QString::fromStdWString(question), this);
  band->setObjectName(QStringLiteral("question"));
  band->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  band->setMargin(10);
  // Without this the label would not paint its palette's window colour, and the white band would
  // not show.
  band->setAutoFillBackground(true);
  QPalette palette = band->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  band->setPalette(palette);
  layout->addWidget(band, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 0, 8, 0);
  // Adds to the row in the order of the calls, so the stretch placed between them pushes the last
  // two buttons to the right. The id becomes the object name.
  auto button = [this, buttons](int id, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::number(id));
    buttons->addWidget(b);
    return b;
  };
  QPushButton* information = button(kIdInformation, "&Informations...");
  buttons->addStretch(1);
  QPushButton* yes = button(kIdYes, "&Oui");
  QPushButton* no = button(kIdNo, "&Non");
  layout->addLayout(buttons);
  // Enter opens the notes rather than answering. The other two buttons lose auto-default,
  // otherwise focus alone would make one of them the default.
  information->setDefault(true);
  // Hidden when there are no notes, since it would open an empty message.
  information->setVisible(!m_notes.empty());
  yes->setAutoDefault(false);
  no->setAutoDefault(false);
  connect(information, &QPushButton::clicked, this, [this] { OnInformation(); });
  connect(yes, &QPushButton::clicked, this, [this] { done(kIdYes); });
  connect(no, &QPushButton::clicked, this, [this] { done(kIdNo); });
}

void CUpdateVersionBox::OnInformation()
{
  tvk::ui::ShowMessage({m_notes, kNotesCaption, tvk::ui::MessageIcon::Information});
}

}  // namespace torvik_10102006
