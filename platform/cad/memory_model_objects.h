// The in-memory CAD model's objects, for the files that implement it (not for its users):
// features, entities and bodies, masses, attributes, streams, the selection and mates.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/cad/generators.h"
#include "platform/cad/memory_model.h"
#include "platform/cad/interference.h"
#include "platform/cad/mate_check.h"
#include "platform/cad/math.h"
#include "platform/cad/nearest.h"
#include "platform/cad/tessellation.h"

namespace tvk::cad::memory_detail {

constexpr double kPi = 3.14159265358979323846;

// Weak and shared pointers work with incomplete types, so these declarations are enough for the
// code below.
class DocImpl;
class CompImpl;
class PartInstance;

// What every in-memory object keeps: a weak pointer to itself, so that it can hand itself
// to the selection and to attributes.
class SelfAware {
 public:
  // Cross-casts from Object to the interface asked for. Gives null if the object does not
  // implement T, and also if it was not created through Make, because self_ is then empty.
  template <class T>
  std::shared_ptr<T> Self() const {
    return std::dynamic_pointer_cast<T>(self_.lock());
  }
  // Weak on purpose: a strong pointer to itself would keep the object alive for ever.
  std::weak_ptr<Object> self_;
};

// Use this instead of std::make_shared for classes that derive from SelfAware. The self pointer is
// set after the constructor has run, so Self() still gives null inside a constructor.
template <class T, class... A>
inline std::shared_ptr<T> Make(A&&... args) {
  auto p = std::make_shared<T>(std::forward<A>(args)...);
  p->self_ = p;
  return p;
}

// ---- features --------------------------------------------------------------------------

class FeatureImpl : public Feature, public SelfAware {
 public:
  FeatureImpl(std::string name, std::string type, std::shared_ptr<Object> specific,
              std::weak_ptr<DocImpl> doc)
      : name_(std::move(name)), type_(std::move(type)), specific_(std::move(specific)), doc_(std::move(doc)) {}
  std::string Name() const override { return name_; }
  std::string GetTypeName() const override { return type_; }
  bool IsSuppressed() const override;
  // A feature without a specific object answers with its owner, and with null if that is unset or
  // gone. The body features made by BuildInstance have neither, so they answer null.
  std::shared_ptr<Object> GetSpecificFeature() const override { return specific_ ? specific_ : owner_.lock(); }
  std::vector<std::shared_ptr<Feature>> GetSubFeatures() const override { return subs_; }
  bool Select(bool append, int mark) override;

  std::string name_, type_;
  std::shared_ptr<Object> specific_;
  std::weak_ptr<Object> owner_;  // a component's feature refers back to it weakly
  std::vector<std::shared_ptr<Feature>> subs_;
  std::weak_ptr<DocImpl> doc_;
};

// The feature of a reference plane, reference axis or sketch. Selecting one of these selects
// its feature, as the CAD system does; the feature also answers as an entity (its
// component, its selection type), for the plane, axis or sketch behind it.
class RefFeatureImpl : public FeatureImpl, public virtual Entity {
 public:
  using FeatureImpl::FeatureImpl;
  // Null when there is no specific object or it is not an entity; the methods below then answer 0
  // or null instead of forwarding.
  std::shared_ptr<Entity> Target() const { return std::dynamic_pointer_cast<Entity>(specific_); }
  int GetSelectionType() const override { return Target() ? Target()->GetSelectionType() : 0; }
  std::shared_ptr<Component> GetComponent() const override { return Target() ? Target()->GetComponent() : nullptr; }
  std::string ModelName() const override { return name_; }
  std::shared_ptr<Attribute> FindAttribute(const std::shared_ptr<AttributeDef>& def, int instance) const override {
    return Target() ? Target()->FindAttribute(def, instance) : nullptr;
  }
  bool Select(bool append, int mark) override;
};

// The object behind a curve-through-points feature.
class ReferenceCurveImpl : public ReferenceCurve {
 public:
  explicit ReferenceCurveImpl(std::vector<Vec3> points) : points_(std::move(points)) {}
  std::vector<Vec3> GetPoints() const override { return points_; }
  std::vector<Vec3> points_;
};

// ---- entities --------------------------------------------------------------------------

// Where an entity lives: the instance of a part (or of an assembly's reference geometry)
// reached through one component, or through none in the document itself.
class PartInstance {
 public:
  // The document and the component are held weakly, so an instance does not prolong the life of
  // either; lock before use and test for null.
  std::weak_ptr<DocImpl> doc;
  std::weak_ptr<CompImpl> comp;
  // Not owned, like refs below. Entities read the definition through this pointer long after the
  // build, for appearances for instance, so it must outlive the instance and stay at the same
  // address.
  const PartDef* part = nullptr;  // null for an assembly's reference geometry
  const ReferenceDefs* refs = nullptr;
  // One entry per body, in the order of part->bodies. A body's index therefore serves for this
  // list, for bodies, for the offsets and for the definition alike.
  std::vector<BodyGeom> geoms;
  std::vector<std::shared_ptr<Body>> bodies;
  // Faces, edges and vertices of all bodies lie one body after another in flat lists; the offsets
  // below tell where a body's share begins.
  std::vector<std::shared_ptr<Face>> faces;
  std::vector<std::shared_ptr<Edge>> edges;
  std::vector<std::shared_ptr<Vertex>> vertices;
  // The specific objects of the features that have one, in feature order. Body features have none
  // and do not appear here.
  std::vector<std::shared_ptr<Entity>> features_entities;  // planes, axes, sketches
  std::vector<std::shared_ptr<FeatureImpl>> features;
  // Filled with emplace, so when two entities have the same name the first one registered keeps
  // it.
  std::map<std::string, std::shared_ptr<Entity>> by_name;
  // Indexed by body. If body 0 has 6 faces and body 1 has 3, face_offset is {0, 6}, and face 2 of
  // body 1 is faces[6 + 2]. The geometry numbers faces, edges and vertices within their body, so
  // such a number needs the offset added before it is used on the flat lists.
  std::vector<int> face_offset, edge_offset, vertex_offset;

  std::shared_ptr<Entity> Find(const std::string& name) const {
    auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
  }
};

// Shared part of the entity classes. Entity is a virtual base so that a class deriving from both
// an interface such as Face and this class has one Entity in it; otherwise the conversion to a
// shared pointer to Entity, which by_name needs, would be ambiguous.
class EntityBase : public virtual Entity, public SelfAware {
 public:
  EntityBase(std::weak_ptr<PartInstance> inst, std::string name) : inst_(std::move(inst)), name_(std::move(name)) {}
  std::shared_ptr<Component> GetComponent() const override;
  std::string ModelName() const override { return name_; }
  std::shared_ptr<Attribute> FindAttribute(const std::shared_ptr<AttributeDef>& def, int instance) const override;
  bool Select(bool append, int mark) override;

