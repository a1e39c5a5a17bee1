// A static text that opens an address when clicked: underlined, with the hand cursor, opened
// through the desktop service.
#pragma once

#include <QLabel>

#include <string>

/// The link's text shows its address unless another text is given; a left click opens the
/// address with the desktop's program (`tvk::desktop::CurrentDesktopService`).
class CHyperLink : public QLabel {
  Q_OBJECT
 public:
  explicit CHyperLink(QWidget* parent = nullptr);
  /// The address opened by a click (e.g. "mailto:…" or "https://…").
  void SetURL(const std::wstring& address);
  const std::wstring& GetURL() const { return m_address; }
  void SetUnderline(bool underline);
  /// Opens the address; whether the desktop took it.
  bool Open() const;

 signals:
  void opened(bool accepted);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::wstring m_address;
};
