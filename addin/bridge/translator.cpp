// Records of parts, links and loads as the solver reads them.
#include "addin/bridge/translator.h"

#include "addin/cad/assembly.h"
#include "addin/services/model_context.h"
#include "addin/linksloads/linkkinds.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"
#include "platform/archive/archive.h"
#include "platform/texts/encoding.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

using namespace torvik_10102006;

namespace {

constexpr double kPi = 3.1415926535897;
// Half of kPi as written above, so it agrees with what Degrees gives for 90.
constexpr double kHalfPi = 1.57079632679485;

// Takes an angle in degrees and returns radians: 180 gives kPi.
double Degrees(double angle) { return angle * kPi / 180.0; }

// The records are packed: their doubles may be misaligned, so values are copied bytewise.
void Put(const CTvkPoint3d& p, void* out)
{
  double v[3];
  p.GetValue(v);
  std::memcpy(out, v, sizeof v);
}
void Put(const CTvkMatrix3x3& m, void* out)
{
  double v[9];
  m.GetValue(v);
  std::memcpy(out, v, sizeof v);
}

// Pairs a link type of the model with the joint code that goes into code_liaison_hote.
struct JointRow {
  int type;
  int code;
};
// Link types whose joint code does not depend on the data (point contacts and cams choose
// theirs from the data).
constexpr std::array<JointRow, 20> kJoints = {{
    {10, 5}, {11, 4}, {12, 6}, {13, 1}, {14, 0}, {15, 7}, {16, 2}, {17, 8}, {18, 9}, {19, 12},
    {35, 10}, {36, 11}, {37, 9}, {38, 10}, {39, 12}, {40, 20}, {51, 40}, {60, 35}, {73, 100}, {74, 101},
}};

// Pairs a load type of the model with the solver's kind and mode. Several types may share both
// values, as 20 and 25 do.
struct LoadRow {
  int type;
  int kind;
  int mode;
};
// For spring-family data (CRessortVarData) the mode here is provisional: TranslateLoad sets it
// again, depending on whether the load follows a curve.
constexpr std::array<LoadRow, 20> kLoads = {{
    {20, effort_hote_force_fixe, mode_effort_constant},
    {21, effort_hote_force_liee, mode_effort_constant},
    {22, effort_hote_force_fixe, mode_effort_variable},
    {23, effort_hote_force_liee, mode_effort_variable},
    {24, effort_hote_ressort, mode_effort_constant},
    {25, effort_hote_force_fixe, mode_effort_constant},
    {26, effort_hote_verin, mode_effort_constant},
    {27, effort_hote_moteur, mode_effort_constant},
    {28, effort_hote_force_fixe, mode_effort_inconnu},
    {29, effort_hote_force_liee, mode_effort_inconnu},
    {30, effort_hote_verin, mode_effort_inconnu},
    {31, effort_hote_moteur, mode_effort_inconnu},
    {32, effort_hote_force_fixe, mode_effort_constant},
    {41, effort_hote_verin, mode_effort_variable},
    {42, effort_hote_moteur, mode_effort_variable},
    {48, effort_hote_torsion, mode_effort_constant},
    {56, effort_hote_ressort, mode_effort_constant},
    {57, effort_hote_amortisseur, mode_effort_constant},
    {62, effort_hote_force_fixe, mode_effort_constant},
    {78, effort_hote_lien_elastique, mode_effort_constant},
}};

// Solver component code (1..6) of a component bit (1, 2, 4, 8, 16, 32); 0 for none.
int ComponentCode(int bit)
{
  // Only a single bit matches: 8 gives 4, while the combination 3 gives 0.
  for (int i = 0; i < 6; ++i)
    if (bit == (1 << i)) return i + 1;
  return 0;
}

void SetFlags(int mask, liaison_struct& record)
{
  // Bit i goes to entry i: mask 5 sets entries 0 and 2 and clears the other four. Bits above the
  // sixth are ignored.
  for (int i = 0; i < 6; ++i) record.masque.mobilites[i] = (mask >> i) & 1;
}

// Writes n doubles from a packed record field.
void WriteDoubles(CArchive& ar, const void* field, std::size_t n)
{
  for (std::size_t i = 0; i < n; ++i) {
    double v;
    std::memcpy(&v, static_cast<const char*>(field) + i * sizeof v, sizeof v);
    ar << v;
  }
}

}  // namespace

