// The add-in's helpers of the tree and the windows: selection into object lists, tree icons
// and display units.
#include "addin/host/utility.h"

#include "addin/model/icons.h"
#include "addin/model/mechanism.h"
#include "addin/results/curvano_bridge.h"
#include "addin/results/resutilit.h"
#include "addin/services/model_context.h"
#include "curves/configstruct.h"
#include "platform/cad/interfaces.h"
#include "platform/texts/encoding.h"
#include "shared/splines/curvefile.h"
#include "shared/tables/tvktable.h"
#include "shared/text/replace.h"
#include "shared/utility/regkey.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace torvik_10102006 {

namespace {

using tvk::text::ReplaceAll;

// The validity test comes first and short-circuits, so GetInactive is not called on an object that
// IsValid refuses.
bool Usable(const CTvkObject* object)
{
  return CTvkObject::IsValid(object) && object->GetInactive() == 0;
}

// The SI symbol the results carry for each of Curvano's quantities, in Curvano's order (its
// unit settings are named by `CConfigStruct::UnitName`).
const wchar_t* const kResultUnits[CConfigStruct::kUnitCount] = {
    L"s", L"m", L"m/s", L"m/s²", L"rad", L"rad/s", L"rad/s²", L"N", L"N.m", L"N/m", L"N/(m/s)", L"J", L"W"};

}  // namespace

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

// Walks the selection from its end and passes over unusable or non-matching entries, so an earlier
// object can still be found. Null when nothing fits or the selection is empty.
CTvkObject* CTvkUtility::GetLastSelectedObjectOfKind(const std::vector<CTvkObject*>& selection, int kind)
{
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    if (Usable(*it) && (kind == 0 || (*it)->GetKind() == kind)) return *it;
  }
  return nullptr;
}

// Unlike the search by kind, 0 is no wildcard here: the type must match exactly.
CTvkObject* CTvkUtility::GetLastSelectedObjectOfType(const std::vector<CTvkObject*>& selection, int type)
{
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    if (Usable(*it) && (*it)->GetType() == static_cast<std::uint32_t>(type)) return *it;
  }
  return nullptr;
}

// `objects` and `list.rows` run in parallel, index for index, so each row erased or inserted is
// matched in both. Every refusal returns before either is touched.
CTvkObject* CTvkUtility::AddSelectedObjectToList(const std::vector<CTvkObject*>& selection,
                                                 std::vector<CTvkObject*>& objects,
                                                 const std::vector<unsigned>& allowedKinds, unsigned maxRows,
                                                 CObjectListRows& list)
{
  if (selection.empty()) return nullptr;
  // Just the last entry counts; when it is refused, earlier ones are not tried.
  CTvkObject* object = selection.back();
  if (!Usable(object)) return nullptr;
  const auto kind = static_cast<unsigned>(object->GetKind());
  if (std::find(allowedKinds.begin(), allowedKinds.end(), kind) == allowedKinds.end()) return nullptr;
  // Tested before the selected rows are removed, so an object whose own row is selected for
  // replacement is refused too and the list stays as it was.
  if (std::find(objects.begin(), objects.end(), object) != objects.end()) return nullptr;
  // The row numbers are made ascending, unique and in range on a copy: a repeated number would
  // erase a neighbouring row as well, one out of range would erase past the end.
  std::vector<int> selected = list.selected;
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  selected.erase(std::remove_if(selected.begin(), selected.end(),
                                [&](int row) { return row < 0 || row >= static_cast<int>(list.rows.size()); }),
                 selected.end());
  if (!selected.empty()) {
    // Erasing from the highest row down keeps the remaining numbers valid. With rows A B C D and 1
    // and 3 selected, D goes, then B, and the new object enters at 1: A, new, C.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      list.rows.erase(list.rows.begin() + *it);
      if (*it < static_cast<int>(objects.size())) objects.erase(objects.begin() + *it);
    }
    // The lowest erased row is still a valid insertion point, as all rows before it remain. For
    // `objects` the position is capped at its size, in case it is shorter than the rows.
    const int at = selected.front();
    list.rows.insert(list.rows.begin() + at, object->GetName());
    objects.insert(objects.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(objects.size())),
                   object);
    // The old numbers no longer describe the changed rows.
    list.selected.clear();
    return object;
  }
  // Reached only without a valid selected row; a replacement never lengthens the list and so skips
  // this limit. The object returned here looks the same to the caller as one that was added.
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
  // `unit` and `display` must be different strings: `display` is overwritten while `unit` is still
  // being compared.
  display = unit;
  for (int i = 0; i < CConfigStruct::kUnitCount; ++i) {
    if (unit != kResultUnits[i]) continue;
    // From here the result comes from the settings alone: if the key cannot be opened, `display`
    // stays empty and does not fall back to `unit`.
    display.clear();
    CKey key;
    if (key.Open(HKEY_CURRENT_USER, L"Software\\Brano\\Torvik SolidWorks\\Options\\Curvano", false)) {
      key.GetStringValue(display, CConfigStruct::UnitName(i));
      key.Close();
    }
    // Keeps what stands between the first parentheses: "Newton (N)" has them at 7 and 9, so one
    // character from 8 is taken, "N". Text without a closed pair stays whole.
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
  // The settings are read only for a placeholder that the label contains.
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

CCrbDataStruct* CTvkUtility::BuildCurveFileData(const std::wstring& path, std::wstring& error)
{
  CTvkTable table;
  spl_type kind = SPL_CUBIC;
  bool periodic = false;
  std::wstring unit;
  const std::wstring name = tvk::Utf8ToWide(std::filesystem::path(tvk::WideToUtf8(path)).filename().string());
  if (stavelo::ReadCurveIntoTable(path, table, kind, periodic, unit) == 0 || table.GetRecordNumber() == 0) {
    error = L"Le fichier courbe <" + path + L"> ne peut pas être lu.";
    return nullptr;
  }
  const ModelContext& context = CurrentModelContext();
  // Held by the smart pointer while it is filled, so an exception on the way frees it.
  auto block = std::make_unique<CCrbDataStruct>();
  block->m_kind = CRB_CURVE;
  block->m_title = CResUtilit::DocumentTitle();
  block->m_windowTitle = block->m_title;
  block->m_subtitle = context.documentFolder;
  block->m_sourceText = L"Courbe - " + name;
  block->m_sourceNames.push_back(CResUtilit::StudyLabel(context.mechanism));
  block->m_columnHeads = {L"X", L"Y"};
  block->m_refSystems = {L""};
  std::wstring xUnit, yUnit;
  table.GetUnits(xUnit, yUnit);
  block->m_xUnits.push_back(xUnit);
  block->m_yUnits.push_back(yUnit);
  for (const double* record : table.GetData()) {
    // A null record ends the points; nothing after it is read.
    if (record == nullptr) break;
    block->m_rows.push_back({record[0], record[1]});
  }
  return block.release();
}

BOOL CTvkUtility::ShowCurveFile(const std::wstring& path)
{
  std::wstring error;
  CCrbDataStruct* block = BuildCurveFileData(path, error);
  // `error` is filled exactly when the block is null, so the message has its text.
  if (block == nullptr) {
    CurrentModelContext().ShowMessage(error, tvk::ui::MessageIcon::Error);
    return FALSE;
  }
  CCurvano(block).ShowGraph(0);
  return TRUE;
}

}  // namespace torvik_10102006
