// What the mechanism model reads of the active CAD assembly: components by display name,
// placements, bounding box, update stamp, length unit, mass properties and the frame finder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace torvik_10102006 {

/// The record exchanged with the mass-property query: [0..2] centre of gravity, [5] mass,
/// [6..8] Ixx Iyy Izz, [9..11] Ixy Ixz Iyz, [12..20] inertia axes (rows), [21..29] rotation
/// of the component's placement (rows).
using MassRecord = std::array<double, 30>;

/// The link geometry record of one recognised link: [0..2] the link's point, [3..11] its
/// orientation (rows), [13] not 0 when the two parts must be exchanged; the kinds read
/// further values ([12], [14..18]).
using LinkRecord = std::array<double, 19>;

/// The analysis hints the link kinds hand to the analysers before an analysis.
struct AnalysisHints {
  double helixAngle = 0.0;
  double radius1 = 0.0;
  double radius2 = 0.0;
  int teeth1 = 0;
  int teeth2 = 0;
  int tangency = 1;
  int beltType = 1;
  int centreAtContact = 0;
  int forcedContact = 1;
};

/// What the CAD model tells of one marked entity: its entity kind (1 cylinder, 2 plane,
/// others as the CAD codes), its radius (0 when it has none), its component, and its
/// geometry record in assembly coordinates (point, axis, radius, angle, extent, second
/// axis).
struct EntityGeometry {
  int kind = 0;
  double radius = 0.0;
  std::wstring component;
  std::array<double, 12> values{};
};

/// The two ends of an element stretched between two components (a belt between its
/// pulleys): the points A and B and the first end's direction, in assembly coordinates.
struct AttachmentPoints {
  std::array<double, 3> a{};
  std::array<double, 3> b{};
  std::array<double, 3> direction{};
};

/// A length unit of the document: the factor from metres to the unit's value is
/// 1 / metresPerUnit, and its label.
struct LengthUnit {
  double metresPerUnit = 1.0;
  std::wstring label = L"m";
};

/// The names the first `records` of per-record name lists hold, each once, in order.
std::vector<std::wstring> NamesOfRecords(const std::vector<std::vector<std::wstring>>& perRecord, int records);

/// The narrow view of the active assembly that the model uses. Every call answers for the
/// assembly as it is now; none throws.
class ICadAssembly {
 public:
  virtual ~ICadAssembly() = default;

