// The in-memory CAD model: application, documents, components, features, mates, entities,
// attributes, selection and streams, built from an assembly file's definition.
#include "platform/cad/memory_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/cad/generators.h"
#include "platform/cad/interference.h"
#include "platform/cad/mate_check.h"
#include "platform/cad/math.h"
#include "platform/cad/nearest.h"
#include "platform/cad/tessellation.h"

namespace tvk::cad {
namespace {

constexpr double kPi = 3.14159265358979323846;

class DocImpl;
class CompImpl;
class PartInstance;

// What every in-memory object keeps: a weak pointer to itself, so that it can hand itself
// to the selection and to attributes.
class SelfAware {
 public:
  template <class T>
  std::shared_ptr<T> Self() const {
    return std::dynamic_pointer_cast<T>(self_.lock());
  }
  std::weak_ptr<Object> self_;
};

template <class T, class... A>
std::shared_ptr<T> Make(A&&... args) {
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
  std::weak_ptr<DocImpl> doc;
  std::weak_ptr<CompImpl> comp;
  const PartDef* part = nullptr;  // null for an assembly's reference geometry
  const ReferenceDefs* refs = nullptr;
  std::vector<BodyGeom> geoms;
  std::vector<std::shared_ptr<Body>> bodies;
  std::vector<std::shared_ptr<Face>> faces;
  std::vector<std::shared_ptr<Edge>> edges;
  std::vector<std::shared_ptr<Vertex>> vertices;
  std::vector<std::shared_ptr<Entity>> features_entities;  // planes, axes, sketches
  std::vector<std::shared_ptr<FeatureImpl>> features;
  std::map<std::string, std::shared_ptr<Entity>> by_name;
  std::vector<int> face_offset, edge_offset, vertex_offset;

  std::shared_ptr<Entity> Find(const std::string& name) const {
    auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
  }
};

class EntityBase : public virtual Entity, public SelfAware {
 public:
  EntityBase(std::weak_ptr<PartInstance> inst, std::string name) : inst_(std::move(inst)), name_(std::move(name)) {}
  std::shared_ptr<Component> GetComponent() const override;
  std::string ModelName() const override { return name_; }
  std::shared_ptr<Attribute> FindAttribute(const std::shared_ptr<AttributeDef>& def, int instance) const override;
  bool Select(bool append, int mark) override;

  std::shared_ptr<PartInstance> Inst() const { return inst_.lock(); }
  std::shared_ptr<DocImpl> Doc() const {
    auto i = Inst();
    return i ? i->doc.lock() : nullptr;
  }
  std::weak_ptr<PartInstance> inst_;
  std::string name_;
};

class SurfaceImpl : public Surface {
 public:
  explicit SurfaceImpl(SurfaceGeometry g, std::vector<double> mesh) : g_(g), mesh_(std::move(mesh)) {}
  SurfaceKind GetKind() const override { return g_.kind; }
  SurfaceGeometry GetGeometry() const override { return g_; }
  bool Evaluate(double u, double v, Vec3& point, Vec3& normal) const override {
    if (g_.kind == SurfaceKind::kMesh || !std::isfinite(u) || !std::isfinite(v)) return false;
    EvaluateSurface(g_, u, v, point, normal);
    return true;
  }
  bool EvaluateDerivatives(double u, double v, Vec3& point, Vec3& du, Vec3& dv, Vec3& normal) const override {
    if (!Evaluate(u, v, point, normal)) return false;
    SurfaceDerivatives(g_, u, v, du, dv);
    return true;
  }
  std::vector<double> GetMeshTriangles() const override { return mesh_; }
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
  double GetLength(double t0, double t1) const override {
    return std::fabs(t1 - t0) * (g_.kind == CurveKind::kLine ? 1.0 : g_.radius);
  }
  CurveGeometry g_;
};

class FaceImpl : public Face, public EntityBase {
 public:
  FaceImpl(std::weak_ptr<PartInstance> inst, int body, int index, const FaceGeom& g)
      : EntityBase(std::move(inst), g.name), body_(body), index_(index), g_(g) {}
  int GetSelectionType() const override { return kSelFace; }
  std::shared_ptr<Surface> GetSurface() const override { return std::make_shared<SurfaceImpl>(g_.surface, g_.mesh); }
  bool IsReversed() const override { return g_.reversed; }
  double GetArea() const override { return g_.area; }
  std::array<double, 4> GetUVBounds() const override { return g_.uv; }
  std::vector<std::shared_ptr<Edge>> GetEdges() const override {
    std::vector<std::shared_ptr<Edge>> out;
    if (auto i = Inst()) {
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
  Vec3 GetStartPoint() const override { return EvaluateCurve(g_.curve, g_.t0); }
  Vec3 GetEndPoint() const override { return EvaluateCurve(g_.curve, g_.t1); }
  double GetLength() const override { return CurveImpl(g_.curve).GetLength(g_.t0, g_.t1); }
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
  bool GetAppearance(Appearance& values) const override {
    auto i = inst_.lock();
    if (!i || !i->part || !HasAppearance(i->part->bodies[index_].appearance)) return false;
    values = i->part->bodies[index_].appearance;
    return true;
  }
  std::shared_ptr<Component> GetComponent() const override;
  std::shared_ptr<Body> Copy() const override;
  bool ApplyTransform(const std::shared_ptr<MathTransform>&) override { return false; }
  int Operations(int operation, const std::shared_ptr<Body>& tool) const override;
  std::weak_ptr<PartInstance> inst_;
  int index_;
  std::string name_;
};

// A temporary copy of a body: its geometry and where it was moved.
class BodyCopyImpl : public Body {
 public:
  BodyCopyImpl(std::string name, PlacedBody body) : name_(std::move(name)), body_(std::move(body)) {}
  std::string Name() const override { return name_; }
  std::vector<std::shared_ptr<Face>> GetFaces() const override { return {}; }
  std::vector<std::shared_ptr<Edge>> GetEdges() const override { return {}; }
  std::vector<std::shared_ptr<Vertex>> GetVertices() const override { return {}; }
  bool GetAppearance(Appearance&) const override { return false; }
  std::shared_ptr<Component> GetComponent() const override { return nullptr; }
  std::shared_ptr<Body> Copy() const override { return std::make_shared<BodyCopyImpl>(name_, body_); }
  bool ApplyTransform(const std::shared_ptr<MathTransform>& t) override {
    if (!t) return false;
    body_.placement = ComposePlacements(t->GetArrayData(), body_.placement);
    return true;
  }
  int Operations(int operation, const std::shared_ptr<Body>& tool) const override;
  std::string name_;
  PlacedBody body_;
};

// The geometry of a body of a document (in its component's coordinates) or of a copy.
std::optional<PlacedBody> GeometryOfBody(const Body& b) {
  if (auto copy = dynamic_cast<const BodyCopyImpl*>(&b)) return copy->body_;
  auto body = dynamic_cast<const BodyImpl*>(&b);
  auto inst = body ? body->inst_.lock() : nullptr;
  if (!inst || body->index_ < 0 || static_cast<size_t>(body->index_) >= inst->geoms.size()) return std::nullopt;
  return PlacedBody{inst->geoms[body->index_], IdentityPlacement()};
}

int BodyOperation(const Body& body, int operation, const std::shared_ptr<Body>& tool) {
  if (operation != kBodyOperationInterference || !tool) return -1;
  try {
    const auto a = GeometryOfBody(body), b = GeometryOfBody(*tool);
    if (!a || !b) return -1;
    return BodiesInterfere(*a, *b) ? 1 : 0;
  } catch (const std::exception&) {
    return -1;
  }
}

std::shared_ptr<Body> BodyImpl::Copy() const {
  auto g = GeometryOfBody(*this);
  return g ? std::make_shared<BodyCopyImpl>(name_, std::move(*g)) : nullptr;
}
int BodyImpl::Operations(int operation, const std::shared_ptr<Body>& tool) const {
  return BodyOperation(*this, operation, tool);
}
int BodyCopyImpl::Operations(int operation, const std::shared_ptr<Body>& tool) const {
  return BodyOperation(*this, operation, tool);
}

bool FaceImpl::GetAppearance(Appearance& values) const {
  auto i = Inst();
  if (!i || !i->part) return false;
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
    const Vec3 rows[3] = {d, Cross(n, d), n};
    // T = -M^T origin: the origin comes back as -(M T).
    t = {0, 0, 0};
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

class SketchImpl;

class SketchSegmentImpl : public SketchSegment, public EntityBase {
 public:
  SketchSegmentImpl(std::weak_ptr<PartInstance> inst, std::string name, std::weak_ptr<SketchImpl> sketch, int sketch_no,
                    const SketchLineDef* line, const SketchArcDef* arc)
      : EntityBase(std::move(inst), std::move(name)), sketch_(std::move(sketch)), sketch_no_(sketch_no) {
    if (line) {
      type_ = kSegLine;
      id_ = line->id;
      start_ = {line->start[0], line->start[1], 0};
      end_ = {line->end[0], line->end[1], 0};
    } else {
      type_ = kSegArc;
      id_ = arc->id;
      start_ = {arc->start[0], arc->start[1], 0};
      end_ = {arc->end[0], arc->end[1], 0};
      centre_ = {arc->centre[0], arc->centre[1], 0};
      normal_ = {0, 0, arc->clockwise ? -1.0 : 1.0};
      full_ = arc->full;
    }
  }
  int GetSelectionType() const override { return kSelSketchSegment; }
  int GetSegmentType() const override { return type_; }
  std::shared_ptr<Sketch> GetSketch() const override;
  std::array<int, 2> GetID() const override { return {sketch_no_, id_}; }
  Vec3 GetStartPoint() const override { return start_; }
  Vec3 GetEndPoint() const override { return end_; }
  Vec3 GetCenterPoint() const override { return centre_; }
  Vec3 GetNormal() const override { return normal_; }
  bool IsCircle() const override { return full_; }
  std::weak_ptr<SketchImpl> sketch_;
  int sketch_no_, id_ = 0, type_ = kSegLine;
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
    return *InvertPlacement(PlacementFromFrame(d_.origin, d_.x_dir, d_.y_dir));
  }
  std::vector<std::shared_ptr<SketchSegment>> GetSegments() const override { return segments_; }
  std::vector<std::shared_ptr<SketchPoint>> GetPoints() const override { return points_; }
  std::vector<double> GetLines() const override {
    std::vector<double> out;
    for (const auto& l : d_.lines) {
      out.insert(out.end(), {0.0, l.start[0], l.start[1], 0.0, l.end[0], l.end[1], 0.0});
    }
    return out;
  }
  SketchDef d_;
  std::vector<std::shared_ptr<SketchSegment>> segments_;
  std::vector<std::shared_ptr<SketchPoint>> points_;
};

std::shared_ptr<Sketch> SketchSegmentImpl::GetSketch() const { return sketch_.lock(); }
std::shared_ptr<Sketch> SketchPointImpl::GetSketch() const { return sketch_.lock(); }

// Builds every entity object of one instance, once.
std::shared_ptr<PartInstance> BuildInstance(std::weak_ptr<DocImpl> doc, std::weak_ptr<CompImpl> comp,
                                            const PartDef* part, const ReferenceDefs* refs) {
  auto inst = std::make_shared<PartInstance>();
  inst->doc = std::move(doc);
  inst->comp = std::move(comp);
  inst->part = part;
  inst->refs = refs;
  std::weak_ptr<PartInstance> w = inst;
  if (part) {
    for (size_t b = 0; b < part->bodies.size(); ++b) {
      inst->geoms.push_back(*GenerateBody(part->bodies[b], nullptr));
      const BodyGeom& g = inst->geoms.back();
      const int bi = static_cast<int>(b);
      inst->face_offset.push_back(static_cast<int>(inst->faces.size()));
      inst->edge_offset.push_back(static_cast<int>(inst->edges.size()));
      inst->vertex_offset.push_back(static_cast<int>(inst->vertices.size()));
      inst->bodies.push_back(Make<BodyImpl>(w, bi, part->bodies[b].name));
      for (size_t f = 0; f < g.faces.size(); ++f) {
        auto face = Make<FaceImpl>(w, bi, static_cast<int>(f), g.faces[f]);
        inst->faces.push_back(face);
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
  int sketch_no = 0;
  for (const SketchDef& d : refs->sketches) {
    ++sketch_no;
    auto s = Make<SketchImpl>(w, d);
    std::weak_ptr<SketchImpl> ws = s;
    for (const auto& l : d.lines) {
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
  double tensor[3][3] = {};  // about the centre
};

MassRecord CombineMass(const std::vector<MassRecord>& parts);

// Segments a turn of the fine mesh that mass integrals run over: the volume of a round
// hole is then within 3e-5 of its own.
constexpr int kMassSegments = 512;

// Mass properties of one body of uniform density. The mass comes from the generator's
// closed-form volume; centre and inertia from the divergence theorem over a fine closed
// mesh of the body (each triangle with the origin spans a signed tetrahedron).
MassRecord BodyMass(const BodyGeom& g, double density) {
  double vol = 0;
  Vec3 first{};
  double second[3][3] = {};
  std::vector<double> corners, normals;
  for (const FaceGeom& f : g.faces) {
    corners.clear();
    normals.clear();
    TessellateFace(f, kMassSegments, corners, normals);
    for (size_t t = 0; t + 8 < corners.size(); t += 9) {
      const Vec3 a{corners[t], corners[t + 1], corners[t + 2]}, b{corners[t + 3], corners[t + 4], corners[t + 5]},
          c{corners[t + 6], corners[t + 7], corners[t + 8]};
      const double v = Dot(a, Cross(b, c)) / 6;
      const Vec3 sum = Add(Add(a, b), c);
      vol += v;
      first = Add(first, Mul(sum, v / 4));
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          second[i][j] += v / 20 * (a[i] * a[j] + b[i] * b[j] + c[i] * c[j] + sum[i] * sum[j]);
        }
      }
    }
  }
  MassRecord m;
  m.volume = g.volume > 0 ? g.volume : std::fabs(vol);
  for (const FaceGeom& f : g.faces) m.area += f.area;
  m.mass = density * m.volume;
  if (!(std::fabs(vol) > 0)) return m;
  m.centre = Mul(first, 1 / vol);
  double cov[3][3];  // second moments about the centre, per unit volume
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) cov[i][j] = second[i][j] / vol - m.centre[i] * m.centre[j];
  }
  const double trace = cov[0][0] + cov[1][1] + cov[2][2];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.tensor[i][j] = m.mass * ((i == j ? trace : 0) - cov[i][j]);
  }
  return m;
}

MassRecord PartMass(const PartInstance& inst, const std::string& config) {
  MassRecord m;
  const PartDef& part = *inst.part;
  MassDef def = part.mass;
  double density = part.density;
  for (const auto& c : part.configurations) {
    if (c.name != config) continue;
    if (c.mass.given) def = c.mass;
    if (c.density > 0) density = c.density;
  }
  if (!def.given) {
    std::vector<MassRecord> bodies;
    for (const BodyGeom& g : inst.geoms) bodies.push_back(BodyMass(g, density));
    return CombineMass(bodies);
  }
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
MassRecord PlaceMass(const MassRecord& in, const Placement& p) {
  MassRecord m = in;
  m.centre = TransformPoint(p, in.centre);
  double r[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = p[3 * j + i];
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) s += r[i][a] * in.tensor[a][b] * r[j][b];
      }
      m.tensor[i][j] = s;
    }
  }
  return m;
}

MassRecord CombineMass(const std::vector<MassRecord>& parts) {
  MassRecord m;
  for (const auto& p : parts) {
    m.mass += p.mass;
    m.volume += p.volume;
    m.area += p.area;
    m.centre = Add(m.centre, Mul(p.centre, p.mass));
  }
  if (m.mass > 0) m.centre = Mul(m.centre, 1.0 / m.mass);
  for (const auto& p : parts) {
    const Vec3 d = Sub(p.centre, m.centre);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        m.tensor[i][j] += p.tensor[i][j] + p.mass * ((i == j ? Dot(d, d) : 0) - d[i] * d[j]);
      }
    }
  }
  return m;
}

