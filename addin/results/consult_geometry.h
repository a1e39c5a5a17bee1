// The computations behind the consultation windows over the model (axoids, isolated parts,
// kinematic torsors, equiprojectivity), kept free of any window so they can be checked
// against closed forms: the central axis of a relative motion from its kinematic torsor, the
// clipping of an axis to the sphere or box around the assembly, the scales of the arrows, the
// support line of two points and the projections of their velocities, the stepping and timer
// of the position group, and the sampling of reduction points on faces and edges.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "addin/cad/geometry.h"

namespace tvk::cad {
class Face;
class Edge;
}  // namespace tvk::cad

namespace torvik_10102006 {

/// The kinematic torsor of one part relative to another, reduced at a point: resultant ω
/// (angular velocity) and moment V (velocity of the point).
struct KinematicTorsor {
  vec3 point{0, 0, 0};
  vec3 omega{0, 0, 0};
  vec3 velocity{0, 0, 0};
};

/// The central (screw) axis of a torsor. Without an axis (pure translation or rest) the
/// central point is the reduction point and the direction is zero.
struct CentralAxis {
  bool exists = false;
  vec3 point{0, 0, 0};      // central point: on the axis, nearest to the reduction point
  vec3 direction{0, 0, 0};  // ω / |ω|
  double pitch = 0;         // ω.V / |ω|², metres per radian
};

/// The velocity of point P of a solid whose centre A moves at V_A and turns at ω.
vec3 PointVelocity(const vec3& A, const vec3& VA, const vec3& omega, const vec3& P);

/// The torsor of part 2 relative to part 1 reduced at B, each part given by its centre, the
/// velocity of that centre and its angular velocity (all in one frame).
KinematicTorsor RelativeTorsor(const vec3& B, const vec3& A1, const vec3& V1, const vec3& W1, const vec3& A2,
                               const vec3& V2, const vec3& W2);

/// The central axis: I = B + (ω × V) / |ω|² when |ω|² > 1e-6 (the cross product taken as zero
/// below 1e-12), else I = B; an axis exists when |ω|² >= 1e-18 and |ω| > 1e-12.
CentralAxis CentralAxisOf(const KinematicTorsor& torsor);
/// The axis an axoid sweeps: the same central point, an axis as soon as |ω| >= 1e-12.
CentralAxis AxoidAxisOf(const KinematicTorsor& torsor);

/// The line through A and B clipped to a sphere. Both new ends are measured from the original
/// A: 2 when the line crosses the sphere (A and B become the two crossings), 1 when it touches
/// it (the point of contact replaces B when A lies inside, else A), 0 when it misses it or the
/// segment is degenerate (A and B untouched).
int ClipToSphere(vec3& A, vec3& B, const vec3& centre, double radius);

/// The volume an axis is clipped to: the box around the assembly, or the sphere through its
/// corners, both scaled by a multiplier.
struct ClipVolume {
  box3 box;
  vec3 centre{0, 0, 0};
  double radius = 0;
  bool spherical = false;
};

/// The clipping volume from the assembly's box (min x, max x, min y, max y, min z, max z):
/// centre c and half diagonal h; when multiplier m > 0 the box is the cube c ± h scaled by m and
/// the sphere's radius m h; otherwise `previous` keeps its box and the radius becomes h.
ClipVolume MakeClipVolume(const std::array<double, 6>& assemblyBox, double multiplier,
                          const ClipVolume& previous = ClipVolume());

/// The segment P ± 10 u clipped to the volume; false when nothing of it is inside.
bool ClipAxis(const ClipVolume& volume, const vec3& P, const vec3& u, vec3& end1, vec3& end2);

/// Factors of the torsor arrows: resultant 0.05 s / max |ω| times its scale, moment 0.05 s /
/// max |V| times its scale (a maximum below 1e-12 gives 1).
double TorsorResultantFactor(double modelSize, double largestOmega, double scale);
double TorsorMomentFactor(double modelSize, double largestVelocity, double scale);

/// The velocity factor of the equiprojectivity arrows: the model size over the largest
/// velocity norm, so that the longest arrow at size factor 1 is as long as the model; 1 when
/// the norm is below 1e-8.
double VelocityFactor(double modelSize, double largestVelocity);

/// The support line of two points A and B: from A - 2L (B - A) to B + 2L (B - A), L = |B - A|.
std::array<vec3, 2> SupportLine(const vec3& A, const vec3& B);

/// The projection (V.u) u of a velocity on the unit vector u of B - A (zero vector when A = B).
vec3 ProjectOnLine(const vec3& V, const vec3& A, const vec3& B);

/// A value as the consultation tables show it: below 1e-12 in magnitude, 0.
double ShownValue(double value, double tiny = 1e-12);

/// The position group: the next position (interval `step`) past the last gives 0, the
/// previous below 0 gives the last.
int NextPosition(int current, int step, int last);
int PreviousPosition(int current, int step, int last);
/// The animation period in milliseconds for a speed 0 to 100: 1501 - 15 speed.
int AutoTimerPeriod(int speed);
/// The isolated parts' animation period: int(0.1 s² - 20 s + 1000) + 1 ms (1001 at speed 0,
/// 251 at 50, 1 at 100).
int IsolationTimerPeriod(int speed);
/// A typed position: an integer 0 to last, else -1.
int ParsePosition(const std::wstring& text, int last);

/// A face's reduction points: the 11 x 11 grid of its parameter box (both ends included); a
/// surface point is kept when projecting it back onto the face returns its own parameters
/// within 1e-12 (so points outside the trimmed face, in a hole, are dropped).
using SurfacePoint = std::function<bool(double u, double v, vec3& point)>;
using FaceParameters = std::function<bool(const vec3& point, double& u, double& v)>;
std::vector<vec3> SampleFace(const std::array<double, 4>& uvBounds, const SurfacePoint& evaluate,
                             const FaceParameters& parametersAt);
/// The same over a face of the CAD model, in component coordinates.
std::vector<vec3> SampleFace(const tvk::cad::Face& face);
/// A straight edge's reduction points: origin, origin ± L/4 X, origin ± L/2 X.
std::vector<vec3> SampleLine(const vec3& origin, const vec3& axis, double length);
/// A curved edge's reduction points: the points of its tessellation, component coordinates.
std::vector<vec3> SampleEdge(const tvk::cad::Edge& edge);

/// One object acting on an isolated part: a load (kind 8) or a link (kind 7), its rank among
/// the active objects of its kind (its slot in the result file), the side of the part in it
/// (0 or 1) and its index in the mechanism's own list.
struct IsolatedEntry {
  int kind = 0;
  int resultIndex = 0;
  int side = 0;
  int object = 0;
};

/// What the entries need of a load or link: whether it is active, and the names of its two
/// parts (an empty second name for a load on one part).
struct ActingObject {
  bool active = true;
  std::wstring part1;
  std::wstring part2;
};

/// The entries of the isolated parts: every active load acting on one of them, then every
/// active link holding one of them, each counted among the active ones only. With more than
/// one isolated part, a link between two of them is internal and dropped; a load never is
/// (a spring between two isolated parts is listed twice, once for each part).
std::vector<IsolatedEntry> IsolatedPartEntries(const std::vector<std::wstring>& isolatedParts,
                                               const std::vector<ActingObject>& loads,
                                               const std::vector<ActingObject>& links);

/// The line of action of a resultant F at P: the line P ± 10 F/|F| clipped to the box, then
/// widened as the support line of its two ends. False for a null resultant or a line outside.
bool LineOfAction(const box3& box, const vec3& P, const vec3& F, std::array<vec3, 2>& line);

/// Axis k (0 x, 1 y, 2 z) of a frame whose row-major rotation R holds its axes as rows, in
/// the coordinates R maps from: as a part's and a link's frames are read from the results.
vec3 FrameAxis(const std::array<double, 9>& R, int k);

/// The components of v along the axes of a frame (rows of R, the identity for the general
/// frame), each as a vector; those shorter than 1e-6 are zero and flagged absent.
std::array<vec3, 3> AxisComponents(const vec3& v, const std::array<double, 9>& R, std::array<bool, 3>& present);

/// The friction cone of a link's resultant: apex at the point, axis `axis` (reversed to point
/// along F), half angle atan(mu), height cos(atan(mu)) x scale x |F|. False when mu <= 0 or the
/// height is below 1e-8.
struct FrictionCone {
  vec3 axis{0, 0, 1};
  double halfAngle = 0;
  double height = 0;
};
bool FrictionConeOf(double mu, double scale, const vec3& F, const vec3& axis, FrictionCone& cone);
/// The cone axis of a gear link: the frame's third axis after turning the frame about its second
/// axis by the helix angle, then about its turned first axis by the pressure angle (degrees);
/// the frame's axes are the rows of R.
vec3 GearConeAxis(const std::array<double, 9>& R, double helixDegrees, double pressureDegrees);

}  // namespace torvik_10102006
