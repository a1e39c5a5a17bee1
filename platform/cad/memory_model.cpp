// The in-memory CAD model: the members of its objects that need the document, and the curves
// through points.
#include "platform/cad/memory_model.h"

#include "platform/cad/memory_model_documents.h"

namespace tvk::cad::memory_detail {

// ---- out-of-line members that need the document ------------------------------------------

bool FeatureImpl::IsSuppressed() const {
  // The owning component decides first, then the mate behind the feature; a feature with neither
  // is never suppressed.
  if (auto c = std::dynamic_pointer_cast<CompImpl>(owner_.lock())) return c->IsSuppressed();
  if (auto m = std::dynamic_pointer_cast<MateImpl>(specific_)) return m->IsSuppressed();
  return false;
}

bool FeatureImpl::Select(bool append, int mark) {
  auto doc = doc_.lock();
  if (!doc) return false;
  // Components and entities select themselves, so the selection holds their own object and type.
  // Only what remains is entered below as a feature.
  if (auto c = std::dynamic_pointer_cast<CompImpl>(owner_.lock())) return c->Select(append, mark);
  if (auto e = std::dynamic_pointer_cast<Entity>(specific_)) return e->Select(append, mark);
  int type = 0;
  if (std::dynamic_pointer_cast<MateImpl>(specific_)) type = kSelMate;
  if (std::dynamic_pointer_cast<AttributeImpl>(specific_)) type = kSelAttribute;
  // A feature that is neither mate nor attribute is still selected, with type 0.
  doc->Select(Self<Feature>(), type, mark, nullptr, append);
  return true;
}

std::shared_ptr<Component> EntityBase::GetComponent() const {
  // The component is reached through the instance by a weak link, so the result is null once
  // either is gone.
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
    // The cast result is used unchecked: attributes_ must hold only features whose specific object
    // is an AttributeImpl.
    auto a = std::dynamic_pointer_cast<AttributeImpl>(f->specific_);
    // The entity is compared by identity, not by name or geometry, and the first match in list
    // order wins.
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
  // The type remains that of the entity even when the loop has swapped the object for its feature.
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
  if (auto ed = As<Edge>(e)) return ElementCodeOfCurve(ed->GetCurve()->GetKind());
  if (As<Vertex>(e) || As<SketchPoint>(e)) return kElemPoint;
  if (As<RefPlane>(e)) return kElemPlane;
  if (As<RefAxis>(e)) return kElemLine;
  // Every sketch segment that is not a line counts as a circle, arcs included.
  if (auto s = As<SketchSegment>(e)) return s->GetSegmentType() == kSegLine ? kElemLine : kElemCircle;
  return kElemNone;
}

// Fixed layout of eight values: point, direction, radius, second value. The element code is left
// out; GetReferenceType gives one.
std::vector<double> MateEntityImpl::GetParameters() const {
  const PlacedGeometry g = PlaceEntityGeometry(entity_.lock());
  return {g.point[0], g.point[1], g.point[2], g.direction[0], g.direction[1], g.direction[2], g.radius, g.second};
}

const ComponentState& CompImpl::State() const {
  static const ComponentState kNone;
  auto d = doc_.lock();
  // The emptiness test must come before the clamp below, where size() - 1 would wrap around for an
  // empty vector. The shared default state lets callers read without a test of their own.
  if (!d || states_.empty()) return kNone;
  // A configuration beyond the stored states uses the last one: with 2 states and active_ at 3,
  // the index is min(3, 1) = 1.
  return states_[std::min(d->active_, states_.size() - 1)];
}

// The states must not be empty here, since there is no default to write to; SetPlacement and
// SetHidden test that first. The reference leads to the active configuration's state, or to the
// last one when there are fewer states.
ComponentState& CompImpl::MutableState() {
  auto d = doc_.lock();
  return states_[std::min(d ? d->active_ : 0, states_.size() - 1)];
}

bool CompImpl::SetPlacement(const Placement& placement) {
  if (is_root_ || !IsRigidPlacement(placement) || states_.empty()) return false;
  Placement local = placement;
  auto p = parent_.lock();
  // The caller gives assembly coordinates, but below a sub-assembly the state is stored relative
  // to the parent. With an unrotated parent at x = 2 and a requested x = 5, the stored x is 3.
  // Directly under the root the two are the same.
  if (p && !p->is_root_) {
    const auto inv = InvertPlacement(p->GetPlacement());
    if (!inv) return false;
    local = ComposePlacements(*inv, placement);
  }
  // ComposePlacements keeps the outer scale, here the parent's, so the scale asked for is put
  // back.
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
  // The state's own configuration comes first, then the first one of the part, then a fixed name,
  // so only the root gets an empty string.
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

// Appends the points that bound an instance, in its own coordinates: the hulls of its bodies and,
// for option 2 alone, its reference geometry. Existing points are kept, so callers can gather
// several instances in one vector.
void InstancePoints(const PartInstance& inst, int option, std::vector<Vec3>& points) {
  for (const BodyGeom& g : inst.geoms) points.insert(points.end(), g.hull.begin(), g.hull.end());
  if (option != 2 || !inst.refs) return;
  for (const auto& p : inst.refs->planes) points.push_back(p.origin);
  for (const auto& a : inst.refs->axes) {
    points.push_back(a.start);
    points.push_back(a.end);
  }
  for (const auto& s : inst.refs->sketches) {
    // Sketch items are stored in two dimensions; the sketch's frame lifts them into the instance's
    // coordinates with z = 0.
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
  // Returning here drops the whole branch, so the children of a suppressed sub-assembly add
  // nothing either.
  if (IsSuppressed()) return;
  if (!is_root_ && inst_) {
    std::vector<Vec3> own;
    InstancePoints(*inst_, option, own);
    const Placement p = GetPlacement();
    // Each component places its own points straight into assembly coordinates. The points added by
    // the children are therefore not transformed again on the way up.
    for (const Vec3& q : own) points.push_back(TransformPoint(p, q));
  }
  for (const auto& c : children_) c->CollectPoints(option, points);
}

bool BoxOf(const std::vector<Vec3>& points, std::array<double, 6>& box) {
  if (points.empty()) return false;
  // The box starts inside out, so the first point sets both its lower and upper corner. Empty
  // input is refused above, which keeps these start values from reaching a caller.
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
  // The captures are copies because the function outlives the locals of ShapeOf. A point goes into
  // component coordinates, is projected there and comes back through the placement; a failed
  // projection is passed on as nothing.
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
  // Both entities must belong to the document asked, since their placements are only comparable
  // within one assembly.
  if (!base || base->Doc().get() != doc) return std::nullopt;
  auto comp = e->GetComponent();
  const Placement p = comp ? comp->GetPlacement() : IdentityPlacement();
  const auto inv = InvertPlacement(p);
  if (!inv) return std::nullopt;
  DistanceShape s;
  if (auto f = std::dynamic_pointer_cast<FaceImpl>(e)) {
    // The geometry is copied so that the functions stored in the shape do not depend on the face
    // staying alive.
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
    // An edge may run backwards in its parameter, so the range is sorted: t0 = 3 and t1 = 1 give 1
    // to 3. The second pair is unused for a curve.
    s.range = {std::min(g.t0, g.t1), std::max(g.t0, g.t1), 0, 0};
    s.at = [g, p](double t, double) { return TransformPoint(p, EvaluateCurve(g.curve, t)); };
    s.project = Projector([g](const Vec3& x) { return NearestOnEdge(g, x); }, p, *inv);
  } else if (auto v = std::dynamic_pointer_cast<VertexImpl>(e)) {
    // A vertex is placed once, and both functions return that point whatever they are given.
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
    // The outputs are written only once a distance has been found; on every false return the
    // caller's values are untouched.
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
    // The part's mass is computed in its own coordinates, then moved into the assembly. The
    // configuration active in the component's model takes precedence over the referenced one.
    return PlaceMass(PartMass(*c.inst_, c.model_ ? c.model_->active_ : c.GetReferencedConfiguration()), c.GetPlacement());
  }
  std::vector<MassRecord> parts;
  // The children's records are already in assembly coordinates, so they are combined without a
  // further placement.
  for (const auto& child : c.children_) parts.push_back(ComponentMass(*child));
  return CombineMass(parts);
}

std::shared_ptr<MassProperty> OccModel::CreateMassProperty() {
  auto c = comp_.lock();
  if (!c) return nullptr;
  // A part's mass is already in the coordinates of this model, so no placement is involved.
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
    // The points are moved back before the box is taken, not the box itself, so that its sides
    // follow the axes of the sub-assembly even when it is turned. For an unrotated one at x = 2, a
    // point at x = 5 becomes x = 3.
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
    // CollectPoints skips the root's own instance, so the reference geometry of the assembly
    // itself is added here.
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
  // Only the first piece is split at each '@' and must yield exactly four parts; of later pieces
  // just the text before '@' is used.
  for (size_t at; (at = pieces[0].find('@', start)) != std::string::npos; start = at + 1) {
    parts.push_back(pieces[0].substr(start, at - start));
  }
  parts.push_back(pieces[0].substr(start));
  if (parts.size() != 4) return nullptr;
  std::string path = parts[2];
  // For "Ligne3@Esquisse1@Sub-1@title/Pin-3@Sub" the path becomes "Sub-1/Pin-3", and the item is
  // then looked up there as "Esquisse1/3".
  for (size_t i = 1; i < pieces.size(); ++i) path += "/" + pieces[i].substr(0, pieces[i].find('@'));
  auto comp = doc.FindComponent(path);
  if (!comp) return nullptr;
  const std::string& item = parts[0];
  size_t digits = item.find_first_of("0123456789");
  if (digits == std::string::npos) return nullptr;
  const std::string word = item.substr(0, digits);
  const std::string number = item.substr(digits);
  // Nine digits at most keep std::stoi within a 32-bit int. The round trip through a number also
  // drops leading zeros, so "03" finds item 3.
  if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return nullptr;
  auto e = comp->inst_->Find(parts[1] + "/" + std::to_string(std::stoi(number)));
  // For a point only the number and the kind of the entity found count; the word before the digits
  // is not compared.
  if (point) return As<SketchPoint>(e) ? e : nullptr;
  auto seg = As<SketchSegment>(e);
  if (!seg) return nullptr;
  // The word must agree with the kind of segment found: "Arc3" yields nothing when item 3 is a
  // line. Any other word becomes -1, meaning no kind.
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
      // The loop runs on after a match, so the last mate of that name is taken.
      if (m->def_.name == name) object = m->feature_.lock();
    }
    type = kSelMate;
  } else if (word == kSelectWordAttribute) {
    for (const auto& f : attributes_) {
      if (f->name_ == name) object = f;
    }
    type = kSelAttribute;
  } else if (word == kSelectWordComponent) {
    // The text after the last '@' is cut off, and a name without '@' is used whole. A component
    // selects itself; when none is found, object stays null and the call fails below.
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
    // "Plan1@Comp-1@title" is resolved as "Comp-1#Plan1" and "Plan1@title" as "#Plan1", the empty
    // path standing for the document itself.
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
    // Selected items that cannot be deleted here, such as faces, are passed over and not counted.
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
    // A mate is held in three places: its feature in the mate group, its object in mates_ and its
    // definition in def_. All three must go together, or the lists would disagree. The definitions
    // are matched by name.
    mates_.erase(std::remove(mates_.begin(), mates_.end(), mate), mates_.end());
    auto& defs = def_.top.mates;
    defs.erase(std::remove_if(defs.begin(), defs.end(), [&](const MateDef& m) { return m.name == f->name_; }),
               defs.end());
    ++count;
  }
  // The selection is emptied even when nothing could be deleted; only a refusal by the sinks keeps
  // it. This has to wait for the loop above, which walks the same list.
  selection_->items_.clear();
  if (count) modified_ = true;
  if (count) events_.Fire(5);
  if (mates_deleted) Rebuilt();  // markers are no part of the model: deleting them is no rebuild
  return count;
}

// ---- curves through points ---------------------------------------------------------------

bool DocImpl::InsertCurveFilePoint(double x, double y, double z) {
  if (!pending_curve_) return false;
  // One bad point, or one too many, spoils the whole curve: InsertCurveFileEnd then refuses it
  // instead of joining the neighbours of the missing point.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || pending_curve_->size() >= kMaxCurvePoints) {
    pending_spoiled_ = true;
    return false;
  }
  pending_curve_->push_back({x, y, z});
  return true;
}

bool DocImpl::InsertCurveFileEnd() {
  if (!pending_curve_ || !view_) return false;
  // The points are taken and the pending curve closed before the checks, so a refused curve is not
  // left open for more points. Without a view the call ends earlier and the curve stays pending.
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
  // The empty name forces a first pass. The lowest free number is taken: with Courbe1 and Courbe3
  // present, the result is Courbe2.
  for (int n = 1; name.empty() || FeatureByName(name); ++n) name = "Courbe" + std::to_string(n);
  return name;
}

void DocImpl::AddCurve(const std::string& name, std::vector<Vec3> points) {
  // The points are moved into the curve object, which becomes the specific object of a new feature
  // in curves_. Marking the document modified, firing the event and redrawing are left to the
  // caller, as InsertCurveFileEnd does.
  auto curve = std::make_shared<ReferenceCurveImpl>(std::move(points));
  curves_.push_back(Make<FeatureImpl>(name, kFeatureCurveThroughPoints, curve,
                                      std::dynamic_pointer_cast<DocImpl>(self_.lock())));
}

}  // namespace tvk::cad::memory_detail
