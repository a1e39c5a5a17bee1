// The host side of the solver's callbacks: its message boxes, the curve service with the
// add-in's curve register, and the 32-bit handles that stand for curves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/message_service.h"
#include "vorta64.h"

class CSpline;

/// Caption of the solver's message boxes.
inline constexpr const wchar_t* kSolverMessageCaption = L"Information Calcul";

/// The help file of the solver's messages, in the installation folder
/// (`CLibraryLoader::InstallationFolder`).
inline constexpr const wchar_t* kSolverMessageHelpFile = L"XR_Errors.chm";

/// The box the add-in shows for a solver message: icon by message type, buttons by the
/// solver's button codes (first matching row of the add-in's table; help adds its button,
/// which opens the help context given, when there is one, of "XR_Errors.chm").
tvk::ui::Message SolverMessageBox(const char* text, std::int32_t type, std::int32_t buttons,
                                  std::int32_t helpContext = -1);
/// The modal result the solver expects for the button chosen.
std::int32_t SolverAnswer(tvk::ui::MessageButton answer);

/// `fonction_message`: shows the box through the current model context's message service.
std::int32_t OnSolverMessage(const char* text, std::int32_t type, std::int32_t buttons, std::int32_t help);
/// How many messages the solver has shown since the module was loaded, and the text of the
/// last one: a run that the solver refuses is listed with the reason it gave, if any.
std::uint64_t SolverMessageCount();
std::wstring LastSolverMessage();
/// `fonction_courbe`: request 0 loads, 1 evaluates, 2 releases (the curve stays registered).
std::int32_t OnSolverCurve(courbe_struct* block);

/// The module-wide list of the curves the solver had the add-in load. A curve's 32-bit
/// handle is its place in the list + 1 (0: none). Only a bridge's deletion empties it.
class CCurveRegister {
 public:
  static std::int32_t Add(std::unique_ptr<CSpline> curve);
  /// The curve of a handle, or null.
  static CSpline* Find(std::int32_t handle);
  static int Count();
  /// The number of curves loaded while the model was transferred.
  static int GetMark();
  static void SetMark(int mark);
  /// Deletes the curves registered after the mark (last first) and clears the out-of-range
  /// mark of the others: the start of a run.
  static void PrepareRun();
  /// Deletes every curve; mark 0.
  static void Clear();
};
