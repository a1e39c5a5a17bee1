// Plain geometric routines on arrays of doubles: 3-D vectors, angle tests, plane frames,
// 4x4 homogeneous matrices with an LU inversion, 2-D lines, circles and polyline lists.
#pragma once

// The set is shared by the geometry classes, the add-in and the symbol library; each links
// it statically (target tvkgeo), so it is not part of any library's exported interface.
//
// Conventions:
// - a Vec3 is three doubles x, y, z (double[3]);
// - a Matrix4 is sixteen doubles row by row, m[r][c] at index 4r + c, acting on column
//   vectors: rotation m[0..2][0..2], translation column m[0..2][3], row 3 (0, 0, 0, 1);
// - routines that can fail return kGeoOk (255) for success and 0 for failure; callers test
//   for non-zero. `GeoSamePoint` alone returns 1 or 0;
// - output arguments may be the same array as an input argument unless stated otherwise.

/// Success value of the routines that can fail: all bits of the low byte set.
inline constexpr int kGeoOk = 255;

/// A 3-D segment with its unit direction and the 2-D line equation a x + b y + c = 0.
struct GeoLine {
  double p0[3];  ///< start point
  double p1[3];  ///< end point
  double d[3];   ///< unit direction from p0 to p1
  double a, b, c;  ///< 2-D line through p0 and p1 (filled by `GeoLineEquation2d`)
};

/// A circle or arc in the plane z = 0.
struct GeoArc {
  double centre[3];
  double radius;
};

/// One edge of a polyline list.
struct GeoNode {
  GeoNode* next;
  int arcSign;  ///< 0 straight edge, +1 or -1 arc (the sign of the bulge)
  GeoLine line;
  GeoArc arc;
};

// ---- Vector helpers -------------------------------------------------------------------
void GeoSub(double* r, const double* a, const double* b);   ///< r = a - b
void GeoAdd(double* r, const double* a, const double* b);   ///< r = a + b
void GeoScale(double* r, double s, const double* a);        ///< r = s a
int GeoCross(double* r, const double* a, const double* b);  ///< r = a x b; always kGeoOk
double GeoDot(const double* a, const double* b);
double GeoLength(const double* a);
double GeoSquaredLength(const double* a);
double GeoDistance(const double* a, const double* b);
/// r = a / |a|; 0 with r untouched when |a| <= 1e-10.
int GeoNormalize(double* r, const double* a);
/// r = normalised a x b; the result of `GeoNormalize`.
int GeoCrossNormalized(double* r, const double* a, const double* b);

// ---- Tests and angles -----------------------------------------------------------------
/// 1 when a and b coincide: squared distance below 1e-20, relative to the larger squared
/// length when that is at least 1e-20, absolute otherwise; else 0.
int GeoSamePoint(const double* a, const double* b);
/// Signed angle from u to v about axis, in [-pi, pi], positive counter-clockwise seen from
/// the axis tip. The unsigned angle is always written; returns 0 when the sign is undefined
/// (u x v perpendicular to the axis or null), else kGeoOk.
int GeoAngleAround(double* angle, const double* u, const double* v, const double* axis);
/// x brought into [0, 2 pi); a negative exact multiple of 2 pi gives 2 pi.
double GeoAngleNormalize(double x);
/// A unit vector perpendicular to n; the result of `GeoNormalize`.
int GeoPerpendicular(double* r, const double* n);
/// Stores p0, p1 and the unit direction; 0 when p0 and p1 are exactly equal.
int GeoLineFromPoints(GeoLine* line, const double* p0, const double* p1);
/// Unit normal (B - A) x (C - A); 0 when the points are collinear.
int GeoPlaneNormal(double* n, const double* A, const double* B, const double* C);
/// (B - A) x (C - A), not normalised; always kGeoOk.
int GeoPlaneNormalRaw(double* n, const double* A, const double* B, const double* C);

// ---- Plane frames ---------------------------------------------------------------------
/// M = rotation whose columns are u, v, n (plane to world), translation 0. The identity when
/// n.x and n.y are both exactly 0. 0 when u or v cannot be built.
int GeoFrameFromNormal(double* M, const double* n);
/// The same u, v, n as rows (world to plane).
int GeoFrameRowsFromNormal(double* M, const double* n);

