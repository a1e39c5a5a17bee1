// The result tables of parts, links, loads and points, their empty templates, and the
// placement and motion tables: members of the result store that read the file record by
// record and compute each row from the slots of the objects concerned.
#include "addin/model/result_file.h"

#include "addin/services/model_context.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/collections.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "addin/results/result_tables.h"
#include "shared/tables/tvktable.h"

#include "records.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace torvik_10102006 {

using results::Carry;
using results::Cross;
using results::Dot;
using results::Express;
using results::Norm;
using results::Slot;
using results::ToV3;
using results::V3;

namespace {

/// The text with each "%s" replaced by the next name.
std::wstring Titled(const std::wstring& format, std::initializer_list<std::wstring> names)
{
  std::wstring out;
  auto next = names.begin();
  // Names are appended straight to the output and not scanned again, so a part whose own name
  // contains "%s" is shown as it is. A placeholder with no name left disappears, and surplus names
  // are ignored.
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's') {
      if (next != names.end()) out += *next++;
      // Steps over the 's', which would otherwise be copied as ordinary text.
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// Pads on the right and does not cut: a text already as long as the width comes back unchanged,
// with no space before the next head.
std::wstring Pad(const std::wstring& text, std::size_t width)
{
  std::wstring out = text;
  if (out.size() < width) out.append(width - out.size(), L' ');
  return out;
}

// States which study kinds a table makes sense for. Accepts turns it into a test on the kind, and
// Header refuses the table when the test fails.
enum Need { kAll, kTimed, kLoads, kNotGeometricOrKinematic };

// Needs without a case of their own accept every kind. The load tables rely on this: their
// templates pass kAll, and their builders check StoresLoads separately.
bool Accepts(Need need, int kind)
{
  switch (need) {
    case kTimed: return CTvkResult::IsTimed(kind);
    case kNotGeometricOrKinematic: return kind >= 2 && kind <= 4;
    default: return true;
  }
}

/// A table without records: title, reference system, heads ("No", the x head of the kind,
/// the value heads), the X unit of the kind and the Y unit.
CTvkTable* Header(int kind, Need need, const std::wstring& title, const std::wstring& reference,
                  std::initializer_list<const wchar_t*> heads, const wchar_t* yUnit)
{
  // Tested before the allocation, so a refused kind leaks nothing. The null travels through Fill,
  // which returns it to the caller as "no such table".
  if (!Accepts(need, kind)) return nullptr;
  auto* table = new CTvkTable;
  table->SetTitle(title);
  table->SetRefSystem(reference);
  // The extra field is the parameter (time or position) that Fill puts in column 0. The "No" head
  // is only text and has no field, so four value heads give five fields.
  table->SetFieldNumber(static_cast<int>(heads.size()) + 1);
  const bool timed = CTvkResult::IsTimed(kind);
  std::wstring line = Pad(L"No", 6) + Pad(timed ? L"Temps(#x)" : L"Position", 11);
  for (const wchar_t* head : heads) line += Pad(head, 11);
  table->SetFieldHead(line);
  if (timed) table->SetXUnit(L"s");
  table->SetYUnit(yUnit);
  return table;
}

// Shared by several templates. The braces' backing arrays live as long as these namespace-scope
// lists, so the lists can be passed by value.
const std::initializer_list<const wchar_t*> kG = {L"Gx(#y)", L"Gy(#y)", L"Gz(#y)", L"Norme(#y)"};
// Angles have no meaningful norm here, so there are three heads and a row of four doubles. Rows
// for this table must be written with the norm switched off.
const std::initializer_list<const wchar_t*> kA = {L"Ax(#y)", L"Ay(#y)", L"Az(#y)"};

// Fills columns 1 to 3 and leaves column 0 to the parameter. Pass norm as false for a three-head
// table: its row ends at index 3, and writing row[4] would run past it.
void PutVector(double* row, const V3& v, bool norm = true)
{
  row[1] = v[0];
  row[2] = v[1];
  row[3] = v[2];
  if (norm) row[4] = Norm(v);
}

// Copies a stored rotation into the matrix class, keeping rows as rows, so that InPartFrame can
// multiply and invert it.
CTvkMatrix3x3 Matrix(const double (&m)[3][3])
{
  CTvkMatrix3x3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out(r, c) = m[r][c];
  return out;
}

/// u expressed in the frame of part q: (Fq × Rq)⁻¹·u.
V3 InPartFrame(const CPart* q, const res_piece_struct& slot, const V3& u)
{
  CTvkMatrix3x3 m = (q != nullptr ? q->GetFrameMatrix() : CTvkMatrix3x3()) * Matrix(slot.rotation);
  // A matrix that cannot be inverted leaves the vector on the axes it came in, so the row still
  // gets values.
  if (!m.Inverse()) return u;
  V3 out{};
  // The sum runs over the row index, so u is applied as a row vector on the left of the inverse.
  // Swapping the indices would apply the transpose instead.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[j] += u[i] * m(i, j);
  return out;
}

// The part's centre of gravity as the model holds it, not its place in a record. Builders use it
// to move between offsets from that centre and model coordinates. A null part gives the origin,
// which makes the offset vanish.
V3 Centre(const CPart* part)
{
  if (part == nullptr) return {0, 0, 0};
  const CTvkPoint3d& c = part->GetCentreOfGravity();
  return {c.x, c.y, c.z};
}

}  // namespace

// The result doubles as the part's slot in each record, and a negative value means not found. With
// no mechanism it is -1 too, so builders that pass the Found test can use m_pMechanism without
// testing it again.
int CTvkResult::FindPartIndex(const std::wstring& name) const
{
  return m_pMechanism == nullptr ? -1 : m_pMechanism->GetParts().FindIndexByName(name, FALSE);
}

int CTvkResult::FindLinkIndex(const std::wstring& name) const
{
  return m_pMechanism == nullptr ? -1 : m_pMechanism->GetLinks().FindIndexByName(name, FALSE);
}

int CTvkResult::FindLoadIndex(const std::wstring& name) const
{
  return m_pMechanism == nullptr ? -1 : m_pMechanism->GetLoads().FindIndexByName(name, FALSE);
}

// Takes ownership of the table and returns it filled, or deletes it and returns null. It rewinds
// to record 0, loads the requested slots of each record and lets compute write the row, which is
// kept when compute returns true.
CTvkTable* CTvkResult::Fill(CTvkTable* table, bool parts, bool links, bool loads,
                            const std::function<bool(int, double*)>& compute, bool filter)
{
  // A template that refused the study kind or the names arrives here as null, so builders can pass
  // the template's result without checking it.
  if (table == nullptr) return nullptr;
  if (m_nRecordCount <= 0 || !SeekRecord(0)) {
    delete table;
    return nullptr;
  }
  // Sized from the table's field count, so compute must not write beyond the fields the template
  // declared.
  std::vector<double> row(static_cast<std::size_t>(table->GetFieldNumber()), 0.0);
  for (int k = 0; k < m_nRecordCount; ++k) {
    double parameter = 0.0;
    // Buffers that were not asked for are passed as null. A compute function may therefore read
    // only the kinds of slot its builder requested, or it would see data from an earlier read. A
    // failed read ends the loop and keeps the rows gathered so far.
    if (!ReadRecord(&parameter, parts ? GetPartBuffer() : nullptr, links ? GetLinkBuffer() : nullptr,
                    loads ? GetLoadBuffer() : nullptr))
      break;
    // Clears the previous record's values, so columns that compute leaves alone hold 0. The spring
    // table and the motion table depend on this.
    std::fill(row.begin(), row.end(), 0.0);
    // Written before compute runs, so tables without a parameter column can overwrite it. The test
    // covers a table with no fields, as when GetActionsOnPartTable gets no entries.
    if (!row.empty()) row[0] = parameter;
    if (compute(k, row.data())) table->AddRecord(row.data());
  }
  // The motion and kinematics builders pass false here and keep their numbers exactly as computed.
  if (filter) table->FilterTinyValue();
  return table;
}

// ---- templates ----------------------------------------------------------------------------

CTvkTable* CTvkResult::MakePartPositionTemplate(int kind, const std::wstring& part, const std::wstring& reference,
                                                int angles)
{
  // Missing names give no table at all, and Fill passes that null on to the caller.
  if (part.empty() || reference.empty()) return nullptr;
  const std::wstring title = Titled(L"Position du centre d'inertie de %s par rapport à %s", {part, reference});
  // The angles variant keeps the same title and differs in its heads and unit. It has no norm
  // column, and GetPartPositionTable matches this by switching the norm off.
  if (angles != 0) return Header(kind, kAll, title, reference, kA, L"rad");
  return Header(kind, kAll, title, reference, kG, L"m");
}

CTvkTable* CTvkResult::MakePartVelocityTemplate(int kind, const std::wstring& part, const std::wstring& reference,
                                                int angular)
{
  // Beyond the name test, the template is refused for study kinds that are not timed, since a
  // velocity needs a time axis.
  if (part.empty() || reference.empty()) return nullptr;
  const std::wstring title = Titled(L"Vitesse du centre d'inertie de %s par rapport à %s", {part, reference});
  if (angular != 0)
    return Header(kind, kTimed, title, reference, {L"wx(#y)", L"wy(#y)", L"wz(#y)", L"Norme(#y)"}, L"rad/s");
  return Header(kind, kTimed, title, reference, {L"Vx(#y)", L"Vy(#y)", L"Vz(#y)", L"Norme(#y)"}, L"m/s");
}

CTvkTable* CTvkResult::MakePartAccelerationTemplate(int kind, const std::wstring& part, const std::wstring& reference,
                                                    int angular)
{
  if (part.empty() || reference.empty()) return nullptr;
  const std::wstring title =
      Titled(L"Accélération du centre d'inertie de %s par rapport à %s", {part, reference});
  if (angular != 0)
    return Header(kind, kTimed, title, reference, {L"ax(#y)", L"ay(#y)", L"az(#y)", L"Norme(#y)"}, L"rad/s²");
  return Header(kind, kTimed, title, reference, {L"Ax(#y)", L"Ay(#y)", L"Az(#y)", L"Norme(#y)"}, L"m/s²");
}

CTvkTable* CTvkResult::MakePartKineticEnergyTemplate(int kind, const std::wstring& part, const std::wstring& reference)
{
  return Header(kind, kTimed, Titled(L"Energie cinétique de la pièce %s", {part}), reference, {L"Ec(#y)"}, L"J");
}

CTvkTable* CTvkResult::MakePartPotentialEnergyTemplate(int kind, const std::wstring& part)
{
  // The reference system is left blank because the quantity is a change since the first record,
  // not a value in some part's axes.
  return Header(kind, kTimed, Titled(L"Variation Energie Potentielle de Pesanteur de la pièce %s", {part}), L"",
                {L"Ep(#y)"}, L"J");
}

namespace {
// The names of a link's two parts, used in titles that read "second / first": the motion of part2
// seen from part1.
struct LinkNames {
  std::wstring part1, part2;
};
// A missing mechanism or link gives two empty names, so the templates still produce a table, with
// blanks in its title.
LinkNames NamesOf(CMechanism* mechanism, const std::wstring& link)
{
  LinkNames names;
  if (mechanism == nullptr) return names;
  auto* l = dynamic_cast<CLink*>(mechanism->GetLinks().FindByName(link, TRUE));
  if (l != nullptr) {
    names.part1 = l->GetPartName(0);
    names.part2 = l->GetPartName(1);
  }
  return names;
}
// Name of the first object the load acts on, for titles. It is empty when the mechanism, the load
// or the load's data is missing.
std::wstring FirstObjectOf(CMechanism* mechanism, const std::wstring& load)
{
  if (mechanism == nullptr) return {};
  auto* l = dynamic_cast<CLoad*>(mechanism->GetLoads().FindByName(load, TRUE));
  if (l == nullptr || l->GetData() == nullptr) return {};
  return l->GetData()->GetComponentName(0);
}
}  // namespace

CTvkTable* CTvkResult::MakeLinkPositionTemplate(int kind, const std::wstring& link, int angles)
{
  const LinkNames n = NamesOf(m_pMechanism, link);
  const std::wstring title = Titled(L"Position relative de %s / %s", {n.part2, n.part1});
  // Three heads without a norm, matched in GetLinkPositionTable by passing angles == 0 as the norm
  // flag.
  if (angles != 0) return Header(kind, kAll, title, n.part1, {L"a1(#y)", L"a2(#y)", L"a3(#y)"}, L"rad");
  return Header(kind, kAll, title, n.part1, {L"d1(#y)", L"d2(#y)", L"d3(#y)", L"Norme(#y)"}, L"m");
}

CTvkTable* CTvkResult::MakeLinkVelocityTemplate(int kind, const std::wstring& link, int angular)
{
  const LinkNames n = NamesOf(m_pMechanism, link);
  const std::wstring title = Titled(L"Vitesse relative de %s / %s", {n.part2, n.part1});
  if (angular != 0)
    return Header(kind, kTimed, title, n.part1, {L"wx(#y)", L"wy(#y)", L"wz(#y)", L"Norme(#y)"}, L"rad/s");
  return Header(kind, kTimed, title, n.part1, {L"V1(#y)", L"V2(#y)", L"V3(#y)", L"Norme(#y)"}, L"m/s");
}

CTvkTable* CTvkResult::MakeLinkAccelerationTemplate(int kind, const std::wstring& link, int angular)
{
  const LinkNames n = NamesOf(m_pMechanism, link);
  const std::wstring title = Titled(L"Accélération de %s / %s", {n.part2, n.part1});
  if (angular != 0)
    return Header(kind, kTimed, title, link, {L"ax(#y)", L"ay(#y)", L"az(#y)", L"Norme(#y)"}, L"rad/s²");
  return Header(kind, kTimed, title, link, {L"A1(#y)", L"A2(#y)", L"A3(#y)", L"Norme(#y)"}, L"m/s²");
}

CTvkTable* CTvkResult::MakeLinkCentreTemplate(int kind, const std::wstring& link, const std::wstring& part)
{
  return Header(kind, kAll, Titled(L"Position du centre de %s", {link}), part,
                {L"X(#y)", L"Y(#y)", L"Z(#y)", L"Norme(m)"}, L"m");
}

CTvkTable* CTvkResult::MakeLinkPowerTemplate(int kind, const std::wstring& link)
{
  const LinkNames n = NamesOf(m_pMechanism, link);
  // Refused outside study kinds 2 to 4, so GetLinkPowerTable returns null for the others even
  // though the link exists.
  return Header(kind, kNotGeometricOrKinematic,
                Titled(L"Puissance dissipée dans la liaison %s ( %s / %s )", {link, n.part2, n.part1}), L"",
                {L"P(#y)"}, L"W");
}

CTvkTable* CTvkResult::MakeLinkForceTemplate(int kind, const std::wstring& link, const std::wstring& part, int moment)
{
  // Global and local force tables differ in the reference they name: here the part whose axes
  // carry the components, in MakeLinkLocalForceTemplate the link itself.
  const LinkNames n = NamesOf(m_pMechanism, link);
  const std::wstring title = Titled(L"Effort dans %s ( %s / %s )", {link, n.part2, n.part1});
  if (moment != 0)
    return Header(kind, kAll, title, part, {L"Mxi(#y)", L"Myi(#y)", L"Mzi(#y)", L"Norme(#y)"}, L"N.m");
  return Header(kind, kAll, title, part, {L"Fxi(#y)", L"Fyi(#y)", L"Fzi(#y)", L"Norme(#y)"}, L"N");
}

CTvkTable* CTvkResult::MakeLinkLocalForceTemplate(int kind, const std::wstring& link, int moment)
{
  const LinkNames n = NamesOf(m_pMechanism, link);
  const std::wstring title = Titled(L"Effort de %s / %s", {n.part2, n.part1});
  if (moment != 0)
    return Header(kind, kAll, title, link, {L"Mxi(#y)", L"Myi(#y)", L"Mzi(#y)", L"Norme(#y)"}, L"N.m");
  return Header(kind, kAll, title, link, {L"Fxi(#y)", L"Fyi(#y)", L"Fzi(#y)", L"Norme(#y)"}, L"N");
}

CTvkTable* CTvkResult::MakeLoadForceTemplate(int kind, const std::wstring& load, const std::wstring& part, int moment)
{
  // The title names the load and the first object it acts on, while the reference is the part
  // chosen for the projection. The two need not be the same part.
  const std::wstring title = Titled(L"Effort %s sur %s", {load, FirstObjectOf(m_pMechanism, load)});
  if (moment != 0) return Header(kind, kAll, title, part, {L"Mx(#y)", L"My(#y)", L"Mz(#y)", L"Norme(#y)"}, L"N.m");
  return Header(kind, kAll, title, part, {L"Fx(#y)", L"Fy(#y)", L"Fz(#y)", L"Norme(#y)"}, L"N");
}

CTvkTable* CTvkResult::MakeLoadLocalForceTemplate(int kind, const std::wstring& load, const std::wstring& link,
                                                  int moment)
{
  const std::wstring title = Titled(L"Effort %s sur %s", {load, FirstObjectOf(m_pMechanism, load)});
  if (moment != 0) return Header(kind, kAll, title, link, {L"Mx(#y)", L"My(#y)", L"Mz(#y)", L"Norme(#y)"}, L"N.m");
  return Header(kind, kAll, title, link, {L"Fx(#y)", L"Fy(#y)", L"Fz(#y)", L"Norme(#y)"}, L"N");
}

CTvkTable* CTvkResult::MakeLoadPowerTemplate(int kind, const std::wstring& load)
{
  // Accepts every kind here. The restriction to studies that hold load slots is made in
  // GetLoadPowerTable.
  return Header(kind, kAll, Titled(L"Puissance galiléenne de l'effort extérieur %s", {load}), L"", {L"P(#y)"}, L"W");
}

CTvkTable* CTvkResult::MakeLoadValueTemplate(int kind, const std::wstring& load)
{
  return Header(kind, kAll, Titled(L"Val. algébrique de l'effort extérieur %s", {load}), L"", {L"F(#y)"}, L"N");
}

namespace {
/// "x,y,z  unit" in the active document's length unit, with a decimal point.
std::wstring PointText(const std::array<double, 3>& p)
{
  // Without an active assembly the unit's default values apply, for both the scale and the label.
  LengthUnit unit;
  if (CurrentModelContext().assembly != nullptr) unit = CurrentModelContext().assembly->GetLengthUnit();
  // Guards the division below against a zero or negative scale by falling back to metres.
  const double perUnit = unit.metresPerUnit > 0 ? unit.metresPerUnit : 1.0;
  // Written with a decimal point whatever the process's locale.
  std::wstring text;
  for (int i = 0; i < 3; ++i) {
    char buffer[64];
    // Coordinates are held in metres and divided by the unit's size, then written with two
    // decimals: 0.0125 m with 0.001 m per unit gives "12.50".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, p[static_cast<std::size_t>(i)] / perUnit,
                                   std::chars_format::fixed, 2);
    if (i > 0) text += L',';
    text.append(buffer, end.ptr);
  }
  return text + L"  " + unit.label;
}

// The format must hold two placeholders in this order: the point's text, then the part's name. An
// empty part or reference name gives null before any table is made.
CTvkTable* PointHeader(int kind, Need need, const wchar_t* format, const std::array<double, 3>& point,
                       const std::wstring& part, const std::wstring& reference,
                       std::initializer_list<const wchar_t*> heads, const wchar_t* unit)
{
  if (part.empty() || reference.empty()) return nullptr;
  return Header(kind, need, Titled(format, {PointText(point), part}), reference, heads, unit);
}
}  // namespace

