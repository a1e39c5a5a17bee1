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
/// The same button showing its text beside its icon, as the buttons of the dialogs' templates
/// do ("Continuer", "Annuler", "Appliquer", "Aide", "OK", "Raz"): the calculation window's own
/// row shows icons alone.
CButtonST* IconTextButton(QWidget* parent, const QString& text, int id, int normal);
/// Gives the button the window's hand cursor 3060 and returns it.
CButtonST* WithHandCursor(CButtonST* button);

}  // namespace kinomat
