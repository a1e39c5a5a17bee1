// A module loaded with dlopen by the tests, as a host loads its add-in: it receives CAD
// objects from the host and asks them for other interfaces.
#include "platform/cad/interfaces.h"

extern "C" __attribute__((visibility("default"))) int tvkcad_test_describe(
    const std::shared_ptr<tvk::cad::Object>* object) {
  using namespace tvk::cad;
  if (!object || !*object) return -1;
  // 1 face, 2 edge, 3 component; the cast must see the host's types as its own.
  if (auto face = As<Face>(*object)) return face->GetSurface() ? 1 : -2;
  if (As<Edge>(*object)) return 2;
  if (As<Component>(*object)) return 3;
  return 0;
}
