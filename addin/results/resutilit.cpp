// The result utilities: choosing the table of a result choice, writing a column as a curve
// file, and the curve data blocks of several columns.
#include "addin/results/resutilit.h"

#include "addin/services/model_context.h"
#include "addin/linksloads/loaddata.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/results/curve_items.h"
#include "addin/model/result_file.h"
#include "shared/splines/curvefile.h"
#include "shared/tables/tvktable.h"
#include "platform/cad/interfaces.h"
#include "platform/texts/encoding.h"
#include "shared/text/replace.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace torvik_10102006 {

namespace {

using tvk::text::At;

// Shared by the whole process and not owned here: set through SetTrajectories and read by
// ChooseByPage. While it is null, a trajectory choice yields no table.
IResultTrajectories* g_trajectories = nullptr;

// The name of component 0 in the load's data, which ChooseByPage passes as the link for the
// local-frame force. It is empty when the load is not found, is not a CLoad or has no data.
std::wstring FirstObjectOfLoad(CMechanism* mechanism, const std::wstring& load)
{
  auto* object = dynamic_cast<CLoad*>(mechanism->GetLoads().FindByName(load, TRUE));
  if (object == nullptr || object->GetData() == nullptr) return {};
  return object->GetData()->GetComponentName(0);
}

/// The store of the mechanism's study, open for reading, or null.
std::unique_ptr<CTvkResult> OpenStore(CMechanism* mechanism)
{
  if (mechanism == nullptr) return nullptr;
  auto store = std::make_unique<CTvkResult>(mechanism);
  // When opening fails, the unique_ptr destroys the store on return, so callers only have to test
  // for null.
  if (!store->Open(CTvkResult::kReading)) return nullptr;
  return store;
}

/// The table of a consultation choice from the store: its builders, or its templates for
/// the kind given when templates is set.
CTvkTable* ChooseByPage(CTvkResult& r, CMechanism* mechanism, bool templates, int kind, const std::wstring& name,
                        const std::wstring& reference, int rotation, int quantity, int page)
{
  // The page is chosen first because the same quantity code means different things on each page:
  // kQuantity5 is kinetic energy for a part, power for a link or a load, and acceleration for a
  // trajectory. A pair without a table gives null.
  switch (page) {
    case kPagePart:
      switch (quantity) {
        case kQuantity1:
          return templates ? r.MakePartPositionTemplate(kind, name, reference, rotation)
                           : r.GetPartPositionTable(name, reference, rotation);
        case kQuantity2:
          return templates ? r.MakePartVelocityTemplate(kind, name, reference, rotation)
                           : r.GetPartVelocityTable(name, reference, rotation);
        case kQuantity3:
          return templates ? r.MakePartAccelerationTemplate(kind, name, reference, rotation)
                           : r.GetPartAccelerationTable(name, reference, rotation);
        case kQuantity5:
          return templates ? r.MakePartKineticEnergyTemplate(kind, name, reference)
                           : r.GetPartKineticEnergyTable(name, reference);
        case kQuantity6:
          // Potential energy depends on the part's name alone; the reference and rotation
          // arguments are ignored here.
          return templates ? r.MakePartPotentialEnergyTemplate(kind, name) : r.GetPartPotentialEnergyTable(name);
        default: return nullptr;
      }
    case kPageLink:
      switch (quantity) {
        case kQuantity1:
          return templates ? r.MakeLinkPositionTemplate(kind, name, rotation) : r.GetLinkPositionTable(name, rotation);
        case kQuantity2:
          return templates ? r.MakeLinkVelocityTemplate(kind, name, rotation) : r.GetLinkVelocityTable(name, rotation);
        case kQuantity3:
          return templates ? r.MakeLinkAccelerationTemplate(kind, name, rotation)
                           : r.GetLinkAccelerationTable(name, rotation);
        case kQuantity4:
          return templates ? r.MakeLinkCentreTemplate(kind, name, reference) : r.GetLinkCentreTable(name, reference);
        case kQuantity5: return templates ? r.MakeLinkPowerTemplate(kind, name) : r.GetLinkPowerTable(name);
        case kQuantity6:
          return templates ? r.MakeLinkForceTemplate(kind, name, reference, rotation)
                           : r.GetLinkForceTable(name, reference, rotation);
        // The force in the link's own frame needs no reference part, unlike kQuantity6 just above.
        case kQuantity7:
          return templates ? r.MakeLinkLocalForceTemplate(kind, name, rotation)
                           : r.GetLinkLocalForceTable(name, rotation);
        default: return nullptr;
      }
    case kPageLoad:
      switch (quantity) {
        // Reached only by callers that give a page and quantity themselves, since the load list in
        // TreeChoice starts at kQuantity5.
        case kQuantity1: return templates ? r.MakeLoadValueTemplate(kind, name) : r.GetLoadValueTable(name);
        case kQuantity5: return templates ? r.MakeLoadPowerTemplate(kind, name) : r.GetLoadPowerTable(name);
        case kQuantity6:
          return templates ? r.MakeLoadForceTemplate(kind, name, reference, rotation)
                           : r.GetLoadForceTable(name, reference, rotation);
        case kQuantity7: {
          // An empty link name is still passed on; this function does not reject it.
          const std::wstring link = FirstObjectOfLoad(mechanism, name);
          return templates ? r.MakeLoadLocalForceTemplate(kind, name, link, rotation)
                           : r.GetLoadLocalForceTable(name, link, rotation);
        }
        default: return nullptr;
      }
    default: {
      // Trajectories (and any other page): the trajectory's point, part and reference part.
      const IResultTrajectory* trajectory =
          g_trajectories != nullptr ? g_trajectories->FindTrajectory(mechanism, name) : nullptr;
      if (trajectory == nullptr) return nullptr;
      const std::array<double, 3> point = trajectory->GetResultPoint();
      // The part and reference come from the trajectory itself. The caller's reference and
      // rotation arguments have no effect on this page.
      const std::wstring part = trajectory->GetResultPartName(), ref = trajectory->GetResultReferenceName();
      switch (quantity) {
        case kQuantity1:
          return templates ? r.MakePointPositionTemplate(kind, point, part, ref)
                           : r.GetPointPositionTable(point, part, ref);
        case kQuantity2:
          return templates ? r.MakePointVelocityTemplate(kind, point, part, ref)
                           : r.GetPointVelocityTable(point, part, ref);
        case kQuantity5:
          return templates ? r.MakePointAccelerationTemplate(kind, point, part, ref)
                           : r.GetPointAccelerationTable(point, part, ref);
        case kQuantity6:
          return templates ? r.MakePointNormalAccelerationTemplate(kind, point, part, ref)
                           : r.GetPointNormalAccelerationTable(point, part, ref);
        case kQuantity7:
          return templates ? r.MakePointTangentialAccelerationTemplate(kind, point, part, ref)
                           : r.GetPointTangentialAccelerationTable(point, part, ref);
        default: return nullptr;
      }
    }
  }
}

/// The consultation choice equal to a result tree's (type, group) choice: the page and the
/// quantity button; false for a combination without table.
bool TreeChoice(int objectType, int group, int& page, int& quantity)
{
  // Each array is indexed by the group number of the matching result tree, so its order must
  // follow the SetGroup calls there. Part group 3 is the kinetic energy and maps to kQuantity5,
  // skipping kQuantity4, which the part page does not have. A group added to a tree needs an entry
  // here and a higher limit below.
  static const int kPart[] = {kQuantity1, kQuantity2, kQuantity3, kQuantity5, kQuantity6};
  static const int kLink[] = {kQuantity1, kQuantity2, kQuantity3, kQuantity4, kQuantity5, kQuantity6, kQuantity7};
  static const int kLoad[] = {kQuantity5, kQuantity6, kQuantity7};
  static const int kTrajectory[] = {kQuantity1, kQuantity2, kQuantity5, kQuantity6, kQuantity7};
  // On a false return page and quantity keep the values the caller gave them.
  if (group < 0) return false;
  switch (objectType) {
    case kResultPart:
      if (group >= 5) return false;
      page = kPagePart;
      quantity = kPart[group];
      return true;
    case kResultLink:
      if (group >= 7) return false;
      page = kPageLink;
      quantity = kLink[group];
      return true;
    case kResultLoad:
      if (group >= 3) return false;
      page = kPageLoad;
      quantity = kLoad[group];
      return true;
    case kResultTrajectory:
      if (group >= 5) return false;
      page = kPageTrajectory;
      quantity = kTrajectory[group];
      return true;
    default: return false;
  }
}

}  // namespace

