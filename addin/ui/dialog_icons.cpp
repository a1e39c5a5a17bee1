// The dialog buttons' icons: the add-in's numbers of the picture set.
#include "addin/ui/dialog_icons.h"

#include "shared/pictures/pictures.h"

namespace torvik_10102006 {

QIcon DialogIcon(int id) { return pictures::Icon(pictures::PictureOwner::Torvik, id); }

bool SetButtonIcon(QAbstractButton* button, int id)
{
  return pictures::SetButtonPicture(button, pictures::PictureOwner::Torvik, id);
}

}  // namespace torvik_10102006