  // Null once the instance has been dropped, even if a caller still holds the entity. Methods that
  // reach neighbours test for this and then return empty results.
  std::shared_ptr<PartInstance> Inst() const { return inst_.lock(); }
  std::shared_ptr<DocImpl> Doc() const {
    auto i = Inst();
    return i ? i->doc.lock() : nullptr;
  }
  // Weak because the instance owns its entities; a strong pointer back would form a cycle and
  // neither would be freed.
  std::weak_ptr<PartInstance> inst_;
  std::string name_;
};

class SurfaceImpl : public Surface {
 public:
  explicit SurfaceImpl(SurfaceGeometry g, std::vector<double> mesh) : g_(g), mesh_(std::move(mesh)) {}
  SurfaceKind GetKind() const override { return g_.kind; }
  SurfaceGeometry GetGeometry() const override { return g_; }
  // Gives false and leaves the outputs untouched for a mesh surface or for a parameter that is NaN
  // or infinite. The parameters are not checked against any face's bounds.
  bool Evaluate(double u, double v, Vec3& point, Vec3& normal) const override {
    if (g_.kind == SurfaceKind::kMesh || !std::isfinite(u) || !std::isfinite(v)) return false;
    EvaluateSurface(g_, u, v, point, normal);
    return true;
  }
  bool EvaluateDerivatives(double u, double v, Vec3& point, Vec3& du, Vec3& dv, Vec3& normal) const override {
    // Going through Evaluate first applies the same refusals, so the derivatives are not asked for
    // on a mesh or at a non-finite parameter.
    if (!Evaluate(u, v, point, normal)) return false;
    SurfaceDerivatives(g_, u, v, du, dv);
    return true;
  }
  std::vector<double> GetMeshTriangles() const override { return mesh_; }
  // Finds the parameters of the nearest surface point, then evaluates there, so point, normal, u
  // and v all describe the same spot. When nothing is found the outputs stay as they were.
  bool EvaluateAtPoint(const Vec3& p, Vec3& point, Vec3& normal, double& u, double& v) const override {
    const auto n = NearestOnSurface(g_, p);
    if (!n) return false;
    EvaluateSurface(g_, n->u, n->v, point, normal);
    u = n->u;
    v = n->v;
    return true;
  }
  SurfaceGeometry g_;
  std::vector<double> mesh_;
};

class CurveImpl : public Curve {
 public:
  explicit CurveImpl(CurveGeometry g) : g_(g) {}
  CurveKind GetKind() const override { return g_.kind; }
  CurveGeometry GetGeometry() const override { return g_; }
  Vec3 Evaluate(double t) const override { return EvaluateCurve(g_, t); }
  double GetLength(double t0, double t1) const override { return CurveLength(g_, t0, t1); }
  CurveGeometry g_;
};

class FaceImpl : public Face, public EntityBase {
 public:
  // Keeps its own copy of the face's geometry. body is the number of the body within the part,
  // index the number of the face within that body.
  FaceImpl(std::weak_ptr<PartInstance> inst, int body, int index, const FaceGeom& g)
      : EntityBase(std::move(inst), g.name), body_(body), index_(index), g_(g) {}
  int GetSelectionType() const override { return kSelFace; }
  // Makes a new object at each call, so two results for the same face are not equal as pointers;
  // compare faces instead.
  std::shared_ptr<Surface> GetSurface() const override { return std::make_shared<SurfaceImpl>(g_.surface, g_.mesh); }
  bool IsReversed() const override { return g_.reversed; }
  double GetArea() const override { return g_.area; }
  std::array<double, 4> GetUVBounds() const override { return g_.uv; }
  std::vector<std::shared_ptr<Edge>> GetEdges() const override {
    std::vector<std::shared_ptr<Edge>> out;
    if (auto i = Inst()) {
      // The geometry holds edge numbers counted within the body. With an edge_offset of 12 for
      // this body, its edge 3 is edges[15].
      for (int e : g_.edges) out.push_back(i->edges[i->edge_offset[body_] + e]);
    }
    return out;
  }
  std::shared_ptr<Body> GetBody() const override {
    auto i = Inst();
    return i ? i->bodies[body_] : nullptr;
  }
  bool GetAppearance(Appearance& values) const override;
  int GetTessellation(std::vector<double>& corners, std::vector<double>& normals) const override;
  // Works on the face rather than on its whole surface, unlike SurfaceImpl::EvaluateAtPoint. The
  // output is written only when a point was found.
  bool GetClosestPointOn(const Vec3& p, Vec3& closest) const override {
    const auto n = NearestOnFace(g_, p);
    if (n) closest = n->point;
    return n.has_value();
  }
  bool GetParametersAt(const Vec3& p, double& u, double& v) const override {
    const auto n = NearestOnFace(g_, p);
    if (n) u = n->u, v = n->v;
    return n.has_value();
  }
  int body_, index_;
  FaceGeom g_;
};

class EdgeImpl : public Edge, public EntityBase {
 public:
  EdgeImpl(std::weak_ptr<PartInstance> inst, int body, const EdgeGeom& g)
      : EntityBase(std::move(inst), g.name), body_(body), g_(g) {}
  int GetSelectionType() const override { return kSelEdge; }
  std::shared_ptr<Curve> GetCurve() const override { return std::make_shared<CurveImpl>(g_.curve); }
  std::shared_ptr<Vertex> GetStartVertex() const override { return VertexAt(g_.v0); }
  std::shared_ptr<Vertex> GetEndVertex() const override { return VertexAt(g_.v1); }
  std::array<double, 2> GetParams() const override { return {g_.t0, g_.t1}; }
  // Computed from the curve at the edge's own parameters and not from the vertices, so it also has
  // an answer for an edge without vertices.
  Vec3 GetStartPoint() const override { return EvaluateCurve(g_.curve, g_.t0); }
  Vec3 GetEndPoint() const override { return EvaluateCurve(g_.curve, g_.t1); }
  double GetLength() const override { return CurveImpl(g_.curve).GetLength(g_.t0, g_.t1); }
  // A negative face number means there is no neighbour on that side, so the result may have fewer
  // than two entries. An edge that names the same face on both sides returns it twice.
  std::vector<std::shared_ptr<Face>> GetTwoAdjacentFaces() const override {
    std::vector<std::shared_ptr<Face>> out;
    if (auto i = Inst()) {
      for (int f : {g_.f0, g_.f1}) {
        if (f >= 0) out.push_back(i->faces[i->face_offset[body_] + f]);
      }
    }
    return out;
  }
  bool GetClosestPointOn(const Vec3& p, Vec3& closest, double& t) const override {
    const auto n = NearestOnEdge(g_, p);
    if (n) closest = n->point, t = n->t;
    return n.has_value();
  }
  std::vector<Vec3> GetTessellation() const override;
  // A negative number stands for no vertex and gives null, as does an instance that is gone. Other
  // numbers count within the body and are shifted by its offset.
  std::shared_ptr<Vertex> VertexAt(int v) const {
    auto i = Inst();
    return i && v >= 0 ? i->vertices[i->vertex_offset[body_] + v] : nullptr;
  }
  int body_;
  EdgeGeom g_;
};

class VertexImpl : public Vertex, public EntityBase {
 public:
  VertexImpl(std::weak_ptr<PartInstance> inst, int body, const VertexGeom& g)
      : EntityBase(std::move(inst), g.name), body_(body), g_(g) {}
  int GetSelectionType() const override { return kSelVertex; }
  Vec3 GetPoint() const override { return g_.point; }
  std::vector<std::shared_ptr<Edge>> GetEdges() const override {
    std::vector<std::shared_ptr<Edge>> out;
    if (auto i = Inst()) {
      for (int e : g_.edges) out.push_back(i->edges[i->edge_offset[body_] + e]);
    }
    return out;
  }
  int body_;
  VertexGeom g_;
};

class BodyImpl : public Body, public SelfAware {
 public:
  BodyImpl(std::weak_ptr<PartInstance> inst, int index, std::string name)
      : inst_(std::move(inst)), index_(index), name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  // Cuts this body's share out of a flat list. With offsets {0, 6}, index 1 and a count of 3, it
  // copies elements 6, 7 and 8. The count must come from the geometry of the same body, because
  // the range is not checked here.
  template <class T>
  std::vector<std::shared_ptr<T>> Slice(const std::vector<std::shared_ptr<T>>& all,
                                        const std::vector<int>& offset, size_t count) const {
    return {all.begin() + offset[index_], all.begin() + offset[index_] + static_cast<long>(count)};
  }
  std::vector<std::shared_ptr<Face>> GetFaces() const override {
    auto i = inst_.lock();
    return i ? Slice(i->faces, i->face_offset, i->geoms[index_].faces.size()) : std::vector<std::shared_ptr<Face>>{};
  }
  std::vector<std::shared_ptr<Edge>> GetEdges() const override {
    auto i = inst_.lock();
    return i ? Slice(i->edges, i->edge_offset, i->geoms[index_].edges.size()) : std::vector<std::shared_ptr<Edge>>{};
  }
  std::vector<std::shared_ptr<Vertex>> GetVertices() const override {
    auto i = inst_.lock();
    return i ? Slice(i->vertices, i->vertex_offset, i->geoms[index_].vertices.size())
             : std::vector<std::shared_ptr<Vertex>>{};
  }
  // Gives false, with values untouched, when the body has no appearance of its own, so that a
  // caller can tell this from a real one.
  bool GetAppearance(Appearance& values) const override {
    auto i = inst_.lock();
    if (!i || !i->part || !HasAppearance(i->part->bodies[index_].appearance)) return false;
    values = i->part->bodies[index_].appearance;
    return true;
  }
  std::shared_ptr<Component> GetComponent() const override;
  std::shared_ptr<Body> Copy() const override;
  // A body of the document cannot be moved; take a Copy() and transform that.
  bool ApplyTransform(const std::shared_ptr<MathTransform>&) override { return false; }
  int Operations(int operation, const std::shared_ptr<Body>& tool) const override;
  std::weak_ptr<PartInstance> inst_;
  int index_;
  std::string name_;
};

// A temporary copy of a body: its geometry and where it was moved.
class BodyCopyImpl : public Body {
 public:
  // Carries geometry and a placement but no faces, edges or vertices, so a copy serves for moving
  // and for interference checks, not for walking its topology.
  BodyCopyImpl(std::string name, PlacedBody body) : name_(std::move(name)), body_(std::move(body)) {}
  std::string Name() const override { return name_; }
  std::vector<std::shared_ptr<Face>> GetFaces() const override { return {}; }
  std::vector<std::shared_ptr<Edge>> GetEdges() const override { return {}; }
  std::vector<std::shared_ptr<Vertex>> GetVertices() const override { return {}; }
  bool GetAppearance(Appearance&) const override { return false; }
  std::shared_ptr<Component> GetComponent() const override { return nullptr; }
  // The copy of a copy starts from the placement reached so far, not from the original position.
  std::shared_ptr<Body> Copy() const override { return std::make_shared<BodyCopyImpl>(name_, body_); }
  bool ApplyTransform(const std::shared_ptr<MathTransform>& t) override {
    if (!t) return false;
    // Composed with the placement already there, so successive transforms add up instead of each
    // starting anew. A null transform is refused above and changes nothing.
    body_.placement = ComposePlacements(t->GetArrayData(), body_.placement);
    return true;
  }
  int Operations(int operation, const std::shared_ptr<Body>& tool) const override;
  std::string name_;
  PlacedBody body_;
};

// The geometry of a body of a document (in its component's coordinates) or of a copy.
inline std::optional<PlacedBody> GeometryOfBody(const Body& b) {
  // Both kinds of body are recognised by their class. Another implementation of Body falls through
  // to the empty result, as does a document body whose instance is gone or whose index is out of
  // range.
  if (auto copy = dynamic_cast<const BodyCopyImpl*>(&b)) return copy->body_;
  auto body = dynamic_cast<const BodyImpl*>(&b);
  auto inst = body ? body->inst_.lock() : nullptr;
  if (!inst || body->index_ < 0 || static_cast<size_t>(body->index_) >= inst->geoms.size()) return std::nullopt;
  // The identity means that the position of the body's component is not applied. To compare bodies
  // of two components, copy them and move the copies into common coordinates first.
  return PlacedBody{inst->geoms[body->index_], IdentityPlacement()};
}

// Returns 1 if the bodies interfere, 0 if they do not, and -1 if the question could not be
// answered: another operation, no tool, or a body without geometry. Test for 1 explicitly, since
// -1 also counts as true.
inline int BodyOperation(const Body& body, int operation, const std::shared_ptr<Body>& tool) {
  if (operation != kBodyOperationInterference || !tool) return -1;
  // Exceptions from the geometry code end here and become -1, so callers of Operations see a
  // result code instead.
  try {
    const auto a = GeometryOfBody(body), b = GeometryOfBody(*tool);
    if (!a || !b) return -1;
    return BodiesInterfere(*a, *b) ? 1 : 0;
  } catch (const std::exception&) {
    return -1;
  }
}

// Null when the body's instance no longer exists. The copy starts at the identity, in the
// coordinates of the body's component.
inline std::shared_ptr<Body> BodyImpl::Copy() const {
  auto g = GeometryOfBody(*this);
  return g ? std::make_shared<BodyCopyImpl>(name_, std::move(*g)) : nullptr;
}
inline int BodyImpl::Operations(int operation, const std::shared_ptr<Body>& tool) const {
  return BodyOperation(*this, operation, tool);
}
inline int BodyCopyImpl::Operations(int operation, const std::shared_ptr<Body>& tool) const {
  return BodyOperation(*this, operation, tool);
}

inline bool FaceImpl::GetAppearance(Appearance& values) const {
  auto i = Inst();
  if (!i || !i->part) return false;
  // Face appearances are stored by face name, and the first entry with this name wins. There is no
  // fall back to the body's appearance: false tells the caller to look there itself.
  for (const auto& [name, a] : i->part->bodies[body_].face_appearances) {
    if (name == name_) {
      values = a;
      return true;
    }
  }
  return false;
}

class RefPlaneImpl : public RefPlane, public EntityBase {
 public:
  RefPlaneImpl(std::weak_ptr<PartInstance> inst, const PlaneDef& d) : EntityBase(std::move(inst), d.name), d_(d) {}
  int GetSelectionType() const override { return kSelRefPlane; }
  void GetTransform(Vec3& t, Vec3& d, Vec3& n) const override {
    d = d_.x_dir;
    n = d_.normal;
    // The rows of M are the plane's x direction, its y direction (normal cross x) and its normal.
    // They must be perpendicular unit vectors, since the origin can be recovered only if the
    // transpose of M is its inverse.
    const Vec3 rows[3] = {d, Cross(n, d), n};
    // T = -M^T origin: the origin comes back as -(M T).
    t = {0, 0, 0};
    // Takes away origin[r] times row r, which builds -M^T origin. For x (0, 1, 0), normal (0, 0,
    // 1) and origin (2, 0, 0), the first row gives t = (0, -2, 0); M t is then (-2, 0, 0), and its
    // negative is the origin again.
    for (int r = 0; r < 3; ++r) t = Sub(t, Mul(rows[r], d_.origin[r]));
  }
  PlaneDef d_;
};

class RefAxisImpl : public RefAxis, public EntityBase {
 public:
  RefAxisImpl(std::weak_ptr<PartInstance> inst, const AxisDef& d) : EntityBase(std::move(inst), d.name), d_(d) {}
  int GetSelectionType() const override { return kSelRefAxis; }
  void GetPoints(Vec3& a, Vec3& b) const override {
    a = d_.start;
    b = d_.end;
  }
  AxisDef d_;
};

// Declared early because segments and points refer back to their sketch.
class SketchImpl;

class SketchSegmentImpl : public SketchSegment, public EntityBase {
 public:
  // Exactly one of line and arc must be given: without a line, the arc is read unconditionally.
  // Both are read only during construction, so the pointers need not stay valid afterwards.
  SketchSegmentImpl(std::weak_ptr<PartInstance> inst, std::string name, std::weak_ptr<SketchImpl> sketch, int sketch_no,
                    const SketchLineDef* line, const SketchArcDef* arc)
      : EntityBase(std::move(inst), std::move(name)), sketch_(std::move(sketch)), sketch_no_(sketch_no) {
    if (line) {
      type_ = kSegLine;
      id_ = line->id;
      // Sketch coordinates, with z set to 0. To get model coordinates, apply the inverse of the
      // sketch's GetModelToSketchTransform.
      start_ = {line->start[0], line->start[1], 0};
      end_ = {line->end[0], line->end[1], 0};
    } else {
      type_ = kSegArc;
      id_ = arc->id;
      start_ = {arc->start[0], arc->start[1], 0};
      end_ = {arc->end[0], arc->end[1], 0};
      centre_ = {arc->centre[0], arc->centre[1], 0};
      // The normal gives the sense of the arc: +z for counter-clockwise and -z for clockwise.
      normal_ = {0, 0, arc->clockwise ? -1.0 : 1.0};
      full_ = arc->full;
    }
  }
  int GetSelectionType() const override { return kSelSketchSegment; }
  int GetSegmentType() const override { return type_; }
  std::shared_ptr<Sketch> GetSketch() const override;
  // The sketch's number in its instance, counted from 1, and then the id within the sketch. The
  // pair is unique in an instance only as far as the ids are unique within the sketch.
  std::array<int, 2> GetID() const override { return {sketch_no_, id_}; }
  Vec3 GetStartPoint() const override { return start_; }
  Vec3 GetEndPoint() const override { return end_; }
  Vec3 GetCenterPoint() const override { return centre_; }
  Vec3 GetNormal() const override { return normal_; }
  bool IsCircle() const override { return full_; }
  // Weak because the sketch owns its segments; GetSketch gives null once the sketch is gone.
  std::weak_ptr<SketchImpl> sketch_;
  int sketch_no_, id_ = 0, type_ = kSegLine;
  // For a line the centre and the normal stay zero, so check the segment type before using them.
  Vec3 start_{}, end_{}, centre_{}, normal_{};
  bool full_ = false;
};

class SketchPointImpl : public SketchPoint, public EntityBase {
 public:
  SketchPointImpl(std::weak_ptr<PartInstance> inst, std::string name, std::weak_ptr<SketchImpl> sketch, int sketch_no,
                  const SketchPointDef& d)
      : EntityBase(std::move(inst), std::move(name)), sketch_(std::move(sketch)), sketch_no_(sketch_no), d_(d) {}
  int GetSelectionType() const override { return kSelSketchPoint; }
  std::shared_ptr<Sketch> GetSketch() const override;
  std::array<int, 2> GetID() const override { return {sketch_no_, d_.id}; }
  Vec3 GetPoint() const override { return {d_.at[0], d_.at[1], 0}; }
  std::weak_ptr<SketchImpl> sketch_;
  int sketch_no_;
  SketchPointDef d_;
};

class SketchImpl : public Sketch, public EntityBase {
 public:
  SketchImpl(std::weak_ptr<PartInstance> inst, const SketchDef& d) : EntityBase(std::move(inst), d.name), d_(d) {}
  int GetSelectionType() const override { return kSelSketch; }
  std::string Name() const override { return d_.name; }
  Placement GetModelToSketchTransform() const override {
    // The stored frame places the sketch in the model, so the opposite direction needs its
    // inverse.
    return *InvertPlacement(PlacementFromFrame(d_.origin, d_.x_dir, d_.y_dir));
  }
  std::vector<std::shared_ptr<SketchSegment>> GetSegments() const override { return segments_; }
  std::vector<std::shared_ptr<SketchPoint>> GetPoints() const override { return points_; }
  std::vector<double> GetLines() const override {
    std::vector<double> out;
    for (const auto& l : d_.lines) {
      // Seven numbers for each line, so line k starts at 7 * k: its start point is at 7 * k + 1 to
      // 7 * k + 3 and its end point at 7 * k + 4 to 7 * k + 6. Arcs are not in this list.
      out.insert(out.end(), {0.0, l.start[0], l.start[1], 0.0, l.end[0], l.end[1], 0.0});
    }
    return out;
  }
  SketchDef d_;
  // Lines first, then arcs, in the order of the definition.
  std::vector<std::shared_ptr<SketchSegment>> segments_;
  std::vector<std::shared_ptr<SketchPoint>> points_;
};

// Defined here and not in the class because turning a SketchImpl pointer into a Sketch pointer
// needs the complete type.
inline std::shared_ptr<Sketch> SketchSegmentImpl::GetSketch() const { return sketch_.lock(); }
inline std::shared_ptr<Sketch> SketchPointImpl::GetSketch() const { return sketch_.lock(); }

// Builds every entity object of one instance, once.
inline std::shared_ptr<PartInstance> BuildInstance(std::weak_ptr<DocImpl> doc, std::weak_ptr<CompImpl> comp,
                                            const PartDef* part, const ReferenceDefs* refs) {
  auto inst = std::make_shared<PartInstance>();
  inst->doc = std::move(doc);
  inst->comp = std::move(comp);
  inst->part = part;
  inst->refs = refs;
  // Handed to the entities as their way back to the instance. They must not use it before the
  // build ends, since the lists are still being filled.
  std::weak_ptr<PartInstance> w = inst;
  if (part) {
    for (size_t b = 0; b < part->bodies.size(); ++b) {
      inst->geoms.push_back(*GenerateBody(part->bodies[b], nullptr));
      // The reference is valid for this pass only: the next push_back on geoms may move the
      // elements.
      const BodyGeom& g = inst->geoms.back();
      const int bi = static_cast<int>(b);
      // The offsets are taken before this body's entities are appended, so they equal the number
      // contributed by earlier bodies: 0 for the first, and 6 for the second if the first has 6
      // faces.
      inst->face_offset.push_back(static_cast<int>(inst->faces.size()));
      inst->edge_offset.push_back(static_cast<int>(inst->edges.size()));
      inst->vertex_offset.push_back(static_cast<int>(inst->vertices.size()));
      inst->bodies.push_back(Make<BodyImpl>(w, bi, part->bodies[b].name));
      for (size_t f = 0; f < g.faces.size(); ++f) {
        auto face = Make<FaceImpl>(w, bi, static_cast<int>(f), g.faces[f]);
        inst->faces.push_back(face);
        // emplace does not replace an existing entry. Bodies are registered before planes, axes
        // and sketches, so a face, edge or vertex wins over reference geometry of the same name.
        inst->by_name.emplace(g.faces[f].name, face);
      }
      for (const EdgeGeom& e : g.edges) {
        auto edge = Make<EdgeImpl>(w, bi, e);
        inst->edges.push_back(edge);
        inst->by_name.emplace(e.name, edge);
      }
      for (const VertexGeom& v : g.vertices) {
        auto vertex = Make<VertexImpl>(w, bi, v);
        inst->vertices.push_back(vertex);
        inst->by_name.emplace(v.name, vertex);
      }
    }
  }
  // refs must not be null, whereas part may be: an assembly has reference geometry but no bodies.
  for (const PlaneDef& d : refs->planes) {
    auto p = Make<RefPlaneImpl>(w, d);
    inst->by_name.emplace(d.name, p);
    inst->features.push_back(Make<RefFeatureImpl>(d.name, kFeatureRefPlane, p, inst->doc));
  }
  for (const AxisDef& d : refs->axes) {
    auto a = Make<RefAxisImpl>(w, d);
    inst->by_name.emplace(d.name, a);
    inst->features.push_back(Make<RefFeatureImpl>(d.name, kFeatureRefAxis, a, inst->doc));
  }
  // Counts from 1 in definition order and becomes the first half of the ids of segments and
  // points, so reordering the sketches changes those ids.
  int sketch_no = 0;
  for (const SketchDef& d : refs->sketches) {
    ++sketch_no;
    auto s = Make<SketchImpl>(w, d);
    std::weak_ptr<SketchImpl> ws = s;
    for (const auto& l : d.lines) {
      // Segments and points are named after their sketch and id: id 3 of a sketch S becomes "S/3".
      // Lines, arcs and points share these names, so an id used twice in a sketch is found by name
      // only for the first.
      auto seg = Make<SketchSegmentImpl>(w, d.name + "/" + std::to_string(l.id), ws, sketch_no, &l, nullptr);
      s->segments_.push_back(seg);
      inst->by_name.emplace(seg->name_, seg);
    }
    for (const auto& a : d.arcs) {
      auto seg = Make<SketchSegmentImpl>(w, d.name + "/" + std::to_string(a.id), ws, sketch_no, nullptr, &a);
      s->segments_.push_back(seg);
      inst->by_name.emplace(seg->name_, seg);
    }
    for (const auto& q : d.points) {
      auto pt = Make<SketchPointImpl>(w, d.name + "/" + std::to_string(q.id), ws, sketch_no, q);
      s->points_.push_back(pt);
      inst->by_name.emplace(pt->name_, pt);
    }
    inst->by_name.emplace(d.name, s);
    inst->features.push_back(Make<RefFeatureImpl>(d.name, kFeatureSketch, s, inst->doc));
  }
  if (part) {
    for (size_t b = 0; b < part->bodies.size(); ++b) {
      // Body features come after those of planes, axes and sketches and have no specific object.
      // They are plain FeatureImpl objects, so they do not answer as entities.
      inst->features.push_back(Make<FeatureImpl>(part->bodies[b].name, kFeatureBody, nullptr, inst->doc));
    }
  }
  for (const auto& f : inst->features) {
    if (f->specific_) inst->features_entities.push_back(std::dynamic_pointer_cast<Entity>(f->specific_));
  }
  return inst;
}

// ---- mass ------------------------------------------------------------------------------

struct MassRecord {
  double mass = 0, volume = 0, area = 0;
  Vec3 centre{};
  // The off-diagonal elements are the products of inertia with a minus sign, as BodyMass computes
  // them; given inertia values are copied unchanged and so must follow the same sign.
  double tensor[3][3] = {};  // about the centre
};

// Declared ahead because PartMass uses it before its definition.
MassRecord CombineMass(const std::vector<MassRecord>& parts);

// Mass properties of a body read from a file: its exact integrals times the density.
inline MassRecord ExactBodyMass(const BodyGeom& g, double density) {
  // The caller must have checked that exact_mass is set, as BodyMass does.
  const UnitMass& u = *g.exact_mass;
  MassRecord m;
  m.volume = u.volume;
  m.mass = density * u.volume;
  for (const FaceGeom& f : g.faces) m.area += f.area;
  m.centre = u.centre;
  const auto& i = u.inertia;
  // The six values come in the order xx, yy, zz, xy, xz, yz and are spread into a symmetric
  // matrix. They are for unit density, hence the factor below.
  const double t[3][3] = {{i[0], i[3], i[4]}, {i[3], i[1], i[5]}, {i[4], i[5], i[2]}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.tensor[r][c] = density * t[r][c];
  }
  return m;
}

// Segments a turn of the fine mesh that mass integrals run over: the volume of a round
// hole is then within 3e-5 of its own.
constexpr int kMassSegments = 512;

// Mass properties of one body of uniform density. The mass comes from the generator's
// closed-form volume; centre and inertia from the divergence theorem over a fine closed
// mesh of the body (each triangle with the origin spans a signed tetrahedron).
inline MassRecord BodyMass(const BodyGeom& g, double density) {
  if (g.exact_mass) return ExactBodyMass(g, density);
  double vol = 0;
  Vec3 first{};
  double second[3][3] = {};
  std::vector<double> corners, normals;
  for (const FaceGeom& f : g.faces) {
    corners.clear();
    normals.clear();
    TessellateFace(f, kMassSegments, corners, normals);
    // Nine numbers make one triangle. The condition stops before an incomplete last one.
    for (size_t t = 0; t + 8 < corners.size(); t += 9) {
      const Vec3 a{corners[t], corners[t + 1], corners[t + 2]}, b{corners[t + 3], corners[t + 4], corners[t + 5]},
          c{corners[t + 6], corners[t + 7], corners[t + 8]};
      // Signed volume of the tetrahedron from the origin to the triangle. Triangles facing away
      // from the origin add and those facing towards it subtract, so the parts outside the body
      // cancel. For (1, 0, 0), (0, 1, 0), (0, 0, 1) it is 1/6. The mesh must be closed and evenly
      // oriented for the sum to hold.
      const double v = Dot(a, Cross(b, c)) / 6;
      const Vec3 sum = Add(Add(a, b), c);
      vol += v;
      // The centroid of such a tetrahedron is the sum of its corners over 4, the fourth corner
      // being the origin.
      first = Add(first, Mul(sum, v / 4));
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          // Exact integral of x_i * x_j over the tetrahedron. For the one with corners on the unit
          // axes, the xx term is (1/6) / 20 * (1 + 1) = 1/60.
          second[i][j] += v / 20 * (a[i] * a[j] + b[i] * b[j] + c[i] * c[j] + sum[i] * sum[j]);
        }
      }
    }
  }
  MassRecord m;
  // The closed-form volume is preferred to that of the mesh, which is slightly off on curved
  // faces; the mesh serves when no positive volume was given.
  m.volume = g.volume > 0 ? g.volume : std::fabs(vol);
  for (const FaceGeom& f : g.faces) m.area += f.area;
  m.mass = density * m.volume;
  // Without mesh volume there is nothing to divide by: centre and tensor stay zero. Written as a
  // negation so that NaN ends here too.
  if (!(std::fabs(vol) > 0)) return m;
  // Divides by the signed mesh volume and not by m.volume. If the mesh is oriented inside out,
  // both integrals and vol are negative and the signs cancel.
  m.centre = Mul(first, 1 / vol);
  double cov[3][3];  // second moments about the centre, per unit volume
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) cov[i][j] = second[i][j] / vol - m.centre[i] * m.centre[j];
  }
  const double trace = cov[0][0] + cov[1][1] + cov[2][2];
  for (int i = 0; i < 3; ++i) {
    // Turns second moments into inertia: the trace on the diagonal minus the moments, times the
    // mass. For a unit cube each second moment is 1/12 and the trace 1/4, so a diagonal element is
    // mass / 6.
    for (int j = 0; j < 3; ++j) m.tensor[i][j] = m.mass * ((i == j ? trace : 0) - cov[i][j]);
  }
  return m;
}

