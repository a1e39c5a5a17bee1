// A chain of links found by the structure analysis: closed (a cycle) or open, drawn as a
// polyline through the links' points.
#pragma once

#include "addin/model/tvkobject.h"
#include "shared/geometry/tvkgeometry.h"

#include <vector>

namespace torvik_10102006 {

class CLink;

class CCycle : public CTvkObject {
 public:
  /// An open chain named "Chaine ouverte", hidden, in the options' chain colour.
  CCycle();
  ~CCycle() override;

  /// Closed; named "Cycle".
  void MarkClosed();
  bool IsClosed() const { return m_closed != 0; }
  void AddLink(CLink* link);
  const std::vector<CTvkRef>& GetLinks() const { return m_links; }
  /// Each link's point and second point in order; a closed chain repeats the first link's.
  void BuildPolyline();
  const std::vector<CTvkPoint3d>& GetPolyline() const { return m_polyline; }

  void Render(int position) override;
  BOOL CanRename() override { return FALSE; }
  std::wstring& GetProperties(std::wstring& text) override;
  std::unique_ptr<CMenuModel> GetContextMenu() override;

 private:
  std::uint8_t m_closed = 0;
  std::vector<CTvkRef> m_links;
  std::vector<CTvkPoint3d> m_polyline;
};

}  // namespace torvik_10102006