bool PackText(const std::wstring& text, char* field, std::size_t size)
{
  // Cleared before the checks, so a refused text leaves an empty field and an accepted one is
  // followed by zeros.
  std::memset(field, 0, size);
  // One byte is kept for the terminating zero: a field of 32 takes at most 31 characters. A zero
  // inside the text is refused because it would cut the name short for whoever reads the field.
  if (text.size() + 1 > size || text.find(L'\0') != std::wstring::npos) return false;
  const std::string bytes = tvk::WideToWindows1252(text, '\0');
  // The text had no zero of its own, so a zero found here comes from the conversion and marks a
  // character that Windows-1252 lacks. Refusing it keeps two different names from becoming the
  // same one.
  if (bytes.size() != text.size() || bytes.find('\0') != std::string::npos) return false;
  std::memcpy(field, bytes.data(), bytes.size());
  return true;
}

// Same rules as PackText, but the bytes are copied as they come, without conversion, so the caller
// decides the encoding.
bool PackPath(const std::string& path, char* field, std::size_t size)
{
  std::memset(field, 0, size);
  if (path.size() + 1 > size || path.find('\0') != std::string::npos) return false;
  std::memcpy(field, path.data(), path.size());
  return true;
}

// The mechanism is fixed here; a later change of the current context is not followed. It may still
// be null, in which case LinkNumber and LinkHandle answer 0.
CTvkVortaTranslator::CTvkVortaTranslator(CMechanism* mechanism)
    : m_mechanism(mechanism ? mechanism : CurrentModelContext().mechanism)
{
}

// Returns false in every case so that a caller can record the reason and leave in one statement.
// Each call replaces the previous message.
bool CTvkVortaTranslator::Fail(const std::wstring& object, const std::wstring& kind, const std::wstring& why)
{
  m_error = kind + L" \"" + object + L"\" : " + why;
  return false;
}

// Gives -1 for a type without a fixed code. That includes 9 and 52, for which TranslateLink sets
// the code itself.
int CTvkVortaTranslator::JointCode(int linkType)
{
  for (const auto& row : kJoints)
    if (row.type == linkType) return row.code;
  if (linkType == 78) return 41;
  return -1;
}

// On an unknown type both outputs are set to 0, so they never keep an earlier value.
bool CTvkVortaTranslator::LoadKind(int loadType, int& kind, int& mode)
{
  for (const auto& row : kLoads) {
    if (row.type == loadType) {
      kind = row.kind;
      mode = row.mode;
      return true;
    }
  }
  kind = 0;
  mode = 0;
  return false;
}

// Numbers start at 1, which leaves 0 for an empty name, a name not found or no mechanism.
int CTvkVortaTranslator::LinkNumber(const std::wstring& name) const
{
  if (m_mechanism == nullptr || name.empty()) return 0;
  const int index = m_mechanism->GetLinks().FindIndexByName(name, FALSE);
  return index < 0 ? 0 : index + 1;
}

// Searches by address, not by name, so links with equal names stay distinct. CamContactCallback
// turns the number back into a position, so the order of the links must not change between
// translation and run.
int CTvkVortaTranslator::LinkHandle(const CLink& link) const
{
  if (m_mechanism == nullptr) return 0;
  auto& links = m_mechanism->GetLinks();
  for (int i = 0; i < links.GetCount(); ++i)
    if (links.GetAt(i) == &link) return i + 1;
  return 0;
}

