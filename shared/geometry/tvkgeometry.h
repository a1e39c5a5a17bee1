// The geometry value classes every library uses to describe positions and frames: points,
// vectors, 2-D points, lines, 3x3 frame matrices and placements (rotation and translation).
#pragma once

class CArchive;
class CTvkVector3d;

// Null and parallel tests use the two tolerances of CUtility: the tiny value (1e-20) for
// lengths and the precision tolerance (0.6 x 10^-precision, 6e-7 at the default precision)
// for dot products. Lengths are in the caller's unit, angles in radians. Every class is a
// plain value with a virtual destructor so that it is deleted correctly through a base.

/// A point x, y, z.
class CTvkPoint3d {
 public:
  CTvkPoint3d() = default;
  /// From three doubles x, y, z.
  explicit CTvkPoint3d(const double* v);
  CTvkPoint3d(double x, double y, double z);
  CTvkPoint3d(const CTvkPoint3d&) = default;
  CTvkPoint3d& operator=(const CTvkPoint3d&) = default;
  virtual ~CTvkPoint3d();

  void SetCoord(double x, double y, double z);
  void GetCoord(double& x, double& y, double& z) const;
  /// Three doubles x, y, z.
  void SetValue(const double* v);
  void GetValue(double* v) const;
  /// Coordinate i: 0 x, 1 y, 2 z; any other index, negative ones included, gives z.
  double& GetCoord(int i);
  double& operator[](int i) { return GetCoord(i); }
  double operator[](int i) const;
  /// Address of x; the three coordinates are contiguous.
  operator double*() { return &x; }
  operator const double*() const { return &x; }

  /// Translation by plus or minus a vector; scaling of the three coordinates.
  CTvkPoint3d& operator+=(const CTvkVector3d& v);
  CTvkPoint3d& operator-=(const CTvkVector3d& v);
  CTvkPoint3d& operator*=(double s);
  /// The vector this - q.
  CTvkVector3d operator-(const CTvkPoint3d& q) const;

  double Distance(const CTvkPoint3d& q) const;
  /// result = the projection of this point on the line (base, dir): base + dir times the
  /// component of this - base along dir (the orthogonal projection for a unit dir); base
  /// itself when the point lies within 1e-6 of it. Returns 1.
  int Project(const CTvkPoint3d& base, const CTvkVector3d& dir, CTvkPoint3d& result) const;

  /// Writes or reads x, y, z as three little-endian doubles (24 bytes).
  void Serialize(CArchive& ar);

  double x = 0.0, y = 0.0, z = 0.0;
};

/// A free vector; its x, y, z are the components.
class CTvkVector3d : public CTvkPoint3d {
 public:
  CTvkVector3d() = default;
  explicit CTvkVector3d(const double* v) : CTvkPoint3d(v) {}
  CTvkVector3d(double x, double y, double z) : CTvkPoint3d(x, y, z) {}
  CTvkVector3d(const CTvkVector3d&) = default;
  CTvkVector3d& operator=(const CTvkVector3d&) = default;
  ~CTvkVector3d() override;

  double GetLength() const;
  /// Divides by the length and returns 1; returns 0, unchanged, when the length is below
  /// the tiny value.
  int Normalize();
  /// True when the length is below the tiny value.
  bool IsNull() const;
  /// this x v.
  CTvkVector3d CrossProduct(const CTvkVector3d& v) const;
  CTvkVector3d operator*(double s) const;
  /// Dot product.
  double operator*(const CTvkVector3d& v) const;
  /// Angle to v in [0, pi]; 0 when either vector is null. The cosine is clamped to [-1, 1]
  /// so that rounding never gives a not-a-number angle.
  double Angle(const CTvkVector3d& v) const;
  /// |this . v| <= precision tolerance (the vectors are not normalised).
  bool IsPerpendicularTo(const CTvkVector3d& v) const;
  /// The unit vectors satisfy |1 - |u . v|| <= precision tolerance; opposite vectors are
  /// parallel, and a null vector is parallel to every vector.
  bool IsParallelTo(const CTvkVector3d& v) const;
  /// This becomes (v.y, -v.x, 0) when |v.x| or |v.y| exceeds the tiny value, else
  /// (0, -v.z, v.y); not normalised.
  void SetPerpendicularTo(const CTvkVector3d& v);
  /// Replaces p (read as a vector) by its component in the plane normal to this vector;
  /// (0, 0, 0) when p is parallel to this vector.
  void ProjectInPlane(CTvkPoint3d& p) const;
};

