// The windows of the update check: the download window with its progress and Stop, and the
// version box that offers a newer version with its notes.
#pragma once

#include <QDialog>
#include <QNetworkReply>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

class QFile;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QTimer;

namespace torvik_10102006 {

/// "Téléchargement": downloads a URL into a file while the window shows its progress. The
/// transfer runs in the background of the window's event loop; Stop, Escape and closing
/// abort it. The data go to "<file>.part", renamed onto the file once the whole body came
/// (an earlier file stays until then); a failure shows "Download failed.  Error = 0x…" and
/// leaves no ".part" behind.
class CURLDownloadDlg : public QDialog {
 public:
  enum : int { kTemplate = 147, kIdBar = 1625, kIdStatus = 1626, kIdProgress = 1627, kIdStop = 1293 };
  enum : int { kIdOk = 1, kIdCancel = 2 };
  /// Error codes of a failed download, as the message shows them.
  static constexpr std::uint32_t kAbortCode = 0x80004004;     ///< stopped by the user
  static constexpr std::uint32_t kFailureCode = 0x800C0008;   ///< the transfer failed
  static constexpr std::uint32_t kTimeoutCode = 0x800C000B;   ///< no data within the deadline
  /// The failure message: this, the code in eight hexadecimal digits, two line breaks and the
  /// reason ("No message available." without one).
  static constexpr const wchar_t* kFailedText = L"Download failed.  Error = 0x";

  explicit CURLDownloadDlg(QWidget* parent = nullptr);
  ~CURLDownloadDlg() override;

  void SetURL(const std::wstring& url) { m_url = url; }
  void SetFile(const std::wstring& file) { m_file = file; }
  /// The longest wait for data, milliseconds.
  void SetStallDeadline(int milliseconds) { m_stallDeadline = milliseconds; }

  /// Starts the transfer and runs the window modally: kIdOk when the file was saved,
  /// kIdCancel otherwise ("Please enter a URL." or "Please enter a filename." without one).
  int Run();
  /// "S&top": aborts the transfer.
  void OnStop();
  bool IsRunning() const { return m_reply != nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Start();
  void OnData();
  void OnProgress(qint64 received, qint64 total);
  void OnFinished();
  void Fail(std::uint32_t code, const QString& text);
  std::wstring PartFile() const { return m_file + L".part"; }

  std::wstring m_url;
  std::wstring m_file;
  int m_stallDeadline = 30000;
  bool m_stopped = false;
  bool m_timedOut = false;
  QLabel* m_status;
  QLabel* m_progress;
  QProgressBar* m_bar;
  QPushButton* m_stop;
  QTimer* m_stall;
  std::unique_ptr<QNetworkAccessManager> m_network;
  std::unique_ptr<QFile> m_part;
  QPointer<QNetworkReply> m_reply;
};

/// "Mise à jour disponible": the question over a white band, "&Informations..." (9, shows
/// the notes; hidden without notes), "&Oui" (ends with 6) and "&Non" (7); Escape and closing
/// end with 2.
class CUpdateVersionBox : public QDialog {
 public:
  enum : int { kIdInformation = 9, kIdYes = 6, kIdNo = 7, kIdCancel = 2 };
  static constexpr const wchar_t* kNotesCaption = L"Informations sur la version";

  CUpdateVersionBox(const std::wstring& question, const std::wstring& notes, QWidget* parent = nullptr);
  /// "&Informations...": the notes in an information box.
  void OnInformation();

 protected:
  void reject() override { done(kIdCancel); }

 private:
  std::wstring m_notes;
};

}  // namespace torvik_10102006