// Works only for an instance with a part. A configuration name that is not found leaves the part's
// own values in force; if several match, the last one to give a value decides.
inline MassRecord PartMass(const PartInstance& inst, const std::string& config) {
  MassRecord m;
  const PartDef& part = *inst.part;
  MassDef def = part.mass;
  double density = part.density;
  for (const auto& c : part.configurations) {
    if (c.name != config) continue;
    // Mass and density are overridden separately, so a configuration may change one and inherit
    // the other.
    if (c.mass.given) def = c.mass;
    if (c.density > 0) density = c.density;
  }
  // Without a given mass the bodies are computed one by one with the density and then combined.
  if (!def.given) {
    std::vector<MassRecord> bodies;
    for (const BodyGeom& g : inst.geoms) bodies.push_back(BodyMass(g, density));
    return CombineMass(bodies);
  }
  // With a given mass, the density plays no part: volume and area still come from the geometry,
  // and mass, centre and inertia from the definition.
  for (const BodyGeom& g : inst.geoms) {
    m.volume += g.volume;
    for (const FaceGeom& f : g.faces) m.area += f.area;
  }
  if (def.given) {
    m.mass = def.mass;
    m.centre = def.centre;
    const auto& i = def.inertia;
    const double t[3][3] = {{i[0], i[3], i[4]}, {i[3], i[1], i[5]}, {i[4], i[5], i[2]}};
    std::memcpy(m.tensor, t, sizeof t);
  }
  return m;
}

