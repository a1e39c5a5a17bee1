// Parlux's help box, which shows a built-in HTML page sized to its text, and its about box.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

/// The help box (dialog 143): a read-only page of the program's own, sized to its text.
class CRtfHelpDlg : public QDialog {
 public:
  /// The help page built into Parlux.
  static constexpr int kParluxHelpPage = 142;

  /// `pageId` names a built-in page; 0 for none (then SetHtml supplies the text). A page that
  /// cannot be found shows the built-in error page.
  CRtfHelpDlg(QWidget* parent, int pageId);

  /// Supplies the text instead of a built-in page; call before the box is shown.
  void SetHtml(const QString& html);
  void SetCaption(const QString& caption) { setWindowTitle(caption); }

  QTextBrowser* Browser() const { return browser_; }
  /// The page the box shows.
  QString Html() const;

  /// The built-in page of an id; empty when there is none.
  static QString BuiltInPage(int pageId);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString PageText() const;
  void SizeToText();

  QTextBrowser* browser_;
  int pageId_;
  QString suppliedHtml_;
  bool textSupplied_ = false;
};

/// The about box (dialog 100): name and version, a web link (1008) and a mail link (1009).
class CAboutDlg : public QDialog {
 public:
  static constexpr const char* kWebSite = "https://torvik.example/parlux";
  static constexpr const char* kMail = "parlux@torvik.example";

  explicit CAboutDlg(QWidget* parent = nullptr);
};
