// The contact between a cam, given as CAD faces, and its follower, found on the CAD geometry
// itself: the cam point nearest to a point, the contact by minimum distance, the contact of
// a cylindrical follower along its axis, and the smooth contour around one picked face.
#pragma once

#include "addin/cad/entity_analyser.h"
#include "platform/cad/interfaces.h"

#include <functional>
#include <memory>
#include <vector>

namespace torvik_10102006 {

using CamFaces = std::vector<std::shared_ptr<tvk::cad::Face>>;

/// Stateless contact searches. Face queries are made in the cam component's coordinates
/// (`cam` maps them into the assembly, `camInverse` back); distances between entities in
/// the assembly's. A CAD query that fails leaves its face out; nothing is thrown.
class CCamUtility {
 public:
  /// The point of the faces nearest to record.point (assembly coordinates): the point, the
  /// unit normal from the cam towards the query point and the distance. Ties keep the
  /// earlier face. False when no face answered (the record then keeps its input).
  static bool FindClosestPoint(const CamFaces& faces, const tvk::cad::Placement& cam,
                               const tvk::cad::Placement& camInverse, CamContact& record);
  /// The contact by minimum distance between the follower and the nearest face: the point
  /// on the follower (followerPoint) or on the face, the face's normal (outward of the
  /// material) and a tangent, the distance.
  static bool FindContactAlongRay(const tvk::cad::ModelDoc& document, const std::shared_ptr<tvk::cad::Entity>& follower,
                                  const CamFaces& faces, const tvk::cad::Placement& cam,
                                  const tvk::cad::Placement& camInverse, bool followerPoint, CamContact& record);
  /// A cylindrical follower (a cylinder face, or a line edge of radius 0) touching the cam
  /// along its axis: the point of its axis over the contact is searched by halving, then
  /// the cam's nearest point to it. Without centreAtContact the record's point is that axis
  /// point; with it and onSurface, the axis point moved by the radius towards the cam; with
  /// centreAtContact alone, the cam point. Distance = from the axis point to the cam,
  /// normal = the cam's towards the axis, tangent = the follower's axis.
  static bool FindFollowerContact(const tvk::cad::ModelDoc& document, const std::shared_ptr<tvk::cad::Entity>& follower,
                                  const CamFaces& faces, const tvk::cad::Placement& followerPlacement,
                                  const tvk::cad::Placement& followerInverse, const tvk::cad::Placement& cam,
                                  const tvk::cad::Placement& camInverse, bool centreAtContact, bool onSurface,
                                  CamContact& record);
  /// The faces joined to the start face across edges where their normals turn by less than
  /// maxAngle (degrees), selected in the CAD model after the start face (appended).
  /// Answers how many faces were selected. stopRequested, when given, is asked after each
  /// face (the user pressed Escape): the faces selected so far stay selected.
  static int SelectSmoothFaces(const std::shared_ptr<tvk::cad::Face>& start, double maxAngleDegrees,
                               const std::function<bool()>& stopRequested = nullptr);
  /// Appends the face and, recursively, its smooth neighbours (maxAngle in radians).
  static void CollectSmoothFaces(const std::shared_ptr<tvk::cad::Face>& face, CamFaces& faces, double maxAngle);
  static bool IsFaceInList(const std::shared_ptr<tvk::cad::Face>& face, const CamFaces& faces);
  /// Normalises v in place (left as it is when null); its former length.
  static double NormalizeInPlace(double v[3]);
};

/// The add-in's cam contact searches over the active CAD assembly: names are the display
/// names the selection manager registered, or stored (qualified) names; each face is placed
/// by its own component. In force once the add-in's library is loaded.
class CCamSearch : public ICamSearch {
 public:
  bool FindClosestPoint(const std::vector<std::wstring>& faces, CamContact& record) override;
  bool FindContactAlongRay(const std::wstring& follower, const std::vector<std::wstring>& faces, int mode,
                           CamContact& record) override;
  bool FindFollowerContact(const std::wstring& follower, const std::vector<std::wstring>& faces, int centreAtContact,
                           int mode, CamContact& record) override;
};

}  // namespace torvik_10102006