/// A 2-D point x, y.
class CTvkPoint2d {
 public:
  CTvkPoint2d(double x = 0.0, double y = 0.0) : x(x), y(y) {}
  CTvkPoint2d(const CTvkPoint2d&) = default;
  CTvkPoint2d& operator=(const CTvkPoint2d&) = default;
  virtual ~CTvkPoint2d();

  void SetCoord(double x, double y);
  void Translate(double dx, double dy);
  void GetCoord(double& x, double& y) const;
  void GetCoord(float& x, float& y) const;
  /// 32-bit values truncated toward zero; a point beyond the 32-bit range is first scaled
  /// toward the origin so that its larger coordinate becomes plus or minus 2147483647.
  void GetCoord(long& x, long& y) const;
  void GetCoord(int& x, int& y) const;
  double Distance(const CTvkPoint2d& q) const;
  /// Direction from this point to q in [0, 2 pi), with the truncated constants
  /// 3.1415926535897 and 6.2831853071794.
  double Angle(const CTvkPoint2d& q) const;
  /// result = this + distance (cos angle, sin angle).
  void Polar(CTvkPoint2d& result, double distance, double angle) const;
  /// Turns q about this point by angle.
  void Rotate(CTvkPoint2d& q, double angle) const;

  double x, y;
};

/// A line: a base point and a unit direction (a null direction stays null).
class CTvkLine3d {
 public:
  CTvkLine3d() = default;
  CTvkLine3d(const CTvkPoint3d& base, const CTvkVector3d& direction);
  CTvkLine3d(const CTvkLine3d&) = default;
  CTvkLine3d& operator=(const CTvkLine3d&) = default;
  virtual ~CTvkLine3d();

  void SetBasePoint(const CTvkPoint3d& base) { m_base = base; }
  CTvkPoint3d& GetBasePoint() { return m_base; }
  const CTvkPoint3d& GetBasePoint() const { return m_base; }
  /// Sets the direction, normalised.
  void SetDirection(const CTvkVector3d& direction);
  CTvkVector3d& GetDirection() { return m_direction; }
  const CTvkVector3d& GetDirection() const { return m_direction; }

  bool IsParallelTo(const CTvkLine3d& other) const;
  bool IsPerpendicularTo(const CTvkLine3d& other) const;
  /// Parallel, with the base points' difference null or parallel to this line.
  bool IsCollinear(const CTvkLine3d& other) const;
  /// Distance from p to the line.
  double Distance(const CTvkPoint3d& p) const;
  /// foot = the foot of the perpendicular from p; returns 1.
  int GetNearestPoint(const CTvkPoint3d& p, CTvkPoint3d& foot) const;
  /// p1 on this line and p2 on the other where the lines come nearest: the base point twice
  /// for collinear lines, the base point and its foot for parallel ones, the ends of the
  /// common perpendicular otherwise. Returns 1, or 0 when no pair is found.
  int GetNearestPoints(const CTvkLine3d& other, CTvkPoint3d& p1, CTvkPoint3d& p2) const;
  /// |p1 - p2| of `GetNearestPoints`; 0 when it finds no pair.
  double Distance(const CTvkLine3d& other) const;

 private:
  CTvkPoint3d m_base;
  CTvkVector3d m_direction;
};

/// A 3x3 matrix m[r][c]; its rows 0, 1, 2 are the x, y, z axes of a frame in its parent.
class CTvkMatrix3x3 {
 public:
  /// The identity.
  CTvkMatrix3x3();
  CTvkMatrix3x3(const CTvkMatrix3x3&) = default;
  CTvkMatrix3x3& operator=(const CTvkMatrix3x3&) = default;
  virtual ~CTvkMatrix3x3();

