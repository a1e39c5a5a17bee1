// The link static: an underlined text with the hand cursor that opens its address.
#include "shared/controls/hyperlink.h"

#include "platform/desktop/desktop_service.h"

#include <QMouseEvent>

// Presents a label as an underlined link in the palette's link colour and passes its address to
// the desktop service when the left button is released over it, reporting the outcome through a
// signal.
CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent)
{
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  SetUnderline(true);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, colours.color(QPalette::Link));
  setPalette(colours);
}

void CHyperLink::SetURL(const std::wstring& address)
{
  m_address = address;
  setToolTip(QString::fromStdWString(address));
  // Fills only an empty label, so a later address does not replace the text already shown.
  if (text().isEmpty()) setText(QString::fromStdWString(address));
}

void CHyperLink::SetUnderline(bool underline)
{
  QFont underlined = font();
  underlined.setUnderline(underline);
  setFont(underlined);
}

bool CHyperLink::Open() const { return tvk::desktop::CurrentDesktopService()->OpenUrl(m_address); }

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
  // Dragging off the label before releasing cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit opened(Open());
    return;
  }
  QLabel::mouseReleaseEvent(event);
}
