// Lumetra's shape kinds: quadrics (arrow, cylinder, cone, sphere), groups and axes,
// polylines, belts, springs and tori, each drawn in its own coordinates.
#pragma once

#include "lumetra/globject.h"

#include <memory>
#include <vector>

struct GLUquadric;

/// A shape drawn with its own GLU quadric object.
class CGLQuadric : public CGLObject {
public:
    CGLQuadric();
    ~CGLQuadric() override;

protected:
    GLUquadric* m_pQuadric;
};

/// Arrow along +Z from the origin: a shaft (a line in "lite" mode) and one or more
/// stacked cone heads. The setters do not mark the geometry for recompilation: set them
/// before the first draw (a later change shows after the next change of placement,
/// colour or selection).
class CGLArrow : public CGLQuadric {
public:
    /// fracLength: shaft length as a fraction of the length; fracRadius: shaft radius
    /// as a fraction of the (head) radius.
    CGLArrow(double length = 1.0, double radius = 0.2, bool lite = false, int heads = 1,
             double fracLength = 0.8, double fracRadius = 0.4);
    ~CGLArrow() override = default;

    void SetLength(double length);
    void SetRadius(double radius);
    void SetFracLength(double frac);
    void SetFracRadius(double frac);
    void SetArrowNum(int heads);
    void SetLite(bool lite);
    /// Emits the arrow's geometry at the current matrix.
    void DrawArrow();

protected:
    void DrawGeometry() override { DrawArrow(); }

private:
    void DrawShaft(double length);
    void DrawHeads(double headLength);

    double m_dLength;
    double m_dRadius;
    bool m_bLite;
    int m_nHeads;
    double m_dFracLength;
    double m_dFracRadius;
};

/// Cylinder (or cone frustum) along +Z from z = 0 to z = height, closed by disks.
class CGLCylinder : public CGLQuadric {
public:
    CGLCylinder(double radius = 1.0, double height = 1.0, bool closed = true);
    ~CGLCylinder() override = default;

    double BaseRadius() const { return m_dBase; }
    double TopRadius() const { return m_dTop; }
    double Height() const { return m_dHeight; }

protected:
    CGLCylinder(double base, double top, double height, bool closed);
    void DrawGeometry() override;

    double m_dBase;
    double m_dTop;
    double m_dHeight;
    bool m_bClosed;
};

/// Cone: a cylinder whose top radius is 0 unless given.
class CGLCone : public CGLCylinder {
public:
    CGLCone(double radius = 1.0, double height = 1.0, bool closed = true);
    CGLCone(double base, double top, double height, bool closed);
    ~CGLCone() override = default;
};

/// Sphere centred on the origin.
class CGLSphere : public CGLQuadric {
public:
    explicit CGLSphere(double radius = 1.0);
    ~CGLSphere() override = default;
    double Radius() const { return m_dRadius; }

protected:
    void DrawGeometry() override;

private:
    double m_dRadius;
};

/// Shapes drawn together inside the group's placement. The group owns its members,
/// compiles no list of its own and passes colours and selection on to its members.
class CGLGroup : public CGLObject {
public:
    CGLGroup() = default;
    ~CGLGroup() override;

    /// Takes ownership of the shape; returns its index, or -1 for a null shape.
    int Add(CGLObject* shape);
    int GetCount() const { return static_cast<int>(m_Members.size()); }

    using CGLObject::ColorSet;
    using CGLObject::HLColorSet;
    int ColorSet(const CGLColor& c) override;
    int HLColorSet(const CGLColor& c) override;
    /// Compiles the members' lists.
    int DisplayListMake() override;
    int Draw() override;
    int DrawDirect() override;
    /// Selects every member; the group's own flag is unchanged.
    int Select(bool flag) override;

private:
    std::vector<std::unique_ptr<CGLObject>> m_Members;
};

/// Coordinate frame: arrows along X (one head), Y (two heads) and Z (three heads)
/// and a cube at the origin whose edge is the radius.
class CGLAxis : public CGLGroup {
public:
    CGLAxis(double length = 1.0, double radius = 0.05, bool lite = false);
    ~CGLAxis() override = default;
};

/// Vertices drawn as one line strip (shared by polylines and belts).
class GLVertexStrip {
public:
    void Clear() { m_Points.clear(); }
    /// Takes ownership; false for a null point.
    bool Add(CGLPoint* p);
    int Count() const { return static_cast<int>(m_Points.size()); }
    const CGLPoint& At(int i) const { return *m_Points[static_cast<std::size_t>(i)]; }
    /// One GL_LINE_STRIP through the vertices (nothing without vertices).
    void Draw() const;

private:
    std::vector<std::unique_ptr<CGLPoint>> m_Points;
};

/// Polyline: one line strip through its vertices, in order.
class CGLPolyline : public CGLObject {
public:
    CGLPolyline() = default;
    ~CGLPolyline() override = default;

    /// Deletes every vertex; returns true.
    bool InitVertex();
    bool AddVertex(double x, double y, double z);
    bool AddVertex(const CGLPoint& p);
    /// Takes the point over; false for a null point.
    bool AddVertex(CGLPoint* p);
    /// Adds count points from xyz[3·count]; stops at the first failure.
    bool AddVertex(int count, const double* xyz);
    int VertexCount() const { return m_Vertices.Count(); }
    const CGLPoint& Vertex(int i) const { return m_Vertices.At(i); }
    /// Draws the strip at once only while the vertices changed since the last compilation,
    /// compiling the list as it draws, so the mark is cleared and the next Draw shows the
    /// same strip; 1 when drawn, 0 when nothing was to draw.
    int DrawDirect() override;

protected:
    /// The polyline's own colour, opaque, then the strip: unlit, a line shows its own colour
    /// whether selected or not; lit, the material set at each draw colours it.
    void DrawGeometry() override;

private:
    GLVertexStrip m_Vertices;
};

