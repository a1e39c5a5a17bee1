// The data pages of the load definition sheet: the base that holds the load's application
// objects and its preview, the unknown and known loads' point, frame and vectors, the curve
// parameter mixin of the variable kinds, the motors, the jacks and the spring family.
// Lengths are shown in the document's unit and kept in metres.
#pragma once

#include "addin/linksloads/loaddata.h"
#include "addin/ui/help_property_page.h"
#include "addin/ui/object_picking.h"
#include "shared/geometry/tvkgeometry.h"

#include <functional>
#include <string>
#include <vector>

class CColorEdit;
class CDoubleEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace torvik_10102006 {

class CLink;
class CSymbolList;
struct ModelContext;

/// The base of every load kind's page, the sheet's third page.
class CLoadDataPage : public CHelpPropertyPage {
 public:
  explicit CLoadDataPage(int templateId = 0, QWidget* parent = nullptr);
  ~CLoadDataPage() override;
  /// The context the page was made in (its sheet's), in which every handler of the page runs.
  ModelContext& Context() const { return *m_context; }

  bool OnSetActive() override;
  /// Once the page has been shown, the preview lists in the options' temporary colour.
  void DrawOverlay() override;

  virtual void BuildPreview() {}
  virtual void OnOptions() {}
  virtual bool HasOptions() const { return false; }
  virtual std::wstring GetPageHelpTopic() const { return m_strHelpTopic; }
  /// The application objects; the changed flag is set when they differ (count, order).
  virtual void SetComponents(const std::vector<CTvkObject*>& objects);
  virtual bool Validate() { return true; }
  virtual void SaveToData(CLoadData& data) { (void)data; }
  virtual void LoadFromData(CLoadData& data) { (void)data; }
  /// The CAD selection changed while the page is active.
  virtual void OnSelectionChanged() {}
  /// The tree's selection changed while the page is active (a link picked).
  virtual void OnObjectsPicked(const std::vector<CTvkObject*>& selection) { (void)selection; }

  CTvkObject* GetComponent(int i) const;
  /// An object that went with its mechanism is forgotten (nothing else is touched).
  void ForgetComponent(const CTvkObject* object);
  bool IsChanged() const { return m_changed; }
  /// The page has used the objects it holds.
  void ClearChanged() { m_changed = false; }
  bool IsActive() const { return m_active; }
  /// The sheet confirmed the definition: the preview is no longer drawn.
  void StopPreview() { m_active = false; }
  const CLoadSymbolLists& GetPreview() const { return m_preview; }

 protected:
  /// The preview lists of a kind data object filled with the page's values.
  void PreviewFrom(const CLoadData& data);
  static double SymbolLength();

  std::vector<CTvkObject*> m_components;
  bool m_changed = true;
  bool m_active = false;
  CLoadSymbolLists m_preview;
  ModelContext* m_context;  ///< the context in force when the page was made (its sheet's)
};

/// The unknown load's page (template 17800): the point's entities 1109, the frame's 1110, the
/// resultant 1111-1113 and the moment 1124-1126 (directions).
class CInconnuDataPage : public CLoadDataPage {
 public:
  enum : int {
    kTemplate = 17800,
    kIdPoints = 1109,
    kIdFrames = 1110,
    kIdRx = 1111,
    kIdRy = 1112,
    kIdRz = 1113,
    kIdResultantGroup = 1114,
    kIdMomentGroup = 1115,
    kIdMx = 1124,
    kIdMy = 1125,
    kIdMz = 1126,
  };
  static const wchar_t* const kNoPoint;
  static const wchar_t* const kBothNull;

  explicit CInconnuDataPage(int templateId = kTemplate);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void BuildPreview() override;
  void SetComponents(const std::vector<CTvkObject*>& objects) override;
  bool Validate() override;
  void SaveToData(CLoadData& data) override;
  void LoadFromData(CLoadData& data) override;
  void OnSelectionChanged() override;

  /// The list (1109 or 1110) that the CAD selection fills.
  virtual void SetActiveList(int id);
  int GetActiveList() const { return m_activeList; }
  const CTvkPoint3d& GetPoint() const { return m_point; }
  const CTvkMatrix3x3& GetFrame() const { return m_frame; }
  const std::vector<std::wstring>& GetPointNames() const { return m_pointNames; }
  const std::vector<std::wstring>& GetFrameNames() const { return m_frameNames; }
  const std::vector<std::wstring>& GetPointEntities() const { return m_pointEntities; }
  const std::vector<std::wstring>& GetFrameEntities() const { return m_frameEntities; }
  CTvkVector3d GetResultantEdits() const;
  CTvkVector3d GetMomentEdits() const;