// Only the name can make this fail, and it is checked before any geometry is written.
bool CTvkVortaTranslator::TranslatePart(CPart& part, piece_struct& record)
{
  const std::wstring kind = L"Pièce";
  if (!PackText(part.GetName(), record.nom, sizeof record.nom))
    return Fail(part.GetName(), kind, L"nom trop long ou non représentable");
  record.masse = part.GetMass();
  Put(part.GetCentreOfGravity(), record.centre_gravite);
  Put(part.GetFramePoint(), record.origine);
  Put(part.GetFrameMatrix(), record.axes);

  // The model's inertia is the tensor at the centre of gravity on the global axes. The
  // solver turns the record's matrix by the base axes (Aᵀ·I·A) and moves it from the base
  // origin to the centre of gravity, so the record holds the tensor about the origin,
  // expressed on the base axes: A·(I_G + m(|d|²E − d·dᵀ))·Aᵀ, d = centre − origin.
  const CTvkMatrix3x3& inertia = part.GetInertia();
  // Both points are read back from the record, so the offset matches exactly what the solver
  // receives.
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = record.centre_gravite[i] - record.origine[i];
  const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double about[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Averages the two mirrored terms, so a slightly asymmetric input is accepted: 2 and 4 both
      // become 3.
      const double symmetric = 0.5 * (inertia(r, c) + inertia(c, r));
      // Moves the tensor from the centre of gravity to the origin. With mass 2 and d = (1, 0, 0),
      // d2 is 1: the first diagonal term gains 0, the other two gain 2 each.
      about[r][c] = symmetric + record.masse * ((r == c ? d2 : 0.0) - d[r] * d[c]);
    }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      // The rows of the axes matrix are the base axes, so term (r, c) combines row r with row c.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum += record.axes[r][i] * about[i][j] * record.axes[c][j];
      record.inertie[r][c] = sum;
    }
  // The two halves were summed in a different order and may differ by rounding; copying one onto
  // the other makes the matrix exactly symmetric.
  for (int r = 0; r < 3; ++r)
    for (int c = r + 1; c < 3; ++c) record.inertie[c][r] = record.inertie[r][c];
  return true;
}