IResultTrajectories* CResUtilit::SetTrajectories(IResultTrajectories* trajectories)
{
  // The earlier provider is returned so that a caller can put it back. The new one must outlive
  // its use here, or be replaced before it is destroyed.
  IResultTrajectories* previous = g_trajectories;
  g_trajectories = trajectories;
  return previous;
}

std::wstring CResUtilit::DocumentTitle()
{
  const ModelContext& context = CurrentModelContext();
  if (context.document == nullptr) return {};
  // The title is read as a UTF-8 path and only its last extension is dropped: "arm.v2.prt" gives
  // "arm.v2".
  return tvk::PathText(std::filesystem::u8path(context.document->GetTitle()).stem());
}

std::wstring CResUtilit::StudyLabel(CMechanism* mechanism)
{
  if (mechanism == nullptr) return {};
  // The owner study's name comes first, then the base name of the study folder, and the
  // mechanism's own name only when neither is available.
  if (mechanism->GetOwnerStudy() != nullptr) return mechanism->GetOwnerStudy()->GetName();
  std::wstring folder, base;
  if (mechanism->GetStudyFolder(folder, base)) return base;
  return mechanism->GetName();
}

CTvkTable* CResUtilit::GetResultTable(CMechanism* mechanism, int objectType, int group, int item,
                                      const std::wstring& name, const std::wstring& second)
{
  int page = 0, quantity = 0;
  // The choice is checked before the store is opened, so an impossible type and group costs no
  // file access.
  if (!TreeChoice(objectType, group, page, quantity)) return nullptr;
  std::unique_ptr<CTvkResult> store = OpenStore(mechanism);
  if (store == nullptr) return nullptr;
  // Items 0 to 3 read the translation table and items 4 to 7 the rotation table: item 2 gives
  // rotation 0, item 5 gives 1. The kind passed as 0 is not used, because templates is false.
  CTvkTable* table = ChooseByPage(*store, mechanism, false, 0, name, second, item > 3 ? 1 : 0, quantity, page);
  store->Close();
  return table;
}

