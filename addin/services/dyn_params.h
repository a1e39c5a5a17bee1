// The application-wide record of display and working parameters: the repeat delay of the
// position buttons, the simulation and recording flags, the trajectory display switches and
// the scaling of trajectory vectors. The application object owns the one record; the model,
// the dialogs and the simulation read and change its fields directly.
#pragma once

#include <cstdint>

namespace torvik_10102006 {

class CDynParams {
 public:
  /// The settings key its four stored values are read from.
  static const wchar_t* const kOptionsKey;

  /// The initial values, then "tracé graphique OpenGL", "uniformisation vecteurs
  /// trajectoires", "paramètre vecteurs trajectoires" (4 bytes each) and "échelle vecteurs
  /// trajectoires" (8 bytes) read from the options key when it exists. A value of another
  /// size than its field leaves the initial value. The key is never created or written.
  CDynParams();
  virtual ~CDynParams();
  CDynParams(const CDynParams&) = default;
  CDynParams& operator=(const CDynParams&) = default;

  /// Reads the four stored values again (what the constructor does after the initial values).
  void Load();

  /// The record the application installed, or a process-wide record of initial values when
  /// no application runs (tests, tools).
  static CDynParams& Get();
  /// Installs the application's record (null: back to the process-wide one); returns the
  /// previous one installed.
  static CDynParams* Install(CDynParams* params);

  // ---- fields, in the order of the record ----
  /// Repeat delay in ms of the auto-repeating position buttons ("delai auto repeat").
  std::int32_t repeatInterval = 100;
  /// "auto repeat progressif" of the simulation player.
  std::int32_t progressiveRepeat = 1;
  /// "tracé graphique OpenGL".
  std::int32_t openGLPlotting = 0;
  /// 1 while the simulation player is open.
  std::int32_t simulation = 0;
  /// "affichage dynamique trajectoires": a trajectory draws its points up to the shown one.
  std::int32_t dynamicTrajectories = 0;
  /// "champ unitaire trajectoires": trajectory vectors drawn with unit length.
  std::int32_t unitTrajectoryFields = 0;
  /// "champs trajectoires seuls": the vectors without their polyline.
  std::int32_t trajectoryFieldsOnly = 0;
  /// "affichage champs trajectoires".
  std::int32_t trajectoryFieldsShown = 1;
  /// "uniformisation vecteurs trajectoires": one scale for every trajectory's vectors.
  std::int32_t uniformisation = 0;
  /// Written by the cam and point-contact pages, read by geometry recognition.
  std::int32_t contactValues[2] = {0, 0};
  /// "paramètre vecteurs trajectoires": 0, 1 or 2 (2 uses vectorScale).
  std::int32_t vectorParameter = 2;
  /// "échelle vecteurs trajectoires".
  double vectorScale = 1.0;
  /// Written by the gear and belt pages, read by geometry recognition.
  double wheelValues[3] = {0, 0, 0};
  std::int32_t wheelFlags[2] = {0, 0};
  /// Written by geometry recognition, partly read by the belt page.
  double recognised[12] = {};
  std::int32_t spare = 0;
  /// 1 while the simulation player records a video.
  std::int32_t recording = 0;
};

}  // namespace torvik_10102006