// Fills the common fields first, then the seven parameters according to the class of the link's
// data, and copies those at the end. A failure may leave the record partly filled, so it must not
// be used after false.
bool CTvkVortaTranslator::TranslateLink(CLink& link, liaison_struct& record)
{
  const int type = link.GetKind();
  const std::wstring kind = L"Liaison " + CLink::GetKindName(type);
  const std::wstring& name = link.GetName();
  CLinkData* data = link.GetData();
  int code = JointCode(type);
  // Starting codes for the two types missing from the table. The contact surface or the cam's
  // contact mode may replace them further down.
  if (type == 9) code = 28;
  if (type == 52) code = 21;
  if (code < 0) return Fail(name, kind, L"type de liaison non transmissible au calcul");
  // These types cannot go on without data. The other types that need data are caught by the last
  // branch of the chain below.
  if ((type == 17 || type == 18 || type == 19 || (type >= 35 && type <= 39)) && data == nullptr)
    return Fail(name, kind, L"données de la liaison absentes");
  record.code_liaison_hote = code;
  Put(link.GetPoint(), record.centre);
  Put(link.GetOrientation(), record.axes);
  // Reversing the first and third axes together is a half turn about the second, so a right-handed
  // frame stays right-handed. Reversing one alone would mirror it.
  if (link.GetFlip() != 0) {
    for (int c = 0; c < 3; ++c) {
      record.axes[0][c] = -record.axes[0][c];
      record.axes[2][c] = -record.axes[2][c];
    }
  }
  // A cam link names its parts in the opposite order, so the second part of the model becomes the
  // first of the record.
  const bool cam = type == 52;
  const std::wstring& part1 = link.GetPartName(cam ? 1 : 0);
  const std::wstring& part2 = link.GetPartName(cam ? 0 : 1);
  if (!PackText(name, record.nom, sizeof record.nom))
    return Fail(name, kind, L"nom trop long ou non représentable");
  if (!PackText(part1, record.nom_piece_1, sizeof record.nom_piece_1) ||
      !PackText(part2, record.nom_piece_2, sizeof record.nom_piece_2))
    return Fail(name, kind, L"nom de pièce trop long ou non représentable");
  double p[7] = {};  // copied into the packed record at the end

  // Types 19 and 39 are left to the rack branch below, even if their data also passes this cast.
  if (auto* gear = dynamic_cast<CPignonRoueData*>(data); gear && type != 19 && type != 39) {
    p[0] = *gear->GetPinionRadius();
    p[1] = *gear->GetWheelRadius();
    if (type == 37 || type == 38) {
      // The angles of the data are not read for these two types: the pressure angle is a quarter
      // turn and the helix angle zero.
      p[5] = kHalfPi;
      p[6] = 0.0;
      if (type == 37 && gear->IsExternal() == 0) p[1] = -p[1];
    } else {
      p[5] = Degrees(gear->GetPressureAngle());
      p[6] = Degrees(*gear->GetHelixAngle());
      const bool direction = gear->GetHelixDirection() != 0;
      // The sign convention depends on the type: with a nonzero direction, a helix of 20 degrees
      // becomes negative for 18 and 36 but stays positive for 35.
      if (((type == 18 || type == 36) && direction) || (type == 35 && !direction)) p[6] = -p[6];
      // An internal pair is told to the solver by a negative wheel radius, whichever wheel is
      // the larger; the pressure angle turns over when the pinion is the ring.
      if (type == 18 && gear->IsExternal() == 0) {
        // Compared before the wheel radius changes sign, since a positive pinion radius would
        // exceed any negative one. With 30 and 20 the pressure angle is reversed and the wheel
        // radius becomes -20.
        if (p[0] > p[1]) p[5] = -p[5];
        p[1] = -p[1];
      }
    }
  } else if (auto* rack = dynamic_cast<CPignonCremData*>(data)) {
    p[0] = *rack->GetPinionRadius();
    if (type == 39) {
      p[5] = kHalfPi;
      p[6] = 0.0;
    } else {
      p[5] = Degrees(*rack->GetPressureAngle());
      p[6] = Degrees(*rack->GetHelixAngle());
      // Here direction 0 gives the negative angle, the reverse of type 18.
      if (rack->GetHelixDirection() == 0) p[6] = -p[6];
    }
  } else if (auto* screw = dynamic_cast<CHelicoidaleData*>(data); screw && type == 17) {
    p[3] = *screw->GetPitch();
    // The hand of the screw travels in the sign of the pitch: a left-handed pitch of 2 becomes -2.
    if (screw->IsRightHanded() == 0) p[3] = -p[3];
  } else if (auto* mobility = dynamic_cast<CMobilityData*>(data); mobility && type == 51) {
    SetFlags(mobility->GetMobilityMask(), record);
  } else if (auto* elastic = dynamic_cast<CElasticData*>(data); elastic && type == 78) {
    SetFlags(elastic->GetActiveComponents(), record);
  } else if (auto* belt = dynamic_cast<CCourroieData*>(data); belt && type == 60) {
    p[0] = *belt->GetFirstRadius();
    p[1] = *belt->GetSecondRadius();
    // Belt types 2 and 4 are told apart from the others only by the negative second radius.
    if (belt->GetBeltType() == 2 || belt->GetBeltType() == 4) p[1] = -p[1];
    p[3] = *belt->GetCentreDistance();
  } else if (auto* ratchet = dynamic_cast<CAntiRetourData*>(data); ratchet && (type == 73 || type == 74)) {
    p[3] = static_cast<double>(ratchet->GetDirection());
  } else if (auto* contact = dynamic_cast<CPonctuelleData*>(data); contact && type == 9) {
    const int surface = contact->GetSubKind();
    const double r1 = *contact->GetRadius1();
    double r2 = *contact->GetRadius2();
    switch (surface) {
      // A plane sends 0 as first radius and keeps the sign of the second; the contact side is not
      // looked at.
      case CPonctuelleData::kPlane: code = 28; p[0] = 0.0; p[1] = r2; break;
      case CPonctuelleData::kCylinder: code = 29; break;
      case CPonctuelleData::kSphere: code = 30; break;
      case CPonctuelleData::kCone: code = 31; break;
      default: return Fail(name, kind, L"surface de contact inconnue");
    }
    if (surface != CPonctuelleData::kPlane) {
      // For the other surfaces, contact side 0 is expressed by a negative second radius.
      if (contact->GetContactSide() == 0) r2 = -r2;
      p[0] = r1;
      p[1] = r2;
    }
    if (surface == CPonctuelleData::kCone) p[5] = -*contact->GetConeAngle();
    record.code_liaison_hote = code;
    p[2] = contact->GetContactOffset();
    p[3] = contact->GetRestitution();
    // Keeps -1 when the rebound limit is given as a height, because that value goes to the next
    // parameter instead.
    p[4] = -1.0;
    p[6] = -1.0;
    if (contact->GetLimitAsHeight() != 0)
      p[5] = contact->GetLimitRebound();
    else
      p[4] = contact->GetLimitRebound();
    p[6] = contact->GetForcedContact() != 0 ? 1.0 : 0.0;
  } else if (auto* camData = dynamic_cast<CCameData*>(data); camData && cam) {
    p[3] = camData->GetRestitution();
    p[4] = -1.0;
    if (camData->GetLimitAsHeight() != 0)
      p[5] = camData->GetLimitRebound();
    else
      p[4] = camData->GetLimitRebound();
    // Two options packed in one number: 1 for a forced contact, 2 for the second option, 3 for
    // both.
    p[6] = (camData->GetForcedContact() != 0 ? 1.0 : 0.0) + (camData->GetContactOption2() != 0 ? 2.0 : 0.0);
    // A forced contact uses the contact distance, a free one the follower radius. The same value
    // serves for the shift below and for the second parameter.
    const double c = camData->GetForcedContact() != 0 ? camData->GetContactDistance() : camData->GetFollowerRadius();
    if (camData->GetContactMode() != 0) {
      record.code_liaison_hote = 23;
      // Shifts the centre along the first axis of the record, after any flip: for a flipped link
      // the shift goes the other way in space.
      for (int i = 0; i < 3; ++i) record.centre[i] += c * record.axes[0][i];
    }
    p[1] = c;
    // The solver keeps this number and hands it back to CamContactCallback, which has no
    // translator at hand and finds the link again through the current model context. Zero is
    // refused because the callback rejects it.
    record.reference_came = LinkHandle(link);
    record.contact_came = &CTvkVortaTranslator::CamContactCallback;
    if (record.reference_came == 0) return Fail(name, kind, L"liaison absente du mécanisme");
  } else if (type == 9 || cam || type == 51 || type == 78 || type == 60 || type == 73 || type == 74 || type == 17) {
    // Reached when the data is missing or of the wrong class for a type that needs it. Types not
    // listed go on with all parameters at zero.
    return Fail(name, kind, L"données de la liaison absentes");
  }

  std::memcpy(record.parametres, p, sizeof p);
  record.frottement = link.GetDryFriction();
  record.viscosite = link.GetViscousFriction();
  // Divided by 1000 for the record: 25 becomes 0.025.
  record.rayon_portee = link.GetEquivalentRadius() / 1000.0;
  record.longueur_portee = link.GetEquivalentLength() / 1000.0;
  return true;
}

