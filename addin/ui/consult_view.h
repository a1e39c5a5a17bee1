// The preview of one curve file inside a result dialog: the file is read again and drawn on
// every repaint.
#pragma once

#include <QWidget>

#include <string>

namespace torvik_10102006 {

class CConsultView : public QWidget {
 public:
  explicit CConsultView(QWidget* parent = nullptr);
  ~CConsultView() override;
  /// The curve file shown from the next repaint on (callers update or show the view).
  void SetFileName(const std::wstring& name) { m_fileName = name; }
  const std::wstring& GetFileName() const { return m_fileName; }

 protected:
  /// A curve viewer reads the file and draws it over the client area; an empty, missing or
  /// unreadable file draws nothing.
  void paintEvent(QPaintEvent* event) override;

 private:
  std::wstring m_fileName;
};

}  // namespace torvik_10102006
