// The add-in's helpers: frames and contact geometry, wire symbols, selection into object
// lists, component masses and display units.
#include "addin/host/utility.h"

#include "addin/cad/cad_context.h"
#include "addin/cad/entity_data.h"
#include "addin/cad/entity_names.h"
#include "addin/cad/icons.h"
#include "addin/cad/model_doc_data.h"
#include "platform/cad/interfaces.h"
#include "shared/tables/tvktable.h"
#include "shared/utility/regkey.h"

#include <algorithm>
#include <cmath>

namespace torvik_10102006 {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Components of a direction below this count as along the global Z axis.
constexpr double kNearZ = 1.0 / 64.0;
constexpr double kHeadHalfWidth = 0.02;
constexpr double kHeadLength = 0.1;

void Finish(CDisplayList& list, const Matrix16* matrix)
{
  if (matrix != nullptr) list.TransformLastPrimitive(*matrix);
}

void PlanePoint(int plane, double x, double y, double z, double r, double theta, double out[3])
{
  const double c = r * std::cos(theta), s = r * std::sin(theta);
  switch (plane) {
    case 0: out[0] = x; out[1] = y + c; out[2] = z + s; break;
    case 1: out[0] = x + c; out[1] = y; out[2] = z + s; break;
    default: out[0] = x + c; out[1] = y + s; out[2] = z; break;
  }
}

// The head from base s to s + 0.1 along X: two strokes and a circle, each finished.
void DrawHead(CDisplayList& list, double s, const Matrix16* matrix)
{
  list.BeginPrimitive(3);
  list.AddPoint(s, kHeadHalfWidth, 0);
  list.AddPoint(s + kHeadLength, 0, 0);
  list.AddPoint(s, -kHeadHalfWidth, 0);
  Finish(list, matrix);
  list.BeginPrimitive(3);
  list.AddPoint(s, 0, kHeadHalfWidth);
  list.AddPoint(s + kHeadLength, 0, 0);
  list.AddPoint(s, 0, -kHeadHalfWidth);
  Finish(list, matrix);
  CTvkUtility::DrawCircle(list, 0, s, 0, 0, kHeadHalfWidth);
  Finish(list, matrix);
}

Matrix16 RotationZ(double a)
{
  Matrix16 m = IdentityMatrix();
  m[0] = std::cos(a);
  m[1] = std::sin(a);
  m[4] = -std::sin(a);
  m[5] = std::cos(a);
  return m;
}

Matrix16 RotationY(double a)
{
  Matrix16 m = IdentityMatrix();
  m[0] = std::cos(a);
  m[2] = -std::sin(a);
  m[8] = std::sin(a);
  m[10] = std::cos(a);
  return m;
}

CTvkVector3d Unit(CTvkVector3d v)
{
  v.Normalize();
  return v;
}

CTvkVector3d Row(const CTvkMatrix3x3& m, int i)
{
  CTvkVector3d v;
  return m.GetVector(i, v);
}

bool Usable(const CTvkObject* object)
{
  return CTvkObject::IsValid(object) && object->GetInactive() == 0;
}

struct UnitRow {
  const wchar_t* quantity;
  const wchar_t* unit;
};

const UnitRow kUnitTable[] = {{L"Time", L"s"},
                              {L"Distance", L"m"},
                              {L"Linear speed", L"m/s"},
                              {L"Linear acceleration", L"m/s²"},
                              {L"Angle", L"rad"},
                              {L"Angular speed", L"rad/s"},
                              {L"Angular acceleration", L"rad/s²"},
                              {L"Force", L"N"},
                              {L"Torque", L"N.m"},
                              {L"Stiffness", L"N/m"},
                              {L"Damper constant", L"N/(m/s)"},
                              {L"Kinetic energy", L"J"},
                              {L"Power", L"W"}};

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
  for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

// ---- geometry ----

BOOL CTvkUtility::AxisToMatrix(CTvkVector3d d, CTvkPoint3d origin, Matrix16& matrix)
{
  if (!d.Normalize()) return FALSE;
  const bool nearZ = std::fabs(d.x) < kNearZ && std::fabs(d.y) < kNearZ;
  CTvkVector3d x = (nearZ ? CTvkVector3d(0, 1, 0) : CTvkVector3d(0, 0, 1)).CrossProduct(d);
  x.Normalize();
  CTvkVector3d y = d.CrossProduct(x);
  y.Normalize();
  matrix = IdentityMatrix();
  for (int i = 0; i < 3; ++i) {
    matrix[static_cast<std::size_t>(i)] = x[i];
    matrix[static_cast<std::size_t>(4 + i)] = y[i];
    matrix[static_cast<std::size_t>(8 + i)] = d[i];
    matrix[static_cast<std::size_t>(12 + i)] = origin[i];
  }
  return TRUE;
}

BOOL CTvkUtility::ArrowMatrix(const CTvkVector3d& direction, const CTvkPoint3d& origin, double scale,
                              Matrix16& matrix)
{
  Matrix16 placed;
  if (!AxisToMatrix(direction, origin, placed)) return FALSE;
  Matrix16 scaled = IdentityMatrix();
  scaled[0] = scaled[5] = scaled[10] = scale;
  matrix = MultiplyMatrix(MultiplyMatrix(placed, scaled), RotationY(-kPi / 2));
  return TRUE;
}

BOOL CTvkUtility::GetParallelCirclesContact(const CTvkEntity& first, const CTvkEntity& second,
                                            double pitchRadius1, double /*pitchRadius2*/, CTvkPoint3d& contact,
                                            int& external)
{
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  if (!first.GetFrame(o1, f1) || !second.GetFrame(o2, f2)) return FALSE;
  const CTvkVector3d a1 = Row(f1, 0), a2 = Row(f2, 0);
  if (!a1.IsParallelTo(a2)) return FALSE;
  const double r1 = first.GetRadius(), r2 = second.GetRadius();
  CTvkPoint3d v = o2 - o1;
  a1.ProjectInPlane(v);
  CTvkVector3d u(v.x, v.y, v.z);
  const double dist = u.GetLength();
  if (!u.Normalize()) return FALSE;
  external = (r1 < dist && r2 < dist) ? 1 : 0;
  const double sign = (!external && r1 < r2) ? -1.0 : 1.0;
  contact = o1;
  contact += u * (sign * pitchRadius1);
  return TRUE;
}

BOOL CTvkUtility::GetBevelGearContact(const CTvkEntity& first, const CTvkEntity& second, int teeth1,
                                      int teeth2, double& radius, double& distance, CTvkPoint3d& contact,
                                      CTvkMatrix3x3& frame)
{
  const double pitch = std::atan2(static_cast<double>(teeth1), static_cast<double>(teeth2));
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  first.GetFrame(o1, f1);
  second.GetFrame(o2, f2);
  CTvkPoint3d h;
  o2.Project(o1, Row(f1, 0), h);
  distance = (o1 - h).GetLength();
  radius = std::tan(pitch) * distance;
  contact = o1;
  contact += Unit(o2 - h) * radius;
  frame.SetVector(0, Unit(h - o1));
  frame.SetVector(1, Unit(contact - o1));
  return frame.CalculateZ() ? TRUE : FALSE;
}

BOOL CTvkUtility::GetWormGearContact(const CTvkEntity& first, const CTvkEntity& second, int count1,
                                     int count2, double& radius1, double& radius2, double helixAngle,
                                     CTvkPoint3d& contact, CTvkMatrix3x3& frame)
{
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  if (!first.GetFrame(o1, f1) || !second.GetFrame(o2, f2)) return FALSE;
  const CTvkVector3d a1 = Row(f1, 0), a2 = Row(f2, 0);
  if (!a1.IsPerpendicularTo(a2)) return FALSE;
  CTvkPoint3d n1, n2;
  if (!CTvkLine3d(o1, a1).GetNearestPoints(CTvkLine3d(o2, a2), n1, n2)) return FALSE;
  const double g = (n2 - n1).GetLength();
  if (count1 != 0 && count2 != 0) {
    const double lambda = helixAngle * kPi / 180.0;
    const double s = std::cos(kPi / 2 - lambda), c = std::cos(lambda);
    radius1 = std::fabs(g / (c * count2 / (s * count1) + 1.0));
    radius2 = std::fabs(g / (s * count1 / (c * count2) + 1.0));
  } else {
    radius1 = radius2 = g / 2.0;
  }
  CTvkPoint3d origin;
  if (!first.GetFrame(origin, frame)) return FALSE;
  contact = n1;
  contact += Unit(n2 - n1) * radius1;
  frame.SetVector(1, contact - origin);
  return frame.CalculateZ() ? TRUE : FALSE;
}

namespace {

// The point and direction of one end in the assembly: its component's placement, then the
// entity's record under that placement.
bool ReadAttachmentEnd(CAssemblyDocData& assembly, const AttachmentEnd& end, CTvkPoint3d& point,
                       CTvkVector3d& direction)
{
  if (end.record == nullptr || end.entity == nullptr) return false;
  std::unique_ptr<double[]> placement;
  CModelDocUtility::GetComponentTransform(assembly.GetModelDoc(), end.componentName, placement);
  CTvkEntity::Geometry record{};
  if (!CEntityData::GetEntityGeometry(end.entity, end.selectionType, nullptr, record.data(), nullptr,
                                      placement.get())) {
    return false;
  }
  point = CTvkPoint3d(record[0], record[1], record[2]);
  direction = CTvkVector3d(record[3], record[4], record[5]);
  return true;
}

}  // namespace

BOOL CTvkUtility::GetAttachmentPoints(const AttachmentEnd& first, const AttachmentEnd& second, CTvkPoint3d& point1,
                                      CTvkPoint3d& point2, CTvkVector3d& direction1, CTvkVector3d& direction2)
{
  CCadContext* context = CurrentCadContext();
  CAssemblyDocData* assembly = context != nullptr ? context->GetAssemblyDocData() : nullptr;
  if (assembly == nullptr) return FALSE;
  CTvkPoint3d p1, p2;
  CTvkVector3d d1, d2;
  if (!ReadAttachmentEnd(*assembly, first, p1, d1) || !ReadAttachmentEnd(*assembly, second, p2, d2)) return FALSE;
  const bool cylinder1 = first.record->GetKind() == CTvkEntity::kCylinder;
  const bool cylinder2 = second.record->GetKind() == CTvkEntity::kCylinder;
  if (cylinder1) {
    CTvkPoint3d projected;
    p1.Project(p2, cylinder2 ? d2 : d1, projected);
    p2 = projected;
  } else if (cylinder2) {
    CTvkPoint3d projected;
    p2.Project(p1, d2, projected);
    p1 = projected;
  }
  point1 = p1;
  point2 = p2;
  direction1 = d1;
  direction2 = d2;
  return TRUE;
}

int CTvkUtility::SumComponentMass(const std::shared_ptr<tvk::cad::Component>& component, double& total)
{
  if (component == nullptr) return 0;
  const auto children = component->GetChildren();
  if (children.empty()) {
    if (auto model = component->GetModelDoc()) {
      if (auto mass = model->CreateMassProperty()) total += mass->GetMass();
    }
    return 0;
  }
  for (const auto& child : children) SumComponentMass(child, total);
  return static_cast<int>(children.size());
}

int CTvkUtility::GetComponentCenterOfMass(const std::shared_ptr<tvk::cad::Component>& component, double centre[3])
{
  centre[0] = centre[1] = centre[2] = 0.0;
  if (component == nullptr) return 0;
  if (auto model = component->GetModelDoc()) {
    if (auto mass = model->CreateMassProperty()) {
      const tvk::cad::Vec3 c = mass->GetCenterOfMass();
      for (int i = 0; i < 3; ++i) centre[i] = c[static_cast<std::size_t>(i)];
    }
  }
  return 0;
}

// ---- symbols ----

void CTvkUtility::DrawCircle(CDisplayList& list, int plane, double x, double y, double z, double radius)
{
  list.BeginPrimitive(16);
  if (plane >= 0 && plane <= 2) {
    for (int i = 0; i < 16; ++i) {
      double p[3];
      PlanePoint(plane, x, y, z, radius, i * kPi / 8.0, p);
      list.AddPoint(p[0], p[1], p[2]);
    }
  }
  list.EndPrimitive(0);
}

void CTvkUtility::DrawArc(CDisplayList& list, int plane, double x, double y, double z, double radius, double sweep)
{
  list.BeginPrimitive(16);
  if (plane < 0 || plane > 2) return;
  for (int i = 0; i <= 16; ++i) {
    double p[3];
    PlanePoint(plane, x, y, z, radius, sweep * i / 16.0, p);
    list.AddPoint(p[0], p[1], p[2]);
  }
}

void CTvkUtility::DrawAxis(CDisplayList& list, int axis, const Matrix16* matrix)
{
  const double shaft = axis == 0 ? 0.9 : axis == 1 ? 0.8 : 0.7;
  list.BeginPrimitive(2);
  list.AddPoint(0, 0, 0);
  list.AddPoint(shaft, 0, 0);
  Finish(list, matrix);
  for (double base : {0.7, 0.8, 0.9}) {
    if (base >= shaft - 1e-9) DrawHead(list, base, matrix);
  }
}

void CTvkUtility::DrawFrame(CDisplayList& list)
{
  DrawAxis(list, 0, nullptr);
  const Matrix16 y = RotationZ(kPi / 2);
  DrawAxis(list, 1, &y);
  const Matrix16 z = RotationY(-kPi / 2);
  DrawAxis(list, 2, &z);
}

void CTvkUtility::DrawRotationArrow(CDisplayList& list, const Matrix16* matrix)
{
  DrawArc(list, 0, 0, 0, 0, 0.25, 3 * kPi / 2);
  Finish(list, matrix);
  list.BeginPrimitive(3);
  list.AddPoint(kHeadHalfWidth, 0, -0.25);
  list.AddPoint(0, kHeadLength, -0.25);
  list.AddPoint(-kHeadHalfWidth, 0, -0.25);
  Finish(list, matrix);
  list.BeginPrimitive(3);
  list.AddPoint(0, 0, -0.23);
  list.AddPoint(0, kHeadLength, -0.25);
  list.AddPoint(0, 0, -0.27);
  Finish(list, matrix);
  DrawCircle(list, 1, 0, 0, -0.25, kHeadHalfWidth);
  Finish(list, matrix);
}

void CTvkUtility::DrawSphere(CDisplayList& list, const CTvkPoint3d& centre, double radius, int meridians,
                             int parallels)
{
  if (meridians <= 0 || parallels <= 0) return;
  const float a = static_cast<float>(2 * kPi / meridians), b = static_cast<float>(kPi / parallels);
  for (int i = 1; i <= parallels - 1; ++i) {
    list.BeginPrimitive(meridians + 1);
    for (int j = 0; j <= meridians; ++j) {
      list.AddPoint(centre.x + radius * std::cos(j * a) * std::sin(i * b),
                    centre.y + radius * std::sin(j * a) * std::sin(i * b), centre.z + radius * std::cos(i * b));
    }
  }
  for (int i = 0; i < meridians; ++i) {
    list.BeginPrimitive(parallels + 1);
    for (int j = 0; j <= parallels; ++j) {
      list.AddPoint(centre.x + radius * std::cos(i * a) * std::sin(j * b),
                    centre.y + radius * std::sin(i * a) * std::sin(j * b), centre.z + radius * std::cos(j * b));
    }
  }
}

void CTvkUtility::DrawCone(CDisplayList& list, double halfAngle, const Matrix16* matrix)
{
  const double t = std::tan(halfAngle);
  for (double level : {1.0, 0.667, 0.333}) {
    DrawCircle(list, 2, 0, 0, level, level * t);
    Finish(list, matrix);
  }
  for (int i = 0; i < 8; ++i) {
    list.BeginPrimitive(2);
    list.AddPoint(0, 0, 0);
    list.AddPoint(t * std::cos(i * kPi / 4), t * std::sin(i * kPi / 4), 1);
    Finish(list, matrix);
  }
}

// ---- selection ----

int CTvkUtility::GetImage(const CTvkObject* object)
{
  return CTvkIconManager::GetImageIndex(object);
}

int CTvkUtility::GetSelectedImage(const CTvkObject* object)
{
  return CTvkIconManager::GetSelectedImageIndex(object);
}

int CTvkUtility::GetExpandedImage(const CTvkObject* object)
{
  return CTvkIconManager::GetExpandedImageIndex(object);
}

int CTvkUtility::GetStateImage(const CTvkObject* object)
{
  return CTvkIconManager::GetStateOverlay(object);
}

CTvkObject* CTvkUtility::GetLastSelectedObjectOfKind(const std::vector<CTvkObject*>& selection, int kind)
{
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    if (Usable(*it) && (kind == 0 || (*it)->GetKind() == kind)) return *it;
  }
  return nullptr;
}