// Eigenvectors of a symmetric 3x3 matrix by Jacobi rotations, as columns of v, sorted by
// ascending eigenvalue.
void Eigenvectors(const double a_in[3][3], double v[3][3]) {
  double a[3][3];
  std::memcpy(a, a_in, sizeof a);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) v[i][j] = i == j;
  }
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    if (off < 1e-300) break;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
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
    std::swap(a[i][i], a[low][low]);
    for (int k = 0; k < 3; ++k) std::swap(v[k][i], v[k][low]);
  }
}

class MassPropertyImpl : public MassProperty {
 public:
  explicit MassPropertyImpl(MassRecord m) : base_(m), m_(m) {}
  bool SetCoordinateSystem(const std::shared_ptr<MathTransform>& t) override {
    const auto inv = t ? InvertPlacement(t->GetArrayData()) : std::nullopt;
    if (!inv) return false;
    m_ = PlaceMass(base_, *inv);
    return true;
  }
  double GetMass() const override { return m_.mass; }
  double GetVolume() const override { return m_.volume; }
  double GetSurfaceArea() const override { return m_.area; }
  Vec3 GetCenterOfMass() const override { return m_.centre; }
  std::array<double, 6> GetMomentOfInertia() const override {
    return {m_.tensor[0][0], m_.tensor[1][1], m_.tensor[2][2], m_.tensor[0][1], m_.tensor[0][2], m_.tensor[1][2]};
  }
  std::array<double, 9> GetPrincipalAxes() const override {
    double v[3][3];
    Eigenvectors(m_.tensor, v);
    std::array<double, 9> out{};
    for (int axis = 0; axis < 3; ++axis) {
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
  std::weak_ptr<Entity> entity_;
  std::vector<std::shared_ptr<AttributeParameterImpl>> params_;
  std::weak_ptr<Feature> feature_;
};

// ---- streams ---------------------------------------------------------------------------

class StreamImpl : public Stream {
 public:
  StreamImpl(std::shared_ptr<std::vector<std::uint8_t>> data, bool writable)
      : data_(std::move(data)), writable_(writable) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    if (!buffer || pos_ >= data_->size()) return 0;
    const std::size_t n = std::min<std::size_t>(count, data_->size() - pos_);
    std::memcpy(buffer, data_->data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool Write(const void* data, std::size_t count) override {
    if (!writable_ || (!data && count)) return false;
    try {
      if (pos_ + count > data_->size()) data_->resize(pos_ + count);
    } catch (const std::exception&) {
      return false;
    }
    if (count) std::memcpy(data_->data() + pos_, data, count);
    pos_ += count;
    return true;
  }
  bool Seek(std::uint64_t position) override {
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
  std::shared_ptr<Object> object;
  int type;
  int mark;
  std::weak_ptr<Component> component;
};

class SelectionMgrImpl : public SelectionMgr {
 public:
  int GetSelectedObjectCount() const override { return static_cast<int>(items_.size()); }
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
    return index >= 0 && index < static_cast<int>(def_.values.size()) ? def_.values[index] : 0.0;
  }
  int GetValueCount() const override { return static_cast<int>(def_.values.size()); }
  bool HasFlag() const override { return def_.flag.has_value(); }
  bool GetFlag() const override { return def_.flag.value_or(false); }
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

const char* MateFeatureType(int type) {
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

// ---- components ------------------------------------------------------------------------

class OccModel;
class ConfigImpl;

class CompImpl : public Component, public SelfAware {
 public:
  std::string Name() const override { return name_; }
  std::vector<std::shared_ptr<Component>> GetChildren() const override {
    return {ordered_.begin(), ordered_.end()};
  }
  std::shared_ptr<Component> GetParent() const override {
    auto p = parent_.lock();
    return p && !p->is_root_ ? p : nullptr;
  }
  bool IsSuppressed() const override {
    if (is_root_) return false;
    if (State().suppressed) return true;
    auto p = parent_.lock();
    return p && p->IsSuppressed();
  }
  bool IsHidden() const override { return !is_root_ && State().hidden; }
  bool SetHidden(bool hidden) override;
  Placement GetPlacement() const override {
    if (is_root_) return IdentityPlacement();
    auto p = parent_.lock();
    const Placement local = State().placement;
    if (!p || p->is_root_) return local;
    Placement r = ComposePlacements(p->GetPlacement(), local);
    r[12] = local[12];
    return r;
  }
  bool SetPlacement(const Placement& placement) override;
  std::shared_ptr<ModelDoc> GetModelDoc() const override;
  std::string GetReferencedConfiguration() const override;
  std::shared_ptr<Body> GetBody() const override {
    auto b = GetBodies();
    return b.empty() ? nullptr : b.front();
  }
  std::vector<std::shared_ptr<Body>> GetBodies() const override;
  bool GetAppearance(Appearance& values) const override {
    if (!is_root_ && HasAppearance(material_)) {
      values = material_;
      return true;
    }
    if (is_root_ || !HasAppearance(def_.appearance)) return false;
    values = def_.appearance;
    return true;
  }
  bool SetMaterialValues(const Appearance& values) override {
    if (is_root_ || !HasAppearance(values)) return false;
    material_ = values;
    return true;
  }
  bool RemoveMaterialValues() override {
    if (!HasAppearance(material_)) return false;
    material_ = NoAppearance();
    return true;
  }
  bool GetBox(int option, std::array<double, 6>& box) const override;
  bool Select(bool append, int mark) override;

  const ComponentState& State() const;
  ComponentState& MutableState();
  void CollectPoints(int option, std::vector<Vec3>& points) const;

  std::string name_;
  bool is_root_ = false;
  ComponentDef def_;
  Appearance material_ = NoAppearance();  // material values given for the session
  std::weak_ptr<DocImpl> doc_;
  std::weak_ptr<CompImpl> parent_;
  std::vector<std::shared_ptr<CompImpl>> children_;  // definition order
  std::vector<std::shared_ptr<CompImpl>> ordered_;   // the order children are handed out
  std::vector<ComponentState> states_;               // one per configuration of the document
  std::shared_ptr<OccModel> model_;
  std::shared_ptr<PartInstance> inst_;                // part, or a sub-assembly's references
  std::vector<std::shared_ptr<MateImpl>> mates_;      // a sub-assembly's own mates
  std::shared_ptr<FeatureImpl> feature_;              // its "Reference" feature
  const AssemblyDef* assembly_ = nullptr;             // for a sub-assembly
};

// The feature tree of an assembly: reference geometry, one "Reference" per component, the
// mate group.
std::vector<std::shared_ptr<Feature>> AssemblyFeatures(const PartInstance& refs,
                                                       const std::vector<std::shared_ptr<CompImpl>>& children,
                                                       const std::shared_ptr<FeatureImpl>& mate_group) {
  std::vector<std::shared_ptr<Feature>> out(refs.features.begin(), refs.features.end());
  for (const auto& c : children) out.push_back(c->feature_);
  if (mate_group) out.push_back(mate_group);
  return out;
}

// A top-level feature, or one under a group, by exact name.
std::shared_ptr<Feature> FindFeature(const std::vector<std::shared_ptr<Feature>>& features, const std::string& name) {
  for (const auto& f : features) {
    if (f->Name() == name) return f;
    for (const auto& s : f->GetSubFeatures()) {
      if (s->Name() == name) return s;
    }
  }
  return nullptr;
}

// The model of a component seen through it.
class OccModel : public virtual ModelDoc, public SelfAware {
 public:
  int GetType() const override { return comp_.lock() && comp_.lock()->assembly_ ? kDocAssembly : kDocPart; }
  std::string GetTitle() const override {
    auto c = comp_.lock();
    return c ? c->def_.model : std::string();
  }
  std::string GetPathName() const override { return {}; }
  int GetLengthUnit() const override;
  void SetLengthUnit(int) override {}
  std::int64_t GetUpdateStamp() const override;
  int GetTessellationQuality() const override;
  bool SetTessellationQuality(int quality) override;
  bool GetAppearance(Appearance& values) const override {
    auto c = comp_.lock();
    if (!c || !c->inst_->part) return false;
    const PartDef& part = *c->inst_->part;
    Appearance a = part.appearance;
    for (const auto& cfg : part.configurations) {
      if (cfg.name == active_ && HasAppearance(cfg.appearance)) a = cfg.appearance;
    }
    if (!HasAppearance(a)) return false;
    values = a;
    return true;
  }
  std::shared_ptr<Component> GetOwnerComponent() const override { return comp_.lock(); }
  std::vector<std::shared_ptr<Feature>> GetFeatures() const override {
    auto c = comp_.lock();
    if (!c) return {};
    if (c->assembly_) return AssemblyFeatures(*c->inst_, c->children_, mate_group_);
    return {c->inst_->features.begin(), c->inst_->features.end()};
  }
  std::shared_ptr<Feature> FeatureByName(const std::string& name) const override {
    return FindFeature(GetFeatures(), name);
  }
  std::vector<std::string> GetConfigurationNames() const override {
    std::vector<std::string> out;
    auto c = comp_.lock();
    if (c && c->inst_->part) {
      for (const auto& cfg : c->inst_->part->configurations) out.push_back(cfg.name);
    } else if (c) {
      out.push_back(c->GetReferencedConfiguration());
    }
    return out;
  }
  std::shared_ptr<Configuration> GetActiveConfiguration() const override { return GetConfiguration(active_); }
  std::shared_ptr<Configuration> GetConfiguration(const std::string& name) const override;
  bool ShowConfiguration(const std::string& name) override {
    for (const auto& n : GetConfigurationNames()) {
      if (n == name) {
        // Switched before the rebuild is told: a listener that reads the model again finds
        // it in its new configuration instead of switching it once more.
        if (active_ != name) {
          active_ = name;
          RaiseStamp();
        }
        return true;
      }
    }
    return false;
  }
  std::vector<std::shared_ptr<Body>> GetBodies() const override {
    auto c = comp_.lock();
    return c ? c->inst_->bodies : std::vector<std::shared_ptr<Body>>{};
  }
  std::shared_ptr<Entity> EntityByName(const std::string& name) const override {
    auto c = comp_.lock();
    return c ? c->inst_->Find(name) : nullptr;
  }
  std::shared_ptr<SelectionMgr> GetSelectionMgr() override;
  void ClearSelection() override;
  bool SelectByID(const std::string& name, const std::string& word, double x, double y, double z, bool append,
                  int mark) override;
  int DeleteSelection() override { return 0; }
  std::shared_ptr<Stream> OpenStream(const std::string&, bool) override { return nullptr; }
  void ReleaseStream(const std::string&) override {}
  std::vector<std::string> GetStreamNames() const override { return {}; }
  std::shared_ptr<MassProperty> CreateMassProperty() override;
  bool GetMinimumDistance(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b, double& distance,
                          Vec3& point_a, Vec3& point_b) const override;
  bool GetBox(int option, std::array<double, 6>& box) const override;
  void GraphicsRedraw() override {}
  void SetModified() override {}
  bool IsModified() const override { return false; }
  bool Save(std::string* error) override {
    if (error) *error = "(save): a component's model is saved with its assembly";
    return false;
  }
  bool SaveAs(const std::string&, std::string* error) override { return Save(error); }
  std::shared_ptr<ModelView> GetActiveView() const override { return nullptr; }
  std::shared_ptr<FeatureManagerTab> CreateFeatureManagerTab(const std::string&, const std::string&, int) override {
    return nullptr;
  }
  bool RemoveFeatureManagerTab(const std::shared_ptr<FeatureManagerTab>&) override { return false; }
  std::vector<std::shared_ptr<FeatureManagerTab>> GetFeatureManagerTabs() const override { return {}; }
  bool BlockUserInterface(int) override { return false; }
  bool UnblockUserInterface() override { return false; }
  int GetUserInterfaceBlock() const override { return 0; }

  void RaiseStamp();  // a configuration change rebuilds the document
  std::weak_ptr<CompImpl> comp_;
  std::string active_;
  std::shared_ptr<FeatureImpl> mate_group_;
  std::vector<std::shared_ptr<ConfigImpl>> configs_;  // one object per configuration
};

class ConfigImpl : public Configuration {
 public:
  ConfigImpl(std::string name, std::weak_ptr<CompImpl> root) : name_(std::move(name)), root_(std::move(root)) {}
  std::string GetName() const override { return name_; }
  std::shared_ptr<Component> GetRootComponent() const override { return root_.lock(); }
  std::string name_;
  std::weak_ptr<CompImpl> root_;
};

std::shared_ptr<Configuration> OccModel::GetConfiguration(const std::string& name) const {
  for (const auto& c : configs_) {
    if (c->name_ == name) return c;
  }
  return nullptr;
}

// ---- the document ----------------------------------------------------------------------

// The sinks of one event source, fired in the order they were advised.
class EventHub {
 public:
  bool Advise(const std::shared_ptr<EventSink>& sink) {
    if (!sink || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return false;
    sinks_.push_back(sink);
    return true;
  }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) {
    auto it = std::find(sinks_.begin(), sinks_.end(), sink);
    if (it == sinks_.end()) return false;
    sinks_.erase(it);
    return true;
  }
  // Every sink hears the event; the answer is the first failure (negative), else 0. A sink
  // that throws counts as a failure.
  long Fire(int dispid, const std::vector<EventArg>& args = {}) {
    const auto sinks = sinks_;  // sinks may come and go while the event runs
    long answer = 0;
    for (const auto& sink : sinks) {
      if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) continue;
      long r = -1;
      try {
        r = sink->onEvent(dispid, args);
      } catch (...) {
      }
      if (r < 0 && answer >= 0) answer = r;
    }
    return answer;
  }

 private:
  std::vector<std::shared_ptr<EventSink>> sinks_;
};

EventArg TextArg(const std::string& text) {
  EventArg a;
  a.text = text;
  return a;
}
EventArg NumberArg(long number) {
  EventArg a;
  a.number = number;
  return a;
}

// The view of an open document: its value 2 is the document's rebuild count. Its window,
// image and repaints are those the program showing it lends (ViewHost).
class ViewImpl : public ModelView, public EventSource {
 public:
  ViewImpl(const std::shared_ptr<ModelDoc>& doc, std::shared_ptr<ViewHost> host)
      : doc_(doc), host_(std::move(host)) {}
  bool Advise(const std::shared_ptr<EventSink>& sink) override { return events_.Advise(sink); }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) override { return events_.Unadvise(sink); }
  void* GetWindowHandle() const override {
    auto doc = doc_.lock();
    try {
      return doc && host_ && host_->window ? host_->window(doc) : nullptr;
    } catch (...) {
      return nullptr;
    }
  }
  void GraphicsRedraw() override {
    ++redraws_;
    auto doc = doc_.lock();
    try {
      if (doc && host_ && host_->redraw) host_->redraw(doc);
    } catch (...) {
    }
  }
  std::vector<std::uint8_t> imageDib() override {
    auto doc = doc_.lock();
    try {
      return doc && host_ && host_->image ? host_->image(doc) : std::vector<std::uint8_t>{};
    } catch (...) {
      return {};
    }
  }
  int viewValue(int kind) const override {
    auto doc = doc_.lock();
    return kind == 2 && doc ? static_cast<int>(doc->GetUpdateStamp() - 1) : 0;
  }
  EventHub events_;
  std::weak_ptr<ModelDoc> doc_;
  std::shared_ptr<ViewHost> host_;
  int redraws_ = 0;
};

// A FeatureManager tab an add-in created, with the window the application's factory gave it.
class TabImpl : public FeatureManagerTab, public EventSource {
 public:
  TabImpl(std::string bitmap, std::string title, void* window)
      : bitmap_(std::move(bitmap)), title_(std::move(title)), window_(window) {}
  bool Advise(const std::shared_ptr<EventSink>& sink) override { return events_.Advise(sink); }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) override { return events_.Unadvise(sink); }
  std::string GetTitle() const override { return title_; }
  std::string GetBitmap() const override { return bitmap_; }
  void* GetWindowHandle() const override { return window_; }
  void Destroyed() { events_.Fire(3, {NumberArg(0)}); }
  EventHub events_;

 private:
  std::string bitmap_, title_;
  void* window_;
};

class DocImpl : public virtual ModelDoc, public EventSource, public SelfAware {
 public:
  bool Advise(const std::shared_ptr<EventSink>& sink) override { return events_.Advise(sink); }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) override { return events_.Unadvise(sink); }
  int GetType() const override { return def_.type; }
  std::string GetTitle() const override { return title_; }
  std::string GetPathName() const override { return path_; }
  int GetLengthUnit() const override { return def_.length_unit; }
  void SetLengthUnit(int unit) override {
    def_.length_unit = LengthUnitByCode(unit).code;
    ++stamp_;
  }
  std::int64_t GetUpdateStamp() const override { return stamp_; }
  int GetTessellationQuality() const override { return quality_; }
  bool SetTessellationQuality(int quality) override {
    if (quality < 1 || quality > 100) return false;
    quality_ = quality;
    return true;
  }
  bool GetAppearance(Appearance& values) const override {
    if (!HasAppearance(def_.appearance)) return false;
    values = def_.appearance;
    return true;
  }
  std::shared_ptr<Component> GetOwnerComponent() const override { return nullptr; }
  std::vector<std::shared_ptr<Feature>> GetFeatures() const override {
    std::vector<std::shared_ptr<Feature>> out;
    if (def_.type == kDocPart) out.assign(refs_->features.begin(), refs_->features.end());
    else out = AssemblyFeatures(*refs_, root_->children_, mate_group_);
    out.insert(out.end(), curves_.begin(), curves_.end());
    out.insert(out.end(), attributes_.begin(), attributes_.end());
    return out;
  }
  std::shared_ptr<Feature> FeatureByName(const std::string& name) const override {
    return FindFeature(GetFeatures(), name);
  }
  std::vector<std::string> GetConfigurationNames() const override {
    std::vector<std::string> out;
    for (const auto& c : configs_) out.push_back(c->name_);
    return out;
  }
  std::shared_ptr<Configuration> GetActiveConfiguration() const override { return configs_[active_]; }
  std::shared_ptr<Configuration> GetConfiguration(const std::string& name) const override {
    for (const auto& c : configs_) {
      if (c->name_ == name) return c;
    }
    return nullptr;
  }
  bool ShowConfiguration(const std::string& name) override {
    for (size_t i = 0; i < configs_.size(); ++i) {
      if (configs_[i]->name_ == name) {
        active_ = i;
        Rebuilt();
        return true;
      }
    }
    return false;
  }
  std::vector<std::shared_ptr<Body>> GetBodies() const override {
    return def_.type == kDocPart ? refs_->bodies : std::vector<std::shared_ptr<Body>>{};
  }
  std::shared_ptr<Entity> EntityByName(const std::string& name) const override { return refs_->Find(name); }
  std::shared_ptr<SelectionMgr> GetSelectionMgr() override { return selection_; }
  void ClearSelection() override { selection_->items_.clear(); }
  bool SelectByID(const std::string& name, const std::string& word, double, double, double, bool append,
                  int mark) override;
  int DeleteSelection() override;
  std::shared_ptr<Stream> OpenStream(const std::string& name, bool for_writing) override {
    if (name.empty()) return nullptr;
    for (auto& [n, data] : streams_) {
      if (n == name) {
        if (for_writing) data->clear();
        return std::make_shared<StreamImpl>(data, for_writing);
      }
    }
    if (!for_writing) return nullptr;
    streams_.emplace_back(name, std::make_shared<std::vector<std::uint8_t>>());
    return std::make_shared<StreamImpl>(streams_.back().second, true);
  }
  void ReleaseStream(const std::string&) override {}
  std::vector<std::string> GetStreamNames() const override {
    std::vector<std::string> out;
    for (const auto& s : streams_) out.push_back(s.first);
    return out;
  }
  std::shared_ptr<MassProperty> CreateMassProperty() override;
  bool GetMinimumDistance(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b, double& distance,
                          Vec3& point_a, Vec3& point_b) const override;
  bool GetBox(int option, std::array<double, 6>& box) const override;
  void GraphicsRedraw() override {
    ++redraws_;
    if (view_) view_->GraphicsRedraw();
  }
  void SetModified() override { modified_ = true; }
  bool IsModified() const override { return modified_; }
  bool InsertCurveFileBegin() override {
    if (!view_) return false;  // closed
    pending_curve_.emplace();
    pending_spoiled_ = false;
    return true;
  }
  bool InsertCurveFilePoint(double x, double y, double z) override;
  bool InsertCurveFileEnd() override;
  // The first name "Courbe<n>" that no feature has.
  std::string FreeCurveName() const;
  void AddCurve(const std::string& name, std::vector<Vec3> points);
  bool Save(std::string* error) override {
    events_.Fire(6, {TextArg(path_)});
    return StoreAddinData(error) && WriteAndTell(path_, error);
  }
  // Writes the file after a store the add-ins accepted, then tells them whether it was
  // written (10: 1 or 0, the file name).
  bool WriteAndTell(const std::string& path, std::string* error) {
    const bool written = WriteTo(path, error);
    events_.Fire(10, {NumberArg(written ? 1 : 0), TextArg(path)});
    return written;
  }
  // The store event (9): an add-in that cannot store its data refuses the save.
  bool StoreAddinData(std::string* error) {
    if (events_.Fire(9) >= 0) return true;
    if (error) *error = "(save): an add-in could not store its data";
    return false;
  }
  bool WriteTo(const std::string& path, std::string* error);
  bool SaveAs(const std::string& path, std::string* error) override;
  std::shared_ptr<ModelView> GetActiveView() const override { return view_; }
  std::shared_ptr<FeatureManagerTab> CreateFeatureManagerTab(const std::string& bitmap, const std::string& title,
                                                             int) override {
    if (!view_) return nullptr;
    void* window = *tab_windows_ ? (*tab_windows_)(Self<ModelDoc>(), title) : nullptr;
    tabs_.push_back(std::make_shared<TabImpl>(bitmap, title, window));
    return tabs_.back();
  }
  bool RemoveFeatureManagerTab(const std::shared_ptr<FeatureManagerTab>& tab) override {
    auto it = std::find(tabs_.begin(), tabs_.end(), tab);
    if (it == tabs_.end()) return false;
    auto gone = *it;
    tabs_.erase(it);
    gone->Destroyed();
    return true;
  }
  std::vector<std::shared_ptr<FeatureManagerTab>> GetFeatureManagerTabs() const override {
    return {tabs_.begin(), tabs_.end()};
  }
  bool BlockUserInterface(int mode) override {
    if (mode <= 0 || block_ != 0) return false;
    block_ = mode;
    return true;
  }
  bool UnblockUserInterface() override {
    if (block_ == 0) return false;
    block_ = 0;
    return true;
  }
  int GetUserInterfaceBlock() const override { return block_; }
  // The document is shown: it gets its view, whose tabs take windows from `tab_windows`.
  void Show(std::shared_ptr<TabWindowFactory> tab_windows, std::shared_ptr<ViewHost> view_host) {
    tab_windows_ = std::move(tab_windows);
    view_ = std::make_shared<ViewImpl>(Self<ModelDoc>(), std::move(view_host));
  }
  // The document is closing: its view goes (6), then each of its tabs (3).
  void Hide() {
    auto view = std::move(view_);
    auto tabs = std::move(tabs_);
    tabs_.clear();
    if (view) view->events_.Fire(6);
    for (const auto& t : tabs) t->Destroyed();
  }

  void Select(std::shared_ptr<Object> object, int type, int mark, std::shared_ptr<Component> comp, bool append) {
    selection_->Add(std::move(object), type, mark, std::move(comp), append);
    events_.Fire(5);
  }
  // A rebuild: the stamp grows and the sinks hear of it.
  void Rebuilt() {
    ++stamp_;
    events_.Fire(3);
  }
  EventHub events_;
  std::shared_ptr<CompImpl> FindComponent(const std::string& path) const {
    auto it = all_.find(path);
    return it == all_.end() ? nullptr : it->second;
  }
  // The entity a reference names ("Comp-1#face", "#Plan1", "Sub-1/Pin-3#Esquisse1/3"),
  // components looked for below `base` (null: the document).
  std::shared_ptr<Entity> Resolve(const std::string& ref, const std::shared_ptr<CompImpl>& base,
                                  std::shared_ptr<CompImpl>* comp, std::string* why) const {
    const size_t hash = ref.find('#');
    const std::string path = ref.substr(0, hash), name = ref.substr(hash + 1);
    if (path.empty()) {
      const PartInstance& inst = base ? *base->inst_ : *refs_;
      auto e = inst.Find(name);
      if (!e && why) *why = "no entity \"" + name + "\"";
      if (comp) *comp = base;
      return e;
    }
    auto c = FindComponent(base ? base->name_ + "/" + path : path);
    if (!c) {
      if (why) *why = "no component \"" + path + "\"";
      return nullptr;
    }
    auto e = c->inst_->Find(name);
    if (!e && why) *why = "no face, edge, vertex or feature \"" + name + "\" in " + path;
    if (comp) *comp = c;
    return e;
  }
  // The reference that names an entity of this document (inverse of Resolve).
  std::string ReferenceOf(const std::shared_ptr<Entity>& e) const {
    auto c = e->GetComponent();
    return (c ? c->Name() : std::string()) + "#" + e->ModelName();
  }

  DocumentDef def_;
  std::string path_, title_;
  std::vector<std::shared_ptr<ConfigImpl>> configs_;
  size_t active_ = 0;
  std::shared_ptr<CompImpl> root_;
  std::map<std::string, std::shared_ptr<CompImpl>> all_;
  std::shared_ptr<PartInstance> refs_;  // the part of a part file, or the assembly's references
  std::vector<std::shared_ptr<MateImpl>> mates_;
  std::shared_ptr<FeatureImpl> mate_group_;
  // The "Attribute" features of entity markers, in creation order; each holds its attribute.
  std::vector<std::shared_ptr<FeatureImpl>> attributes_;
  // The curves through points, in creation order, and the one begun and not yet ended.
  std::vector<std::shared_ptr<FeatureImpl>> curves_;
  std::optional<std::vector<Vec3>> pending_curve_;
  bool pending_spoiled_ = false;
  std::vector<std::pair<std::string, std::shared_ptr<std::vector<std::uint8_t>>>> streams_;
  std::shared_ptr<SelectionMgrImpl> selection_ = std::make_shared<SelectionMgrImpl>();
  std::int64_t stamp_ = 1;
  int quality_ = kDefaultTessellationQuality;
  int redraws_ = 0;
  bool modified_ = false;
  std::shared_ptr<ViewImpl> view_;
  std::vector<std::shared_ptr<TabImpl>> tabs_;
  std::shared_ptr<TabWindowFactory> tab_windows_ = std::make_shared<TabWindowFactory>();
  int block_ = 0;
};

// The document and component-model classes by role.
void CollectComponents(const std::vector<std::shared_ptr<CompImpl>>& children, bool top_level_only,
                       std::vector<std::shared_ptr<Component>>& out) {
  for (const auto& c : children) {
    out.push_back(c);
    if (!top_level_only) CollectComponents(c->children_, false, out);
  }
}

class PartDocImpl : public DocImpl, public PartDoc {};

class AssemblyDocImpl : public DocImpl, public AssemblyDoc {
 public:
  std::vector<std::shared_ptr<Component>> GetComponents(bool top_level_only) const override {
    std::vector<std::shared_ptr<Component>> out;
    CollectComponents(root_->children_, top_level_only, out);
    return out;
  }
};

class OccPartModel : public OccModel, public PartDoc {};

class OccAssemblyModel : public OccModel, public AssemblyDoc {
 public:
  std::vector<std::shared_ptr<Component>> GetComponents(bool top_level_only) const override {
    std::vector<std::shared_ptr<Component>> out;
    if (auto c = comp_.lock()) CollectComponents(c->children_, top_level_only, out);
    return out;
  }
};

// ---- out-of-line members that need the document ------------------------------------------

bool FeatureImpl::IsSuppressed() const {
  if (auto c = std::dynamic_pointer_cast<CompImpl>(owner_.lock())) return c->IsSuppressed();
  if (auto m = std::dynamic_pointer_cast<MateImpl>(specific_)) return m->IsSuppressed();
  return false;
}

bool FeatureImpl::Select(bool append, int mark) {
  auto doc = doc_.lock();
  if (!doc) return false;
  if (auto c = std::dynamic_pointer_cast<CompImpl>(owner_.lock())) return c->Select(append, mark);
  if (auto e = std::dynamic_pointer_cast<Entity>(specific_)) return e->Select(append, mark);
  int type = 0;
  if (std::dynamic_pointer_cast<MateImpl>(specific_)) type = kSelMate;
  if (std::dynamic_pointer_cast<AttributeImpl>(specific_)) type = kSelAttribute;
  doc->Select(Self<Feature>(), type, mark, nullptr, append);
  return true;
}

std::shared_ptr<Component> EntityBase::GetComponent() const {
  auto i = Inst();
  return i ? i->comp.lock() : nullptr;
}

std::shared_ptr<Component> BodyImpl::GetComponent() const {
  auto i = inst_.lock();
  return i ? i->comp.lock() : nullptr;
}

std::shared_ptr<Attribute> EntityBase::FindAttribute(const std::shared_ptr<AttributeDef>& def, int) const {
  auto doc = Doc();
  if (!doc || !def) return nullptr;
  auto self = self_.lock();
  for (const auto& f : doc->attributes_) {
    auto a = std::dynamic_pointer_cast<AttributeImpl>(f->specific_);
    if (a->definition_ == def->Name() && a->entity_.lock() == self) return a;
  }
  return nullptr;
}

bool EntityBase::Select(bool append, int mark) {
  auto doc = Doc();
  auto inst = Inst();
  if (!doc || !inst) return false;
  std::shared_ptr<Object> object = self_.lock();
  for (const auto& f : inst->features) {
    if (f->specific_ == object) object = f;  // planes, axes and sketches: their feature
  }
  doc->Select(object, GetSelectionType(), mark, GetComponent(), append);
  return true;
}

bool RefFeatureImpl::Select(bool append, int mark) {
  auto target = Target();
  return target && target->Select(append, mark);
}

int MateEntityImpl::GetReferenceType() const {
  auto e = entity_.lock();
  if (auto f = As<Face>(e)) return ElementCodeOfSurface(f->GetSurface()->GetKind());
  if (auto ed = As<Edge>(e)) return ed->GetCurve()->GetKind() == CurveKind::kLine ? kElemLine : kElemCircle;
  if (As<Vertex>(e) || As<SketchPoint>(e)) return kElemPoint;
  if (As<RefPlane>(e)) return kElemPlane;
  if (As<RefAxis>(e)) return kElemLine;
  if (auto s = As<SketchSegment>(e)) return s->GetSegmentType() == kSegLine ? kElemLine : kElemCircle;
  return kElemNone;
}

std::vector<double> MateEntityImpl::GetParameters() const {
  const PlacedGeometry g = PlaceEntityGeometry(entity_.lock());
  return {g.point[0], g.point[1], g.point[2], g.direction[0], g.direction[1], g.direction[2], g.radius, g.second};
}

const ComponentState& CompImpl::State() const {
  static const ComponentState kNone;
  auto d = doc_.lock();
  if (!d || states_.empty()) return kNone;
  return states_[std::min(d->active_, states_.size() - 1)];
}

ComponentState& CompImpl::MutableState() {
  auto d = doc_.lock();
  return states_[std::min(d ? d->active_ : 0, states_.size() - 1)];
}

bool CompImpl::SetPlacement(const Placement& placement) {
  if (is_root_ || !IsRigidPlacement(placement) || states_.empty()) return false;
  Placement local = placement;
  auto p = parent_.lock();
  if (p && !p->is_root_) {
    const auto inv = InvertPlacement(p->GetPlacement());
    if (!inv) return false;
    local = ComposePlacements(*inv, placement);
  }
  local[12] = placement[12];
  MutableState().placement = local;  // a move is no rebuild: the stamp stays
  if (auto d = doc_.lock()) d->GraphicsRedraw();  // the move shows on the next repaint
  return true;
}

bool CompImpl::SetHidden(bool hidden) {
  if (is_root_ || states_.empty()) return false;
  MutableState().hidden = hidden;  // as the user's hide: no rebuild, the stamp stays
  if (auto d = doc_.lock()) d->GraphicsRedraw();
  return true;
}

std::shared_ptr<ModelDoc> CompImpl::GetModelDoc() const {
  if (is_root_ || IsSuppressed()) return nullptr;
  return model_;
}

std::string CompImpl::GetReferencedConfiguration() const {
  if (is_root_) return {};
  const std::string& c = State().configuration;
  if (!c.empty()) return c;
  if (inst_ && inst_->part && !inst_->part->configurations.empty()) return inst_->part->configurations.front().name;
  return "Défaut";
}

std::vector<std::shared_ptr<Body>> CompImpl::GetBodies() const {
  if (is_root_ || IsSuppressed() || !inst_) return {};
  return inst_->bodies;
}

bool CompImpl::Select(bool append, int mark) {
  auto d = doc_.lock();
  if (!d || is_root_) return false;
  d->Select(self_.lock(), kSelComponent, mark, Self<Component>(), append);
  return true;
}

void InstancePoints(const PartInstance& inst, int option, std::vector<Vec3>& points) {
  for (const BodyGeom& g : inst.geoms) points.insert(points.end(), g.hull.begin(), g.hull.end());
  if (option != 2 || !inst.refs) return;
  for (const auto& p : inst.refs->planes) points.push_back(p.origin);
  for (const auto& a : inst.refs->axes) {
    points.push_back(a.start);
    points.push_back(a.end);
  }
  for (const auto& s : inst.refs->sketches) {
    const Placement f = PlacementFromFrame(s.origin, s.x_dir, s.y_dir);
    auto add = [&](const std::array<double, 2>& q) { points.push_back(TransformPoint(f, {q[0], q[1], 0})); };
    for (const auto& l : s.lines) {
      add(l.start);
      add(l.end);
    }
    for (const auto& a : s.arcs) {
      const double r = std::hypot(a.start[0] - a.centre[0], a.start[1] - a.centre[1]);
      add({a.centre[0] - r, a.centre[1] - r});
      add({a.centre[0] + r, a.centre[1] + r});
    }
    for (const auto& q : s.points) add(q.at);
  }
}

void CompImpl::CollectPoints(int option, std::vector<Vec3>& points) const {
  if (IsSuppressed()) return;
  if (!is_root_ && inst_) {
    std::vector<Vec3> own;
    InstancePoints(*inst_, option, own);
    const Placement p = GetPlacement();
    for (const Vec3& q : own) points.push_back(TransformPoint(p, q));
  }
  for (const auto& c : children_) c->CollectPoints(option, points);
}

bool BoxOf(const std::vector<Vec3>& points, std::array<double, 6>& box) {
  if (points.empty()) return false;
  box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  for (const Vec3& q : points) {
    for (int k = 0; k < 3; ++k) {
      box[k] = std::fmin(box[k], q[k]);
      box[3 + k] = std::fmax(box[3 + k], q[k]);
    }
  }
  return true;
}

bool CompImpl::GetBox(int option, std::array<double, 6>& box) const {
  std::vector<Vec3> points;
  CollectPoints(option, points);
  return BoxOf(points, box);
}

int OccModel::GetLengthUnit() const {
  auto c = comp_.lock();
  auto d = c ? c->doc_.lock() : nullptr;
  return d ? d->GetLengthUnit() : kUnitMetre;
}

void OccModel::RaiseStamp() {
  auto c = comp_.lock();
  if (auto d = c ? c->doc_.lock() : nullptr) d->Rebuilt();
}

std::vector<Vec3> EdgeImpl::GetTessellation() const {
  auto d = Doc();
  return EdgePoints(g_, SegmentsPerTurn(d ? d->GetTessellationQuality() : kDefaultTessellationQuality));
}

// Projection onto an entity in assembly coordinates, from its projection in component
// coordinates and the component's placement and inverse.
template <class Near>
std::function<std::optional<Vec3>(const Vec3&)> Projector(Near near, const Placement& p, const Placement& inv) {
  return [near, p, inv](const Vec3& x) -> std::optional<Vec3> {
    const auto on = near(TransformPoint(inv, x));
    if (!on) return std::nullopt;
    return TransformPoint(p, on->point);
  };
}

// An entity as the distance search sees it, in assembly coordinates; nothing for an entity
// that is not a face, edge or vertex of `doc`.
std::optional<DistanceShape> ShapeOf(const std::shared_ptr<Entity>& e, const DocImpl* doc) {
  auto base = std::dynamic_pointer_cast<EntityBase>(e);
  if (!base || base->Doc().get() != doc) return std::nullopt;
  auto comp = e->GetComponent();
  const Placement p = comp ? comp->GetPlacement() : IdentityPlacement();
  const auto inv = InvertPlacement(p);
  if (!inv) return std::nullopt;
  DistanceShape s;
  if (auto f = std::dynamic_pointer_cast<FaceImpl>(e)) {
    const FaceGeom g = f->g_;
    if (g.surface.kind == SurfaceKind::kMesh) return std::nullopt;
    s.dims = 2;
    s.range = g.uv;
    s.at = [g, p](double u, double v) {
      Vec3 point, normal;
      EvaluateSurface(g.surface, u, v, point, normal);
      const auto on = NearestOnFace(g, point);  // planes: back inside the trimmed face
      return TransformPoint(p, on ? on->point : point);
    };
    s.project = Projector([g](const Vec3& x) { return NearestOnFace(g, x); }, p, *inv);
  } else if (auto ed = std::dynamic_pointer_cast<EdgeImpl>(e)) {
    const EdgeGeom g = ed->g_;
    s.dims = 1;
    s.range = {std::min(g.t0, g.t1), std::max(g.t0, g.t1), 0, 0};
    s.at = [g, p](double t, double) { return TransformPoint(p, EvaluateCurve(g.curve, t)); };
    s.project = Projector([g](const Vec3& x) { return NearestOnEdge(g, x); }, p, *inv);
  } else if (auto v = std::dynamic_pointer_cast<VertexImpl>(e)) {
    const Vec3 q = TransformPoint(p, v->g_.point);
    s.dims = 0;
    s.at = [q](double, double) { return q; };
    s.project = [q](const Vec3&) -> std::optional<Vec3> { return q; };
  } else {
    return std::nullopt;
  }
  return s;
}

bool DocImpl::GetMinimumDistance(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b, double& distance,
                                 Vec3& point_a, Vec3& point_b) const {
  try {
    const auto sa = ShapeOf(a, this), sb = ShapeOf(b, this);
    if (!sa || !sb) return false;
    const auto r = MinimumDistance(*sa, *sb);
    if (!r) return false;
    distance = r->distance;
    point_a = r->on_a;
    point_b = r->on_b;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool OccModel::GetMinimumDistance(const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b,
                                  double& distance, Vec3& point_a, Vec3& point_b) const {
  auto c = comp_.lock();
  auto d = c ? c->doc_.lock() : nullptr;
  return d && d->GetMinimumDistance(a, b, distance, point_a, point_b);
}

int OccModel::GetTessellationQuality() const {
  auto c = comp_.lock();
  auto d = c ? c->doc_.lock() : nullptr;
  return d ? d->GetTessellationQuality() : kDefaultTessellationQuality;
}

bool OccModel::SetTessellationQuality(int quality) {
  auto c = comp_.lock();
  auto d = c ? c->doc_.lock() : nullptr;
  return d && d->SetTessellationQuality(quality);
}

int FaceImpl::GetTessellation(std::vector<double>& corners, std::vector<double>& normals) const {
  try {
    auto d = Doc();
    return TessellateFace(g_, SegmentsPerTurn(d ? d->GetTessellationQuality() : kDefaultTessellationQuality),
                          corners, normals);
  } catch (const std::exception&) {
    return 0;
  }
}

std::int64_t OccModel::GetUpdateStamp() const {
  auto c = comp_.lock();
  auto d = c ? c->doc_.lock() : nullptr;
  return d ? d->GetUpdateStamp() : 0;
}

std::shared_ptr<SelectionMgr> OccModel::GetSelectionMgr() {
  auto c = comp_.lock();
  auto d = c ? c->doc_.lock() : nullptr;
  return d ? d->GetSelectionMgr() : nullptr;
}

void OccModel::ClearSelection() {
  auto c = comp_.lock();
  if (auto d = c ? c->doc_.lock() : nullptr) d->ClearSelection();
}

bool OccModel::SelectByID(const std::string& name, const std::string& word, double x, double y, double z,
                          bool append, int mark) {
  auto c = comp_.lock();
  auto d = c ? c->doc_.lock() : nullptr;
  return d && d->SelectByID(name, word, x, y, z, append, mark);
}

// Mass of a component (recursively for a sub-assembly) in assembly coordinates.
MassRecord ComponentMass(const CompImpl& c) {
  if (c.IsSuppressed()) return {};
  if (c.inst_ && c.inst_->part) {
    return PlaceMass(PartMass(*c.inst_, c.model_ ? c.model_->active_ : c.GetReferencedConfiguration()), c.GetPlacement());
  }
  std::vector<MassRecord> parts;
  for (const auto& child : c.children_) parts.push_back(ComponentMass(*child));
  return CombineMass(parts);
}

std::shared_ptr<MassProperty> OccModel::CreateMassProperty() {
  auto c = comp_.lock();
  if (!c) return nullptr;
  if (c->inst_->part) return std::make_shared<MassPropertyImpl>(PartMass(*c->inst_, active_));
  // A sub-assembly's mass in its own coordinates.
  const auto inv = InvertPlacement(c->GetPlacement());
  if (!inv) return nullptr;
  return std::make_shared<MassPropertyImpl>(PlaceMass(ComponentMass(*c), *inv));
}

bool OccModel::GetBox(int option, std::array<double, 6>& box) const {
  auto c = comp_.lock();
  if (!c) return false;
  std::vector<Vec3> points;
  if (c->inst_->part) {
    InstancePoints(*c->inst_, option, points);
  } else {
    const auto inv = InvertPlacement(c->GetPlacement());
    if (!inv) return false;
    std::vector<Vec3> placed;
    c->CollectPoints(option, placed);
    for (const Vec3& q : placed) points.push_back(TransformPoint(*inv, q));
  }
  return BoxOf(points, box);
}

std::shared_ptr<MassProperty> DocImpl::CreateMassProperty() {
  if (def_.type == kDocPart) return std::make_shared<MassPropertyImpl>(PartMass(*refs_, configs_[active_]->name_));
  return std::make_shared<MassPropertyImpl>(ComponentMass(*root_));
}

bool DocImpl::GetBox(int option, std::array<double, 6>& box) const {
  std::vector<Vec3> points;
  if (def_.type == kDocPart) {
    InstancePoints(*refs_, option, points);
  } else {
    root_->CollectPoints(option, points);
    if (option == 2) InstancePoints(*refs_, option, points);
  }
  return BoxOf(points, box);
}

// Sketch items are named "Ligne3@Esquisse1@Comp-1@title" and, below sub-assemblies,
// "Ligne3@Esquisse1@Sub-1@title/Pin-3@Sub".
std::shared_ptr<Entity> FindSketchItem(const DocImpl& doc, const std::string& name, bool point) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1) {
    pieces.push_back(name.substr(start, slash - start));
  }
  pieces.push_back(name.substr(start));
  std::vector<std::string> parts;  // item, sketch, component, title
  start = 0;
  for (size_t at; (at = pieces[0].find('@', start)) != std::string::npos; start = at + 1) {
    parts.push_back(pieces[0].substr(start, at - start));
  }
  parts.push_back(pieces[0].substr(start));
  if (parts.size() != 4) return nullptr;
  std::string path = parts[2];
  for (size_t i = 1; i < pieces.size(); ++i) path += "/" + pieces[i].substr(0, pieces[i].find('@'));
  auto comp = doc.FindComponent(path);
  if (!comp) return nullptr;
  const std::string& item = parts[0];
  size_t digits = item.find_first_of("0123456789");
  if (digits == std::string::npos) return nullptr;
  const std::string word = item.substr(0, digits);
  const std::string number = item.substr(digits);
  if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return nullptr;
  auto e = comp->inst_->Find(parts[1] + "/" + std::to_string(std::stoi(number)));
  if (point) return As<SketchPoint>(e) ? e : nullptr;
  auto seg = As<SketchSegment>(e);
  if (!seg) return nullptr;
  const int type = word == "Ligne" ? kSegLine : word == "Arc" ? kSegArc : -1;
  return seg->GetSegmentType() == type ? e : nullptr;
}

bool DocImpl::SelectByID(const std::string& name, const std::string& word, double, double, double, bool append,
                         int mark) {
  std::shared_ptr<Object> object;
  std::shared_ptr<Component> comp;
  int type = 0;
  if (word == kSelectWordMate) {
    for (const auto& m : mates_) {
      if (m->def_.name == name) object = m->feature_.lock();
    }
    type = kSelMate;
  } else if (word == kSelectWordAttribute) {
    for (const auto& f : attributes_) {
      if (f->name_ == name) object = f;
    }
    type = kSelAttribute;
  } else if (word == kSelectWordComponent) {
    const auto c = FindComponent(name.substr(0, name.rfind('@')));
    if (c) return c->Select(append, mark);
  } else if (word == kSelectWordSketchSegment || word == kSelectWordSketchPoint) {
    const bool point = word == kSelectWordSketchPoint;
    if (auto e = FindSketchItem(*this, name, point)) {
      Select(e, point ? kSelExtSketchPoint : kSelExtSketchSegment, mark, e->GetComponent(), append);
      return true;
    }
    return false;
  } else if (word == kSelectWordPlane || word == kSelectWordAxis || word == kSelectWordSketch) {
    // "Plan1@Comp-1@title" or "Plan1@title".
    const size_t last = name.rfind('@');
    if (last == std::string::npos) return false;
    const std::string rest = name.substr(0, last);
    const size_t at = rest.find('@');
    const std::string feature = rest.substr(0, at);
    const std::string path = at == std::string::npos ? std::string() : rest.substr(at + 1);
    std::shared_ptr<Entity> e = Resolve(path + "#" + feature, nullptr, nullptr, nullptr);
    if (e) return e->Select(append, mark);
    return false;
  }
  if (!object) return false;
  Select(object, type, mark, comp, append);
  return true;
}

int DocImpl::DeleteSelection() {
  // The sinks may refuse the deletion; the selection then stays as it is.
  if (events_.Fire(33) < 0) return 0;
  int count = 0;
  bool mates_deleted = false;
  for (const auto& s : selection_->items_) {
    auto f = std::dynamic_pointer_cast<FeatureImpl>(s.object);
    if (!f) continue;
    auto it = std::find(attributes_.begin(), attributes_.end(), f);
    if (f->type_ == kFeatureAttribute && it != attributes_.end()) {
      attributes_.erase(it);
      ++count;
      continue;
    }
    auto mate = std::dynamic_pointer_cast<MateImpl>(f->specific_);
    if (!mate || !mate_group_) continue;
    auto& subs = mate_group_->subs_;
    auto at = std::find(subs.begin(), subs.end(), f);
    if (at == subs.end()) continue;
    mates_deleted = true;
    subs.erase(at);
    mates_.erase(std::remove(mates_.begin(), mates_.end(), mate), mates_.end());
    auto& defs = def_.top.mates;
    defs.erase(std::remove_if(defs.begin(), defs.end(), [&](const MateDef& m) { return m.name == f->name_; }),
               defs.end());
    ++count;
  }
  selection_->items_.clear();
  if (count) events_.Fire(5);
  if (mates_deleted) Rebuilt();  // markers are no part of the model: deleting them is no rebuild
  return count;
}

// ---- curves through points ---------------------------------------------------------------

bool DocImpl::InsertCurveFilePoint(double x, double y, double z) {
  if (!pending_curve_) return false;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || pending_curve_->size() >= kMaxCurvePoints) {
    pending_spoiled_ = true;
    return false;
  }
  pending_curve_->push_back({x, y, z});
  return true;
}

