// A window's handlers run with no context installed, as the CAD program runs a click: every
// control of a page used as a user uses it, and the model calls that found no context counted.
#pragma once

#include "addin/services/model_context.h"
#include "addin/ui/modal_runner.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

namespace tvk_dialog_test {

/// While it lives no context is installed and every model call that finds none is counted
/// (answered with `answer`, as the CAD program answers with the active assembly's); modal
/// dialogs are cancelled at once.
class OutOfContextCalls {
 public:
  explicit OutOfContextCalls(torvik_10102006::ModelContext& answer)
      : m_previousContext(torvik_10102006::SetModelContext(nullptr)),
        m_previousHandler(torvik_10102006::SetUnscopedContextHandler(&Count)),
        m_previousRunner(torvik_10102006::SetModalRunner([](QDialog&) { return 0; }))
  {
    Answer() = &answer;
    Calls() = 0;
  }
  ~OutOfContextCalls()
  {
    torvik_10102006::SetModalRunner(m_previousRunner);
    torvik_10102006::SetUnscopedContextHandler(m_previousHandler);
    torvik_10102006::SetModelContext(m_previousContext);
  }
  OutOfContextCalls(const OutOfContextCalls&) = delete;
  OutOfContextCalls& operator=(const OutOfContextCalls&) = delete;

  int Made() const { return Calls(); }

 private:
  static int& Calls()
  {
    static int calls = 0;
    return calls;
  }
  static torvik_10102006::ModelContext*& Answer()
  {
    static torvik_10102006::ModelContext* answer = nullptr;
    return answer;
  }
  static torvik_10102006::ModelContext* Count()
  {
    ++Calls();
    return Answer();
  }

  torvik_10102006::ModelContext* m_previousContext;
  torvik_10102006::UnscopedContextHandler m_previousHandler;
  torvik_10102006::ModalRunner m_previousRunner;
};

/// Every enabled control of the page used once, each named in `used`: a field given the
/// focus, typed into and left, a box or button clicked (twice for a box, which comes back),
/// a combo box's next item chosen, a list's first row deleted with the Delete key.
inline void UseEveryControl(QWidget& page, std::vector<std::string>& used)
{
  std::vector<QPointer<QWidget>> controls;
  for (QWidget* child : page.findChildren<QWidget*>()) controls.emplace_back(child);
  auto named = [](QWidget& control) {
    return std::string(control.metaObject()->className()) + " " + control.objectName().toStdString();
  };
  for (const QPointer<QWidget>& control : controls) {
    if (control.isNull() || !control->isEnabled()) continue;
    const std::string name = named(*control);
    if (auto* edit = qobject_cast<QLineEdit*>(control.data())) {
      if (edit->isReadOnly()) continue;
      QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
      QCoreApplication::sendEvent(edit, &in);
      QTest::keyClicks(edit, "2");
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      if (!control.isNull()) QCoreApplication::sendEvent(edit, &out);
    } else if (auto* combo = qobject_cast<QComboBox*>(control.data())) {
      if (combo->count() > 1) combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    } else if (auto* list = qobject_cast<QListWidget*>(control.data())) {
      QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
      QCoreApplication::sendEvent(list, &in);
      if (list->count() == 0) continue;
      list->setCurrentRow(0);
      QTest::keyClick(list, Qt::Key_Delete);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control.data())) {
      button->click();
      if (!control.isNull() && button->isCheckable() && !button->autoExclusive()) button->click();
    } else {
      continue;
    }
    used.push_back(name);
  }
}

/// The identifiers of a kind page's buttons (a `CLinkTypePage`'s), in order.
template <class KindPage>
std::vector<int> KindButtonIds(KindPage& page)
{
  std::vector<int> ids;
  for (int i = 0; QAbstractButton* button = page.Bar()->Button(i); ++i) ids.push_back(button->objectName().toInt());
  return ids;
}

/// Every control of the page used with no context installed (`UseEveryControl`): how many model
/// calls found none.
inline int CallsOutsideContext(QWidget& page, torvik_10102006::ModelContext& answer, std::vector<std::string>& used)
{
  OutOfContextCalls outside(answer);
  UseEveryControl(page, used);
  return outside.Made();
}

}  // namespace tvk_dialog_test