// ---- 4x4 matrices ---------------------------------------------------------------------
void GeoMatrix4Identity(double* M);
/// R = A B; R must not be A or B.
void GeoMatrix4Product(double* R, const double* A, const double* B);
/// dst = rotation src + translation (translation left out when direction is non-zero).
void GeoTransformPoint(double* dst, const double* src, const double* M, int direction);
/// R = inverse of M, kGeoOk; 0 with R untouched when M is singular (a zero row, or a pivot
/// negligible against its row's scale). M is never changed.
int GeoMatrix4Inverse(double* R, const double* M);
/// Crout LU decomposition in place with implicit scaling and partial pivoting; a zero pivot
/// becomes 1e-20. 0 when a row is all zeros.
int GeoLUDecompose(double* M, int* permutation, double* parity);
/// Solves LU x = b with a decomposition from `GeoLUDecompose`; x replaces b.
void GeoLUSolve(const double* LU, const int* permutation, double* b);
double GeoMatrix4Determinant(const double* M);  ///< 0 when the decomposition fails
void GeoMatrix4Translation(double* M, double tx, double ty, double tz);
void GeoMatrix4RotationX(double* M, double a);
void GeoMatrix4RotationY(double* M, double a);
void GeoMatrix4RotationZ(double* M, double a);
/// Rotation by a about the z-parallel axis through p: T(p) Rz(a) T(-p).
void GeoRotationZAbout(double* M, const double* p, double a);
void GeoMatrix4Scale(double* M, double s);  ///< all sixteen elements times s
/// Rotation angle about z of M in [0, 2 pi): acos(m00), 2 pi minus that when m10 < 0.
double GeoAngleZ(const double* M);

// ---- Planes and lines -----------------------------------------------------------------
/// Orthogonal projection of Q on the plane through A, B, C; 0 when the points are collinear.
int GeoProjectOnPlane(double* result, const double* Q, const double* A, const double* B,
                      const double* C);
/// Distance from P to the plane through A, B, C; 0 when the projection fails.
double GeoDistanceToPlane(const double* P, const double* A, const double* B, const double* C);
/// Distance from P to the line of a GeoLine (p0 and unit d).
double GeoPointLineDistance(const double* P, const GeoLine* line);

// ---- 2-D lines, circles and conics (z ignored on input, 0 on output) ------------------
/// (cx + r cos a, cy + r sin a, 0).
void GeoPointOnCircle(double* r, const GeoArc* arc, double a);
/// a, b, c of the line through p0 and p1 into line; 0 when the points are exactly equal.
int GeoLineEquation2d(GeoLine* line, const double* p0, const double* p1);
/// Intersection of two 2-D lines; 0 when they are parallel (|det| <= 1e-10).
int GeoLineIntersect2d(double* r, const GeoLine* l1, const GeoLine* l2);
/// Intersections of a 2-D line with a circle into out[6] = (x1, y1, 0, x2, y2, 0), zeroed
/// first; returns the number of points (0, 1 or 2).
int GeoLineCircle2d(double* out, const GeoLine* line, const GeoArc* circle);
/// Intersections of two circles as `GeoLineCircle2d`; -1 when the centres coincide.
int GeoCircleCircle2d(double* out, const GeoArc* c1, const GeoArc* c2);
/// Six coefficients (u^2, u v, v^2, u, v, 1) of the circle x^2 + y^2 = R^2 of the world
/// plane z = 0 in the (u, v) coordinates of placement M; 0 when M's plane w = 0 cannot be
/// expressed (m22 = 0).
int GeoConicOfFrame(double* conic, const double* M, double R);
/// Intersections of a 2-D line with a conic of `GeoConicOfFrame`, as `GeoLineCircle2d`.
int GeoLineConic2d(double* out, const GeoLine* line, const double* conic);
/// kGeoOk when P's parameter along p0 to p1 (on x, on y when the x extent is 0) is in [0, 1].
int GeoInSegmentRange(const double* P, const GeoLine* line);
/// Foot of the perpendicular from P on the 2-D line p0 p1; 0 when p0 and p1 coincide.
int GeoFoot2d(double* r, const double* P, const double* p0, const double* p1);
/// Nearest point of the 3-D line p0 p1 to P; kGeoOk, 0 when the plane frame fails.
int GeoNearestOnLine(double* r, const double* P, const double* p0, const double* p1);
/// `GeoNearestOnLine` limited to the segment p0 p1.
int GeoNearestOnSegment(double* r, const double* P, const double* p0, const double* p1);
/// Arc through p0 and p1 of bulge b (tan of a quarter of the included angle); 0 when b = 0.
int GeoArcFromBulge(GeoArc* arc, const double* p0, const double* p1, double bulge);

// ---- Polyline list --------------------------------------------------------------------
/// Allocates a zeroed node of size bytes (at least sizeof(GeoNode)); null when out of memory.
GeoNode* GeoNodeNew(unsigned size);
/// Links node at the end ('E') or the head ('H') of *list; 0 for any other code.
int GeoNodeAdd(GeoNode** list, GeoNode* node, char where);
/// Unlinks node from *list; 0 when the list is empty or the node is not in it.
int GeoNodeRemove(GeoNode** list, GeoNode* node);
/// Frees one node; always kGeoOk.
int GeoNodeFree(GeoNode* node);
/// The global polyline list that `GeoPolylineToList` appends to.
GeoNode*& GeoPolylineList();
/// Frees every node of the global polyline list.
void GeoPolylineListClear();
/// Appends one node per edge of a vertex list (x, y, z, bulge per vertex; count vertices,
/// the closing edge too when closed) to the global list; 0 when a node cannot be allocated.
int GeoPolylineToList(const double* vertices, int count, bool closed);