CTvkTable* CTvkResult::MakePointPositionTemplate(int kind, const std::array<double, 3>& point, const std::wstring& part,
                                                 const std::wstring& reference)
{
  return PointHeader(kind, kAll, L"Position de ( %s ) appartenant à %s", point, part, reference, kG, L"m");
}

CTvkTable* CTvkResult::MakePointVelocityTemplate(int kind, const std::array<double, 3>& point, const std::wstring& part,
                                                 const std::wstring& reference)
{
  return PointHeader(kind, kTimed, L"Vitesse de ( %s ) appartenant à %s", point, part, reference,
                     {L"Vx(#y)", L"Vy(#y)", L"Vz(#y)", L"Norme(#y)"}, L"m/s");
}

CTvkTable* CTvkResult::MakePointAccelerationTemplate(int kind, const std::array<double, 3>& point,
                                                     const std::wstring& part, const std::wstring& reference)
{
  return PointHeader(kind, kTimed, L"Accélération de ( %s ) appartenant à %s", point, part, reference,
                     {L"Ax(#y)", L"Ay(#y)", L"Az(#y)", L"Norme(#y)"}, L"m/s²");
}

CTvkTable* CTvkResult::MakePointTangentialAccelerationTemplate(int kind, const std::array<double, 3>& point,
                                                               const std::wstring& part, const std::wstring& reference)
{
  return PointHeader(kind, kTimed, L"Accélération tangente de ( %s ) appartenant à %s", point, part, reference,
                     {L"Ax(#y)", L"Ay(#y)", L"Az(#y)", L"Norme(#y)"}, L"m/s²");
}

