// Showing a part's component see-through while a result dialog studies another part, and
// giving it its own material back afterwards.
#pragma once

#include <array>
#include <memory>
#include <optional>

namespace tvk::cad {
class Component;
}

namespace torvik_10102006 {

class CPart;

/// What a part's component looked like before it was made see-through; kept by the caller.
struct CComponentTransparency {
  std::shared_ptr<tvk::cad::Component> component;  ///< none when the part has no component
  std::optional<std::array<double, 9>> saved;      ///< its own material values, when it had some
};

/// Finds the part's component in the active assembly and draws it 80 % transparent in its
/// own colour (0.75 grey when it has none): the values red, green, blue, then ambient 1,
/// diffuse 1, specular 1, shininess 0.4, transparency 0.8, emission 0. Without a
/// component the record stays empty and nothing changes.
void SetComponentTransparent(const CPart& part, CComponentTransparency& record);
/// Gives the component its saved values back, or drops the values given when it had none;
/// then lets the component go. Nothing for an empty record.
void RestoreComponentMaterial(CComponentTransparency& record);

}  // namespace torvik_10102006