 protected:
  void FillLists();
  void AnalysePoint();
  void AnalyseFrame();
  void OnRowsDeleted(int listId);
  /// After the point's or the frame's entities changed: without point entities both preview
  /// arrows are deleted (for the point's list), else the preview is built again.
  void RefreshPreviewAfter(int listId);
  std::wstring PartComponent() const;

  CSymbolList* m_points = nullptr;
  CSymbolList* m_frames = nullptr;
  CDoubleEdit* m_edits[6] = {};
  QGroupBox* m_resultantGroup = nullptr;
  QGroupBox* m_momentGroup = nullptr;
  CTvkPoint3d m_point;
  CTvkMatrix3x3 m_frame;
  // The entities picked for the point and the frame (the lists' rows), and the names of
  // those the analysis found the point and the frame on (the checked rows, kept by the load).
  std::vector<std::wstring> m_pointEntities;
  std::vector<std::wstring> m_frameEntities;
  std::vector<std::wstring> m_pointNames;
  std::vector<std::wstring> m_frameNames;
  int m_activeList = kIdPoints;
};

/// The known load's page: the same controls, in N and N.m.
class CConnuDataPage : public CInconnuDataPage {
 public:
  CConnuDataPage();
};

/// The curve parameter controls of the variable kinds' pages: time, or a link component's
/// position or velocity (1197-1199, link 1132, component 1025), and the curve files 1121
/// (and 1123) with their browse buttons.
class CVariableDataBasePage {
 public:
  enum : int {
    kIdGroup = 1127,
    kIdTime = 1197,
    kIdPosition = 1198,
    kIdVelocity = 1199,
    kIdLinkLabel = 1205,
    kIdLink = 1132,
    kIdComponentLabel = 1105,
    kIdComponent = 1025,
    kIdBrowse = 1120,
    kIdFile = 1121,
    kIdBrowseSecond = 1122,
    kIdSecondFile = 1123,
  };
  static const wchar_t* const kBadLink;
  static const wchar_t* const kNoFreedom;
  static const wchar_t* const kNoComponent;
  static const wchar_t* const kBadFile;

  /// Chooses the curve file in place of the file dialog (tests): the initial name in, the
  /// chosen path out (empty: cancelled). Returns the previous hook.
  using BrowseHook = std::function<std::wstring(const std::wstring& initial)>;
  static BrowseHook SetBrowseHook(BrowseHook hook);

  virtual ~CVariableDataBasePage() = default;

  /// Builds the parameter group at (x, y) and the first file's row at (x, fileY) on the
  /// page, with the labels given.
  void BuildParameterControls(CLoadDataPage* page, int x, int y, const char* fileLabel, int fileY);
  /// Puts the curve file's browse button and edit in a group of that title at `top`.
  void GroupCurveFile(CLoadDataPage* page, const char* title, int top);
  virtual void ShowLinkControls(bool show);
  /// The parameter's check; the refusal shown and false.
  virtual bool ValidateParameter();
  virtual void SaveParameter(CVariableDataBase& data);
  virtual void LoadParameter(CVariableDataBase& data);
  /// The parameter's initial state; `active`: the link edit shows itself as the field to
  /// fill.
  void InitControls(bool active);
  /// The link edit took the focus: it shows itself active, the page's lists lose their
  /// highlight.
  void ActivateLinkEdit();
  /// A list of the page took the focus: the link edit leaves its active state.
  void LeaveLinkEdit();
  /// The page's lists lose their highlight while the link edit is active.
  virtual void OnLinkEditActive() {}
  /// The last link picked in the tree goes into the link edit.
  void OnPickLink(const std::vector<CTvkObject*>& selection);
  void OnLinkNameChanged();
  void OnParameterKindChanged();
  /// The file dialog on the first (or second) file; a file whose unit does not suit the
  /// quantity is refused.
  void OnBrowseCurve(int quantity, bool second = false);

  /// The check of a curve file: an empty name refused with noFile, a missing file with
  /// missing.
  static bool CheckCurveFile(const std::wstring& file, const wchar_t* noFile, const wchar_t* missing);

  CLink* GetParameterLink() const { return m_link; }
  int GetParameterComponent() const { return m_component; }
  std::wstring GetFile(bool second = false) const;