bool DocImpl::InsertCurveFileEnd() {
  if (!pending_curve_ || !view_) return false;
  std::vector<Vec3> points = std::move(*pending_curve_);
  pending_curve_.reset();
  if (pending_spoiled_ || points.size() < kMinCurvePoints) return false;
  const std::string name = FreeCurveName();
  AddCurve(name, std::move(points));
  modified_ = true;
  // A curve is no part of the solid model: no rebuild, so results computed on it stay valid.
  events_.Fire(11, {TextArg(name)});
  GraphicsRedraw();
  return true;
}

std::string DocImpl::FreeCurveName() const {
  std::string name;
  for (int n = 1; name.empty() || FeatureByName(name); ++n) name = "Courbe" + std::to_string(n);
  return name;
}

void DocImpl::AddCurve(const std::string& name, std::vector<Vec3> points) {
  auto curve = std::make_shared<ReferenceCurveImpl>(std::move(points));
  curves_.push_back(Make<FeatureImpl>(name, kFeatureCurveThroughPoints, curve,
                                      std::dynamic_pointer_cast<DocImpl>(self_.lock())));
}

// ---- attribute definitions ---------------------------------------------------------------

class AttributeDefImpl : public AttributeDef {
 public:
  explicit AttributeDefImpl(std::string name) : name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  bool AddParameter(const std::string& name, int type, double default_value, int) override {
    if (registered_ || name.empty() || type != 0 || !std::isfinite(default_value)) return false;
    for (const auto& p : params_) {
      if (p.first == name) return false;
    }
    params_.emplace_back(name, default_value);
    return true;
  }
  bool Register() override {
    registered_ = true;
    return true;
  }
  std::shared_ptr<Attribute> CreateInstance(const std::shared_ptr<ModelDoc>& doc, const std::shared_ptr<Entity>& entity,
                                            const std::string& name, int, int) override;
  std::string name_;
  std::vector<std::pair<std::string, double>> params_;
  bool registered_ = false;
};