  /// True when a component of that display name exists.
  virtual bool HasComponent(const std::wstring& name) = 0;
  /// The component's placement in the CAD system's 16-value form: a0..a8 the images of the
  /// x, y and z unit axes (so the frame's axes as rows), a9..a11 the translation, a12 a
  /// scale, a13..a15 zero; false when not found.
  virtual bool GetComponentPlacement(const std::wstring& name, std::array<double, 16>& placement) = 0;
  /// Moves the component to a placement of the same form (a move by the program, which
  /// leaves the results valid); false when not found.
  virtual bool SetComponentPlacement(const std::wstring& name, const std::array<double, 16>& placement)
  {
    (void)name;
    (void)placement;
    return false;
  }
  /// The display names of the unsuppressed top-level components, in feature-tree order.
  virtual std::vector<std::wstring> GetTopLevelComponentNames() { return {}; }
  /// True when the component is hidden in the CAD view.
  virtual bool IsComponentHidden(const std::wstring& name)
  {
    (void)name;
    return false;
  }
  /// Hides the component or shows it again (no rebuild; the view repaints); false when it
  /// is not found or the CAD program cannot.
  virtual bool SetComponentHidden(const std::wstring& name, bool hidden)
  {
    (void)name, (void)hidden;
    return false;
  }
  /// The assembly's bounding box (option 0 or 2) as two corners x0 y0 z0 x1 y1 z1, metres;
  /// false when there is no box.
  virtual bool GetBoundingBox(int option, std::array<double, 6>& box) = 0;
  /// The update stamp, an integer that changes when the CAD model changes.
  virtual int GetUpdateStamp() = 0;
  /// The document's change notification.
  virtual void Refresh() = 0;
  /// Redraws the document's view.
  virtual void Redraw() = 0;
  /// The document's length unit.
  virtual LengthUnit GetLengthUnit() = 0;
  /// The mass-property query of a component (automatic flag, a value passed through, the
  /// record in and out); 0 on failure, the record then unchanged.
  virtual int GetMassProperties(const std::wstring& component, int automatic, double value, MassRecord& record) = 0;
  /// The frame finder over stored entity names: clears flags[i] for every name it
  /// resolves; when a frame is found, frame holds its three axes (rows, 9 values) and its
  /// origin (3 values) and the result is true.
  virtual bool FindFrame(const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                         std::array<double, 12>& frame) = 0;
  /// The display text of a stored entity name; false when the document cannot give one.
  virtual bool GetEntityDisplayText(const std::wstring& name, std::wstring& text) = 0;
  /// Prepares the naming of entities for the components given (both empty: any component),
  /// forgetting the preparation made before: `GetEntityDisplayText` then names the entities
  /// of these components, whatever was analysed last.
  virtual void PrepareEntitySelection(const std::wstring& component1, const std::wstring& component2)
  {
    (void)component1, (void)component2;
  }
  /// Adds a component (by display name) to the objects the next highlight selects.
  virtual void AddComponentToHighlight(const std::wstring& name) { (void)name; }
  /// Adds a mate (its name) to what the next highlight selects.
  virtual void AddMateToHighlight(const std::wstring& name) { (void)name; }
  /// Adds a marked entity (its stored name) to what the next highlight selects.
  virtual void AddMarkedEntityToHighlight(const std::wstring& name) { (void)name; }
  void AddMarkedEntitiesToHighlight(const std::vector<std::wstring>& names)
  {
    for (const std::wstring& name : names) AddMarkedEntityToHighlight(name);
  }
  /// Selects just these components (display names) in the CAD model.
  virtual void HighlightComponents(const std::vector<std::wstring>& names) { (void)names; }
  /// Selects just these mates (their names) in the CAD model.
  virtual void HighlightMates(const std::vector<std::wstring>& names) { (void)names; }
  /// Selects these marked entities (stored names) in the CAD model, after the current
  /// selection when appending, else in its place (none then clears the selection).
  virtual void HighlightEntities(const std::vector<std::wstring>& names, bool append) { (void)names, (void)append; }