CTvkTable* CTvkResult::MakePointNormalAccelerationTemplate(int kind, const std::array<double, 3>& point,
                                                           const std::wstring& part, const std::wstring& reference)
{
  return PointHeader(kind, kTimed, L"Accélération normale de ( %s ) appartenant à %s", point, part, reference,
                     {L"Ax(#y)", L"Ay(#y)", L"Az(#y)", L"Norme(#y)"}, L"m/s²");
}

// ---- builders -----------------------------------------------------------------------------

namespace {
// Tells whether every lookup succeeded. Builders call it before making a template, so failing
// there leaves nothing to free.
bool Found(std::initializer_list<int> slots)
{
  for (int s : slots)
    if (s < 0) return false;
  return true;
}
}  // namespace

CTvkTable* CTvkResult::GetPartPositionTable(const std::wstring& part, const std::wstring& reference, int angles)
{
  const int p = FindPartIndex(part), r = FindPartIndex(reference);
  if (!Found({p, r})) return nullptr;
  // The template decides whether the table exists for this study kind, and the lambda runs once
  // per record after Fill has loaded the part slots. The other builders follow the same pattern.
  return Fill(MakePartPositionTemplate(m_nStudyKind, part, reference, angles), true, false, false,
              [&](int, double* row) {
                const auto sp = Slot<res_piece_struct>(GetPartBuffer(), p);
                const auto sr = Slot<res_piece_struct>(GetPartBuffer(), r);
                // Positions and angles are both differences taken on the ground axes and then
                // projected on the reference part's axes. The position is measured between the two
                // centres of gravity, with no model offset added. The angle row leaves the norm
                // out, as its table has three value columns.
                if (angles != 0)
                  PutVector(row, Express(sr.rotation, ToV3(sp.angles) - ToV3(sr.angles)), false);
                else
                  PutVector(row, Express(sr.rotation, ToV3(sp.centre) - ToV3(sr.centre)));
                return true;
              });
}

