// The preview of one curve file inside a result dialog: the file is read again and drawn on
// every repaint.
#pragma once

#include <QWidget>

#include <string>

namespace torvik_10102006 {

class CMechanism;

class CConsultView : public QWidget {
 public:
  explicit CConsultView(QWidget* parent = nullptr);
  /// A file the view wrote for a result goes with it.
  ~CConsultView() override;
  /// The curve file shown from the next repaint on (callers update or show the view).
  void SetFileName(const std::wstring& name) { m_fileName = name; }
  const std::wstring& GetFileName() const { return m_fileName; }

  /// One component of a result quantity (the object's type, group and item of the result
  /// trees, relative to the reference part) written to a curve file of the view's own and
  /// shown. False, the view unchanged and no file left, when the results give no table.
  bool ShowResult(CMechanism* mechanism, int type, int group, int item, const std::wstring& object,
                  const std::wstring& reference);
  /// Hidden, its own file removed and the name forgotten.
  void Clear();

 protected:
  /// A curve viewer reads the file and draws it over the client area; an empty, missing or
  /// unreadable file draws nothing.
  void paintEvent(QPaintEvent* event) override;

 private:
  void RemoveOwnFile();

  std::wstring m_fileName;
  std::wstring m_ownFile;  ///< the file written by ShowResult, removed with the view
};

}  // namespace torvik_10102006