std::shared_ptr<AttributeImpl> AttachAttribute(DocImpl& doc, const std::shared_ptr<Entity>& entity,
                                               const std::string& name, const std::string& definition,
                                               const std::vector<std::pair<std::string, double>>& params) {
  auto a = Make<AttributeImpl>();
  a->name_ = name;
  a->definition_ = definition;
  a->entity_ = entity;
  for (const auto& [n, v] : params) a->params_.push_back(std::make_shared<AttributeParameterImpl>(n, v));
  auto feature = Make<FeatureImpl>(name, kFeatureAttribute, a, std::dynamic_pointer_cast<DocImpl>(doc.self_.lock()));
  a->feature_ = feature;
  doc.attributes_.push_back(feature);
  return a;
}

std::shared_ptr<Attribute> AttributeDefImpl::CreateInstance(const std::shared_ptr<ModelDoc>& doc,
                                                            const std::shared_ptr<Entity>& entity,
                                                            const std::string& name, int, int) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  auto e = std::dynamic_pointer_cast<EntityBase>(entity);
  if (!registered_ || !d || !e || name.empty() || e->Doc() != d || d->FeatureByName(name)) return nullptr;
  if (name.find_first_of("#@/<>\"") != std::string::npos) return nullptr;
  return AttachAttribute(*d, entity, name, name_, params_);
}