CTvkTable* CTvkResult::GetPartVelocityTable(const std::wstring& part, const std::wstring& reference, int angular)
{
  const int p = FindPartIndex(part), r = FindPartIndex(reference);
  if (!Found({p, r})) return nullptr;
  return Fill(MakePartVelocityTemplate(m_nStudyKind, part, reference, angular), true, false, false,
              [&](int, double* row) {
                const auto sp = Slot<res_piece_struct>(GetPartBuffer(), p);
                const auto sr = Slot<res_piece_struct>(GetPartBuffer(), r);
                const V3 wp = ToV3(sp.vitesse_angulaire), wr = ToV3(sr.vitesse_angulaire);
                if (angular != 0) {
                  PutVector(row, Express(sr.rotation, wp - wr));
                } else {
                  const V3 e = ToV3(sp.centre) - ToV3(sr.centre);
                  // The last term removes the velocity due to the reference's own rotation. With
                  // the reference turning at (0,0,2) and the part fixed to it at e = (1,0,0), the
                  // part moves at (0,2,0) and wr × e is (0,2,0), so the relative velocity is zero.
                  PutVector(row, Express(sr.rotation, ToV3(sp.vitesse) - ToV3(sr.vitesse) - Cross(wr, e)));
                }
                return true;
              });
}

namespace {
/// Acceleration of the centre of p relative to r, on the ground axes.
V3 RelativeAcceleration(const res_piece_struct& sp, const res_piece_struct& sr)
{
  const V3 e = ToV3(sp.centre) - ToV3(sr.centre);
  const V3 wr = ToV3(sr.vitesse_angulaire);
  // Acceleration of the point of the reference body that coincides with p's centre: the centre's
  // own acceleration, the angular acceleration term and the centripetal term. For wr = (0,0,2) and
  // e = (1,0,0) the last one is (-4,0,0).
  const V3 ae = ToV3(sr.acceleration) + Cross(ToV3(sr.acceleration_angulaire), e) + Cross(wr, Cross(wr, e));
  // The Coriolis term needs the velocity relative to the moving reference, so the transport
  // velocity is taken off first. Using the plain difference of the two velocities would count the
  // rotation twice.
  const V3 vrel = ToV3(sp.vitesse) - (ToV3(sr.vitesse) + Cross(wr, e));
  const V3 ac = 2.0 * Cross(wr, vrel);
  return ToV3(sp.acceleration) - ae - ac;
}
/// Angular acceleration of p relative to r, on the ground axes: the derivative in r of the
/// relative rate, αp − αr − ωr × ωp.
V3 RelativeAngularAcceleration(const res_piece_struct& sp, const res_piece_struct& sr)
{
  const V3 wr = ToV3(sr.vitesse_angulaire);
  // The full rate of p can stand in the cross product in place of the relative rate, because wr ×
  // wr is zero.
  return ToV3(sp.acceleration_angulaire) - ToV3(sr.acceleration_angulaire) - Cross(wr, ToV3(sp.vitesse_angulaire));
}
}  // namespace

CTvkTable* CTvkResult::GetPartAccelerationTable(const std::wstring& part, const std::wstring& reference, int angular)
{
  const int p = FindPartIndex(part), r = FindPartIndex(reference);
  if (!Found({p, r})) return nullptr;
  return Fill(MakePartAccelerationTemplate(m_nStudyKind, part, reference, angular), true, false, false,
              [&](int, double* row) {
                const auto sp = Slot<res_piece_struct>(GetPartBuffer(), p);
                const auto sr = Slot<res_piece_struct>(GetPartBuffer(), r);
                // Both helpers work on the ground axes, and the projection on the reference axes
                // comes last. The stored vectors can be combined directly only while they share
                // those axes.
                PutVector(row, Express(sr.rotation, angular != 0 ? RelativeAngularAcceleration(sp, sr)
                                                                 : RelativeAcceleration(sp, sr)));
                return true;
              });
}

CTvkTable* CTvkResult::GetPartKineticEnergyTable(const std::wstring& part, const std::wstring& reference)
{
  const int p = FindPartIndex(part);
  if (!Found({p})) return nullptr;
  return Fill(MakePartKineticEnergyTemplate(m_nStudyKind, part, reference), true, false, false, [&](int, double* row) {
    // Read as stored in the part's slot, with no calculation from mass or velocity.
    row[1] = Slot<res_piece_struct>(GetPartBuffer(), p).energie_cinetique;
    return true;
  });
}

CTvkTable* CTvkResult::GetPartPotentialEnergyTable(const std::wstring& part)
{
  const int p = FindPartIndex(part);
  if (!Found({p})) return nullptr;
  auto* object = dynamic_cast<CPart*>(m_pMechanism->GetParts().FindByName(part, FALSE));
  // A part that cannot be fetched as an object counts as massless, which gives a table of zeros
  // rather than a failure.
  const double mass = object != nullptr ? object->GetMass() : 0.0;
  CTvkVector3d gravity;
  m_pMechanism->GetLoads().GetGravity().GetVectorInFrame(gravity);
  const V3 g{gravity.x, gravity.y, gravity.z};
  // Lives outside the lambda and is captured by reference, so the centre found at record 0 remains
  // available for the later ones. This relies on Fill visiting the records in order from 0.
  V3 first{};
  return Fill(MakePartPotentialEnergyTemplate(m_nStudyKind, part), true, false, false, [&](int k, double* row) {
    const V3 c = ToV3(Slot<res_piece_struct>(GetPartBuffer(), p).centre);
    if (k == 0) first = c;
    // Energy gained against gravity since the first record. With a mass of 2, g = (0,0,-9.81) and
    // a rise of 0.5, it is -2 × (0.5 × -9.81) = 9.81 J.
    row[1] = k == 0 ? 0.0 : -mass * Dot(c - first, g);
    return true;
  });
}

CTvkTable* CTvkResult::GetLinkPositionTable(const std::wstring& link, int angles)
{
  const int l = FindLinkIndex(link);
  if (!Found({l})) return nullptr;
  return Fill(MakeLinkPositionTemplate(m_nStudyKind, link, angles), false, true, false, [&](int, double* row) {
    const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), l);
    // The relative displacements and angles are taken from the link's slot as they stand, with no
    // change of axes. The norm flag follows the heads: four for displacements, three for angles.
    PutVector(row, ToV3(angles != 0 ? s.angles : s.deplacements), angles == 0);
    return true;
  });
}

