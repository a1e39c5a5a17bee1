// The dialog buttons' icons: the add-in's numbers of the picture set.
#include "addin/ui/dialog_icons.h"

#include "shared/pictures/pictures.h"

#include <QAbstractButton>

namespace torvik_10102006 {

QIcon DialogIcon(int id) { return pictures::Icon(pictures::PictureOwner::Torvik, id); }

bool SetButtonIcon(QAbstractButton* button, int id)
{
  return pictures::SetButtonPicture(button, pictures::PictureOwner::Torvik, id);
}

void SetHandCursor(QAbstractButton* button)
{
  if (button != nullptr) button->setCursor(pictures::HandCursor(pictures::PictureOwner::Torvik));
}

}  // namespace torvik_10102006
