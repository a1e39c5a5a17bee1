// What every host of the solver answers alike: the buttons of a solver message box and the
// curve requests served with Stavelo's CSpline. Header-only, used with the solver's public
// header (vorta64.h) on the include path; the add-in and vorta-run share it.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/texts/encoding.h"
#include "shared/splines/spline.h"
#include "vorta64.h"

namespace solver_host {

// The buttons of the box for a sum of solver button codes, as the modal results they give,
// the default first: the first row whose test holds (help is added by the caller). Abort
// and Ignore without Cancel, the solver's own warning box, give Abort and Ignore.
inline std::vector<int32_t> BoxButtons(int32_t codes)
{
  const auto has = [codes](int32_t code) { return (codes & code) != 0; };
  if (has(bouton_oui_a_tous)) return {mr_oui, mr_non, mr_oui_a_tous};
  if (has(bouton_non_a_tous)) return {mr_oui, mr_non, mr_non_a_tous};
  if (has(bouton_annuler) && (has(bouton_oui) || has(bouton_non))) return {mr_oui, mr_non, mr_annuler};
  if (has(bouton_annuler) && (has(bouton_abandonner) || has(bouton_reessayer)))
    return {mr_abandonner, mr_reessayer, mr_ignorer};
  if (has(bouton_annuler) && has(bouton_ok)) return {mr_ok, mr_annuler};
  if (has(bouton_annuler)) return {mr_ok};
  if (has(bouton_oui) || has(bouton_non)) return {mr_oui, mr_non};
  // The solver's own sliding-stop warning, which it would show itself with the platform's
  // Abort and Ignore box, comes here: it names [Ignorer] and Abort stops the calculation, so
  // both are offered, Abort first as that box has it.
  if (has(bouton_abandonner) && has(bouton_ignorer)) return {mr_abandonner, mr_ignorer};
  return {mr_ok};
}

// A fixed text field of a solver record, read up to its terminating zero and never past it.
inline std::string FieldText(const char* field, std::size_t size)
{
  std::size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}

// Loads the curve of a load request from path with the block's unit kinds; null when it
// cannot be read, with the reason in *error when asked and, for the solver's refusal of the
// study, in place of the block's file name (Windows-1252, cut to the field).
inline std::unique_ptr<CSpline> LoadCurve(const std::wstring& path, courbe_struct& block,
                                          std::wstring* error = nullptr)
{
  auto curve = std::make_unique<CSpline>();
  if (!curve->Load(path, block.unite_abscisse, block.unite_ordonnee)) {
    const std::wstring reason = curve->GetLastError();
    if (error) *error = reason;
    const std::string text = tvk::WideToWindows1252(reason);
    const std::size_t n = std::min(text.size(), sizeof block.fichier - 1);
    std::fill(std::begin(block.fichier), std::end(block.fichier), '\0');
    std::copy_n(text.data(), n, block.fichier);
    return nullptr;
  }
  return curve;
}

// Evaluates the curve for an evaluation request. True when this evaluation newly took a
// non-periodic curve out of its range: the caller reports it once, with OutOfRangeText.
inline bool EvaluateCurve(CSpline& curve, courbe_struct& block)
{
  const bool outsideBefore = curve.isOutside();
  double x = block.abscisse;
  curve.evaluate(block.mode, x, block.valeur_1, block.valeur_2, block.valeur_3);
  return !curve.isPeriodic() && !outsideBefore && curve.isOutside();
}

// "<file> : Point hors du domaine de définition [abs = x]" (UTF-8): the curve file's name
// after its last separator, the abscissa back in the file's unit.
inline std::string OutOfRangeText(const CSpline& curve, double abscissa)
{
  std::string file = tvk::WideToUtf8(curve.filename);
  const auto cut = file.find_last_of("/\\");
  if (cut != std::string::npos) file = file.substr(cut + 1);
  // "%.3f" with a decimal point whatever the process locale.
  char number[400];
  const double shown = abscissa / (curve.xFactor != 0.0 ? curve.xFactor : 1.0);
  const auto written = std::to_chars(number, number + sizeof number, shown, std::chars_format::fixed, 3);
  return file + " : Point hors du domaine de définition [abs = " + std::string(number, written.ptr) + "]";
}

}  // namespace solver_host