// The record moved by a placement: centre mapped, tensor turned.
inline MassRecord PlaceMass(const MassRecord& in, const Placement& p) {
  // Mass, volume and area are carried over unchanged, which holds for turning and moving but not
  // for scaling.
  MassRecord m = in;
  m.centre = TransformPoint(p, in.centre);
  double r[3][3];
  for (int i = 0; i < 3; ++i) {
    // The placement stores its rotation column by column: p[0] to p[2] are the first column of r.
    for (int j = 0; j < 3; ++j) r[i][j] = p[3 * j + i];
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int a = 0; a < 3; ++a) {
        // This is R * I * R^T. A quarter turn about z, for example, swaps the xx and yy elements.
        // The result goes to m while in is read, so elements already written do not disturb the
        // rest.
        for (int b = 0; b < 3; ++b) s += r[i][a] * in.tensor[a][b] * r[j][b];
      }
      m.tensor[i][j] = s;
    }
  }
  return m;
}

inline MassRecord CombineMass(const std::vector<MassRecord>& parts) {
  MassRecord m;
  for (const auto& p : parts) {
    m.mass += p.mass;
    m.volume += p.volume;
    m.area += p.area;
    m.centre = Add(m.centre, Mul(p.centre, p.mass));
  }
  // The sum so far is weighted by mass. Records without mass leave it at zero, and so the centre
  // stays at the origin.
  if (m.mass > 0) m.centre = Mul(m.centre, 1.0 / m.mass);
  // A second pass, because the shift of each tensor needs the final common centre.
  for (const auto& p : parts) {
    const Vec3 d = Sub(p.centre, m.centre);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // Parallel axis theorem. Two records of mass 1 at x = -1 and x = 1 have their centre at 0;
        // each adds 0 to xx and 1 to yy and zz, so the pair gains 2 on those two.
        m.tensor[i][j] += p.tensor[i][j] + p.mass * ((i == j ? Dot(d, d) : 0) - d[i] * d[j]);
      }
    }
  }
  return m;
}

