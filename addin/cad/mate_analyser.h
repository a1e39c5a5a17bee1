// Link geometry from the mates between two parts: for one link kind, or for any kind when
// the automatic construction decides which links the mates make.
#pragma once

#include "addin/cad/entity_records.h"

#include <vector>

namespace torvik_10102006 {

class CTvkMate;

/// What the any-kind analysis of the automatic construction may make: sliders from crossing
/// planar mates, pivots from an axial and a parallel planar mate, gears or friction rollers
/// from gear mates (the global options "détection de glissières", "détection de pivots",
/// "création des engrenages", which the caller reads).
struct CMateAnalysisOptions {
  bool detectSliders = true;
  bool detectPivots = true;
  bool createGears = true;
};

/// The analyser of mates. Inputs are CTvkMate pointers (not owned). Results hold 19
/// doubles: origin, rows X Y Z, link kind (the contact surface for a point contact),
/// reversed flag, values 14-18 of the kind; each lists the mates it came from.
class CMateAnalyser : public CAnalyser {
 public:
  /// 7 analyses for any kind.
  static constexpr int kAnyKind = 7;

  explicit CMateAnalyser(int linkKind, const CMateAnalysisOptions& options = {})
      : m_nKind(linkKind), m_options(options)
  {
  }
  ~CMateAnalyser() override;

  /// Empties the results and analyses; 1 when it produced the result asked for (for any
  /// kind: whenever there were mates).
  int Analyse(int flag) override;
  int GetResultSize() const override { return 19; }

  /// Copies the mates accepted for the kind into out, deleting the others when asked.
  void FilterMates(std::vector<CTvkMate*>& input, std::vector<CTvkMate*>& out, bool deleteOthers);

  /// Whether a mate of that combination kind is accepted for the link kind (the flags
  /// decide between parallel and perpendicular gears).
  static bool Accepts(int linkKind, int combination, int parallel, int perpendicular);
  /// The link kind the any-kind analysis gives a mate left alone; 0 for none.
  static int CandidateKind(int combination, int parallel, int perpendicular, bool createGears);

 private:
  bool AddFromMate(CTvkMate* mate, int kind, double* values = nullptr);
  CTvkMate* FirstAccepted();
  int AnalyseAnyKind();
  int AnalyseSlider();
  bool SliderFromPair(CTvkMate* first, CTvkMate* second);

  int m_nKind;
  CMateAnalysisOptions m_options;
};

}  // namespace torvik_10102006