// ---- building a document -----------------------------------------------------------------

class Builder {
 public:
  Builder(std::shared_ptr<DocImpl> doc) : doc_(std::move(doc)) {}

  [[noreturn]] static void Refuse(const std::string& path, const std::string& what) { throw BuildError{path + ": " + what}; }
  struct BuildError {
    std::string message;
  };

  const PartDef* FindPart(const std::string& name) const {
    for (const auto& p : doc_->def_.parts) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }
  const AssemblyDef* FindAssembly(const std::string& name) const {
    for (const auto& a : doc_->def_.assemblies) {
      if (a.name == name) return &a;
    }
    return nullptr;
  }

  void CheckPartConfiguration(const PartDef* part, const std::string& config, const std::string& path) const {
    if (!part || config.empty()) return;
    for (const auto& c : part->configurations) {
      if (c.name == config) return;
    }
    Refuse(path, "part \"" + part->name + "\" has no configuration \"" + config + "\"");
  }

  std::shared_ptr<CompImpl> MakeComponent(const ComponentDef& def, const std::shared_ptr<CompImpl>& parent,
                                          const std::string& key) {
    auto c = Make<CompImpl>();
    c->name_ = parent->is_root_ ? def.name : parent->name_ + "/" + def.name;
    c->def_ = def;
    c->doc_ = doc_;
    c->parent_ = parent;
    if (doc_->all_.count(c->name_)) Refuse(key + ".name", "duplicate component \"" + c->name_ + "\"");
    const PartDef* part = def.is_assembly ? nullptr : FindPart(def.model);
    CheckPartConfiguration(part, def.state.configuration, key + ".configuration");
    for (const auto& cfg : doc_->def_.configurations) {
      ComponentState state = def.state;
      for (const auto& ov : cfg.overrides) {
        if (ov.component != c->name_) continue;
        if (ov.placement) state.placement = *ov.placement;
        if (ov.suppressed) state.suppressed = *ov.suppressed;
        if (ov.hidden) state.hidden = *ov.hidden;
        if (ov.configuration) {
          CheckPartConfiguration(part, *ov.configuration, "configurations." + cfg.name + ".components." + c->name_ + ".configuration");
          state.configuration = *ov.configuration;
        }
      }
      c->states_.push_back(state);
    }
    doc_->all_[c->name_] = c;
    if (part) {
      c->inst_ = BuildInstance(doc_, c, part, &part->references);
    } else {
      const AssemblyDef* a = FindAssembly(def.model);
      if (!a) Refuse(key + ".assembly", "no assembly named \"" + def.model + "\"");
      if (++depth_ > kMaxNesting) Refuse(key + ".assembly", "sub-assemblies nested too deep");
      c->assembly_ = a;
      c->inst_ = BuildInstance(doc_, c, nullptr, &a->references);
      MakeChildren(c, *a, AssemblyKey(*a));
      --depth_;
    }
    c->feature_ = Make<FeatureImpl>(def.name, kFeatureComponent, nullptr, doc_);
    c->feature_->owner_ = c;
    c->model_ = c->assembly_ ? std::shared_ptr<OccModel>(Make<OccAssemblyModel>())
                             : std::shared_ptr<OccModel>(Make<OccPartModel>());
    c->model_->comp_ = c;
    c->model_->active_ = c->GetReferencedConfiguration();
    for (const auto& name : c->model_->GetConfigurationNames()) {
      c->model_->configs_.push_back(std::make_shared<ConfigImpl>(name, c->assembly_ ? c : nullptr));
    }
    if (c->assembly_) {
      c->model_->mate_group_ = MakeMates(c->assembly_->mates, c, AssemblyKey(*c->assembly_) , c->mates_);
    }
    return c;
  }