// Eigenvectors of a symmetric 3x3 matrix by Jacobi rotations, as columns of v, sorted by
// ascending eigenvalue.
inline void Eigenvectors(const double a_in[3][3], double v[3][3]) {
  double a[3][3];
  std::memcpy(a, a_in, sizeof a);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) v[i][j] = i == j;
  }
  // Each rotation clears one off-diagonal element but may refill others, so sweeps repeat until
  // all are practically zero. The limit ends the loop even for input such as NaN that never
  // settles.
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    if (off < 1e-300) break;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        // Skips an element that is already zero, since the next line divides by it.
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        // Takes the smaller of the two possible tangents, which keeps the turn within 45 degrees.
        // For equal diagonal elements 2 and 2 with 1 beside them, theta is 0, t is 1, and the
        // diagonal becomes 1 and 3.
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        // First the columns, then the rows below: together they apply the rotation from both
        // sides, which keeps the matrix symmetric and its eigenvalues unchanged.
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        // Gathers the rotations, applied to the columns only, so the columns of v end up as the
        // eigenvectors.
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  for (int i = 0; i < 2; ++i) {  // selection sort, columns swapped with their values
    int low = i;
    for (int j = i + 1; j < 3; ++j) {
      if (a[j][j] < a[low][low]) low = j;
    }
    if (low == i) continue;
    // Only the diagonal is swapped, as the rest of a is no longer used. Swapping two columns of v
    // also reverses their handedness, and the sign of an eigenvector is arbitrary.
    std::swap(a[i][i], a[low][low]);
    for (int k = 0; k < 3; ++k) std::swap(v[k][i], v[k][low]);
  }
}

