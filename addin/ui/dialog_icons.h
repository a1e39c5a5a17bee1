// The add-in's own pictures of its dialog buttons, drawn by the program: one icon per icon
// identifier of the dialog buttons (OK, Cancel, Help, Print, Save, Consult, Animation, the
// answers of the delete confirmation and the hyperstatism assistant's analysis).
#pragma once

#include <QIcon>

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
};

/// The icon of that identifier (16 x 16 and 32 x 32); a null icon for an unknown one.
QIcon DialogIcon(int id);

}  // namespace torvik_10102006
