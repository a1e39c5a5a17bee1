// The model's view of an assembly over the CAD system's document interfaces: components by
// display name, placements, bounding box, update stamp, refresh, redraw and length unit.
#pragma once

#include "addin/cad/assembly.h"
#include "addin/cad/model_doc_data.h"
#include "platform/cad/interfaces.h"

#include <memory>

namespace torvik_10102006 {

/// ICadAssembly over one CAD document. Mass properties, entity texts, marked entities and
/// nearest points go through the document's CAssemblyDocData (with the CAD context in
/// force for the marker definition and the mass cache); mates, entities, points and frames
/// are recognised by the analysers of this layer (document_analysis.cpp).
class CDocumentAssembly : public ICadAssembly {
 public:
  explicit CDocumentAssembly(std::shared_ptr<tvk::cad::ModelDoc> document);

  /// A component of the active configuration, at any depth, whose CAD name in display form
  /// ("Bielle-1" as "Bielle<1>") is the name.
  bool HasComponent(const std::wstring& name) override;
  bool GetComponentPlacement(const std::wstring& name, std::array<double, 16>& placement) override;
  bool SetComponentPlacement(const std::wstring& name, const std::array<double, 16>& placement) override;
  std::vector<std::wstring> GetTopLevelComponentNames() override;
  bool IsComponentHidden(const std::wstring& name) override;
  bool SetComponentHidden(const std::wstring& name, bool hidden) override;
  bool GetBoundingBox(int option, std::array<double, 6>& box) override;
  /// The document's stamp, cut to 32 bits as the model keeps it.
  int GetUpdateStamp() override;
  /// The document's modification notice.
  void Refresh() override;
  void Redraw() override;
  /// The document's curve through XYZ points ("Courbe1", ... in its feature tree).
  bool BeginCurveThroughPoints() override;
  bool AddCurvePoint(double x, double y, double z) override;
  bool EndCurveThroughPoints() override;
  LengthUnit GetLengthUnit() override;
  int GetMassProperties(const std::wstring& component, int automatic, double value, MassRecord& record) override;
  /// The frame of the first plane, circle, reference plane or sketch among the names.
  bool FindFrame(const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                 std::array<double, 12>& frame) override;
  bool GetEntityDisplayText(const std::wstring& name, std::wstring& text) override;
  void PrepareEntitySelection(const std::wstring& component1, const std::wstring& component2) override;
  /// Kind, radius and component (display name) of a marked entity.
  bool GetEntityComponentName(const std::wstring& name, std::wstring& component) override;
  bool GetEntityGeometry(const std::wstring& name, EntityGeometry& geometry) override;
  bool NearestPointOnFace(const std::wstring& name, const std::array<double, 3>& point,
                          std::array<double, 3>& nearest) override;
  int SelectSmoothFaces(const std::wstring& name, double maxAngle, const std::function<bool()>& stopRequested) override;
  /// The unsuppressed mates between the two components; the pair is remembered for the
  /// next mate analysis.
  bool CollectMates(const std::wstring& component1, const std::wstring& component2,
                    std::vector<std::wstring>& mates) override;
  /// The mate analyser's choice, for the kind, among the named mates of the pair collected last.
  void FilterMates(int linkKind, std::vector<std::wstring>& mates) override;
  /// The mate analyser of that kind over the named mates of the pair collected last.
  int AnalyseMates(int linkKind, const std::vector<std::wstring>& mates, std::vector<LinkRecord>& results) override;
  std::vector<std::wstring> ResultNames(int records = 1) const override;
  /// Writes the hints into the link-analysis settings the entity analyser reads.
  void SetAnalysisHints(const AnalysisHints& hints) override;
  void AddComponentToHighlight(const std::wstring& name) override;
  void AddMateToHighlight(const std::wstring& name) override;
  void AddMarkedEntityToHighlight(const std::wstring& name) override;
  void HighlightComponents(const std::vector<std::wstring>& names) override;
  void HighlightMates(const std::vector<std::wstring>& names) override;
  void HighlightEntities(const std::vector<std::wstring>& names, bool append) override;
  /// Marks the selected entities of the two components through the document's selection
  /// manager.
  int MarkSelectedEntities(const std::wstring& component1, const std::wstring& component2,
                           std::vector<std::wstring>& names) override;
  /// The entity analyser of that kind over the marked entities of the names.
  int AnalyseEntities(int linkKind, const std::wstring& component1, const std::wstring& component2,
                      const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                      std::vector<LinkRecord>& results) override;
  /// Through the document's named-entity lookup prepared for the two components: each
  /// stored name's entity, its component's path and its record, the end on the first
  /// component taken first whatever the names' order, then the attachment points of the
  /// CAD helpers.
  bool GetAttachmentPoints(const std::wstring& component1, const std::wstring& component2,
                           const std::wstring& name1, const std::wstring& name2, AttachmentPoints& points) override;
  /// One point per name (two when two components are given: one on each).
  int AnalysePoints(const std::vector<std::wstring>& components, const std::vector<std::wstring>& names,
                    std::vector<std::uint16_t>& flags, std::vector<std::array<double, 3>>& points) override;

  CAssemblyDocData& GetDocData() { return m_data; }
  /// The component of that display name in the active configuration, at any depth; null.
  std::shared_ptr<tvk::cad::Component> FindComponent(const std::wstring& displayName) const;

 private:
  bool FindMarked(const std::wstring& name, std::shared_ptr<tvk::cad::Object>& object, int& type);

  std::shared_ptr<tvk::cad::ModelDoc> m_document;
  CAssemblyDocData m_data;
  std::wstring m_mateComponents[2];
  /// What each record of the last analysis was made from.
  std::vector<std::vector<std::wstring>> m_resultNames;
};

}  // namespace torvik_10102006