  std::string AssemblyKey(const AssemblyDef& a) const {
    for (size_t i = 0; i < doc_->def_.assemblies.size(); ++i) {
      if (&doc_->def_.assemblies[i] == &a) return "assemblies[" + std::to_string(i) + "]";
    }
    return "";
  }

  static std::string Join(const std::string& prefix, const std::string& key) {
    return prefix.empty() ? key : prefix + "." + key;
  }

  void MakeChildren(const std::shared_ptr<CompImpl>& parent, const AssemblyDef& a, const std::string& prefix) {
    for (size_t i = 0; i < a.components.size(); ++i) {
      parent->children_.push_back(
          MakeComponent(a.components[i], parent, Join(prefix, "components[" + std::to_string(i) + "]")));
    }
    parent->ordered_ = parent->children_;
    if (!a.child_order.empty()) {
      parent->ordered_.clear();
      for (const std::string& n : a.child_order) {
        for (const auto& c : parent->children_) {
          if (c->def_.name == n) parent->ordered_.push_back(c);
        }
      }
    }
  }

  std::shared_ptr<FeatureImpl> MakeMates(const std::vector<MateDef>& defs, const std::shared_ptr<CompImpl>& base,
                                         const std::string& prefix, std::vector<std::shared_ptr<MateImpl>>& out) {
    auto group = Make<FeatureImpl>("Contraintes", kFeatureMateGroup, nullptr, doc_);
    for (size_t i = 0; i < defs.size(); ++i) {
      const std::string key = Join(prefix, "mates[" + std::to_string(i) + "]");
      auto m = Make<MateImpl>();
      m->def_ = defs[i];
      for (size_t k = 0; k < defs[i].entities.size(); ++k) {
        std::shared_ptr<CompImpl> comp;
        std::string why;
        auto e = doc_->Resolve(defs[i].entities[k], base, &comp, &why);
        if (!e) Refuse(key + ".entities[" + std::to_string(k) + "]", why);
        auto me = std::make_shared<MateEntityImpl>();
        me->comp_ = comp;
        me->entity_ = e;
        m->entities_.push_back(me);
      }
      auto f = Make<FeatureImpl>(defs[i].name, MateFeatureType(defs[i].type), m, doc_);
      m->feature_ = f;
      group->subs_.push_back(f);
      out.push_back(m);
    }
    return group;
  }

  void Build() {
    DocumentDef& d = doc_->def_;
    for (const auto& c : d.configurations) doc_->configs_.push_back(std::make_shared<ConfigImpl>(c.name, std::weak_ptr<CompImpl>()));
    for (size_t i = 0; i < d.configurations.size(); ++i) {
      if (d.configurations[i].name == d.active_configuration) doc_->active_ = i;
    }
    auto root = Make<CompImpl>();
    root->is_root_ = true;
    root->doc_ = doc_;
    doc_->root_ = root;
    if (d.type == kDocPart) {
      doc_->refs_ = BuildInstance(doc_, std::weak_ptr<CompImpl>(), &d.part, &d.part.references);
    } else {
      doc_->refs_ = BuildInstance(doc_, std::weak_ptr<CompImpl>(), nullptr, &d.top.references);
      MakeChildren(root, d.top, "");
      doc_->mate_group_ = MakeMates(d.top.mates, nullptr, "", doc_->mates_);
      for (auto& c : doc_->configs_) c->root_ = root;
    }
    for (size_t k = 0; k < d.configurations.size(); ++k) {
      for (const auto& ov : d.configurations[k].overrides) {
        if (!doc_->all_.count(ov.component)) {
          Refuse("configurations[" + std::to_string(k) + "].components." + ov.component,
                 "no component \"" + ov.component + "\"");
        }
      }
    }
    for (size_t i = 0; i < d.curves.size(); ++i) {
      const auto& c = d.curves[i];
      if (doc_->FeatureByName(c.name)) {
        Refuse("curves[" + std::to_string(i) + "].name", "a feature is already named \"" + c.name + "\"");
      }
      doc_->AddCurve(c.name, c.points);
    }
    for (size_t i = 0; i < d.attributes.size(); ++i) {
      const auto& a = d.attributes[i];
      const std::string key = "attributes[" + std::to_string(i) + "]";
      if (doc_->FeatureByName(a.name)) Refuse(key + ".name", "a feature is already named \"" + a.name + "\"");
      std::string why;
      auto e = doc_->Resolve(a.entity, nullptr, nullptr, &why);
      if (!e) Refuse(key + ".entity", why);
      AttachAttribute(*doc_, e, a.name, a.definition, a.parameters);
    }
    for (const auto& s : d.streams) {
      doc_->streams_.emplace_back(s.name, std::make_shared<std::vector<std::uint8_t>>(s.bytes));
    }
  }