class MassPropertyImpl : public MassProperty {
 public:
  // base_ stays as it was given; m_ is the same record in the coordinate system chosen last.
  explicit MassPropertyImpl(MassRecord m) : base_(m), m_(m) {}
  bool SetCoordinateSystem(const std::shared_ptr<MathTransform>& t) override {
    // The inverse expresses the record in the given system: with its origin at (10, 0, 0) and
    // unturned axes, a centre at (12, 0, 0) reads (2, 0, 0). A null transform or one without an
    // inverse gives false and keeps the previous system.
    const auto inv = t ? InvertPlacement(t->GetArrayData()) : std::nullopt;
    if (!inv) return false;
    // Starts from base_, so a second call replaces the first system instead of adding to it.
    m_ = PlaceMass(base_, *inv);
    return true;
  }
  double GetMass() const override { return m_.mass; }
  double GetVolume() const override { return m_.volume; }
  double GetSurfaceArea() const override { return m_.area; }
  Vec3 GetCenterOfMass() const override { return m_.centre; }
  std::array<double, 6> GetMomentOfInertia() const override {
    // Order xx, yy, zz, xy, xz, yz, the same as the inertia values of a mass definition.
    return {m_.tensor[0][0], m_.tensor[1][1], m_.tensor[2][2], m_.tensor[0][1], m_.tensor[0][2], m_.tensor[1][2]};
  }
  std::array<double, 9> GetPrincipalAxes() const override {
    double v[3][3];
    Eigenvectors(m_.tensor, v);
    std::array<double, 9> out{};
    for (int axis = 0; axis < 3; ++axis) {
      // The eigenvectors are columns of v but are returned one after another: axis n takes
      // elements 3 * n to 3 * n + 2, with the smallest principal moment first.
      for (int k = 0; k < 3; ++k) out[3 * axis + k] = v[k][axis];
    }
    return out;
  }
  MassRecord base_, m_;
};