 protected:
  QWidget* m_page = nullptr;
  QLineEdit* m_fileEdit = nullptr;
  QLineEdit* m_secondFileEdit = nullptr;
  CColorEdit* m_linkEdit = nullptr;
  QComboBox* m_componentBox = nullptr;
  QRadioButton* m_kindButtons[3] = {};
  CLink* m_link = nullptr;
  int m_component = 1;
  int m_mode = 1;
  bool m_alwaysHideLink = false;
};

/// The pattern of the variable kinds' pages over their primary page: the parameter saved
/// and loaded after the primary page's values, the links picked in the tree taken as the
/// parameter.
template <class Primary>
class CVariablePage : public Primary, public CVariableDataBasePage {
 public:
  using Primary::Primary;
  void SaveToData(CLoadData& data) override
  {
    Primary::SaveToData(data);
    if (auto* variable = dynamic_cast<CVariableDataBase*>(&data)) SaveParameter(*variable);
  }
  void LoadFromData(CLoadData& data) override
  {
    Primary::LoadFromData(data);
    if (auto* variable = dynamic_cast<CVariableDataBase*>(&data)) LoadParameter(*variable);
  }
  void OnObjectsPicked(const std::vector<CTvkObject*>& selection) override { OnPickLink(selection); }
};

/// The variable force or moment page (template 17803).
class CVariableDataPage : public CVariablePage<CInconnuDataPage> {
 public:
  static const wchar_t* const kNoResultantFile;
  static const wchar_t* const kResultantFileMissing;
  static const wchar_t* const kNoMomentFile;
  static const wchar_t* const kMomentFileMissing;

  /// How much wider the sheet and the page are while the page is active (pixels).
  static constexpr int kExtraWidth = 40;

  CVariableDataPage();
  /// Also remembers the sheet's width.
  bool OnInitDialog() override;
  /// The list takes the picks; the link edit leaves its active state.
  void SetActiveList(int id) override;
  void OnLinkEditActive() override;
  /// A link picked in the tree is the parameter while the link edit has the focus.
  void OnObjectsPicked(const std::vector<CTvkObject*>& selection) override;
  /// The point's or the frame's list follows the CAD selection while it has the focus; with
  /// the link edit focused the selection changes neither.
  void OnSelectionChanged() override;
  /// The control that took the focus last: 1109, 1110 or 1132.
  int GetFocusRole() const { return m_focusRole; }
  /// The sheet and the page kExtraWidth wider, then the base activation.
  bool OnSetActive() override;
  /// The sheet back to its width.
  bool OnKillActive() override;
  bool Validate() override;

 private:
  /// Gives the sheet (and the page's place in it) its wide or its own width.
  void Widen(bool wide);

  int m_sheetWidth = 0;
  int m_wideSheetWidth = 0;
  bool m_wide = false;
  int m_focusRole = kIdPoints;
};

/// The constant motor page (template 17801): the torque 1106 in N.m.
class CMoteurDataPage : public CLoadDataPage {
 public:
  enum : int { kTemplate = 17801, kIdTorque = 1106, kIdLabel = 1387 };
  static const wchar_t* const kNullTorque;

  CMoteurDataPage();
  bool OnSetActive() override;
  void BuildPreview() override;
  bool Validate() override;
  void SaveToData(CLoadData& data) override;
  void LoadFromData(CLoadData& data) override;
  double GetTorque() const;

 private:
  CDoubleEdit* m_torque = nullptr;
};

/// The variable motor page (template 17839): the parameter and the torque's curve file.
class CMoteurVarDataPage : public CVariablePage<CLoadDataPage> {
 public:
  enum : int { kTemplate = 17839 };
  static const wchar_t* const kNoFile;
  static const wchar_t* const kFileMissing;

  CMoteurVarDataPage();
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void BuildPreview() override;
  bool Validate() override;
};

/// The unknown jack's page (template 17805): the anchors' entities 1109 on the two parts.
class CVerinIncDataPage : public CLoadDataPage {
 public:
  enum : int { kTemplate = 17805, kIdAnchors = 1109 };
  static const wchar_t* const kNoAnchor;

  explicit CVerinIncDataPage(int templateId = kTemplate);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void BuildPreview() override;
  void SetComponents(const std::vector<CTvkObject*>& objects) override;
  bool Validate() override;
  void SaveToData(CLoadData& data) override;
  void LoadFromData(CLoadData& data) override;
  void OnSelectionChanged() override;

  const CTvkPoint3d& GetAnchor(int i) const { return i == 0 ? m_a : m_b; }
  const std::vector<std::wstring>& GetAnchorNames() const { return m_names; }
  const std::vector<std::wstring>& GetAnchorEntities() const { return m_entities; }
  /// The anchor list took the focus: it shows itself highlighted.
  virtual void OnAnchorListFocus();
  /// The anchors changed (analysis, rows deleted).
  virtual void OnAnchorsChanged() {}

