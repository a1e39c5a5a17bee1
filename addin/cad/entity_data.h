// Reading of one CAD entity (face, edge, vertex, reference plane or axis, sketch, sketch
// item) into the fixed geometry record: point, axis, radius, angle, extent, second axis.
#pragma once

#include "platform/cad/interfaces.h"

#include <memory>

namespace torvik_10102006 {

/// The geometry readers. Record (12 doubles): point 0-2, axis 3-5, radius 6, angle 7,
/// extent 8, second axis 9-11. The caller clears the record beforehand.
class CEntityData {
 public:
  CEntityData() = default;
  virtual ~CEntityData();

  /// Reads the entity of a selection type; the element code and geometric kind come out
  /// when asked for (either pointer may be null). With a placement (the owning component's
  /// 16 values) points are mapped by it and directions turned by its rotation. False for
  /// another selection type or an entity that does not answer the interface needed.
  static bool GetEntityGeometry(const std::shared_ptr<tvk::cad::Object>& entity, int selectionType, int* elementCode,
                                double* record, int* kind, const double* placement);

  static bool ReadFace(const std::shared_ptr<tvk::cad::Face>& face, int* elementCode, double* record, int* kind,
                       const double* placement);
  static bool ReadEdge(const std::shared_ptr<tvk::cad::Edge>& edge, int* elementCode, double* record, int* kind,
                       const double* placement);
  static bool ReadVertex(const std::shared_ptr<tvk::cad::Vertex>& vertex, int* elementCode, double* record, int* kind,
                         const double* placement);
  static bool ReadRefAxis(const std::shared_ptr<tvk::cad::RefAxis>& axis, int* elementCode, double* record, int* kind,
                          const double* placement);
  static bool ReadRefPlane(const std::shared_ptr<tvk::cad::RefPlane>& plane, int* elementCode, double* record,
                           int* kind, const double* placement);
  static bool ReadSketch(const std::shared_ptr<tvk::cad::Sketch>& sketch, int* elementCode, double* record, int* kind,
                         const double* placement);
  static bool ReadSketchPoint(const std::shared_ptr<tvk::cad::SketchPoint>& point, int* elementCode, double* record,
                              int* kind, const double* placement);
  static bool ReadSketchSegment(const std::shared_ptr<tvk::cad::SketchSegment>& segment, int* elementCode,
                                double* record, int* kind, const double* placement);

  /// p by the whole placement; v by its rotation; v divided by its length (returned).
  static void MapPoint(const double* placement, double* p);
  static void MapVector(const double* placement, double* v);
  static double Normalize(double* v);
};

}  // namespace torvik_10102006