CTvkTable* CResUtilit::GetObjectResultTable(CMechanism* mechanism, const std::wstring& name,
                                            const std::wstring& reference, int rotation, int quantity, int page)
{
  std::unique_ptr<CTvkResult> store = OpenStore(mechanism);
  if (store == nullptr) return nullptr;
  CTvkTable* table = ChooseByPage(*store, mechanism, false, 0, name, reference, rotation, quantity, page);
  // The store is closed here and destroyed on return, so the table handed back must not depend on
  // it.
  store->Close();
  return table;
}

CTvkTable* CResUtilit::GetCurveTable(CMechanism* mechanism, const std::wstring& name, const std::wstring& reference,
                                     int rotation, int quantity, int page)
{
  if (mechanism == nullptr) return nullptr;
  // The store is constructed but not opened: templates are made from the study kind and the names,
  // without reading results.
  CTvkResult store(mechanism);
  return ChooseByPage(store, mechanism, true, mechanism->GetResultStudyKind(), name, reference, rotation, quantity,
                      page);
}

bool CResUtilit::WriteCurveFile(CMechanism*, CTvkTable* table, int item, std::wstring& path)
{
  // Takes ownership before the first return, so the table is deleted on success and on failure
  // alike. The caller must not use it after this call.
  std::unique_ptr<CTvkTable> owned(table);
  path.clear();
  std::error_code error;
  // The error_code overload reports a missing temporary folder through the return value instead of
  // throwing.
  fs::path folder = fs::temp_directory_path(error);
  if (error) return false;
  // mkstemp needs the name to end in six X characters and replaces them in place, so pattern holds
  // the real file name afterwards.
  std::string pattern = (folder / "PREXXXXXX").string();
  // Created exclusively: no other file, link or process can stand in for it.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  ::close(fd);
  path = tvk::Utf8ToWide(pattern);
  // From here on the file exists, and each failure below removes it. The path stays filled in even
  // then, so callers must go by the return value. On success the file is left for the caller.
  if (owned == nullptr) {
    fs::remove(pattern, error);
    return false;
  }
  stavelo::CurveFileData curve;
  curve.kind = SPL_NONE;
  // Column 0 is the abscissa, so components use columns 1 to 4, and items 4 to 7 fold onto the
  // same columns as 0 to 3. Item 5 gives 1 + 1 = 2. Adding 4 before the second remainder keeps a
  // negative item in range: -1 gives 3 + 1 = 4.
  const int column = (item % 4 + 4) % 4 + 1;
  // A table with a single component has two fields, so only items that fold to column 1 pass.
  if (column >= owned->GetFieldNumber()) {
    fs::remove(pattern, error);
    return false;
  }
  for (const double* record : owned->GetData()) {
    if (record == nullptr) break;
    curve.x.push_back(record[0]);
    curve.y.push_back(record[column]);
  }
  if (!stavelo::WriteCurveFile(path, curve)) {
    fs::remove(pattern, error);
    return false;
  }
  return true;
}