CTvkObject* CTvkUtility::GetLastSelectedObjectOfType(const std::vector<CTvkObject*>& selection, int type)
{
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    if (Usable(*it) && (*it)->GetType() == static_cast<std::uint32_t>(type)) return *it;
  }
  return nullptr;
}

CTvkObject* CTvkUtility::AddSelectedObjectToList(const std::vector<CTvkObject*>& selection,
                                                 std::vector<CTvkObject*>& objects,
                                                 const std::vector<unsigned>& allowedKinds, unsigned maxRows,
                                                 CObjectListRows& list)
{
  if (selection.empty()) return nullptr;
  CTvkObject* object = selection.back();
  if (!Usable(object)) return nullptr;
  const auto kind = static_cast<unsigned>(object->GetKind());
  if (std::find(allowedKinds.begin(), allowedKinds.end(), kind) == allowedKinds.end()) return nullptr;
  if (std::find(objects.begin(), objects.end(), object) != objects.end()) return nullptr;
  std::vector<int> selected = list.selected;
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  selected.erase(std::remove_if(selected.begin(), selected.end(),
                                [&](int row) { return row < 0 || row >= static_cast<int>(list.rows.size()); }),
                 selected.end());
  if (!selected.empty()) {
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      list.rows.erase(list.rows.begin() + *it);
      if (*it < static_cast<int>(objects.size())) objects.erase(objects.begin() + *it);
    }
    const int at = selected.front();
    list.rows.insert(list.rows.begin() + at, object->GetName());
    objects.insert(objects.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(objects.size())),
                   object);
    list.selected.clear();
    return object;
  }
  if (list.rows.size() >= maxRows) return object;
  list.rows.push_back(object->GetName());
  objects.push_back(object);
  return object;
}