// Sets kind and mode from the table, then fills the fields that suit the class of the load's data.
// Fields that do not apply are not written, so the caller must pass a zeroed record, as WriteLoad
// does.
bool CTvkVortaTranslator::TranslateLoad(CLoad& load, effort_struct& record)
{
  const int type = load.GetKind();
  const std::wstring kind = L"Effort " + CLoad::GetKindName(type);
  const std::wstring& name = load.GetName();
  if (!PackText(name, record.nom, sizeof record.nom)) return Fail(name, kind, L"nom trop long ou non représentable");
  int solverKind = 0;
  int mode = 0;
  if (!LoadKind(type, solverKind, mode)) return true;  // sent by its name only
  record.type_hote = solverKind;
  record.mode_hote = mode;
  // This type sends its name, kind and mode only, so missing data is no error.
  if (type == 25) return true;
  CLoadData* data = load.GetData();
  if (data == nullptr) return Fail(name, kind, L"données de l'effort absentes");

  // A negative second index means the load acts on one part, and the second name is left as it
  // was.
  auto parts = [&](int first, int second) {
    return PackText(data->GetComponentName(first), record.nom_piece_1, sizeof record.nom_piece_1) &&
           (second < 0 || PackText(data->GetComponentName(second), record.nom_piece_2, sizeof record.nom_piece_2));
  };
  // An empty file name is accepted and leaves the field untouched; only a name that cannot be
  // packed is an error.
  auto file = [&](const std::wstring& text, char* field, std::size_t size) {
    return text.empty() || PackText(text, field, size);
  };
  // Encodes what the curve is read against. For the third link, a nonzero mode gives 3; mode 0
  // gives -3, or -1 for a spring. Without a link the value is 0 and the component is not set.
  auto law = [&](const CVariableDataBase& variable, bool spring) {
    const int number = LinkNumber(variable.GetLinkName());
    if (number == 0) {
      record.abscisse_courbes = 0;
      return;
    }
    record.abscisse_courbes = variable.GetMode() == 0 ? (spring ? -1 : -number) : number;
    record.composante_abscisse = ComponentCode(variable.GetComponent());
  };
  const std::wstring badText = L"nom de pièce ou de fichier trop long ou non représentable";

  // Tests the class shared by all loads with two anchor points first, so points and part names are
  // filled once before the specific classes are told apart.
  if (auto* anchors = dynamic_cast<CVerinIncData*>(data)) {
    Put(anchors->GetAnchorPoint(0), record.point_1);
    Put(anchors->GetAnchorPoint(1), record.point_2);
    if (!parts(0, 1)) return Fail(name, kind, badText);
    if (auto* elastic = dynamic_cast<CElasticLoadData*>(data)) {
      // All four pointers are checked here because the lines below dereference them without a
      // test.
      if (elastic->link == nullptr || elastic->stiffness == nullptr || elastic->damping == nullptr ||
          elastic->further == nullptr)
        return Fail(name, kind, L"liaison élastique absente");
      record.abscisse_courbes = LinkNumber(elastic->link->GetName());
      std::memcpy(record.donnees_lien_elastique, elastic->stiffness->data(), 36 * sizeof(double));
      // Each matrix takes 36 doubles of 8 bytes, that is 288 bytes, so the damping starts right
      // after the stiffness.
      std::memcpy(record.donnees_lien_elastique + 288, elastic->damping->data(), 36 * sizeof(double));
      // The six further values are split: the first three go to the force, the last three to the
      // moment.
      std::memcpy(record.force, elastic->further->data(), 3 * sizeof(double));
      std::memcpy(record.moment, elastic->further->data() + 3, 3 * sizeof(double));
    } else if (auto* spring = dynamic_cast<CRessortData*>(data)) {
      record.raideur = spring->GetStiffness();
      record.longueur_libre = spring->GetFreeLength();
    } else if (auto* jack = dynamic_cast<CVerinData*>(data)) {
      record.poussee = *jack->GetThrust();
    } else if (auto* family = dynamic_cast<CRessortVarData*>(data)) {
      const bool curve = family->IsByCurve() != 0;
      // Replaces the mode from the table, since the same load type can have a constant coefficient
      // or follow a curve.
      record.mode_hote = curve ? mode_effort_variable : mode_effort_constant;
      // With a curve the constant coefficient is sent as 0 and is not read from the data.
      const double coefficient = curve ? 0.0 : *family->GetCoefficient();
      if (type == 57)
        record.amortissement = coefficient;
      else
        record.raideur = coefficient;
      // The free value is an angle for type 48 and a length for type 56; type 57 sends neither.
      if (type == 48)
        record.angle_libre = *family->GetFreeLength();
      else if (type == 56)
        record.longueur_libre = *family->GetFreeLength();
      if (curve) {
        if (!file(family->GetCurveFile(), record.fichier_courbe_1, sizeof record.fichier_courbe_1))
          return Fail(name, kind, badText);
        law(*family, true);
      }
    } else if (auto* variableJack = dynamic_cast<CVerinVarData*>(data)) {
      if (!file(variableJack->GetCurveFile(), record.fichier_courbe_1, sizeof record.fichier_courbe_1))
        return Fail(name, kind, badText);
      law(*variableJack, false);
    }
    return true;
  }
  if (dynamic_cast<CMoteurIncData*>(data) != nullptr) {
    const std::wstring linkName = data->GetComponentName(0);
    const int number = LinkNumber(linkName);
    // Unlike the link of a curve, the link a motor acts on is required, so 0 is an error here.
    if (number == 0) return Fail(name, kind, L"liaison d'application introuvable");
    record.liaison = number;
    // The parts of a motor are not taken from the load but from the link it drives.
    auto* link = dynamic_cast<CLink*>(m_mechanism->GetLinks().FindByName(linkName, FALSE));
    if (link == nullptr || !PackText(link->GetPartName(0), record.nom_piece_1, sizeof record.nom_piece_1) ||
        !PackText(link->GetPartName(1), record.nom_piece_2, sizeof record.nom_piece_2))
      return Fail(name, kind, badText);
    if (auto* motor = dynamic_cast<CMoteurData*>(data)) record.couple = *motor->GetTorque();
    if (auto* variableMotor = dynamic_cast<CMoteurVarData*>(data)) {
      if (!file(variableMotor->GetCurveFile(), record.fichier_courbe_2, sizeof record.fichier_courbe_2))
        return Fail(name, kind, badText);
      law(*variableMotor, false);
    }
    return true;
  }
  if (auto* weight = dynamic_cast<CWeightData*>(data)) {
    CTvkPoint3d point;
    weight->GetApplicationPoint(point);
    CTvkVector3d force;
    weight->GetForce(force);
    Put(point, record.point_1);
    Put(force, record.force);
    record.poids = 1;
    if (!parts(0, -1)) return Fail(name, kind, badText);
    return true;
  }
  if (auto* force = dynamic_cast<CInconnuData*>(data)) {
    Put(force->GetReductionPoint(), record.point_1);
    // An unknown load's directions reach the solver as unit vectors (a null one stays null);
    // a known load's vectors are its values.
    CTvkVector3d resultant = force->GetResultantDirection(), moment = force->GetMomentDirection();
    // For example the direction (0, 3, 4) is sent as (0, 0.6, 0.8).
    if (force->IsUnknown()) {
      resultant.Normalize();
      moment.Normalize();
    }
    Put(resultant, record.force);
    Put(moment, record.moment);
    if (!parts(0, -1)) return Fail(name, kind, badText);
    if (auto* variable = dynamic_cast<CVariableData*>(data)) {
      if (!file(variable->GetCurveFile(), record.fichier_courbe_1, sizeof record.fichier_courbe_1) ||
          !file(variable->GetSecondCurveFile(), record.fichier_courbe_2, sizeof record.fichier_courbe_2))
        return Fail(name, kind, badText);
      law(*variable, false);
    }
    return true;
  }
  // The table knows the type, but the data belongs to none of the classes handled above.
  return Fail(name, kind, L"type d'effort non transmissible au calcul");
}

