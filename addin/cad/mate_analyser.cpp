// The mate analyser: acceptance and candidate tables, per-kind analyses, sliders and pivots
// found among the mates of a pair.
#include "addin/cad/mate_analyser.h"

#include "addin/cad/mate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace torvik_10102006 {

namespace {

/// Combination kinds accepted per link kind; the gear kinds also want a flag.
struct AcceptRow {
  std::initializer_list<int> kinds;
  std::initializer_list<int> combinations;
  int needsParallel;       ///< 1: the mate's parallel flag must be set
  int needsPerpendicular;  ///< 1: the mate's perpendicular flag must be set
};

// Accepts takes the one row that lists the link kind, so a kind must stay in a single row: a
// second row would never be read. Combinations may repeat across rows; 41 serves kinds 10, 14 and
// 16 alike. A link kind in no row is refused for every combination.
const AcceptRow kAccepted[] = {
    {{9}, {8, 25, 26, 27, 28, 29, 30, 31}, 0, 0},
    {{10}, {10, 16, 17, 33, 41}, 0, 0},
    {{11}, {9, 14}, 0, 0},
    {{12}, {11, 13, 20}, 0, 0},
    {{13}, {10, 12, 32}, 0, 0},
    {{14, 15, 17, 73}, {16, 38, 39, 41}, 0, 0},
    {{16, 74}, {11, 13, 16, 41}, 0, 0},
    {{18, 37}, {18, 34}, 1, 0},
    {{19, 39}, {19, 40}, 0, 0},
    {{35}, {18, 34}, 0, 1},
    {{52}, {35, 36}, 0, 0},
};

bool Contains(std::initializer_list<int> list, int value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The same three combinations that kAccepted lists for link kind 12; the any-kind analysis pairs
// these into sliders and pivots.
bool IsPlanar(int combination)
{
  return combination == 11 || combination == 13 || combination == 20;
}
// Combination 38 is accepted for kinds 14 and 15 but is not axial here, so the any-kind analysis
// leaves such a mate out of pivot pairing and sends it through CandidateKind.
bool IsAxial(int combination)
{
  return combination == 16 || combination == 41 || combination == 39;
}

// Fills slots 0 to 11 only, the matrix row by row: frame(1, 2) lands in slot 3 + 3 + 2 = 8. Slots
// 12 and up keep what the caller put there.
void PutFrame(double* values, const CTvkPoint3d& origin, const CTvkMatrix3x3& frame)
{
  for (int i = 0; i < 3; ++i) values[i] = origin[i];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) values[3 + 3 * r + c] = frame(r, c);
  }
}

}  // namespace

CMateAnalyser::~CMateAnalyser() = default;

// For link kind 18, combination 34 passes only with the parallel flag set, while kind 35 takes the
// same combination only with the perpendicular flag set. Any kind accepts everything, whatever the
// flags.
bool CMateAnalyser::Accepts(int linkKind, int combination, int parallel, int perpendicular)
{
  if (linkKind == kAnyKind) return true;
  for (const AcceptRow& row : kAccepted) {
    if (!Contains(row.kinds, linkKind)) continue;
    if (!Contains(row.combinations, combination)) return false;
    if (row.needsParallel != 0 && parallel == 0) return false;
    if (row.needsPerpendicular != 0 && perpendicular == 0) return false;
    return true;
  }
  return false;
}

// The flags matter for combinations 18 and 34 only. Combination 18 with neither flag gives no
// link, whereas 34 without the perpendicular flag counts as parallel: with createGears off it
// gives 37, with it on 18.
int CMateAnalyser::CandidateKind(int combination, int parallel, int perpendicular, bool createGears)
{
  switch (combination) {
    case 8:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31: return 9;
    case 9:
    case 14: return 11;
    case 10:
    case 17:
    case 33: return 10;
    case 11:
    case 13:
    case 20: return 12;
    case 12:
    case 32: return 13;
    case 16:
    case 41: return 15;
    case 18:
      if (parallel != 0) return createGears ? 18 : 37;
      return perpendicular != 0 ? 36 : 0;
    case 19:
    case 40: return createGears ? 19 : 39;
    case 34:
      if (perpendicular != 0) return createGears ? 35 : 38;
      return createGears ? 18 : 37;
    case 35:
    case 36: return 52;
    case 38: return 17;
    case 39: return 14;
    default: return 0;
  }
}

// Appends to out without emptying it. The input list keeps its pointers, so after a call with
// deleteOthers the refused ones no longer point at a mate, and only out may be used.
void CMateAnalyser::FilterMates(std::vector<CTvkMate*>& input, std::vector<CTvkMate*>& out, bool deleteOthers)
{
  for (CTvkMate* mate : input) {
    if (mate == nullptr) continue;
    if (Accepts(m_nKind, mate->GetCombinationKind(), mate->GetParallelFlag(), mate->GetPerpendicularFlag())) {
      out.push_back(mate);
    } else if (deleteOthers) {
      delete mate;
    }
  }
}