// ---- attributes ------------------------------------------------------------------------

class AttributeParameterImpl : public AttributeParameter {
 public:
  AttributeParameterImpl(std::string name, double value) : name_(std::move(name)), value_(value) {}
  std::string Name() const override { return name_; }
  double GetDoubleValue() const override { return value_; }
  bool SetDoubleValue(double value) override {
    // NaN and infinities are refused and the old value stays.
    if (!std::isfinite(value)) return false;
    value_ = value;
    return true;
  }
  std::string name_;
  double value_;
};

class AttributeImpl : public Attribute, public SelfAware {
 public:
  std::string Name() const override { return name_; }
  std::string DefinitionName() const override { return definition_; }
  std::shared_ptr<Entity> GetEntity() const override { return entity_.lock(); }
  std::shared_ptr<AttributeParameter> GetParameter(const std::string& name) const override {
    for (const auto& p : params_) {
      if (p->Name() == name) return p;
    }
    return nullptr;
  }
  std::shared_ptr<Feature> GetFeature() const override { return feature_.lock(); }
  std::string name_, definition_;
  // Weak, so an attribute does not keep its entity alive; GetEntity gives null afterwards.
  std::weak_ptr<Entity> entity_;
  std::vector<std::shared_ptr<AttributeParameterImpl>> params_;
  std::weak_ptr<Feature> feature_;
};