CTvkObject* CTvkUtility::AddSelectedObjectOfKind(const std::vector<CTvkObject*>& selection,
                                                 std::vector<CTvkObject*>& objects, unsigned kind, unsigned maxRows,
                                                 CObjectListRows& list)
{
  return AddSelectedObjectToList(selection, objects, {kind}, maxRows, list);
}

// ---- units ----

void CTvkUtility::TranslateUnit(const std::wstring& unit, std::wstring& display)
{
  display = unit;
  for (const UnitRow& row : kUnitTable) {
    if (unit != row.unit) continue;
    display.clear();
    CKey key;
    if (key.Open(HKEY_CURRENT_USER, L"Software\\Brano\\Torvik SolidWorks\\Options\\Curvano", false)) {
      key.GetStringValue(display, row.quantity);
      key.Close();
    }
    const std::size_t open = display.find(L'(');
    if (open != std::wstring::npos) {
      const std::size_t close = display.find(L')', open + 1);
      if (close != std::wstring::npos) display = display.substr(open + 1, close - open - 1);
    }
  }
}

void CTvkUtility::GetTableUnitLabels(std::wstring& label, const CTvkTable& table, BOOL ownUnits)
{
  std::wstring x, y;
  table.GetUnits(x, y);
  if (label.find(L"#x") != std::wstring::npos) {
    std::wstring unit = x;
    if (!ownUnits) TranslateUnit(x, unit);
    ReplaceAll(label, L"#x", unit);
  }
  if (label.find(L"#y") != std::wstring::npos) {
    std::wstring unit = y;
    if (!ownUnits) TranslateUnit(y, unit);
    ReplaceAll(label, L"#y", unit);
  }
}

}  // namespace torvik_10102006