namespace {
void FillStudyTitles(CMechanism* mechanism, CCrbDataStruct& block)
{
  std::wstring folder, base;
  if (mechanism != nullptr && mechanism->GetStudyFolder(folder, base)) {
    block.m_subtitle = folder;
    block.m_title = base;
  }
  // Pushed even without a study folder or mechanism, so the block always has a source name,
  // possibly an empty one.
  block.m_sourceNames.push_back(CResUtilit::StudyLabel(mechanism));
}
}  // namespace

CCrbDataStruct* CResUtilit::BuildCurveData(CMechanism* mechanism, const CTvkTable& xTable, int xColumn,
                                           const std::wstring& xObject, const std::wstring& xGroup,
                                           const std::wstring& xItem, const CTvkTable& yTable, int yColumn,
                                           const std::wstring& yObject, const std::wstring& yGroup,
                                           const std::wstring& yItem, const std::wstring& reference)
{
  // Records are paired by their index, not by abscissa value, so only the length common to both
  // tables can be used.
  const int count = std::min(xTable.GetRecordNumber(), yTable.GetRecordNumber());
  // These are raw field indexes, with column 0 allowed, unlike the item numbers that
  // WriteCurveFile folds into columns.
  if (xColumn < 0 || xColumn >= xTable.GetFieldNumber() || yColumn < 0 || yColumn >= yTable.GetFieldNumber())
    return nullptr;
  double low = 1e30, high = -1e30;
  for (int k = 0; k < count; ++k) {
    const double* r = xTable.GetRecord(k);
    if (r == nullptr) continue;
    low = std::min(low, r[xColumn]);
    high = std::max(high, r[xColumn]);
  }
  // The limit is absolute: abscissas from 0.2 to 0.200004 span 4e-6 and are refused. If no record
  // could be read, high - low is still hugely negative and is refused too.
  if (count == 0 || high - low < 1e-5) {
    CurrentModelContext().ShowMessage(L"Toutes les abscisses sont identiques", tvk::ui::MessageIcon::None);
    return nullptr;
  }
  auto* block = new CCrbDataStruct;
  block->m_kind = CRB_YX;
  block->m_windowTitle = L"Consultation de résultats";
  FillStudyTitles(mechanism, *block);
  // The ordinate is named first, then the abscissa after the percent sign, as in "Vitesse [Vx] de
  // A % Position [Gx] de B".
  block->m_sourceText = yGroup + L" [" + yItem + L"] de " + yObject + L" % " + xGroup + L" [" + xItem + L"] de " + xObject;
  std::wstring head;
  // Three heads for three values per row: column 0 of the x table, the chosen x column and the
  // chosen y column. The rows pushed below must keep this order.
  block->m_columnHeads = {xTable.GetFieldHead(0, head), xTable.GetFieldHead(xColumn, head),
                          yTable.GetFieldHead(yColumn, head)};
  block->m_refSystems = {reference};
  std::wstring xu, yu;
  // Entry 0 of both unit lists comes from the x table and entry 1 from the y table.
  xTable.GetUnits(xu, yu);
  block->m_xUnits.push_back(xu);
  block->m_yUnits.push_back(yu);
  yTable.GetUnits(xu, yu);
  block->m_xUnits.push_back(xu);
  block->m_yUnits.push_back(yu);
  for (int k = 0; k < count; ++k) {
    const double* x = xTable.GetRecord(k);
    const double* y = yTable.GetRecord(k);
    if (x == nullptr || y == nullptr) break;
    block->m_rows.push_back({x[0], x[xColumn], y[yColumn]});
  }
  return block;
}