  void SetToIdentity();
  /// m[r][c]; an r or c outside 0..2, negative ones included, refers to m[2][2].
  double& operator()(int r, int c);
  double operator()(int r, int c) const;
  /// Row i into v, returning v; an index outside 0..2 reads row 0.
  CTvkVector3d& GetVector(int i, CTvkVector3d& v) const;
  /// Sets row i; an index outside 0..2 writes row 0.
  void SetVector(int i, const CTvkVector3d& v);
  /// Nine doubles, row by row.
  void SetValue(const double* v);
  void GetValue(double* v) const;

  /// Frame to parent, in place: p' = p.x row0 + p.y row1 + p.z row2.
  void Transform(CTvkPoint3d& p) const;
  CTvkPoint3d Transformed(const CTvkPoint3d& p) const;

  /// this * b, (this * b)[i][j] = sum over k of this[i][k] b[k][j].
  CTvkMatrix3x3 operator*(const CTvkMatrix3x3& b) const;
  CTvkMatrix3x3& operator*=(const CTvkMatrix3x3& b);
  CTvkMatrix3x3 operator+(const CTvkMatrix3x3& b) const;
  CTvkMatrix3x3& operator+=(const CTvkMatrix3x3& b);
  CTvkMatrix3x3 operator-(const CTvkMatrix3x3& b) const;
  CTvkMatrix3x3& operator-=(const CTvkMatrix3x3& b);

  /// Replaces the matrix by its inverse and returns 1; returns 0, unchanged, when it is
  /// singular (a zero row, or a pivot negligible against its row).
  int Inverse();

  /// Makes the rows a right-handed orthonormal frame keeping row 0's direction: z = x X y,
  /// y = z X x, or, when x and y are parallel, y from z X x. Returns 0, unchanged, when a
  /// row needed is null.
  int SetToCoordSystem();
  int CalculateX();   ///< row 0 = row 1 X row 2, then `SetToCoordSystem`
  int CalculateY();   ///< row 1 = row 0 X row 2, then `SetToCoordSystem`
  int CalculateZ();   ///< row 2 perpendicular to row 0, then `SetToCoordSystem`
  int CalculateYZ();  ///< rows 1, 2 = (0, 1, 0), (0, 0, 1), then `SetToCoordSystem`

  /// Writes or reads the nine doubles row by row (72 bytes).
  void Serialize(CArchive& ar);

 private:
  double m[3][3];
};

/// A placement: rotation (frame axes as rows) and translation (the frame origin).
class CTvkMatrix4x4 {
 public:
  /// Identity rotation, null translation.
  CTvkMatrix4x4() = default;
  CTvkMatrix4x4(const CTvkMatrix4x4&) = default;
  CTvkMatrix4x4& operator=(const CTvkMatrix4x4&) = default;
  virtual ~CTvkMatrix4x4();

  /// Twelve doubles: the rotation row by row in 0-8, the translation in 9-11.
  void SetValue(const double* v);
  void GetValue(double* v) const;
  void SetTransformation(const CTvkMatrix3x3& rotation) { m_rotation = rotation; }
  void GetTransformation(CTvkMatrix3x3& rotation) const { rotation = m_rotation; }
  void SetTranslation(const CTvkVector3d& translation) { m_translation = translation; }
  void GetTranslation(CTvkVector3d& translation) const { translation = m_translation; }

  /// p = R(p) + translation: frame coordinates to parent coordinates.
  void Transform(CTvkPoint3d& p) const;
  /// v = R(v): a direction is not translated.
  void Transform(CTvkVector3d& v) const;
  /// p = R(p + translation): after `Inverse`, undoes what `Transform` did before it.
  void Transform2(CTvkPoint3d& p) const;
  /// Inverts the rotation and negates the translation; returns 1, or 0 and leaves the
  /// placement unchanged when the rotation is singular.
  int Inverse();

 private:
  CTvkVector3d m_translation;
  CTvkMatrix3x3 m_rotation;
};