CTvkTable* CTvkResult::GetLinkVelocityTable(const std::wstring& link, int angular)
{
  const int l = FindLinkIndex(link);
  if (!Found({l})) return nullptr;
  return Fill(MakeLinkVelocityTemplate(m_nStudyKind, link, angular), false, true, false, [&](int, double* row) {
    const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), l);
    // Angular or linear rates come straight from the slot, so the part buffer is not requested.
    PutVector(row, ToV3(angular != 0 ? s.vitesse_angulaire : s.vitesse));
    return true;
  });
}

CTvkTable* CTvkResult::GetLinkAccelerationTable(const std::wstring& link, int angular)
{
  const int l = FindLinkIndex(link);
  if (!Found({l})) return nullptr;
  return Fill(MakeLinkAccelerationTemplate(m_nStudyKind, link, angular), false, true, false, [&](int, double* row) {
    const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), l);
    PutVector(row, ToV3(angular != 0 ? s.acceleration_angulaire : s.acceleration));
    return true;
  });
}

CTvkTable* CTvkResult::GetLinkCentreTable(const std::wstring& link, const std::wstring& part)
{
  const int l = FindLinkIndex(link), q = FindPartIndex(part);
  if (!Found({l, q})) return nullptr;
  const auto* object = dynamic_cast<CPart*>(m_pMechanism->GetParts().FindByName(part, FALSE));
  // Read once before the records are visited, since it belongs to the model and does not change
  // from one record to the next.
  const V3 g0 = Centre(object);
  return Fill(MakeLinkCentreTemplate(m_nStudyKind, link, part), true, true, false, [&](int, double* row) {
    const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), l);
    const auto sq = Slot<res_piece_struct>(GetPartBuffer(), q);
    // Takes the offset from the part's centre of gravity to the link's centre, turns it into the
    // part's frame, then adds the model centre of gravity. The result is the link centre in the
    // part's model coordinates instead of an offset from its centre.
    PutVector(row, InPartFrame(object, sq, ToV3(s.centre) - ToV3(sq.centre)) + g0);
    return true;
  });
}

CTvkTable* CTvkResult::GetLinkPowerTable(const std::wstring& link)
{
  const int l = FindLinkIndex(link);
  if (!Found({l})) return nullptr;
  return Fill(MakeLinkPowerTemplate(m_nStudyKind, link), false, true, false, [&](int, double* row) {
    // The sign is turned because the table shows dissipated power, the opposite of the power
    // stored for the link.
    row[1] = -Slot<res_liaison_struct>(GetLinkBuffer(), l).puissance;
    return true;
  });
}

CTvkTable* CTvkResult::GetLinkForceTable(const std::wstring& link, const std::wstring& part, int moment)
{
  const int l = FindLinkIndex(link), q = FindPartIndex(part);
  if (!Found({l, q})) return nullptr;
  const auto* object = dynamic_cast<CPart*>(m_pMechanism->GetParts().FindByName(part, FALSE));
  return Fill(MakeLinkForceTemplate(m_nStudyKind, link, part, moment), true, true, false, [&](int, double* row) {
    const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), l);
    const auto sq = Slot<res_piece_struct>(GetPartBuffer(), q);
    // Link forces are stored on the link's own axes. Carry brings them to the ground axes and
    // InPartFrame turns them into the part's frame, so the order of the two calls matters. The
    // moment is only turned, not moved to another point.
    PutVector(row, InPartFrame(object, sq, Carry(s.repere, ToV3(moment != 0 ? s.moment : s.force))));
    return true;
  });
}

CTvkTable* CTvkResult::GetLinkLocalForceTable(const std::wstring& link, int moment)
{
  const int l = FindLinkIndex(link);
  if (!Found({l})) return nullptr;
  return Fill(MakeLinkLocalForceTemplate(m_nStudyKind, link, moment), false, true, false, [&](int, double* row) {
    const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), l);
    // Already on the link's axes, so no projection is needed here, unlike in GetLinkForceTable.
    PutVector(row, ToV3(moment != 0 ? s.moment : s.force));
    return true;
  });
}

CTvkTable* CTvkResult::GetLoadForceTable(const std::wstring& load, const std::wstring& part, int moment)
{
  const int f = FindLoadIndex(load), q = FindPartIndex(part);
  // Not every study kind stores load slots. Without this test Fill would ask for load data that
  // the record does not contain.
  if (!Found({f, q}) || !StoresLoads(m_nStudyKind)) return nullptr;
  const auto* object = dynamic_cast<CPart*>(m_pMechanism->GetParts().FindByName(part, FALSE));
  return Fill(MakeLoadForceTemplate(m_nStudyKind, load, part, moment), true, false, true, [&](int, double* row) {
    const auto s = Slot<res_effort_struct>(GetLoadBuffer(), f);
    const V3 u = ToV3(moment != 0 ? s.moment : s.force);
    // Load vectors are stored on the ground axes, so there is no Carry step as there is for link
    // forces.
    PutVector(row, InPartFrame(object, Slot<res_piece_struct>(GetPartBuffer(), q), u));
    // Replaces the norm that PutVector took from the projected vector with that of the stored one,
    // so the magnitude does not depend on the change of axes.
    row[4] = Norm(u);
    return true;
  });
}

CTvkTable* CTvkResult::GetLoadLocalForceTable(const std::wstring& load, const std::wstring& link, int moment)
{
  const int f = FindLoadIndex(load), l = FindLinkIndex(link);
  if (!Found({f, l}) || !StoresLoads(m_nStudyKind)) return nullptr;
  return Fill(MakeLoadLocalForceTemplate(m_nStudyKind, load, link, moment), false, true, true, [&](int, double* row) {
    const auto s = Slot<res_effort_struct>(GetLoadBuffer(), f);
    const V3 u = ToV3(moment != 0 ? s.moment : s.force);
    // Uses the link's axes at this same record, so the components follow the link as it moves.
    // This is why both the link and the load buffers are requested.
    PutVector(row, Express(Slot<res_liaison_struct>(GetLinkBuffer(), l).repere, u));
    row[4] = Norm(u);
    return true;
  });
}

CTvkTable* CTvkResult::GetLoadPowerTable(const std::wstring& load)
{
  const int f = FindLoadIndex(load);
  if (!Found({f}) || !StoresLoads(m_nStudyKind)) return nullptr;
  return Fill(MakeLoadPowerTemplate(m_nStudyKind, load), false, false, true, [&](int, double* row) {
    // Taken as stored, with no change of sign, unlike the link power.
    row[1] = Slot<res_effort_struct>(GetLoadBuffer(), f).puissance;
    return true;
  });
}

CTvkTable* CTvkResult::GetLoadValueTable(const std::wstring& load)
{
  const int f = FindLoadIndex(load);
  if (!Found({f}) || !StoresLoads(m_nStudyKind)) return nullptr;
  const auto* object = dynamic_cast<CLoad*>(m_pMechanism->GetLoads().FindByName(load, FALSE));
  const bool spring = object != nullptr && object->GetKind() == 56;
  return Fill(MakeLoadValueTemplate(m_nStudyKind, load), false, false, true, [&](int, double* row) {
    // For loads of other kinds the row is kept with its parameter, and the value stays at the 0
    // that Fill put there.
    if (!spring) return true;
    // The spring's tension read from the computed force itself, whatever gives its law (a
    // stiffness or a curve): force · (point_1 − point_2) / d.
    const auto s = Slot<res_effort_struct>(GetLoadBuffer(), f);
    const V3 d = ToV3(s.point_1) - ToV3(s.point_2);
    const double length = Norm(d);
    // Positive when the force points from point_2 towards point_1. A force of (0,0,10) with points
    // 2 apart along z gives 20 / 2 = 10. Coincident points have no direction, so the value is 0
    // and the division is avoided.
    row[1] = length > 0.0 ? Dot(ToV3(s.force), d) / length : 0.0;
    return true;
  });
}