// The order of m_entities decides: when several mates qualify, the later ones are ignored.
CTvkMate* CMateAnalyser::FirstAccepted()
{
  for (void* entity : m_entities) {
    auto* mate = static_cast<CTvkMate*>(entity);
    if (mate != nullptr &&
        Accepts(m_nKind, mate->GetCombinationKind(), mate->GetParallelFlag(), mate->GetPerpendicularFlag())) {
      return mate;
    }
  }
  return nullptr;
}

// Values, when given, must hold 19 doubles. Slots 0 to 12 are overwritten by the frame and the
// kind, so only slots 13 to 18 reach the result. Without a computable frame no result is added.
bool CMateAnalyser::AddFromMate(CTvkMate* mate, int kind, double* values)
{
  CTvkPoint3d origin;
  CTvkMatrix3x3 frame;
  if (mate == nullptr || !mate->ComputeFrame(origin, frame)) return false;
  std::array<double, 19> record{};
  if (values != nullptr) std::copy_n(values, 19, record.begin());
  PutFrame(record.data(), origin, frame);
  record[12] = kind;
  AddResult(record.data(), {mate});
  return true;
}

int CMateAnalyser::Analyse(int)
{
  Reset();
  if (m_entities.empty()) return 0;
  if (m_nKind == kAnyKind) return AnalyseAnyKind();
  if (m_nKind == 16 || m_nKind == 74) return AnalyseSlider();
  CTvkMate* mate = FirstAccepted();
  if (mate == nullptr) return 0;
  // Slots that a kind does not fill stay 0 in the result.
  std::array<double, 19> v{};
  // Starts as the requested kind; the point contact case replaces it with the contact surface.
  int kind = m_nKind;
  switch (m_nKind) {
    case 9: {
      v[14] = mate->GetValue(0);
      v[15] = mate->GetValue(1);
      v[16] = mate->GetExternalFlag();
      const int first = mate->GetOrderedKind(0);
      const int code = static_cast<int>(mate->GetContactCode());
      // Each contact code has its own test of which side comes first. An unknown code keeps kind 9
      // and counts as not reversed.
      bool reversed = false;
      if (code == 0) {
        kind = 9;
        reversed = first != 3;
      } else if (code == 1) {
        kind = 45;
        reversed = first != 4;
      } else if (code == 3) {
        kind = 46;
        reversed = mate->IsSwapped() != 0;
      } else if (code == 2) {
        kind = 47;
        reversed = first != 7;
        v[17] = mate->GetAngle();
      }
      // Takes the value of the side chosen by the reversed flag: with values 0.02 and 0.05, a
      // reversed contact gives 0.02, any other 0.05.
      double distance = reversed ? v[14] : v[15];
      if (code == 2) {
        const double c = std::cos(v[17]);
        // With code 2 the distance is divided by the cosine of the angle: 0.05 at 60 degrees gives
        // 0.05 / 0.5 = 0.1. Near 90 degrees the cosine vanishes, and 0 replaces a huge or infinite
        // quotient.
        distance = std::fabs(c) > 1e-12 ? distance / c : 0.0;
      }
      v[18] = distance;
      v[13] = reversed ? 1.0 : 0.0;
      break;
    }
    case 10: {
      const int first = mate->GetOrderedKind(0);
      v[13] = first == 1 || first == 4 ? 0.0 : 1.0;
      break;
    }
    case 11: v[13] = mate->GetOrderedKind(0) == 3 ? 0.0 : 1.0; break;
    case 17: v[14] = mate->GetDistance(); break;
    case 18:
    case 37:
      v[14] = mate->GetValue(0);
      v[15] = mate->GetValue(1);
      v[16] = mate->GetExternalFlag();
      v[13] = mate->IsSwapped() != 0 ? 1.0 : 0.0;
      break;
    case 19:
    case 39: {
      const int first = mate->GetOrderedKind(0);
      v[13] = first == 4 || first == 2 ? 0.0 : 1.0;
      v[14] = mate->GetValue(0);
      break;
    }
    case 35:
      v[14] = mate->GetValue(0);
      v[15] = mate->GetValue(1);
      v[13] = mate->IsSwapped() != 0 ? 1.0 : 0.0;
      break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 73: break;
    default: return 0;
  }
  return AddFromMate(mate, kind, v.data()) ? 1 : 0;
}

// Takes the X axes of both frames as the plane normals; their cross product, the direction common
// to both planes, becomes X of the link. Normals (0,0,1) and (0,1,0) give (-1,0,0). Parallel
// normals have no such direction and are refused. The origin is that of the first mate, and the
// kind written is m_nKind, so callers set it beforehand.
bool CMateAnalyser::SliderFromPair(CTvkMate* first, CTvkMate* second)
{
  CTvkPoint3d o1, o2;
  CTvkMatrix3x3 f1, f2;
  if (!first->ComputeFrame(o1, f1) || !second->ComputeFrame(o2, f2)) return false;
  CTvkVector3d x1, x2;
  f1.GetVector(0, x1);
  f2.GetVector(0, x2);
  if (x1.IsParallelTo(x2)) return false;
  CTvkMatrix3x3 frame;
  frame.SetVector(0, x1.CrossProduct(x2));
  frame.SetVector(1, x1);
  if (!frame.CalculateZ()) return false;
  std::array<double, 19> record{};
  PutFrame(record.data(), o1, frame);
  record[12] = m_nKind;
  AddResult(record.data(), {first, second});
  return true;
}

