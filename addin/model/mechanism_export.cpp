// The export of the mechanism to Velkora: the file's items in their order, from the
// mechanism's own data, the records the solver bridge writes, and the tessellated parts.
#include "addin/cad/document_assembly.h"
#include "addin/cad/tessellate.h"
#include "addin/services/model_context.h"
#include "addin/model/export_items.h"
#include "addin/model/link.h"
#include "addin/model/load.h"
#include "addin/model/mechanism.h"
#include "addin/model/part.h"

#include <algorithm>
#include <memory>

namespace torvik_10102006 {

const wchar_t* const CMechanism::kExportHeader = L"Torvik Export File";
const wchar_t* const CMechanism::kPartsExportErrorText = L"Erreur enregistrement des pièces !!!";
const wchar_t* const CMechanism::kLinksExportErrorText = L"Erreur enregistrement des liaisons !!!";
const wchar_t* const CMechanism::kLoadsExportErrorText = L"Erreur enregistrement des efforts !!!";

namespace {

// The lowest and highest tessellation quality a CAD document takes.
constexpr int kLowestDocumentQuality = 1;
constexpr int kHighestDocumentQuality = 100;

// The items of a collection of that class, the inactive ones left out when asked.
template <class Object>
std::vector<Object*> Items(const CTvkCollection& collection, bool activeOnly)
{
  std::vector<Object*> items;
  for (int i = 0; i < collection.GetCount(); ++i) {
    CTvkObject* item = collection.GetAt(i);
    auto* object = dynamic_cast<Object*>(item);
    if (object != nullptr && (!activeOnly || item->IsActive())) items.push_back(object);
  }
  return items;
}

// A count and the records that could be written, in their order: the records go to memory
// first so that the count written is the count that follows, and a reader never meets a
// record that is not there. Each object refused gives its message after its turn.
template <class Object, class Write>
void WriteRecords(CArchive& ar, const std::vector<Object*>& objects, Write write, const wchar_t* refusedText)
{
  CMemFile memory;
  std::int32_t written = 0;
  {
    CArchive records(memory, CArchive::store);
    for (Object* object : objects) {
      if (write(*object, records)) {
        ++written;
      } else {
        CurrentModelContext().ShowMessage(refusedText, tvk::ui::MessageIcon::Warning);
      }
    }
  }
  ar << written;
  if (!memory.Bytes().empty()) ar.Write(memory.Bytes().data(), memory.Bytes().size());
}

// The document's tessellation quality set for the time of a scope and put back after it,
// also when the writing fails.
class QualityScope {
 public:
  QualityScope(const std::shared_ptr<tvk::cad::ModelDoc>& document, int quality) : m_document(document)
  {
    if (m_document == nullptr) return;
    m_previous = m_document->GetTessellationQuality();
    m_document->SetTessellationQuality(std::clamp(quality, kLowestDocumentQuality, kHighestDocumentQuality));
  }
  ~QualityScope()
  {
    if (m_document != nullptr) m_document->SetTessellationQuality(m_previous);
  }
  QualityScope(const QualityScope&) = delete;
  QualityScope& operator=(const QualityScope&) = delete;

 private:
  std::shared_ptr<tvk::cad::ModelDoc> m_document;
  int m_previous = 0;
};

}  // namespace

BOOL CMechanism::ExportModel()
{
  IDialogService* dialogs = CurrentModelContext().dialogs;
  if (dialogs != nullptr) dialogs->Open({L"CExportVKDlg", this, 0});
  return 1;
}

int CMechanism::ExportPosition(std::int32_t family, const CTvkObject* object)
{
  CTvkCollection* collections[] = {&m_parts, &m_links, &m_loads, &m_trajectories};
  if (object == nullptr || family < 0 || family > 3) return -1;
  return collections[family]->FindIndexByName(object->GetName(), FALSE);
}

std::vector<IExportedCurve*> CMechanism::ExportedCurves()
{
  const std::vector<CPart*> activeParts = Items<CPart>(m_parts, true);
  const CTvkObject* firstPart = activeParts.empty() ? nullptr : activeParts.front();
  std::vector<IExportedCurve*> curves;
  for (int i = 0; i < m_curves.GetCount(); ++i) {
    CTvkObject* item = m_curves.GetAt(i);
    auto* curve = dynamic_cast<IExportedCurve*>(item);
    if (curve == nullptr || item->GetKind() != IExportedCurve::kSimpleCurveKind) continue;
    if (firstPart != nullptr && curve->GetReferencePart() == firstPart) curves.push_back(curve);
  }
  return curves;
}

void CMechanism::WriteExport(CArchive& ar, IExportRecords& records, std::int64_t time, int quality)
{
  std::wstring folder, baseName;
  GetStudyFolder(folder, baseName);
  const std::wstring studyName = IsValid(m_pOwnerStudy) ? m_pOwnerStudy->GetName() : std::wstring();
  ar << std::wstring(kExportHeader) << kExportVersion << time << studyName << m_strStudyId << baseName
     << static_cast<std::int32_t>(m_nChangeCounter);

  WriteRecords(ar, Items<CPart>(m_parts, false),
               [&](CPart& part, CArchive& out) { return records.WritePart(part, out); }, kPartsExportErrorText);
  WriteRecords(ar, Items<CLink>(m_links, false),
               [&](CLink& link, CArchive& out) { return records.WriteLink(link, out); }, kLinksExportErrorText);
  WriteRecords(ar, Items<CLoad>(m_loads, true),
               [&](CLoad& load, CArchive& out) { return records.WriteLoad(load, out); }, kLoadsExportErrorText);

  CTvkVector3d gravity;
  m_loads.GetGravity().GetVectorInFrame(gravity);
  ar << gravity[0] << gravity[1] << gravity[2];

  const std::vector<IExportedTrajectory*> trajectories = Items<IExportedTrajectory>(m_trajectories, false);
  ar << static_cast<std::int32_t>(trajectories.size());
  for (const IExportedTrajectory* trajectory : trajectories) {
    const CTvkPoint3d point = trajectory->GetExportPoint();
    ar << point[0] << point[1] << point[2];
  }

  const std::vector<IExportedCurve*> curves = ExportedCurves();
  ar << static_cast<std::int32_t>(curves.size());
  for (const IExportedCurve* curve : curves) {
    const std::int32_t family = curve->GetObjectFamily();
    ar << dynamic_cast<const CTvkObject*>(curve)->GetName() << family;
    if (family >= 0 && family <= 3) ar << static_cast<std::int32_t>(ExportPosition(family, curve->GetPlottedObject()));
    ar << std::int32_t{0} << static_cast<std::int32_t>(curve->GetFlagByte())
       << static_cast<std::int32_t>(curve->GetQuantity() - IExportedCurve::kFirstQuantity) << curve->GetComponent();
  }

  records.WriteStudy(ar);

  // The bodies of the parts, each part's component found by its name; a part without one
  // gives a record with an empty body.
  const std::shared_ptr<tvk::cad::ModelDoc>& document = CurrentModelContext().document;
  QualityScope scope(document, quality);
  const auto assembly = document != nullptr ? std::make_unique<CDocumentAssembly>(document) : nullptr;
  std::vector<std::shared_ptr<tvk::cad::Component>> components;
  std::vector<std::wstring> names;
  for (CPart* part : Items<CPart>(m_parts, false)) {
    components.push_back(assembly != nullptr ? assembly->FindComponent(part->GetComponentName()) : nullptr);
    names.push_back(part->GetName());
  }
  CPartTesselate(document, components, names).Serialize(ar);
}

}  // namespace torvik_10102006