// ---- points -------------------------------------------------------------------------------

namespace {
// What the point builders work out once, before the records: the slots of the part and of the
// reference, the lever from the part's centre of gravity to the point, and the reference's own
// centre of gravity, both in model coordinates.
struct PointContext {
  int p = -1, r = -1;
  V3 lever{}, g0r{};
};
}  // namespace

// Expects point, part and reference in scope and declares pc there. It hides a return of null for
// an unknown name, so it must come first in the function, before anything is allocated. The last
// statement has no semicolon, as the line using the macro supplies it.
#define TVK_POINT_CONTEXT                                                                      \
  PointContext pc;                                                                             \
  pc.p = FindPartIndex(part);                                                                  \
  pc.r = FindPartIndex(reference);                                                             \
  if (!Found({pc.p, pc.r})) return nullptr;                                                    \
  pc.lever = V3{point[0], point[1], point[2]} -                                                \
             Centre(dynamic_cast<CPart*>(m_pMechanism->GetParts().FindByName(part, FALSE)));   \
  pc.g0r = Centre(dynamic_cast<CPart*>(m_pMechanism->GetParts().FindByName(reference, FALSE)))

CTvkTable* CTvkResult::GetPointPositionTable(const std::array<double, 3>& point, const std::wstring& part,
                                             const std::wstring& reference)
{
  TVK_POINT_CONTEXT;
  return Fill(MakePointPositionTemplate(m_nStudyKind, point, part, reference), true, false, false,
              [&](int, double* row) {
                const auto sp = Slot<res_piece_struct>(GetPartBuffer(), pc.p);
                const auto sr = Slot<res_piece_struct>(GetPartBuffer(), pc.r);
                // The lever is fixed in the part, so turning it by the record's rotation and
                // adding the record's centre gives where the point is on the ground axes.
                const V3 at = ToV3(sp.centre) + Carry(sp.rotation, pc.lever);
                // Adding the reference's centre of gravity gives model coordinates. With part and
                // reference the same, a centre at (1,0,0) and a point at (3,0,0), the lever is
                // (2,0,0) and the result is (3,0,0) again, whatever the motion.
                PutVector(row, Express(sr.rotation, at - ToV3(sr.centre)) + pc.g0r);
                return true;
              });
}

CTvkTable* CTvkResult::GetPointVelocityTable(const std::array<double, 3>& point, const std::wstring& part,
                                             const std::wstring& reference)
{
  TVK_POINT_CONTEXT;
  return Fill(MakePointVelocityTemplate(m_nStudyKind, point, part, reference), true, false, false,
              [&](int, double* row) {
                const auto sp = Slot<res_piece_struct>(GetPartBuffer(), pc.p);
                const auto sr = Slot<res_piece_struct>(GetPartBuffer(), pc.r);
                const V3 b = Carry(sp.rotation, pc.lever);
                const V3 at = ToV3(sp.centre) + b;
                const V3 vp = ToV3(sp.vitesse) + Cross(ToV3(sp.vitesse_angulaire), b);
                // Velocity the point would have if it were fixed to the reference. The lever must
                // therefore run from the reference's centre to the point's present place, not to
                // the part's centre.
                const V3 ve = ToV3(sr.vitesse) + Cross(ToV3(sr.vitesse_angulaire), at - ToV3(sr.centre));
                PutVector(row, Express(sr.rotation, vp - ve));
                return true;
              });
}

CTvkTable* CTvkResult::GetPointAccelerationTable(const std::array<double, 3>& point, const std::wstring& part,
                                                 const std::wstring& reference)
{
  TVK_POINT_CONTEXT;
  return Fill(MakePointAccelerationTemplate(m_nStudyKind, point, part, reference), true, false, false,
              [&](int, double* row) {
                const auto sp = Slot<res_piece_struct>(GetPartBuffer(), pc.p);
                const auto sr = Slot<res_piece_struct>(GetPartBuffer(), pc.r);
                const V3 b = Carry(sp.rotation, pc.lever);
                // The angular acceleration is seen from the reference, so together with the
                // relative rate below the point's motion about the part's centre is computed
                // entirely in the moving frame.
                const V3 alpha = RelativeAngularAcceleration(sp, sr);
                const V3 omega = ToV3(sp.vitesse_angulaire) - ToV3(sr.vitesse_angulaire);
                V3 t = Cross(alpha, b);
                // This product points along the part of b perpendicular to the rotation axis, away
                // from the axis. It is used for its direction alone.
                const V3 u = Cross(Cross(omega, b), omega);
                const double un = Norm(u);
                // Zero when there is no relative rotation or when b lies along the axis. There is
                // then no centripetal term, and the test also avoids dividing by zero.
                if (un > 0.0) {
                  const V3 uhat = (1.0 / un) * u;
                  // Subtracts ω² times the distance from the axis, directed outwards. With omega =
                  // (0,0,2) and b = (1,0,0), uhat is (1,0,0) and (4,0,0) is taken off, the usual
                  // centripetal acceleration.
                  t = t - (Dot(omega, omega) * Dot(uhat, b)) * uhat;
                }
                // Adds the acceleration of the part's centre relative to the reference, which
                // already accounts for the reference's transport and Coriolis terms.
                PutVector(row, Express(sr.rotation, t) + Express(sr.rotation, RelativeAcceleration(sp, sr)));
                return true;
              });
}

#undef TVK_POINT_CONTEXT

namespace {
/// Splits acceleration a along the velocity v: the tangential part, or the normal part.
CTvkTable* SplitAcceleration(CTvkTable* table, CTvkTable* velocity, CTvkTable* acceleration, bool tangential)
{
  // The function owns all three tables. If one is missing the others are deleted here, which lets
  // callers pass the results of their builders unchecked.
  if (table == nullptr || velocity == nullptr || acceleration == nullptr) {
    delete table;
    delete velocity;
    delete acceleration;
    return nullptr;
  }
  // Records are paired by rank, which works because both point builders keep every record they
  // read. Taking the smaller count covers a read that stopped earlier in one pass than in the
  // other.
  const int count = std::min(velocity->GetRecordNumber(), acceleration->GetRecordNumber());
  for (int k = 0; k < count; ++k) {
    const double* v = velocity->GetRecord(k);
    const double* a = acceleration->GetRecord(k);
    const V3 vv{v[1], v[2], v[3]}, aa{a[1], a[2], a[3]};
    const double vn = Norm(vv);
    // At zero velocity there is no direction of travel, so the whole acceleration counts as
    // tangential and the normal part is zero.
    V3 tan = aa, nor{0, 0, 0};
    if (vn > 0.0) {
      const V3 vh = (1.0 / vn) * vv;
      // Projects the acceleration on the direction of travel; what remains is the normal part.
      // With v = (2,0,0) and a = (3,4,0), the tangential part is (3,0,0) and the normal part
      // (0,4,0).
      tan = Dot(vh, aa) * vh;
      nor = aa - tan;
    }
    // The parameter is copied from the acceleration record, and PutVector fills the other four
    // columns.
    double row[5] = {a[0], 0, 0, 0, 0};
    PutVector(row, tangential ? tan : nor);
    table->AddRecord(row);
  }
  // The two source tables are used up here, and the caller receives just the split table.
  delete velocity;
  delete acceleration;
  table->FilterTinyValue();
  return table;
}
}  // namespace