CCrbDataStruct* CResUtilit::BuildMultiCurveData(CMechanism* mechanism, int count, int formulaFlag,
                                                const std::wstring& formula, int formulaOption, const CResCurve* curves)
{
  if (count <= 0 || curves == nullptr) return nullptr;
  // All tables are checked before the block is allocated, so this return has nothing to free.
  for (int k = 0; k < count; ++k)
    if (curves[k].table == nullptr) return nullptr;
  auto* block = new CCrbDataStruct;
  block->m_kind = CRB_CURVE;
  // Named after the document the user works on, and kept in its folder (reports are proposed
  // there), never in the study folder beside it.
  const ModelContext& context = CurrentModelContext();
  block->m_windowTitle = DocumentTitle();
  block->m_title = block->m_windowTitle;
  block->m_subtitle = context.documentFolder;
  block->m_sourceNames.push_back(StudyLabel(mechanism));
  block->m_formulaFlag = formulaFlag;
  block->m_formulaOption = formulaOption;
  block->m_formula = formula;
  std::wstring text;
  block->m_sourceText = count == 1 ? curves[0].table->GetTitle(text) : L"Courbes multiples";
  // The first curve supplies the abscissa for the whole block. The others are matched to it by
  // record number, so their own column 0 is not compared.
  block->m_columnHeads.push_back(curves[0].table->GetFieldHead(0, text));
  int records = curves[0].table->GetRecordNumber();
  for (int k = 0; k < count; ++k) {
    const CResCurve& c = curves[k];
    std::wstring head;
    // Components 4 to 7 share columns 1 to 4 with 0 to 3, since translation and rotation are
    // separate tables: component 6 reads column 3.
    c.table->GetFieldHead(c.component % 4 + 1, head);
    head.erase(std::remove(head.begin(), head.end(), L' '), head.end());
    // The full label stands before the bar and the short head after it. BuildSuperCurveData splits
    // at the first bar, so the separator must stay the same in both places.
    block->m_columnHeads.push_back(c.quantity + L" [" + head + L"] de " + c.object + L"|" + head);
    std::wstring xu, yu, ref;
    // One entry per curve and none for the abscissa, so the units of row column t are at index t -
    // 1.
    c.table->GetUnits(xu, yu);
    block->m_xUnits.push_back(xu);
    block->m_yUnits.push_back(yu);
    block->m_refSystems.push_back(c.table->GetRefSystem(ref));
    // A shorter table ends the rows rather than reading past its records.
    records = std::min(records, c.table->GetRecordNumber());
  }
  for (int r = 0; r < records; ++r) {
    const double* first = curves[0].table->GetRecord(r);
    if (first == nullptr) break;
    std::vector<double> row{first[0]};
    for (int k = 0; k < count; ++k) {
      const double* values = curves[k].table->GetRecord(r);
      const int column = curves[k].component % 4 + 1;
      // A missing value becomes 0.0 instead of being left out, so that each row keeps count + 1
      // values and later curves stay in their columns.
      row.push_back(values != nullptr && column < curves[k].table->GetFieldNumber() ? values[column] : 0.0);
    }
    block->m_rows.push_back(std::move(row));
  }
  return block;
}

CCrbDataStruct* CResUtilit::BuildMultiCurveDataOfCurve(const IMultiCurveDefinition& curve, const CResCurve* curves)
{
  // The curves array must hold at least GetCurveCount() entries, because the builder reads that
  // many.
  return BuildMultiCurveData(curve.GetResultMechanism(), curve.GetCurveCount(), curve.GetCombine(),
                             curve.GetFormula(), curve.GetFormulaOption(), curves);
}

