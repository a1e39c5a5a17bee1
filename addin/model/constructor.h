// The automatic construction of a mechanism from the CAD assembly: a part per top-level
// component, the links the mates between every two parts make, a weight per part.
#pragma once

#include "addin/cad/mate_analyser.h"

#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CLink;
class CMechanism;
class CPart;
class CTvkMate;

class CTvkConstructor {
 public:
  /// The animation of the wait window shown while a mechanism is built ("Construction du
  /// mécanisme ...").
  static constexpr int kConstructionWaitKind = 0;

  explicit CTvkConstructor(CMechanism* mechanism) : m_pMechanism(mechanism) {}
  virtual ~CTvkConstructor();

  /// Creates the parts and, with the flag, the links and weights, under the construction's
  /// wait window; 0 without the active assembly's wrapper or without a component.
  int BuildAll(bool links);
  /// Creates the links of every pair of parts and the weight loads; 0 without the active
  /// assembly's wrapper. With the wait flag the construction's wait window shows meanwhile
  /// (`BuildAll` passes none: its own shows already).
  int BuildLinks(bool wait);
  /// The links the mates between the two parts make, new and owned by the caller until
  /// appended; their number.
  int BuildLinksBetween(CPart* first, CPart* second, std::vector<CLink*>& links);
  /// A new part for the component (display name), its masses read; null without one.
  CPart* CreatePart(const std::wstring& component);

  /// What the mates may make, as the global options say.
  static CMateAnalysisOptions GetMateAnalysisOptions();

 private:
  /// The links the given mates between the two parts make (the mates set to the parts' order).
  int BuildLinksFromMates(CPart* first, CPart* second, const std::vector<std::unique_ptr<CTvkMate>>& mates,
                          std::vector<CLink*>& links);

  CMechanism* m_pMechanism;
};

}  // namespace torvik_10102006