CTvkTable* CTvkResult::GetPointTangentialAccelerationTable(const std::array<double, 3>& point,
                                                           const std::wstring& part, const std::wstring& reference)
{
  CTvkTable* velocity = GetPointVelocityTable(point, part, reference);
  // Each builder rewinds and reads the file on its own, so the two passes run one after the other.
  // The second is skipped when the first gave nothing, and SplitAcceleration then frees what
  // exists.
  CTvkTable* acceleration = velocity != nullptr ? GetPointAccelerationTable(point, part, reference) : nullptr;
  return SplitAcceleration(MakePointTangentialAccelerationTemplate(m_nStudyKind, point, part, reference), velocity,
                           acceleration, true);
}

CTvkTable* CTvkResult::GetPointNormalAccelerationTable(const std::array<double, 3>& point, const std::wstring& part,
                                                       const std::wstring& reference)
{
  CTvkTable* velocity = GetPointVelocityTable(point, part, reference);
  CTvkTable* acceleration = velocity != nullptr ? GetPointAccelerationTable(point, part, reference) : nullptr;
  // Same two source tables as the tangential version; only the template and the flag differ.
  return SplitAcceleration(MakePointNormalAccelerationTemplate(m_nStudyKind, point, part, reference), velocity,
                           acceleration, false);
}

// ---- placements ---------------------------------------------------------------------------

CTvkTable* CTvkResult::GetPositionTable(int k)
{
  if (!SeekRecord(k)) return nullptr;
  auto* table = new CTvkTable;
  // Every row has twelve numbers: a position, then nine values. For parts and links the nine are
  // the axes, while for loads they carry other data.
  table->SetFieldNumber(12);
  double parameter = 0.0;
  const bool loads = StoresLoads(m_nStudyKind);
  // A record that can be sought but not read gives an empty table rather than null, so callers
  // must also check the number of rows.
  if (!ReadRecord(&parameter, GetPartBuffer(), GetLinkBuffer(), loads ? GetLoadBuffer() : nullptr)) return table;
  double row[12];
  // One row buffer serves every object, and the nine values are laid out row by row: index 5 is
  // nine[1][2].
  auto put = [&](const double* first3, const double (&nine)[3][3]) {
    for (int i = 0; i < 3; ++i) row[i] = first3[i];
    for (int i = 0; i < 9; ++i) row[3 + i] = nine[i / 3][i % 3];
    table->AddRecord(row);
  };
  // Rows come in a fixed order: parts, then links, then loads. A reader finds link i at row
  // m_nParts + i, so the order must not change.
  for (int i = 0; i < m_nParts; ++i) {
    const auto s = Slot<res_piece_struct>(GetPartBuffer(), i);
    put(s.centre, s.rotation);
  }
  for (int i = 0; i < m_nLinks; ++i) {
    const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), i);
    put(s.centre, s.repere);
  }
  if (loads) {
    CColLoad& collection = m_pMechanism->GetLoads();
    // Counts load slots separately from the position in the collection, because inactive loads
    // have no slot. With loads A, an inactive B, and C, A uses slot 0 and C slot 1.
    int slot = 0;
    for (int i = 0; i < collection.GetCount() && slot < m_nLoads; ++i) {
      auto* load = dynamic_cast<CLoad*>(collection.GetAt(i));
      if (load == nullptr || !load->IsActive()) continue;
      const auto s = Slot<res_effort_struct>(GetLoadBuffer(), slot++);
      // For an ordinary load the nine values are its second point, its force and its moment, not a
      // rotation.
      double nine[3][3] = {{s.point_2[0], s.point_2[1], s.point_2[2]},
                           {s.force[0], s.force[1], s.force[2]},
                           {s.moment[0], s.moment[1], s.moment[2]}};
      if (dynamic_cast<CInconnuData*>(load->GetData()) != nullptr) {
        const int p = FindPartIndex(load->GetData()->GetComponentName(0));
        // When the part is not found the buffer is passed as null, so slot -1 is not looked up in
        // real data.
        const auto sp = Slot<res_piece_struct>(p >= 0 ? GetPartBuffer() : nullptr, p);
        // For this kind of load data the nine values become the axes of the first part it acts on,
        // replacing the point, force and moment set above.
        std::memcpy(nine, sp.rotation, sizeof nine);
      }
      put(s.point_1, nine);
    }
  }
  return table;
}

// Computes, for each entry and record, the part's motion as seen from the reference, combined with
// an optional placement supplied by the caller. Entries follow the order of the mechanism's part
// collection, inactive parts included.
CTvkTable* CTvkResult::GetPartMotionTable(const std::wstring& reference, const std::vector<const double*>& placements)
{
  const int r = FindPartIndex(reference);
  if (r < 0) return nullptr;
  CColPart& parts = m_pMechanism->GetParts();
  const V3 g0r = Centre(dynamic_cast<CPart*>(parts.FindByName(reference, FALSE)));
  const int n = static_cast<int>(placements.size());
  // Each entry's slot: its rank among the active parts, -1 for an inactive part.
  std::vector<int> slots(static_cast<std::size_t>(n), -1);
  // Filled for inactive parts too, though it is used only for those that have a slot.
  std::vector<V3> g0(static_cast<std::size_t>(n), V3{});
  for (int i = 0, active = 0; i < n && i < parts.GetCount(); ++i) {
    auto* part = dynamic_cast<CPart*>(parts.GetAt(i));
    if (part == nullptr) continue;
    g0[static_cast<std::size_t>(i)] = Centre(part);
    // The active rank rises only for active parts, while the entry index covers them all. With the
    // second of three parts inactive, the slots are 0, -1 and 1.
    if (part->IsActive()) slots[static_cast<std::size_t>(i)] = active++;
  }
  auto* table = new CTvkTable;
  // One parameter, then 28 numbers per entry: a 4 × 3 block of axes and origin (0 to 11), four
  // more fields (12 to 15), then the part's own rotation (16 to 24) and translation (25 to 27).
  table->SetFieldNumber(1 + 28 * n);
  return Fill(table, true, false, false, [&](int, double* row) {
    const auto sr = Slot<res_piece_struct>(GetPartBuffer(), r);
    for (int i = 0; i < n; ++i) {
      double* out = row + 1 + 28 * i;
      // An entry without a slot keeps the identity and a zero translation, so it shows as standing
      // still in the reference.
      double rel[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      V3 t{0, 0, 0};
      const int s = slots[static_cast<std::size_t>(i)];
      if (s >= 0) {
        const auto si = Slot<res_piece_struct>(GetPartBuffer(), s);
        // Rrel = Ri × Rr⁻¹ (rows are axes, so Rr⁻¹ is the transpose).
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) rel[a][b] = Dot(ToV3(si.rotation[a]), ToV3(sr.rotation[b]));
        // Chosen so that a model point x of the part lands at t + Carry(rel, x) in the reference's
        // model coordinates. For the reference itself rel is the identity and the two centres
        // cancel, so t is zero.
        t = Express(sr.rotation, ToV3(si.centre) - ToV3(sr.centre)) + g0r - Carry(rel, g0[static_cast<std::size_t>(i)]);
      }
      double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      V3 origin{0, 0, 0};
      // A null entry means no extra placement. Otherwise the array must hold twelve doubles: nine
      // for the axes row by row, then three for the origin.
      if (const double* entry = placements[static_cast<std::size_t>(i)]) {
        for (int a = 0; a < 9; ++a) m[a / 3][a % 3] = entry[a];
        origin = ToV3(entry + 9);
      }
      // The placement's axes are rows, so multiplying by rel on the right applies the placement
      // first and the part's motion second.
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) out[3 * a + b] = m[a][0] * rel[0][b] + m[a][1] * rel[1][b] + m[a][2] * rel[2][b];
      // The placement's origin is a point of the part, so it is turned and then translated like
      // any other model point.
      const V3 moved = t + Carry(rel, origin);
      out[9] = moved[0];
      out[10] = moved[1];
      out[11] = moved[2];
      // Fields 13 to 15 are not written and stay at the 0 set by Fill.
      out[12] = 1.0;
      // The part's motion without the placement is stored as well, so a reader does not have to
      // undo the placement to get it.
      for (int a = 0; a < 9; ++a) out[16 + a] = rel[a / 3][a % 3];
      out[25] = t[0];
      out[26] = t[1];
      out[27] = t[2];
    }
    return true;
  }, false);
}

}  // namespace torvik_10102006