namespace {

/// The label of a simple curve's next column: the lowest component bit left in the mask
/// (used up), with the block's source text.
std::wstring NextComponentLabel(int& mask, bool rotation, const std::wstring& source)
{
  // Bits are tried from low to high, one per call. With mask 20 (4 + 16) and no rotation, the
  // first call returns the source with [Ty] and leaves 16, the second returns [Norme] and leaves
  // 0.
  static const struct {
    int bit;
    const wchar_t* rotation;
    const wchar_t* translation;
  } kBits[] = {{2, L"Rx", L"Tx"}, {4, L"Ry", L"Ty"}, {8, L"Rz", L"Tz"}, {16, L"Norme", L"Norme"}};
  for (const auto& b : kBits) {
    if ((mask & b.bit) == 0) continue;
    mask &= ~b.bit;
    return source + L" [" + (rotation ? b.rotation : b.translation) + L"]";
  }
  // With no known bit left the label is empty. The caller still pushes it, which keeps the heads
  // in pairs.
  return {};
}

}  // namespace

CCrbDataStruct* CResUtilit::BuildSuperCurveData(const ISuperCurve& curve)
{
  auto block = std::make_unique<CCrbDataStruct>();
  block->m_kind = CRB_STUDIES;
  const ModelContext& context = CurrentModelContext();
  block->m_windowTitle = DocumentTitle();
  block->m_title = block->m_windowTitle;
  block->m_subtitle = context.documentFolder;
  block->m_sourceText = L"Courbes multiples";
  bool any = false;
  for (int i = 0; i < curve.GetMemberCount(); ++i) {
    ISuperCurveMember* member = curve.GetMember(i);
    if (member == nullptr) continue;
    const int kind = member->GetKindCode();
    if (kind != ISuperCurveMember::kSimpleCurve && kind != ISuperCurveMember::kMultipleCurve) continue;
    std::unique_ptr<CCrbDataStruct> own(member->BuildResultCurveData());
    if (own == nullptr || own->m_columnHeads.empty()) continue;
    // Only the first usable member gives the abscissa head; after it come two heads for each
    // curve.
    if (block->m_columnHeads.empty()) block->m_columnHeads.push_back(own->m_columnHeads[0]);
    // A local copy, as NextComponentLabel clears the bits it uses. It lives across the column loop
    // so that successive columns get successive components.
    int mask = member->GetComponentMask();
    // Column 0 is the member's abscissa, so curves start at 1. Each one becomes a single row of
    // the result, not a column.
    for (std::size_t t = 1; t < own->m_columnHeads.size(); ++t) {
      block->m_sourceNames.push_back(member->GetStudyLabel());
      const std::wstring& head = own->m_columnHeads[t];
      std::size_t units = 0;
      if (kind == ISuperCurveMember::kSimpleCurve) {
        block->m_columnHeads.push_back(head);
        block->m_columnHeads.push_back(NextComponentLabel(mask, member->IsRotation(), own->m_sourceText));
      } else {
        const std::size_t bar = head.find(L'|');
        // The order is turned round here: the short head goes first and the full label second,
        // matching the head and label pair of a simple curve.
        block->m_columnHeads.push_back(bar == std::wstring::npos ? head : head.substr(bar + 1));
        block->m_columnHeads.push_back(bar == std::wstring::npos ? head : head.substr(0, bar));
        // A multiple curve has one unit entry per curve, without one for the abscissa. A simple
        // curve keeps index 0.
        units = t - 1;
      }
      block->m_xUnits.push_back(At(own->m_xUnits, units));
      block->m_yUnits.push_back(At(own->m_yUnits, units));
      block->m_refSystems.push_back(At(own->m_refSystems, units));
      // The row holds a point count followed by x, y pairs, so curves from studies with different
      // abscissas or lengths can share one block. The 0.0 keeps the place of the count.
      std::vector<double> row{0.0};
      for (const std::vector<double>& values : own->m_rows) {
        if (values.size() <= t) continue;
        row.push_back(values[0]);
        row.push_back(values[t]);
      }
      // Computed after the loop because rows too short for this column were skipped. Two points
      // give five values, and (5 - 1) / 2 = 2.
      row[0] = static_cast<double>((row.size() - 1) / 2);
      block->m_rows.push_back(std::move(row));
      any = true;
    }
  }
  if (!any) return nullptr;
  // The caller becomes the owner of the block. On the null return above, the unique_ptr frees it.
  return block.release();
}

}  // namespace torvik_10102006