// The whole record is translated before the first write, so a refused part leaves nothing in the
// archive. WriteLink and WriteLoad keep the same rule.
bool CTvkVortaTranslator::WritePart(CPart& part, CArchive& ar)
{
  piece_struct r{};
  if (!TranslatePart(part, r)) return false;
  // The name is taken back from the packed record, so the archive holds what the solver would
  // receive.
  ar << tvk::Windows1252ToWide(r.nom) << r.masse;
  WriteDoubles(ar, r.centre_gravite, 3);
  WriteDoubles(ar, r.inertie, 9);
  WriteDoubles(ar, r.origine, 3);
  WriteDoubles(ar, r.axes, 9);
  return true;
}

bool CTvkVortaTranslator::WriteLink(CLink& link, CArchive& ar)
{
  liaison_struct r{};
  if (!TranslateLink(link, r)) return false;
  ar << r.code_liaison_hote << tvk::Windows1252ToWide(r.nom) << tvk::Windows1252ToWide(r.nom_piece_1)
     << tvk::Windows1252ToWide(r.nom_piece_2);
  WriteDoubles(ar, r.centre, 3);
  WriteDoubles(ar, r.axes, 9);
  WriteDoubles(ar, r.parametres, 7);
  ar << r.frottement << r.viscosite << r.rayon_portee << r.longueur_portee;
  // Only codes 40 and 41, from types 51 and 78, carry flags. The others write six zeros, so the
  // layout is the same for every link.
  const bool flags = r.code_liaison_hote == 40 || r.code_liaison_hote == 41;
  for (int i = 0; i < 6; ++i) ar << static_cast<std::int32_t>(flags ? r.masque.mobilites[i] : 0);
  return true;
}