int CMateAnalyser::AnalyseSlider()
{
  std::vector<CTvkMate*> accepted;
  for (void* entity : m_entities) {
    auto* mate = static_cast<CTvkMate*>(entity);
    if (mate != nullptr && Accepts(m_nKind, mate->GetCombinationKind(), 0, 0)) accepted.push_back(mate);
  }
  for (CTvkMate* mate : accepted) {
    const int combination = mate->GetCombinationKind();
    // An axial mate defines the slider alone and wins over planar pairs wherever it stands in the
    // list. The first one found settles the analysis, also when its frame fails.
    if (combination == 16 || combination == 41) return AddFromMate(mate, m_nKind) ? 1 : 0;
  }
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    for (std::size_t j = i + 1; j < accepted.size(); ++j) {
      if (SliderFromPair(accepted[i], accepted[j])) return 1;
    }
  }
  return 0;
}

int CMateAnalyser::AnalyseAnyKind()
{
  std::vector<CTvkMate*> planar, axial, others;
  for (void* entity : m_entities) {
    auto* mate = static_cast<CTvkMate*>(entity);
    if (mate == nullptr) continue;
    const int combination = mate->GetCombinationKind();
    (IsPlanar(combination) ? planar : IsAxial(combination) ? axial : others).push_back(mate);
  }
  // From here the mates live only in the three pools; another analysis needs the entities to be
  // added again.
  m_entities.clear();
  const int requested = m_nKind;
  if (m_options.detectSliders) {
    // SliderFromPair writes m_nKind into its record, hence the temporary change; the requested
    // kind is put back after the pivots.
    m_nKind = 16;
    bool found = true;
    while (found) {
      // Every pair found shortens the pool, so the search starts over with fresh indices. A mate
      // thus serves one slider at most, and the loop ends once a full pass finds nothing.
      found = false;
      for (std::size_t i = 0; i < planar.size() && !found; ++i) {
        for (std::size_t j = i + 1; j < planar.size() && !found; ++j) {
          if (SliderFromPair(planar[i], planar[j])) {
            // The higher index goes first: erasing i before j would shift the second mate to j -
            // 1.
            planar.erase(planar.begin() + static_cast<std::ptrdiff_t>(j));
            planar.erase(planar.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
          }
        }
      }
    }
  }
  // Runs after the sliders, so only planar mates that no slider used can complete a pivot.
  if (m_options.detectPivots) {
    m_nKind = 14;
    bool found = true;
    while (found) {
      found = false;
      for (std::size_t i = 0; i < axial.size() && !found; ++i) {
        CTvkPoint3d oa;
        CTvkMatrix3x3 fa;
        if (!axial[i]->ComputeFrame(oa, fa)) continue;
        CTvkVector3d xa;
        fa.GetVector(0, xa);
        for (std::size_t j = 0; j < planar.size() && !found; ++j) {
          CTvkPoint3d op;
          CTvkMatrix3x3 fp;
          if (!planar[j]->ComputeFrame(op, fp)) continue;
          CTvkVector3d xp;
          fp.GetVector(0, xp);
          // The axis must run along the normal of the plane; the record then takes origin and
          // frame from the axial mate alone.
          if (!xa.IsParallelTo(xp)) continue;
          std::array<double, 19> record{};
          PutFrame(record.data(), oa, fa);
          record[12] = 14;
          AddResult(record.data(), {axial[i], planar[j]});
          axial.erase(axial.begin() + static_cast<std::ptrdiff_t>(i));
          planar.erase(planar.begin() + static_cast<std::ptrdiff_t>(j));
          found = true;
        }
      }
    }
  }
  m_nKind = requested;
  const bool gears = m_options.createGears;
  // Mates left unpaired become links of their own, in this pool order, which is also the order of
  // their results.
  for (const auto* pool : {&others, &planar, &axial}) {
    for (CTvkMate* mate : *pool) {
      const int kind =
          CandidateKind(mate->GetCombinationKind(), mate->GetParallelFlag(), mate->GetPerpendicularFlag(), gears);
      if (kind == 0) continue;
      std::array<double, 19> v{};
      if (kind == 18) {
        v[14] = mate->GetValue(0);
        v[15] = mate->GetValue(1);
        v[16] = mate->GetExternalFlag();
      } else if (kind == 36) {
        v[14] = mate->GetValue(0);
        v[15] = mate->GetValue(1);
      } else if (kind == 19) {
        v[14] = mate->GetValue(0);
      } else if (kind == 17) {
        v[14] = mate->GetDistance();
      }
      AddFromMate(mate, kind, v.data());
    }
  }
  return 1;
}

}  // namespace torvik_10102006
