// A window's guard of the model objects it holds: the hold, and the close with a message
// when one of them goes all the same.
#include "addin/ui/window_guard.h"

#include "addin/services/model_context.h"

#include <QTimer>
#include <QWidget>

namespace torvik_10102006 {

const wchar_t* const CWindowGuard::kObjectGoneText =
    L"Un objet de la fenêtre « %s » a été effacé avec son mécanisme : la fenêtre se ferme.";

CWindowGuard::CWindowGuard(QWidget& window, std::function<void(CTvkObject*)> forget, std::function<void()> close)
    : m_window(window), m_forget(std::move(forget)), m_close(std::move(close))
{
  m_guard.SetGoneHandler([this](CTvkObject* object) { OnGone(object); });
}

void CWindowGuard::Hold(const std::vector<CTvkObject*>& objects)
{
  m_guard.ReleaseAll();
  m_guard.SetHolder(m_window.windowTitle().toStdWString());
  for (CTvkObject* object : objects) m_guard.Hold(object);
}

void CWindowGuard::OnGone(CTvkObject* object)
{
  if (m_forget) m_forget(object);
  if (m_gone) return;
  m_gone = true;
  // The object goes in the middle of the model's work: the message and the close wait for
  // the event loop, and are dropped with the window if it goes first.
  QTimer::singleShot(0, &m_window, [this] {
    m_guard.ReleaseAll();
    std::wstring text = kObjectGoneText;
    text.replace(text.find(L"%s"), 2, m_window.windowTitle().toStdWString());
    // The context in force then: the tab that opened the window may have gone with the object.
    CurrentModelContext().ShowMessage(text, tvk::ui::MessageIcon::Warning);
    if (m_close) m_close();
  });
}

}  // namespace torvik_10102006