  // ---- link and load analysis (an assembly without them recognises nothing) ----
  /// The hints that the next analyses read.
  virtual void SetAnalysisHints(const AnalysisHints& hints) { (void)hints; }
  /// The names of the unsuppressed mates between the two components (first one first);
  /// false when they cannot be collected.
  virtual bool CollectMates(const std::wstring& component1, const std::wstring& component2,
                            std::vector<std::wstring>& mates)
  {
    (void)component1, (void)component2, (void)mates;
    return false;
  }
  /// Keeps, of the mates collected last, those that can make a link of that kind (all of
  /// them unless the assembly knows better).
  virtual void FilterMates(int linkKind, std::vector<std::wstring>& mates) { (void)linkKind, (void)mates; }
  /// The stored names of the entities, or the names of the mates, that the first `records`
  /// records of the last analysis (`AnalyseMates`, `AnalyseEntities`, `AnalysePoints`,
  /// `FindFrame`) were made from, once each: what a definition keeps of the picks; empty
  /// when it found nothing.
  virtual std::vector<std::wstring> ResultNames(int records = 1) const
  {
    (void)records;
    return {};
  }
  /// Recognises a link of that kind from the mates given; the number of records found.
  virtual int AnalyseMates(int linkKind, const std::vector<std::wstring>& mates, std::vector<LinkRecord>& results)
  {
    (void)linkKind, (void)mates, (void)results;
    return 0;
  }
  /// Recognises a link of that kind from marked entities on the two components: clears
  /// flags[i] for every name it resolves; the number of records found.
  virtual int AnalyseEntities(int linkKind, const std::wstring& component1, const std::wstring& component2,
                              const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                              std::vector<LinkRecord>& results)
  {
    (void)linkKind, (void)component1, (void)component2, (void)names, (void)flags, (void)results;
    return 0;
  }
  /// Finds points on marked entities restricted to the components (none: no restriction):
  /// clears flags[i] for every name it resolves; the points found, in order.
  virtual int AnalysePoints(const std::vector<std::wstring>& components, const std::vector<std::wstring>& names,
                            std::vector<std::uint16_t>& flags, std::vector<std::array<double, 3>>& points)
  {
    (void)components, (void)names, (void)flags, (void)points;
    return 0;
  }
  /// Marks the entities selected now in the CAD model that lie on either component (last
  /// selected first) and gives their stored names; how many.
  virtual int MarkSelectedEntities(const std::wstring& component1, const std::wstring& component2,
                                   std::vector<std::wstring>& names)
  {
    (void)component1, (void)component2, (void)names;
    return 0;
  }
  /// The ends of an element stretched between the two components over two marked entities
  /// (A on the first component, whichever name comes first): a cylindrical end brings the
  /// other end's point onto its axis. False when either entity or its geometry cannot be
  /// read.
  virtual bool GetAttachmentPoints(const std::wstring& component1, const std::wstring& component2,
                                   const std::wstring& name1, const std::wstring& name2, AttachmentPoints& points)
  {
    (void)component1, (void)component2, (void)name1, (void)name2, (void)points;
    return false;
  }
  /// A curve through XYZ points: begun, each point added (metres, assembly coordinates),
  /// ended; each call false when the CAD program refuses it (a refused point makes the end
  /// refuse the curve). Without that support every call is refused.
  virtual bool BeginCurveThroughPoints() { return false; }
  virtual bool AddCurvePoint(double x, double y, double z)
  {
    (void)x, (void)y, (void)z;
    return false;
  }
  virtual bool EndCurveThroughPoints() { return false; }
  /// The display name of the component that holds a marked entity (a sketch point's or a
  /// sketch segment's through its sketch); false when the entity or its component is not found.
  virtual bool GetEntityComponentName(const std::wstring& name, std::wstring& component)
  {
    (void)name, (void)component;
    return false;
  }
  /// The kind, radius and component of a marked entity; false when it is not found.
  virtual bool GetEntityGeometry(const std::wstring& name, EntityGeometry& geometry)
  {
    (void)name, (void)geometry;
    return false;
  }
  /// Selects, after the marked face, the faces joined to it where their normals turn by
  /// less than maxAngle (degrees); how many were selected. stopRequested, when given, is
  /// asked after each face: true ends the selection, what is selected stays selected.
  virtual int SelectSmoothFaces(const std::wstring& name, double maxAngle, const std::function<bool()>& stopRequested)
  {
    (void)name, (void)maxAngle, (void)stopRequested;
    return 0;
  }
  /// The point of a marked face nearest to point, both in the frame of the face's
  /// component; false when the face is not found.
  virtual bool NearestPointOnFace(const std::wstring& name, const std::array<double, 3>& point,
                                  std::array<double, 3>& nearest)
  {
    (void)name, (void)point, (void)nearest;
    return false;
  }
};

/// Of the names picked, those the first `records` records of the assembly's last analysis
/// stand on, in the order of those records (within one, in the order picked): what a
/// definition keeps of its picks.
std::vector<std::wstring> KeptNames(const ICadAssembly& assembly, const std::vector<std::wstring>& picked,
                                    int records = 1);
/// The names of `kept` in the order they have in `order`: names read back from a definition
/// keep the order they were stored in.
std::vector<std::wstring> InOrderOf(const std::vector<std::wstring>& kept, const std::vector<std::wstring>& order);

