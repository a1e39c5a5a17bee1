// The add-in's icons of its dialog buttons, drawn by the picture set (shared/pictures) under
// the add-in's numbers: one icon per icon identifier of the dialog buttons (OK, Cancel, Help,
// Print, Save, Consult, Animation, the answers of the delete confirmation, the hyperstatism assistant's analysis, the documents'
// add and remove, the symbols dialog's show, hide, leave and apply, the merge's removal of
// duplicates and the consultation windows' position buttons).
#pragma once

#include <QIcon>

class QAbstractButton;

namespace torvik_10102006 {

/// Icon identifiers of the dialog buttons.
enum DialogIconId : int {
  kIconOk = 18164,
  kIconCancel = 18171,
  kIconHelp = 18170,
  kIconPrint = 18174,
  kIconSave = 18175,
  kIconConsult = 18187,
  kIconConsultDisabled = 18188,
  kIconAnimation = 18221,
  kIconAnimationDisabled = 18222,
  kIconAnalyse = 18217,
  kIconNo = 18178,
  kIconYes = 18179,
  kIconYesToAll = 18180,
  kIconYesToAllDisabled = 18189,
  kIconRecording = 17908,  ///< the simulation player while it records a video
  kIconAdd = 18181,        ///< "&Ajouter"
  kIconRemove = 18182,     ///< "&Supprimer"
  kIconHide = 18183,       ///< "Cacher"
  kIconLeave = 18184,      ///< "Laisser"
  kIconShow = 18185,       ///< "Afficher"
  kIconNoDuplicates = 18186,  ///< "Dédoublonner"
  kIconApply = 18195,      ///< "Appliquer"
  kIconFirst = 17891,      ///< the first position
  kIconLast = 17892,       ///< the last position
  kIconNext = 17893,       ///< the next position ("Avance rapide")
  kIconExpand = 17895,     ///< "+": show the options or the values
  kIconPrevious = 17898,   ///< the previous position ("Rembobiner")
};

/// The icon of that identifier (16 x 16 and 32 x 32); a null icon for an unknown one. Every
/// other picture of the add-in is asked of the set (`pictures::Icon`, `pictures::Bitmap`...).
QIcon DialogIcon(int id);
/// Gives the button the icon of that identifier (an icon button's normal icon); false for a
/// null button or an unknown icon. The cursor stays the button's own.
bool SetButtonIcon(QAbstractButton* button, int id);
/// Gives the button the add-in's hand cursor (17848).
void SetHandCursor(QAbstractButton* button);

}  // namespace torvik_10102006
