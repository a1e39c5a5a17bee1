// The icon buttons of the calculation window and its dialogs: a tooltip, the icons of
// the picture set for the normal, pressed and disabled states, a border, and the hand cursor
// where the dialog gives it.
#pragma once

#include <QString>

class CButtonST;
class QWidget;

namespace kinomat {

/// An icon button with its control identifier, its name (its tooltip; it shows no text, the
/// icon says it, and screen readers read the name) and the window's
/// icons by number (other and disabled 0: none, the normal one shown), bordered; no cursor of
/// its own (the arrow).
CButtonST* IconButton(QWidget* parent, const QString& text, int id, int normal, int other = 0, int disabled = 0);
/// Gives the button the window's hand cursor 3060 and returns it.
CButtonST* WithHandCursor(CButtonST* button);

}  // namespace kinomat
