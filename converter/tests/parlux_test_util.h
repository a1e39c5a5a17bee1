// Helpers of Parlux's tests: the fixture folder, files written and read whole, one
// application object for the process, and a dialog whose messages are recorded.
#pragma once

#include "converter/parluxdlg.h"
#include "platform/tests/picture_font.h"

#include <QApplication>
#include <QStringList>

#include <fstream>
#include <iterator>
#include <string>

namespace parlux_test {

inline std::string FixturePath(const std::string& name) {
  return std::string(TORVIK_SOURCE_DIR) + "/converter/tests/data/" + name;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/// The process's one application object, made on first use (offscreen), drawing with the
/// pinned fonts.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "parlux_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  tvk_test::PinPictureFont();
  return *app;
}

/// The main dialog, shown offscreen, with its messages kept in `messages`.
struct Dialog {
  Dialog() {
    dlg.resize(900, 480);
    dlg.SetMessageSink([this](const QString& text) { messages << text; });
    dlg.show();
    QApplication::processEvents();
  }
  template <typename T>
  T* Control(int id) const {
    return dlg.findChild<T*>(QString::number(id));
  }
  QApplication& app = App();  // before any widget
  CParluxDlg dlg;
  QStringList messages;
};

}  // namespace parlux_test