/// A scripted assembly for tests and headless runs: components, boxes, stamp, unit, mass
/// records and frame answers are set by hand; calls to Refresh and Redraw are counted.
class ScriptedAssembly : public ICadAssembly {
 public:
  struct Component {
    std::array<double, 16> placement{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    MassRecord automatic{};   ///< the record the query gives in automatic mode
    bool massQueryFails = false;
    bool hidden = false;
  };

  std::map<std::wstring, Component> components;
  std::map<int, std::array<double, 6>> boxes;  ///< by option; missing = no box
  int stamp = 0;
  LengthUnit unit;
  std::vector<std::wstring> knownEntities;      ///< names the frame finder resolves
  bool frameFound = false;
  std::array<double, 12> frame{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::map<std::wstring, std::wstring> entityTexts;
  int refreshCount = 0;
  int redrawCount = 0;
  int massQueries = 0;

  bool HasComponent(const std::wstring& name) override;
  bool GetComponentPlacement(const std::wstring& name, std::array<double, 16>& placement) override;
  /// Sets a known component's placement and counts the move.
  bool SetComponentPlacement(const std::wstring& name, const std::array<double, 16>& placement) override;
  int moveCount = 0;
  /// The known components by name (the map's order stands for the feature tree's).
  std::vector<std::wstring> GetTopLevelComponentNames() override;
  bool IsComponentHidden(const std::wstring& name) override;
  bool SetComponentHidden(const std::wstring& name, bool hidden) override;
  bool GetBoundingBox(int option, std::array<double, 6>& box) override;
  int GetUpdateStamp() override { return stamp; }
  void Refresh() override { ++refreshCount; }
  void Redraw() override { ++redrawCount; }
  LengthUnit GetLengthUnit() override { return unit; }
  /// Automatic mode: the component's record; manual mode: the record handed in; either way
  /// with the placement's axes written into [21..29]. Fails for unknown components.
  int GetMassProperties(const std::wstring& component, int automatic, double value, MassRecord& record) override;
  /// The names scripted in `resultNames` when set (as many records as there are), else
  /// every name the last analysis resolved (every mate given to `AnalyseMates`).
  std::vector<std::wstring> ResultNames(int records = 1) const override;
  std::optional<std::vector<std::vector<std::wstring>>> resultNames;  ///< what each record stands on
  std::vector<std::wstring> lastResolved;  ///< the names the last analysis resolved
  bool FindFrame(const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                 std::array<double, 12>& result) override;
  /// Names entityTexts's entities; once a preparation named components, only those of an
  /// owner (entityOwners) among them.
  bool GetEntityDisplayText(const std::wstring& name, std::wstring& text) override;
  std::map<std::wstring, std::wstring> entityOwners;        ///< entity name → its component
  std::vector<std::vector<std::wstring>> preparations;      ///< the components of each preparation
  void PrepareEntitySelection(const std::wstring& component1, const std::wstring& component2) override
  {
    preparations.push_back({component1, component2});
  }

  // ---- curves through points: accepted unless refused; the points of the last curve ----
  bool refuseCurves = false;
  std::vector<std::array<double, 3>> curvePoints;
  int curveCount = 0;
  bool BeginCurveThroughPoints() override
  {
    curvePoints.clear();
    return !refuseCurves;
  }
  bool AddCurvePoint(double x, double y, double z) override
  {
    curvePoints.push_back({x, y, z});
    return !refuseCurves;
  }
  bool EndCurveThroughPoints() override
  {
    if (refuseCurves) return false;
    ++curveCount;
    return true;
  }

  // ---- scripted analysis ----
  AnalysisHints hints;                               ///< the hints received last
  int hintCount = 0;
  std::map<std::pair<std::wstring, std::wstring>, std::vector<std::wstring>> mates;  ///< by component pair
  std::vector<LinkRecord> linkResults;               ///< what every link analysis finds
  std::vector<std::vector<std::wstring>> analysedMates;  ///< the input of each mate analysis
  std::vector<std::array<double, 3>> pointResults;   ///< what every point analysis finds
  std::map<std::wstring, EntityGeometry> entities;   ///< marked entities the analyses resolve
  std::vector<std::wstring> selectedEntities;        ///< the stored names of the CAD selection

  AttachmentPoints attachment;                       ///< what every attachment query finds
  bool attachmentFound = false;                      ///< whether the query finds it
  int attachmentQueries = 0;
  bool GetAttachmentPoints(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                           AttachmentPoints& points) override
  {
    ++attachmentQueries;
    if (attachmentFound) points = attachment;
    return attachmentFound;
  }

  std::vector<std::pair<std::wstring, double>> smoothSelections;  ///< each contour asked: face, angle
  int smoothFaces = 0;     ///< the faces each contour finds around its first face
  int smoothSelected = 0;  ///< how many the last contour selected
  int SelectSmoothFaces(const std::wstring& name, double maxAngle, const std::function<bool()>& stopRequested) override
  {
    smoothSelections.emplace_back(name, maxAngle);
    smoothSelected = 0;
    for (int i = 0; i < smoothFaces; ++i) {
      ++smoothSelected;
      if (stopRequested && stopRequested()) break;
    }
    return smoothSelected;
  }
  std::vector<std::wstring> highlighted;             ///< the components highlighted last
  void HighlightComponents(const std::vector<std::wstring>& names) override { highlighted = names; }
  std::vector<std::wstring> highlightedMates;        ///< the mates highlighted last
  void HighlightMates(const std::vector<std::wstring>& names) override { highlightedMates = names; }
  std::vector<std::wstring> highlightedEntities;     ///< the entities highlighted last
  int entityHighlights = 0;                          ///< how many times entities were highlighted
  bool entitiesAppended = false;                     ///< whether they were added to the selection
  void HighlightEntities(const std::vector<std::wstring>& names, bool append) override
  {
    highlightedEntities = names;
    entitiesAppended = append;
    ++entityHighlights;
  }

  int MarkSelectedEntities(const std::wstring&, const std::wstring&, std::vector<std::wstring>& names) override
  {
    names = selectedEntities;
    return static_cast<int>(names.size());
  }

  void SetAnalysisHints(const AnalysisHints& h) override
  {
    hints = h;
    ++hintCount;
  }
  bool CollectMates(const std::wstring& component1, const std::wstring& component2,
                    std::vector<std::wstring>& found) override;
  /// The scripted records when at least one mate is given, else none.
  int AnalyseMates(int linkKind, const std::vector<std::wstring>& input, std::vector<LinkRecord>& results) override;
  /// Resolves the names of `entities`; the scripted records when one resolved, else none.
  int AnalyseEntities(int linkKind, const std::wstring& component1, const std::wstring& component2,
                      const std::vector<std::wstring>& names, std::vector<std::uint16_t>& flags,
                      std::vector<LinkRecord>& results) override;
  int AnalysePoints(const std::vector<std::wstring>& components, const std::vector<std::wstring>& names,
                    std::vector<std::uint16_t>& flags, std::vector<std::array<double, 3>>& points) override;
  bool GetEntityComponentName(const std::wstring& name, std::wstring& component) override;
  bool GetEntityGeometry(const std::wstring& name, EntityGeometry& geometry) override;

  /// Faces the nearest-point query knows, as planes: a point of the plane (0-2) and its
  /// unit normal (3-5), in the frame of the face's component.
  std::map<std::wstring, std::array<double, 6>> planeFaces;
  bool NearestPointOnFace(const std::wstring& name, const std::array<double, 3>& point,
                          std::array<double, 3>& nearest) override;
};

}  // namespace torvik_10102006