/// Belt around two pulleys in the plane z = 0: pulley 1 centred on the origin,
/// pulley 2 on (entraxe, 0, 0). The belt-type code picks the whole belt (16) or a single
/// strand: outer tangents 1 and 8, inner tangents 2 and 4 (pulleys apart only).
class CGLBelt : public CGLObject {
public:
    CGLBelt(double radius1 = 1.0, double radius2 = 1.0, double entraxe = 1.0);
    ~CGLBelt() override = default;

    void SetEntraxe(double d);
    double GetEntraxe() const { return m_dEntraxe; }
    /// Points per full turn of a pulley arc, 10 to 50; other values are ignored.
    void SetQuality(int q);
    void GetQuality(int* q) const;
    void SetShadedMode(int mode) { m_nShadedMode = mode; }
    /// Stores the section; true for sections 0 to 3. The values are not used.
    bool SetSection(int section, double a, double b, double c);
    /// Belt type 1, 2, 4, 8 gives code 8, 4, 2, 1; any other type the whole belt (16).
    void SetBType(int type);
    int GetBType() const { return m_nBType; }
    bool InitVertex();
    bool AddVertex(double x, double y, double z);
    bool AddVertex(const CGLPoint& p);
    bool AddVertex(CGLPoint* p);
    /// Vertices of the current profile.
    int VertexCount() const { return m_Vertices.Count(); }
    const CGLPoint& Vertex(int i) const { return m_Vertices.At(i); }

    /// Draws the current vertices at once, without rebuilding them from the pulleys.
    int DrawDirect() override;

protected:
    /// Rebuilds the vertices from the radii, the centre distance, the quality and the code;
    /// none when the pulleys give no belt (centre distance ~0, one pulley inside the other).
    void BuildProfile();
    /// Rebuilds the profile from the current parameters and draws it (the display list).
    void DrawGeometry() override;

private:
    double m_dRadius1;
    double m_dRadius2;
    double m_dEntraxe;
    int m_nShadedMode = 1;
    int m_nQuality = 20;
    int m_nSection = 0;
    int m_nBType = 16;
    GLVertexStrip m_Vertices;
};

/// Helical spring along +Z from z = 0 to z = length, drawn with GLE tubes. Type 0 is a
/// compression spring (type2 non-zero: closed ends), type 1 an extension spring with hooks
/// (type2 = extra quarter turns); bit 8 of type2 draws the flat line symbol instead.
/// The length's setters mark the geometry for recompilation; the type, sub-type, quality
/// and shaded mode do not: set them before the first draw. Drawing a spring leaves GLE's
/// facets and drawing mode at its quality and shaded mode, which tori then follow.
class CGLSpring : public CGLObject {
public:
    CGLSpring(double wireRadius = 0.1, double coilRadius = 1.0, double coilRadius2 = 1.0,
              double length = 5.0, double coils = 3, double startAngle = 0);
    ~CGLSpring() override = default;

    void SetLength(double length);
    void ScaleLength(double factor);
    double GetLength() const { return m_dLength; }
    void SetType(int type);
    void SetType2(int type2);
    int GetType() const { return m_nType; }
    int GetType2() const { return m_nType2; }
    /// Facets around the wire, 10 to 50; other values are ignored.
    void SetQuality(int q);
    void GetQuality(int* q) const;
    /// 1 filled tubes, 0 their edges as lines.
    void SetShadedMode(int mode);
    int GetShadedMode() const { return m_nShadedMode; }

protected:
    /// Emits the spring's geometry; nothing for a degenerate spring or an unknown type.
    void DrawSpring();
    void DrawGeometry() override { DrawSpring(); }

private:
    bool IsDrawable() const;
    void DrawCompressionTube() const;
    void DrawExtensionTube() const;
    void DrawFlatCompression() const;
    void DrawFlatExtension() const;

    int m_nShadedMode = 1;
    int m_nQuality = 20;
    int m_nType = 0;
    int m_nType2 = 0;
    double m_dWireRadius;
    double m_dCoilRadius;
    double m_dCoilRadius2;
    double m_dLength;
    double m_dStartAngle;
    double m_dCoils;
};

/// Torus (or a part of it) about +Z, drawn with GLE in GLE's current facets and drawing
/// mode: as the last spring drawn left them (20 facets, filled, before any spring).
class CGLTorus : public CGLObject {
public:
    /// innerRadius: tube radius; outerRadius: ring radius; angles in degrees.
    CGLTorus(double innerRadius = 0.1, double outerRadius = 1.0, double startAngle = 0,
             double sweepAngle = 360);
    ~CGLTorus() override = default;

    double innerRadius() const { return m_dInner; }
    double outerRadius() const { return m_dOuter; }
    double startAngle() const { return m_dStart; }
    double sweepAngle() const { return m_dSweep; }

protected:
    void DrawGeometry() override;

private:
    double m_dInner;
    double m_dOuter;
    double m_dStart;
    double m_dSweep;
};