 private:
  std::shared_ptr<DocImpl> doc_;
  int depth_ = 0;
};

// A path as a CAD program keeps it: absolute (a relative one from the current folder) and
// without "." or ".." steps; empty stays empty.
std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<DocImpl> BuildDocument(DocumentDef def, const std::string& path, const std::string& title,
                                       std::string* error) {
  try {
    auto doc = def.type == kDocPart ? std::shared_ptr<DocImpl>(Make<PartDocImpl>())
                                    : std::shared_ptr<DocImpl>(Make<AssemblyDocImpl>());
    doc->def_ = std::move(def);
    doc->path_ = path;
    doc->title_ = path.empty() ? title : FileName(path);
    Builder(doc).Build();
    return doc;
  } catch (const Builder::BuildError& e) {
    if (error) *error = e.message;
  } catch (const std::exception& e) {
    if (error) *error = std::string("(model): ") + e.what();
  }
  return nullptr;
}

// ---- saving ------------------------------------------------------------------------------

void CollectOverrides(const std::shared_ptr<CompImpl>& c, size_t k, bool top, ConfigurationDef& cfg) {
  const ComponentState& base = top ? c->states_[0] : c->def_.state;
  const ComponentState& s = c->states_[k];
  ConfigurationDef::Override ov;
  ov.component = c->name_;
  bool any = false;
  if (s.placement != base.placement) ov.placement = s.placement, any = true;
  if (s.suppressed != base.suppressed) ov.suppressed = s.suppressed, any = true;
  if (s.hidden != base.hidden) ov.hidden = s.hidden, any = true;
  if (s.configuration != base.configuration) ov.configuration = s.configuration, any = true;
  if (any) cfg.overrides.push_back(ov);
  for (const auto& child : c->children_) CollectOverrides(child, k, false, cfg);
}

DocumentDef Snapshot(const DocImpl& doc) {
  DocumentDef d = doc.def_;
  if (d.type == kDocAssembly) {
    for (size_t i = 0; i < d.top.components.size() && i < doc.root_->children_.size(); ++i) {
      d.top.components[i].state = doc.root_->children_[i]->states_[0];
    }
  }
  for (size_t k = 0; k < d.configurations.size(); ++k) {
    d.configurations[k].overrides.clear();
    for (const auto& c : doc.root_->children_) CollectOverrides(c, k, true, d.configurations[k]);
  }
  d.active_configuration = doc.configs_[doc.active_]->name_;
  d.attributes.clear();
  for (const auto& f : doc.attributes_) {
    auto a = std::dynamic_pointer_cast<AttributeImpl>(f->specific_);
    auto e = a->entity_.lock();
    if (!e) continue;
    AttributeDefRecord r;
    r.name = a->name_;
    r.definition = a->definition_;
    r.entity = doc.ReferenceOf(e);
    for (const auto& p : a->params_) r.parameters.emplace_back(p->name_, p->value_);
    d.attributes.push_back(r);
  }
  d.curves.clear();
  for (const auto& f : doc.curves_) {
    d.curves.push_back(CurveDef{f->name_, std::dynamic_pointer_cast<ReferenceCurveImpl>(f->specific_)->points_});
  }
  d.streams.clear();
  for (const auto& [name, data] : doc.streams_) d.streams.push_back(StreamRecord{name, *data});
  return d;
}

bool DocImpl::SaveAs(const std::string& given, std::string* error) {
  const std::string path = AbsolutePath(given);
  events_.Fire(7, {TextArg(path)});
  return StoreAddinData(error) && WriteAndTell(path, error);
}

bool DocImpl::WriteTo(const std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "(save): the document has no file name";
    return false;
  }
  try {
    if (!WriteAssemblyFile(Snapshot(*this), path, error)) return false;
  } catch (const std::exception& e) {
    if (error) *error = std::string("(save): ") + e.what();
    return false;
  }
  path_ = path;
  title_ = FileName(path);
  modified_ = false;
  return true;
}

// ---- math objects ------------------------------------------------------------------------

class TransformImpl : public MathTransform {
 public:
  explicit TransformImpl(const Placement& p) : p_(p) {}
  Placement GetArrayData() const override { return p_; }
  std::shared_ptr<MathTransform> Inverse() const override {
    const auto inv = InvertPlacement(p_);
    return inv ? std::make_shared<TransformImpl>(*inv) : nullptr;
  }
  std::shared_ptr<MathTransform> Multiply(const MathTransform& other) const override {
    return std::make_shared<TransformImpl>(ComposePlacements(p_, other.GetArrayData()));
  }
  Placement p_;
};

class PointImpl : public MathPoint {
 public:
  explicit PointImpl(const Vec3& v) : v_(v) {}
  Vec3 GetArrayData() const override { return v_; }
  std::shared_ptr<MathPoint> MultiplyTransform(const MathTransform& t) const override {
    return std::make_shared<PointImpl>(TransformPoint(t.GetArrayData(), v_));
  }
  Vec3 v_;
};

class VectorImpl : public MathVector {
 public:
  explicit VectorImpl(const Vec3& v) : v_(v) {}
  Vec3 GetArrayData() const override { return v_; }
  double GetLength() const override { return Norm(v_); }
  std::shared_ptr<MathVector> MultiplyTransform(const MathTransform& t) const override {
    return std::make_shared<VectorImpl>(TransformVector(t.GetArrayData(), v_));
  }
  std::shared_ptr<MathVector> Scale(double f) const override { return std::make_shared<VectorImpl>(Mul(v_, f)); }
  Vec3 v_;
};

class MathUtilityImpl : public MathUtility {
 public:
  std::shared_ptr<MathTransform> CreateTransform(const double* values, std::size_t count) override {
    if (!values || count < 13) return nullptr;
    Placement p{};
    for (std::size_t i = 0; i < 13; ++i) p[i] = values[i];
    // Values handed out end with the scale and three zeros, whatever was given.
    return std::make_shared<TransformImpl>(p);
  }
  std::shared_ptr<MathPoint> CreatePoint(const double* xyz) override {
    return xyz ? std::make_shared<PointImpl>(Vec3{xyz[0], xyz[1], xyz[2]}) : nullptr;
  }
  std::shared_ptr<MathVector> CreateVector(const double* xyz) override {
    return xyz ? std::make_shared<VectorImpl>(Vec3{xyz[0], xyz[1], xyz[2]}) : nullptr;
  }
};

// ---- the application ---------------------------------------------------------------------

// "module@Callback@Update, hint" parsed; false when malformed. Empty is a separator.
bool ParseCallback(const std::string& text, FrameCommand& c) {
  if (text.empty()) return true;
  const size_t comma = text.find(", ");
  const std::string head = text.substr(0, comma);
  c.hint = comma == std::string::npos ? std::string() : text.substr(comma + 2);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = head.find('@', start)) != std::string::npos; start = at + 1) parts.push_back(head.substr(start, at - start));
  parts.push_back(head.substr(start));
  if (parts.size() < 2 || parts.size() > 3) return false;
  for (const auto& p : parts) {
    if (p.empty()) return false;
  }
  c.module = parts[0];
  c.callback = parts[1];
  if (parts.size() == 3) c.update = parts[2];
  return true;
}

// A toolbar button's string: "Callback@Update,hint" or "Callback,hint" (no module: the
// toolbar's; a "module@Callback@Update, hint" string as for items is taken too). Empty is a
// separator.
bool ParseButton(const std::string& text, const std::string& module, FrameCommand& c) {
  if (text.empty()) return true;
  const size_t comma = text.find(',');
  const std::string head = text.substr(0, comma);
  c.hint = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  if (!c.hint.empty() && c.hint[0] == ' ') c.hint.erase(0, 1);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = head.find('@', start)) != std::string::npos; start = at + 1) parts.push_back(head.substr(start, at - start));
  parts.push_back(head.substr(start));
  for (const auto& p : parts) {
    if (p.empty()) return false;
  }
  if (parts.size() == 3) parts.erase(parts.begin());
  if (parts.size() > 2) return false;
  c.module = module;
  c.callback = parts[0];
  if (parts.size() == 2) c.update = parts[1];
  return true;
}

// Inserts at a position (-1 or beyond: the end).
template <class T>
void InsertAt(std::vector<T>& list, int position, T value) {
  if (position < 0 || static_cast<size_t>(position) >= list.size()) list.push_back(std::move(value));
  else list.insert(list.begin() + position, std::move(value));
}

