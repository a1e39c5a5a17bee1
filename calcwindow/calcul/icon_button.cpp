// The calculation window's icon buttons, their pictures taken from the picture set.
#include "calcwindow/calcul/icon_button.h"

#include "numeric_controls/control_id.h"
#include "shared/controls/buttonst.h"
#include "shared/pictures/pictures.h"

namespace kinomat {

// The parent, when given, owns the button and deletes it.
CButtonST* IconButton(QWidget* parent, const QString& text, int id, int normal, int other, int disabled)
{
  auto* button = new CButtonST(parent);
  SetControlId(button, id);
  button->setAccessibleName(text);
  button->SetTooltipText(text.toStdWString());
  button->DrawBorder(true);
  // Qt would otherwise let an auto-default button in a dialog answer Enter while it has the focus.
  button->setAutoDefault(false);
  pictures::SetButtonPicture(button, pictures::PictureOwner::Kinomat, normal, other, disabled);
  return button;
}

CButtonST* IconTextButton(QWidget* parent, const QString& text, int id, int normal)
{
  // Leaves the pressed and disabled pictures at 0, so only the normal one is given.
  CButtonST* button = IconButton(parent, text, id, normal);
  button->setText(text);
  return button;
}

// Returns the same pointer, so the call can wrap IconButton directly.
CButtonST* WithHandCursor(CButtonST* button)
{
  button->SetBtnCursor(pictures::HandCursor(pictures::PictureOwner::Kinomat));
  return button;
}

}  // namespace kinomat