bool CTvkVortaTranslator::WriteLoad(CLoad& load, CArchive& ar)
{
  effort_struct r{};
  if (!TranslateLoad(load, r)) return false;
  // The integer after the link number singles out type 32, which shares its kind and mode with
  // types such as 20.
  ar << r.type_hote << r.mode_hote << tvk::Windows1252ToWide(r.nom) << tvk::Windows1252ToWide(r.nom_piece_1)
     << tvk::Windows1252ToWide(r.nom_piece_2) << tvk::Windows1252ToWide(r.fichier_courbe_1)
     << tvk::Windows1252ToWide(r.fichier_courbe_2) << r.liaison
     << static_cast<std::int32_t>(load.GetKind() == 32 ? 1 : 0);
  WriteDoubles(ar, r.point_1, 3);
  WriteDoubles(ar, r.point_2, 3);
  WriteDoubles(ar, r.force, 3);
  WriteDoubles(ar, r.moment, 3);
  ar << r.abscisse_courbes << r.composante_abscisse << r.raideur << r.longueur_libre << r.couple << r.poussee
     << r.amortissement << r.angle_libre;
  // Rows are 48 bytes long and the matrices 288 apart, so row 1 of the second starts at byte 336.
  // Three doubles from each of the first three rows are written, 18 in all.
  for (int m = 0; m < 2; ++m)
    for (int row = 0; row < 3; ++row) WriteDoubles(ar, r.donnees_lien_elastique + m * 288 + row * 6 * 8, 3);
  return true;
}