namespace torvik_10102006 {

CTvkTable* CTvkResult::GetLinkMotionTable(const std::wstring& reference, int n)
{
  const int r = FindPartIndex(reference);
  if (r < 0) return nullptr;
  const V3 g0r = Centre(dynamic_cast<CPart*>(m_pMechanism->GetParts().FindByName(reference, FALSE)));
  // Limits the request to the links present in the record, so no slot beyond the last is read. The
  // table can therefore be narrower than the caller asked for, and a negative n gives just the
  // parameter column.
  n = std::clamp(n, 0, static_cast<int>(m_nLinks));
  auto* table = new CTvkTable;
  // After the parameter, 15 numbers per link: nine for the axes, three for the centre and three
  // for the point.
  table->SetFieldNumber(1 + 15 * n);
  return Fill(table, true, true, false, [&](int, double* row) {
    const auto sr = Slot<res_piece_struct>(GetPartBuffer(), r);
    for (int j = 0; j < n; ++j) {
      const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), j);
      double* out = row + 1 + 15 * j;
      // The frame's axes seen from the reference part: repere × Rr⁻¹.
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) out[3 * a + b] = Dot(ToV3(s.repere[a]), ToV3(sr.rotation[b]));
      // Centre and point get the same treatment as in GetPointPositionTable: offset from the
      // reference's centre, projected on its axes, then shifted to its model coordinates.
      const V3 centre = Express(sr.rotation, ToV3(s.centre) - ToV3(sr.centre)) + g0r;
      const V3 point = Express(sr.rotation, ToV3(s.point) - ToV3(sr.centre)) + g0r;
      for (int a = 0; a < 3; ++a) {
        out[9 + a] = centre[a];
        out[12 + a] = point[a];
      }
    }
    return true;
  }, false);
}

// Gives raw motion on the ground axes, with no reference part: a point of the link, then the
// centre, velocity and angular rate of each named part, in the caller's order. A repeated name
// simply repeats its columns.
CTvkTable* CTvkResult::GetPartKinematicsTable(const std::vector<std::wstring>& parts, const CLink* link)
{
  std::vector<int> slots;
  for (const std::wstring& name : parts) {
    slots.push_back(FindPartIndex(name));
    // A single unknown name rejects the whole request, because dropping it would shift the columns
    // of the parts after it.
    if (slots.back() < 0) return nullptr;
  }
  const int l = link != nullptr ? FindLinkIndex(link->GetName()) : -1;
  // A null link is allowed and gives a zero point, but a link that is given and cannot be found is
  // an error.
  if (link != nullptr && l < 0) return nullptr;
  const int n = static_cast<int>(slots.size());
  auto* table = new CTvkTable;
  table->SetFieldNumber(3 + 9 * n);
  // The link buffer is requested only when there is a link to read.
  return Fill(table, true, l >= 0, false, [&](int, double* row) {
    const V3 point = l >= 0 ? ToV3(Slot<res_liaison_struct>(GetLinkBuffer(), l).point) : V3{0, 0, 0};
    // Overwrites the parameter that Fill put in column 0: this table has no time column, so its
    // rows are matched to records by rank.
    for (int a = 0; a < 3; ++a) row[a] = point[a];
    for (int j = 0; j < n; ++j) {
      const auto s = Slot<res_piece_struct>(GetPartBuffer(), slots[static_cast<std::size_t>(j)]);
      double* out = row + 3 + 9 * j;
      for (int a = 0; a < 3; ++a) {
        out[a] = s.centre[a];
        out[3 + a] = s.vitesse[a];
        out[6 + a] = s.vitesse_angulaire[a];
      }
    }
    return true;
  }, false);
}

CTvkTable* CTvkResult::GetActionsOnPartTable(const std::vector<const CLoadOnPart*>& entries)
{
  bool links = false, loads = false;
  for (const CLoadOnPart* entry : entries) {
    if (entry == nullptr) return nullptr;
    // Type 8 marks a load; anything else is treated as a link. The same test picks the slot type
    // inside the lambda, so the two must stay in step.
    const bool load = entry->GetType() == 8;
    const int count = load ? m_nLoads : m_nLinks;
    // A slot outside the file would read another record's bytes.
    if (entry->GetIndex() < 0 || entry->GetIndex() >= count) return nullptr;
    // Checked in addition to the index because a study kind without load slots has nothing to
    // read, whatever the load count says.
    if (load && !StoresLoads(m_nStudyKind)) return nullptr;
    (load ? loads : links) = true;
  }
  const int n = static_cast<int>(entries.size());
  auto* table = new CTvkTable;
  // Nine numbers per action: force, moment, point of application. There is no parameter column,
  // and the first action's force overwrites the one Fill wrote.
  table->SetFieldNumber(9 * n);
  return Fill(table, false, links, loads, [&](int, double* row) {
    for (int j = 0; j < n; ++j) {
      const CLoadOnPart& entry = *entries[static_cast<std::size_t>(j)];
      V3 force{}, moment{}, point{};
      if (entry.GetType() == 8) {
        const auto s = Slot<res_effort_struct>(GetLoadBuffer(), entry.GetIndex());
        force = ToV3(s.force);
        moment = ToV3(s.moment);
        // A load between two objects has one point on each, and the side selects the one belonging
        // to this part.
        point = ToV3(entry.GetSide() == 1 ? s.point_2 : s.point_1);
      } else {
        const auto s = Slot<res_liaison_struct>(GetLinkBuffer(), entry.GetIndex());
        // Link actions are stored on the link's axes and load actions on the ground axes. Carrying
        // the link ones over puts all rows in the same axes, so a caller can add them up.
        force = Carry(s.repere, ToV3(s.force));
        moment = Carry(s.repere, ToV3(s.moment));
        point = ToV3(s.centre);
      }
      // The stored action is that on side 0, and the other side feels the opposite one. A force of
      // (0,0,10) is thus listed as (0,0,-10) for side 1, with its moment turned as well and its
      // point left as it is.
      if (entry.GetSide() == 1) {
        force = -1.0 * force;
        moment = -1.0 * moment;
      }
      double* out = row + 9 * j;
      for (int a = 0; a < 3; ++a) {
        out[a] = force[a];
        out[3 + a] = moment[a];
        out[6 + a] = point[a];
      }
    }
    return true;
  });
}

}  // namespace torvik_10102006