// ---- streams ---------------------------------------------------------------------------

class StreamImpl : public Stream {
 public:
  // The bytes are shared, so streams over the same vector see each other's writes, while each has
  // its own position. The data pointer must not be null.
  StreamImpl(std::shared_ptr<std::vector<std::uint8_t>> data, bool writable)
      : data_(std::move(data)), writable_(writable) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    if (!buffer || pos_ >= data_->size()) return 0;
    // Near the end the read is shortened: 10 bytes with the position at 8 give 2 for a count of 5.
    // At the end the result is 0.
    const std::size_t n = std::min<std::size_t>(count, data_->size() - pos_);
    std::memcpy(buffer, data_->data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Write(const void* data, std::size_t count) override {
    // A null pointer is accepted with a count of 0, which writes nothing but succeeds.
    if (!writable_ || (!data && count)) return false;
    try {
      // Grows before anything is copied, so a failed resize leaves position and content as they
      // were. With 10 bytes, position 8 and a count of 5, the size becomes 13. Writing within the
      // data overwrites and does not shorten it.
      if (pos_ + count > data_->size()) data_->resize(pos_ + count);
    } catch (const std::exception&) {
      return false;
    }
    // Skipped for a count of 0, because memcpy must not be given a null pointer even then.
    if (count) std::memcpy(data_->data() + pos_, data, count);
    pos_ += count;
    return true;
  }
  bool Seek(std::uint64_t position) override {
    // The end itself is allowed, so that a write there appends; positions beyond it are refused.
    if (position > data_->size()) return false;
    pos_ = position;
    return true;
  }
  std::uint64_t GetPosition() const override { return pos_; }
  std::uint64_t GetSize() const override { return data_->size(); }
  std::shared_ptr<std::vector<std::uint8_t>> data_;
  bool writable_;
  std::uint64_t pos_ = 0;
};

// ---- selection -------------------------------------------------------------------------

struct Selected {
  // The selection keeps the object alive, but not the component it was selected in.
  std::shared_ptr<Object> object;
  int type;
  int mark;
  std::weak_ptr<Component> component;
};

class SelectionMgrImpl : public SelectionMgr {
 public:
  int GetSelectedObjectCount() const override { return static_cast<int>(items_.size()); }
  // Indices start at 0. The pointer goes into items_ and is valid only until the selection
  // changes.
  const Selected* At(int i) const { return i >= 0 && i < static_cast<int>(items_.size()) ? &items_[i] : nullptr; }
  std::shared_ptr<Object> GetSelectedObject(int i) const override { return At(i) ? At(i)->object : nullptr; }
  int GetSelectedObjectType(int i) const override { return At(i) ? At(i)->type : 0; }
  int GetSelectedObjectMark(int i) const override { return At(i) ? At(i)->mark : 0; }
  std::shared_ptr<Component> GetSelectedObjectsComponent(int i) const override {
    return At(i) ? At(i)->component.lock() : nullptr;
  }
  void Add(std::shared_ptr<Object> object, int type, int mark, std::shared_ptr<Component> comp, bool append) {
    if (!append) items_.clear();
    for (const auto& s : items_) {
      // An object already selected is kept as it is: appending it again does not change its mark,
      // type or component. Objects are compared as pointers. Without append the list has just been
      // cleared, so nothing matches.
      if (s.object == object) return;
    }
    items_.push_back(Selected{std::move(object), type, mark, comp});
  }
  std::vector<Selected> items_;
};

// ---- mates -----------------------------------------------------------------------------

class MateEntityImpl : public MateEntity {
 public:
  std::shared_ptr<Component> GetComponent() const override { return comp_.lock(); }
  std::shared_ptr<Entity> GetReferenceEntity() const override { return entity_.lock(); }
  int GetReferenceType() const override;
  std::vector<double> GetParameters() const override;
  // Both pointers are weak, so a mate does not keep its component or entity alive and their
  // getters may return null.
  std::weak_ptr<Component> comp_;
  std::weak_ptr<Entity> entity_;
};

class MateImpl : public Mate, public SelfAware {
 public:
  int GetType() const override { return def_.type; }
  int GetEntityCount() const override { return static_cast<int>(entities_.size()); }
  std::shared_ptr<MateEntity> GetEntity(int index) const override {
    return index >= 0 && index < GetEntityCount() ? entities_[index] : nullptr;
  }
  double GetValue(int index) const override {
    // An index out of range gives 0.0, which may also be a real value; use GetValueCount to tell
    // them apart.
    return index >= 0 && index < static_cast<int>(def_.values.size()) ? def_.values[index] : 0.0;
  }
  int GetValueCount() const override { return static_cast<int>(def_.values.size()); }
  bool HasFlag() const override { return def_.flag.has_value(); }
  // A flag that was not given reads as false; HasFlag tells whether it was.
  bool GetFlag() const override { return def_.flag.value_or(false); }
  // A mate counts as suppressed by its own definition or through any suppressed component it
  // refers to. An entity without a component, or whose component is gone, does not suppress it.
  bool IsSuppressed() const {
    if (def_.suppressed) return true;
    for (const auto& e : entities_) {
      auto c = e->comp_.lock();
      if (c && c->IsSuppressed()) return true;
    }
    return false;
  }
  MateDef def_;
  std::vector<std::shared_ptr<MateEntityImpl>> entities_;
  std::weak_ptr<FeatureImpl> feature_;
};

// The type names do not follow the constants throughout: distance and angle end in "Dim", and the
// cam follower is called "MateCamTangent". A type not listed becomes plain "Mate". The strings are
// literals, so the pointers stay valid.
inline const char* MateFeatureType(int type) {
  switch (type) {
    case kMateCoincident: return "MateCoincident";
    case kMateConcentric: return "MateConcentric";
    case kMatePerpendicular: return "MatePerpendicular";
    case kMateParallel: return "MateParallel";
    case kMateTangent: return "MateTangent";
    case kMateDistance: return "MateDistanceDim";
    case kMateAngle: return "MateAngleDim";
    case kMateCamFollower: return "MateCamTangent";
    case kMateGear: return "MateGear";
    case kMateRackPinion: return "MateRackPinion";
    case kMateScrew: return "MateScrew";
    case kMateHinge: return "MateHinge";
    default: return "Mate";
  }
}

}  // namespace tvk::cad::memory_detail