 protected:
  /// The anchors from the names held; the names kept in the order of the analysis's results,
  /// or in their stored order for names read back.
  void AnalyseAnchors(bool storedOrder = false);
  void FillList();
  /// The preview's two points, where the two picked entities attach; false (the preview
  /// emptied unless two entities are picked) when there are none.
  bool PreviewAnchors(CTvkPoint3d& p, CTvkPoint3d& q);
  std::wstring Component(int i) const;

  CSymbolList* m_list = nullptr;
  CTvkPoint3d m_a;
  CTvkPoint3d m_b;
  // The entities picked (the list's rows) and the names of the two the anchors were found
  // on (the checked rows, kept by the load).
  std::vector<std::wstring> m_entities;
  std::vector<std::wstring> m_names;
};

/// The constant jack's page (template 17804): the thrust 1123 in N.
class CVerinDataPage : public CVerinIncDataPage {
 public:
  enum : int { kTemplate = 17804, kIdThrust = 1123 };
  static const wchar_t* const kBadThrust;

  CVerinDataPage();
  bool Validate() override;
  void SaveToData(CLoadData& data) override;
  void LoadFromData(CLoadData& data) override;

 private:
  CDoubleEdit* m_thrust = nullptr;
};

/// The variable jack's page (template 17838): the parameter and the thrust's curve file.
class CVerinVarDataPage : public CVariablePage<CVerinIncDataPage> {
 public:
  enum : int { kTemplate = 17838 };
  static const wchar_t* const kNoFile;
  static const wchar_t* const kFileMissing;

  CVerinVarDataPage();
  bool OnInitDialog() override;
  bool Validate() override;
  /// The anchors follow the CAD selection while their list has the focus.
  void OnSelectionChanged() override;
  /// A link picked in the tree is the parameter while the link edit has the focus.
  void OnObjectsPicked(const std::vector<CTvkObject*>& selection) override;
  void OnAnchorListFocus() override;
  void OnLinkEditActive() override;
  int GetFocusRole() const { return m_focusRole; }

 private:
  int m_focusRole = kIdAnchors;  ///< the control that took the focus last: 1109 or 1132
};

/// The spring, variable damper and torsion bar page (template 17932): the anchors, the free
/// length 1008 and coefficient 1009 (or their curve 1121 against time, AB or B/A), the
/// initial length 1011 and value 1010 shown; Options opens the spring drawing dialog.
class CRessortVarDataPage : public CVerinIncDataPage, public CVariableDataBasePage {
 public:
  enum : int {
    kTemplate = 17932,
    kIdByCurve = 1369,
    kIdInitialLength = 1011,
    kIdInitialLengthLabel = 1376,
    kIdFreeLength = 1008,
    kIdFreeLengthLabel = 1133,
    kIdCoefficient = 1009,
    kIdCoefficientLabel = 1134,
    kIdInitialValue = 1010,
    kIdInitialValueLabel = 1375,
    kIdFileLabel = 1370,
  };
  static const wchar_t* const kBadFreeLength;
  static const wchar_t* const kBadStiffness;
  static const wchar_t* const kNoFile;
  static const wchar_t* const kFileMissing;

  CRessortVarDataPage();
  bool OnInitDialog() override;
  bool HasOptions() const override { return m_kind == CRessortVarData::kSpring; }
  void OnOptions() override;
  std::wstring GetPageHelpTopic() const override;
  void BuildPreview() override;
  bool Validate() override;
  void SaveToData(CLoadData& data) override;
  void LoadFromData(CLoadData& data) override;
  void OnAnchorsChanged() override;
  void ShowLinkControls(bool show) override;
  bool ValidateParameter() override;

  /// The initial length (AB) and the initial force or torque shown.
  void UpdateInitialValue();
  /// The by-curve box: the constant or the curve's controls.
  void OnVariableChanged();
  int GetKind() const { return m_kind; }

 private:
  void SetLabels();
  /// Document length unit per metre (1000 for millimetres).
  static double LengthScale();

  CDoubleEdit* m_initialLength = nullptr;
  CDoubleEdit* m_initialValue = nullptr;
  CDoubleEdit* m_freeLength = nullptr;
  CDoubleEdit* m_coefficient = nullptr;
  QCheckBox* m_byCurve = nullptr;
  int m_kind = CRessortVarData::kSpring;
  // The drawing values, in document units, until Finish.
  int m_show3D = 1;
  int m_type = 0;
  int m_end = 0;
  std::int32_t m_colour = 12632256;
  double m_outer = 0.0;
  double m_wire = 0.0;
  int m_turns = 0;
  int m_quality = 20;
};

/// Makes the load data pages by class name; installs itself as the kind data's factory.
CLoadDataPage* MakeLoadDataPage(const char* pageClass);

}  // namespace torvik_10102006