class AppImpl : public Application, public EventSource, public FrameContents {
 public:
  bool AddMenu(int doc_type, const std::string& path, int position) override {
    if (path.empty() || HasMenu(doc_type, path)) return false;
    const size_t at = path.find('@');
    if (at != std::string::npos && !HasMenu(doc_type, path.substr(at + 1))) return false;
    InsertAt(menus_, position, std::make_pair(doc_type, path));
    return true;
  }
  bool AddMenuItem(int doc_type, const std::string& menu_path, const std::string& text, int position,
                   const std::string& callback) override {
    FrameCommand c;
    c.menu = menu_path;
    c.text = text;
    if (!HasMenu(doc_type, menu_path) || !ParseCallback(callback, c)) return false;
    auto& items = items_[doc_type];
    // Positions count within the menu.
    std::vector<size_t> in_menu;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].menu == menu_path) in_menu.push_back(i);
    }
    if (position < 0 || static_cast<size_t>(position) >= in_menu.size()) {
      size_t after = in_menu.empty() ? items.size() : in_menu.back() + 1;
      items.insert(items.begin() + static_cast<long>(after), c);
    } else {
      items.insert(items.begin() + static_cast<long>(in_menu[position]), c);
    }
    return true;
  }
  bool RemoveMenu(int doc_type, const std::string& path) override {
    if (!HasMenu(doc_type, path)) return false;
    auto under = [&](const std::string& p) { return p == path || (p.size() > path.size() && p.compare(p.size() - path.size() - 1, std::string::npos, "@" + path) == 0); };
    menus_.erase(std::remove_if(menus_.begin(), menus_.end(),
                                [&](const auto& m) { return m.first == doc_type && under(m.second); }),
                 menus_.end());
    auto& items = items_[doc_type];
    items.erase(std::remove_if(items.begin(), items.end(), [&](const FrameCommand& c) { return under(c.menu); }),
                items.end());
    return true;
  }
  int AddToolbar(const std::string& module, const std::string& title, int, int mask) override {
    if (module.empty() || (mask & 14) == 0) return 0;
    toolbars_.push_back(module);
    toolbar_info_.push_back(FrameToolbar{static_cast<int>(toolbars_.size()), module, title, mask});
    return static_cast<int>(toolbars_.size());
  }
  int AddToolbarWithBitmaps(const std::string& module, const std::string& title, const std::string& small_bitmap,
                            const std::string& large_bitmap, int position, int mask) override {
    const int id = AddToolbar(module, title, position, mask);
    if (id > 0) {
      toolbar_info_[id - 1].small_bitmap = small_bitmap;
      toolbar_info_[id - 1].large_bitmap = large_bitmap;
    }
    return id;
  }
  bool AddToolbarCommand(const std::string& module, int toolbar, int image, const std::string& callback) override {
    if (toolbar < 1 || static_cast<size_t>(toolbar) > toolbars_.size() || toolbars_[toolbar - 1] != module) return false;
    FrameCommand c;
    c.image = image;
    c.toolbar = toolbar;
    if (!ParseButton(callback, module, c)) return false;
    buttons_.push_back(c);
    return true;
  }
  bool RemoveToolbar(const std::string& module, int toolbar) override {
    if (toolbar < 1 || static_cast<size_t>(toolbar) > toolbars_.size() || toolbars_[toolbar - 1] != module) return false;
    toolbars_[toolbar - 1].clear();
    toolbar_info_[toolbar - 1].module.clear();
    buttons_.erase(std::remove_if(buttons_.begin(), buttons_.end(), [&](const FrameCommand& c) { return c.toolbar == toolbar; }),
                   buttons_.end());
    return true;
  }
  std::vector<FrameToolbar> Toolbars() const override { return toolbar_info_; }
  std::vector<std::pair<int, std::string>> Menus() const override { return menus_; }
  std::vector<FrameCommand> MenuItems(int doc_type) const override {
    auto it = items_.find(doc_type);
    return it == items_.end() ? std::vector<FrameCommand>{} : it->second;
  }
  std::vector<FrameCommand> ToolbarCommands() const override { return buttons_; }
  bool HasMenu(int doc_type, const std::string& path) const {
    return std::find(menus_.begin(), menus_.end(), std::make_pair(doc_type, path)) != menus_.end();
  }
  std::vector<std::pair<int, std::string>> menus_;
  std::map<int, std::vector<FrameCommand>> items_;
  std::vector<std::string> toolbars_;
  std::vector<FrameToolbar> toolbar_info_;
  std::vector<FrameCommand> buttons_;

  bool Advise(const std::shared_ptr<EventSink>& sink) override { return events_.Advise(sink); }
  bool Unadvise(const std::shared_ptr<EventSink>& sink) override { return events_.Unadvise(sink); }
  EventHub events_;
  std::string RevisionNumber() const override { return revision_; }
  void SetRevisionNumber(const std::string& r) override { revision_ = r; }
  std::string DateCode() const override { return date_code_; }
  void SetDateCode(const std::string& c) override { date_code_ = c; }
  std::shared_ptr<ModelDoc> ActiveDoc() const override { return active_.lock(); }
  bool ActivateDoc(const std::shared_ptr<ModelDoc>& doc) override {
    if (!doc || std::find(docs_.begin(), docs_.end(), doc) == docs_.end()) return false;
    const bool changed = active_.lock() != doc;
    active_ = doc;
    if (changed) events_.Fire(5);
    return true;
  }
  std::vector<std::shared_ptr<ModelDoc>> Documents() const override { return docs_; }
  std::shared_ptr<ModelDoc> OpenDoc(const std::string& path, std::string* error) override {
    try {
      auto def = ReadAssemblyFile(path, error);
      return def ? Adopt(BuildDocument(std::move(*def), AbsolutePath(path), "", error)) : nullptr;
    } catch (const std::exception& e) {
      if (error) *error = std::string("(open): ") + e.what();
      return nullptr;
    }
  }
  std::shared_ptr<ModelDoc> OpenText(const std::string& text, const std::string& title, std::string* error) {
    try {
      auto def = ParseAssemblyText(text, error);
      return def ? Adopt(BuildDocument(std::move(*def), "", title, error)) : nullptr;
    } catch (const std::exception& e) {
      if (error) *error = std::string("(open): ") + e.what();
      return nullptr;
    }
  }
  // An opened document joins the open ones and becomes active; the application's sinks
  // hear 1 and 5 (and may advise the document), then the document's sinks hear 8.
  std::shared_ptr<ModelDoc> Adopt(std::shared_ptr<ModelDoc> doc) {
    if (!doc) return nullptr;
    docs_.push_back(doc);
    active_ = doc;
    auto d = std::dynamic_pointer_cast<DocImpl>(doc);
    if (d) d->Show(tab_windows_, view_host_);
    events_.Fire(1, {TextArg(doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName())});
    events_.Fire(5);
    if (d) {
      d->events_.Fire(8);
      if (d->view_) d->view_->events_.Fire(5);  // the first paint
    }
    return doc;
  }
  std::shared_ptr<ModelDoc> NewDocument(int type, const std::string& title) override {
    if (type != kDocPart && type != kDocAssembly) return nullptr;
    DocumentDef def;
    def.type = type;
    def.part.name = title.empty() ? "Pièce1" : title;
    def.part.configurations.push_back(MakePartConfig("Défaut"));
    def.configurations.push_back(ConfigurationDef{"Défaut", {}});
    def.active_configuration = "Défaut";
    auto doc = BuildDocument(std::move(def), "", title, nullptr);
    if (!doc) return nullptr;
    if (auto d = std::dynamic_pointer_cast<DocImpl>(doc)) d->Show(tab_windows_, view_host_);
    docs_.push_back(doc);
    active_ = doc;
    EventArg created;
    created.object = doc;
    events_.Fire(2, {created, NumberArg(type)});
    events_.Fire(5);
    return doc;
  }
  bool CloseDoc(const std::shared_ptr<ModelDoc>& doc) override {
    auto it = std::find(docs_.begin(), docs_.end(), doc);
    if (!doc || it == docs_.end()) return false;
    auto d = std::dynamic_pointer_cast<DocImpl>(doc);
    if (d) d->events_.Fire(2);
    it = std::find(docs_.begin(), docs_.end(), doc);  // a sink may have closed it already
    if (it == docs_.end()) return true;
    docs_.erase(it);
    if (d) d->Hide();
    if (active_.lock() == doc || active_.expired()) {
      active_ = docs_.empty() ? nullptr : docs_.back();
      events_.Fire(5);
    }
    return true;
  }
  std::shared_ptr<AttributeDef> DefineAttribute(const std::string& name) override {
    if (name.empty()) return nullptr;
    return std::make_shared<AttributeDefImpl>(name);
  }
  std::shared_ptr<MathUtility> GetMathUtility() override { return math_; }
  bool GetUserPreferenceToggle(int preference) const override {
    auto it = prefs_.find(preference);
    return it != prefs_.end() && it->second;
  }
  void SetUserPreferenceToggle(int preference, bool value) override { prefs_[preference] = value; }
  int UnloadAddIn(const std::string& file) override {
    // A copy: the program may set another unloader while this one runs.
    const AddinUnloader unloader = *unloader_;
    if (!unloader) return 1;
    try {
      return unloader(file);
    } catch (...) {
      return 1;
    }
  }

  std::string revision_ = "20.0.0";
  std::string date_code_ = "2012/01/10";
  std::vector<std::shared_ptr<ModelDoc>> docs_;
  std::weak_ptr<ModelDoc> active_;
  std::shared_ptr<MathUtilityImpl> math_ = std::make_shared<MathUtilityImpl>();
  std::map<int, bool> prefs_;
  // Shared with the open documents, so that a factory set later serves them too.
  std::shared_ptr<TabWindowFactory> tab_windows_ = std::make_shared<TabWindowFactory>();
  std::shared_ptr<ViewHost> view_host_ = std::make_shared<ViewHost>();
  std::shared_ptr<AddinUnloader> unloader_ = std::make_shared<AddinUnloader>();
};

}  // namespace

std::shared_ptr<Application> CreateApplication() {
  try {
    return std::make_shared<AppImpl>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<ModelDoc> OpenDocumentText(const std::shared_ptr<Application>& app, const std::string& text,
                                           const std::string& title, std::string* error) {
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) {
    if (error) *error = "(open): not an in-memory application";
    return nullptr;
  }
  return a->OpenText(text, title, error);
}

std::shared_ptr<Component> FindChildComponent(const std::shared_ptr<Component>& parent, const std::string& path) {
  if (!parent) return nullptr;
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (const auto& child : parent->GetChildren()) {
    const std::string name = child->Name();
    const size_t last = name.rfind('/');
    if ((last == std::string::npos ? name : name.substr(last + 1)) != first) continue;
    return slash == std::string::npos ? child : FindChildComponent(child, path.substr(slash + 1));
  }
  return nullptr;
}

std::shared_ptr<Component> FindComponentByPath(const std::shared_ptr<ModelDoc>& doc, const std::string& path) {
  if (!doc) return nullptr;
  auto config = doc->GetActiveConfiguration();
  auto root = config ? config->GetRootComponent() : nullptr;
  return FindChildComponent(root, !path.empty() && path[0] == '/' ? path.substr(1) : path);
}

std::optional<DocumentDef> CurrentDefinition(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d) return std::nullopt;
  try {
    return Snapshot(*d);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool SuppressComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, bool suppressed) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  auto c = d ? d->FindComponent(!path.empty() && path[0] == '/' ? path.substr(1) : path) : nullptr;
  if (!c || c->states_.empty()) return false;
  d->selection_->items_.clear();  // a selection does not outlive the entities it names
  c->MutableState().suppressed = suppressed;
  d->Rebuilt();
  return true;
}

bool RenameFeature(const std::shared_ptr<ModelDoc>& doc, const std::string& old_name, const std::string& new_name,
                   std::string* why) {
  auto refuse = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d) return refuse("not a document of this program");
  auto f = std::dynamic_pointer_cast<FeatureImpl>(d->FeatureByName(old_name));
  if (!f) return refuse("nothing is named \"" + old_name + "\"");
  auto c = std::dynamic_pointer_cast<CompImpl>(f->owner_.lock());
  // Only names the file's reader takes: a renamed document always opens again.
  if (const std::string reason = c ? ComponentNameRefusal(new_name) : NameRefusal(new_name); !reason.empty()) {
    return refuse("the name \"" + new_name + "\" " + reason);
  }
  if (d->FeatureByName(new_name) || d->all_.count(new_name)) {
    return refuse("the name \"" + new_name + "\" is taken");
  }
  if (c) {
    // A top-level component without components of its own; the mates, the child order and
    // the configurations' changes follow the new name.
    if (c->GetParent() || !c->children_.empty()) return refuse("only a top-level component without components can be renamed");
    auto follow = [&](std::string& ref) {
      if (ref.compare(0, old_name.size() + 1, old_name + "#") == 0) ref = new_name + ref.substr(old_name.size());
    };
    for (MateDef& m : d->def_.top.mates) {
      for (std::string& e : m.entities) follow(e);
    }
    for (const auto& m : d->mates_) {
      for (std::string& e : m->def_.entities) follow(e);
    }
    for (ComponentDef& cd : d->def_.top.components) {
      if (cd.name == old_name) cd.name = new_name;
    }
    for (std::string& n : d->def_.top.child_order) {
      if (n == old_name) n = new_name;
    }
    d->all_.erase(old_name);
    d->all_[new_name] = c;
    c->name_ = new_name;
    c->def_.name = new_name;
  } else if (auto a = std::dynamic_pointer_cast<AttributeImpl>(f->specific_)) {
    a->name_ = new_name;
  } else if (auto mate = std::dynamic_pointer_cast<MateImpl>(f->specific_)) {
    for (MateDef& m : d->def_.top.mates) {
      if (m.name == old_name) m.name = new_name;
    }
    mate->def_.name = new_name;
  } else {
    return refuse("\"" + old_name + "\" cannot be renamed");
  }
  f->name_ = new_name;
  ++d->stamp_;
  d->events_.Fire(19, {NumberArg(2), TextArg(old_name), TextArg(new_name)});
  return true;
}

bool HideComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, bool hidden) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  auto c = d ? d->FindComponent(!path.empty() && path[0] == '/' ? path.substr(1) : path) : nullptr;
  if (!c || c->states_.empty()) return false;
  c->MutableState().hidden = hidden;
  d->GraphicsRedraw();
  return true;
}

bool UserClearSelection(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d) return false;
  if (d->selection_->items_.empty()) return true;
  d->selection_->items_.clear();
  d->events_.Fire(5);
  return true;
}

bool NotifyApplicationClosing(const std::shared_ptr<Application>& app) {
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) return false;
  a->events_.Fire(3);
  return true;
}

bool SetViewHost(const std::shared_ptr<Application>& app, ViewHost host) {
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) return false;
  *a->view_host_ = std::move(host);
  return true;
}

bool UserMoveComponent(const std::shared_ptr<ModelDoc>& doc, const std::string& path, const Placement& placement) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  auto c = d ? d->FindComponent(!path.empty() && path[0] == '/' ? path.substr(1) : path) : nullptr;
  if (!c || !c->SetPlacement(placement)) return false;
  EventArg moved;
  moved.object = c;
  d->events_.Fire(35, {moved});
  d->Rebuilt();
  return true;
}

bool Rebuild(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d) return false;
  d->Rebuilt();
  return true;
}

std::int64_t RebuildCount(const std::shared_ptr<ModelDoc>& doc) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  return d ? d->stamp_ - 1 : 0;
}

bool RepaintView(const std::shared_ptr<ModelDoc>& doc, const void* gl_context) {
  auto d = std::dynamic_pointer_cast<DocImpl>(doc);
  if (!d || !d->view_) return false;
  auto view = d->view_;
  ++view->redraws_;
  if (gl_context) view->events_.Fire(5);
  return true;
}

bool SetAddinUnloader(const std::shared_ptr<Application>& app, AddinUnloader unloader) {
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) return false;
  *a->unloader_ = std::move(unloader);
  return true;
}

bool SetTabWindowFactory(const std::shared_ptr<Application>& app, TabWindowFactory factory) {
  auto a = std::dynamic_pointer_cast<AppImpl>(app);
  if (!a) return false;
  *a->tab_windows_ = std::move(factory);
  return true;
}

}  // namespace tvk::cad
