// The nodes of the mechanism tree that every study shows and that no study owns: the
// analysis node, the results node and, after the studies, the inter-study results node.
#pragma once

#include "addin/model/casestudy.h"
#include "addin/model/tvkobject.h"
#include "addin/results/result_node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// "Résultats Inter Etudes": the root above the inter-study curves. It keeps its name, has
/// no menu and is never stored.
class CSuperResult : public CTvkObject {
 public:
  static constexpr std::uint32_t kType = kTypeSuperResult;
  CSuperResult();
  BOOL CanRename() override { return FALSE; }
  std::unique_ptr<CMenuModel> GetContextMenu() override { return nullptr; }
};

/// The shared nodes, held by the tree for the life of its tab.
struct CTreeNodes {
  CAnalyse analyse;
  CResult result;
  CSuperResult superResult;
};

/// Text colours of the tree's roots (COLORREF, 0x00bbggrr).
inline constexpr std::uint32_t kStudyRootColour = 0xff0000;  ///< blue
inline constexpr std::uint32_t kSuperRootColour = 255;       ///< red

class CStudyList;
struct CTreeItem;

/// The tree's root items: one per study (the current one bold and open, showing its
/// mechanism, the analysis node and the results node), then the inter-study results.
std::vector<CTreeItem> BuildTreeItems(CStudyList& studies, CTreeNodes& nodes);

/// The text a tooltip shows of a property text: cut to 1023 characters, trailing blanks
/// removed.
std::wstring TrimTooltip(const std::wstring& text);

}  // namespace torvik_10102006