// Finds the point of the cam's faces nearest to the solver's point and returns 1 with point,
// normal and distance filled. On 0 the block is unchanged, and no exception passes to the solver.
std::int32_t CTvkVortaTranslator::CamContactCallback(std::int32_t context, void* block)
{
  try {
    CMechanism* mechanism = CurrentModelContext().mechanism;
    if (mechanism == nullptr || block == nullptr || context < 1) return 0;
    // Undoes the + 1 of LinkHandle; the type is then checked, as the number alone does not prove
    // that the link is a cam.
    auto* link = dynamic_cast<CLink*>(mechanism->GetLinks().GetAt(context - 1));
    if (link == nullptr || link->GetKind() != 52) return 0;
    auto* cam = dynamic_cast<CCameData*>(link->GetData());
    ICadAssembly* assembly = CurrentModelContext().assembly;
    if (cam == nullptr || assembly == nullptr) return 0;

    double query[3];
    // The block starts with the three coordinates of the point asked about; they are copied
    // bytewise, so no alignment is assumed.
    std::memcpy(query, block, sizeof query);
    CTvkMatrix4x4 placement;
    placement.SetValue(cam->GetCamTransform().data());
    // Both matrices are needed: the inverse brings the point into the cam's own coordinates, where
    // the faces are searched, and the placement takes the contact back.
    CTvkMatrix4x4 inverse = placement;
    if (!inverse.Inverse()) return 0;
    CTvkPoint3d local;
    local.SetValue(query);
    inverse.Transform2(local);
    std::array<double, 3> from{};
    local.GetValue(from.data());

    // Doubles as the sign that no face has answered: if it is still there after the loop, the
    // request fails.
    double best = 1e30;
    std::array<double, 3> contact{};
    for (const auto& face : cam->GetCamFaces()) {
      std::array<double, 3> nearest{};
      if (!assembly->NearestPointOnFace(face, from, nearest)) continue;
      const double dx = from[0] - nearest[0], dy = from[1] - nearest[1], dz = from[2] - nearest[2];
      const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
      // The comparison is strict, so among faces at equal distance the first in the list wins.
      if (distance < best) {
        best = distance;
        contact = nearest;
      }
    }
    if (best >= 1e30) return 0;
    CTvkPoint3d point;
    point.SetValue(contact.data());
    placement.Transform(point);
    double out[3];
    point.GetValue(out);
    // Points from the contact to the point asked about. For (0, 0, 5) and a contact at (0, 0, 2)
    // the normal is (0, 0, 1) and the distance 3.
    double normal[3] = {query[0] - out[0], query[1] - out[1], query[2] - out[2]};
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // When the two points coincide there is no direction: the normal stays null and the distance
    // is 0, still a successful answer.
    if (length > 0.0)
      for (double& n : normal) n /= length;
    auto* bytes = static_cast<char*>(block);
    // Written only now that every check has passed, and by byte offset because the fields may be
    // misaligned.
    std::memcpy(bytes + offsetof(bloc_contact_came, point), out, sizeof out);
    std::memcpy(bytes + offsetof(bloc_contact_came, normale), normal, sizeof normal);
    std::memcpy(bytes + offsetof(bloc_contact_came, distance), &length, sizeof length);
    return 1;
  } catch (...) {
    return 0;
  }
}
