// The sheet with which the user adds a part to the mechanism or modifies one: its name and
// component ("Définition") and its kinetic values ("Caractéristiques cinétiques"), which
// either follow the component's mass properties in the CAD model or are typed. It follows the
// CAD selection and, with the option "ajout répétitif", starts the next part after an add.
#pragma once

#include "addin/cad/assembly.h"
#include "addin/services/commands.h"
#include "addin/ui/help_property_page.h"
#include "addin/ui/modeless_sheet.h"

#include <array>
#include <memory>
#include <string>

class CColorEdit;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace torvik_10102006 {

class CDbleEdit;
class CPart;
class CPartDefineSheet;
struct ModelContext;

/// "Définition" (17780): name 1024, component 1025, the automatic update 1027 and the name
/// taken from the component 1028.
class CPartDefinePage : public CHelpPropertyPage {
 public:
  enum : int { kTemplate = 17780, kIdName = 1024, kIdComponent = 1025, kIdAutomatic = 1027, kIdNameFromComponent = 1028 };
  explicit CPartDefinePage(CPartDefineSheet& sheet);

  void UpdateData(bool save);
  std::wstring m_name;
  std::wstring m_component;
  int m_automatic = 1;
  int m_nameFromComponent = 1;

 private:
  CPartDefineSheet& m_sheet;
  bool m_filling = false;
  QLineEdit* m_nameEdit;
  CColorEdit* m_componentEdit;
  QCheckBox *m_automaticCheck, *m_nameCheck;
};

/// "Caractéristiques cinétiques" (17779): "Calculer" 1023 and 25 numbers: the mass 1044, the
/// centre of gravity 1018-1020 (group 1045), the inertia rows 1021 1024 1025 / 1026 1027 1028
/// / 1029 1030 1031 (1026, 1029, 1030 mirror 1024, 1025, 1028), the base frame's origin
/// 1032-1034 and axes X 1035-1037, Y 1038-1040, Z 1041-1043.
class CPartPropertyPage : public CHelpPropertyPage {
 public:
  enum : int { kTemplate = 17779, kIdCompute = 1023, kIdMass = 1044, kIdCentreGroup = 1045 };
  /// The identifiers in the order of `m_values`: mass, centre (3), inertia by rows (9),
  /// origin (3), axes by rows (9).
  static const std::array<int, 25> kIds;

  explicit CPartPropertyPage(CPartDefineSheet& sheet);

  /// The name of a field as messages give it ("Masse (kg)", "Centre de gravité X", "Ixy",
  /// "Repère de base O: X"...), by index into `m_values`.
  static std::wstring FieldName(std::size_t index);

  /// Reading: every field that reads as a number is taken; false when one does not (an
  /// empty text is no number): the first such edit takes the focus and its index is kept
  /// in `m_unreadable`.
  bool UpdateData(bool save);
  bool OnSetActive() override;
  /// Leaving the page keeps what was typed; a field that is no number keeps the page, with
  /// a message naming it.
  bool OnKillActive() override;
  void SetReadOnlyFields(bool readOnly);
  void SetCentreTitle(const QString& title);
  QPushButton* ComputeButton() const { return m_compute; }

  std::array<double, 25> m_values{};
  /// The first field that did not read as a number at the last reading, or -1.
  int m_unreadable = -1;
  /// Set when the user types in a field: the values are the user's, no longer the
  /// component's.
  bool m_typed = false;

 private:
  CPartDefineSheet& m_sheet;
  std::array<CDbleEdit*, 25> m_edits{};
  QPushButton* m_compute;
  QGroupBox* m_centre;
  bool m_filling = false;
};

/// The sheet: one at most, modeless, registered as the open dialog while it lives.
class CPartDefineSheet : public CModelessSheet {
 public:
  static const wchar_t* const kAddCaption;
  static const wchar_t* const kModifyCaption;
  static const wchar_t* const kModifyText;
  static const wchar_t* const kHelpTopicName;
  static const wchar_t* const kNameUsedText;
  static const wchar_t* const kComponentUsedText;
  static const wchar_t* const kComponentMissingText;
  static const wchar_t* const kFrameText;
  /// Refusals of the kinetic values; the first two take the field's name (`FieldName`).
  static const wchar_t* const kNotANumberText;
  static const wchar_t* const kNotFiniteText;
  static const wchar_t* const kNegativeMassText;
  static const wchar_t* const kInertiaText;

  /// The open sheet on "Définition", or a new one over the parent in the model context in
  /// force; null when its window cannot be made.
  static CPartDefineSheet* ShowModeless(QWidget* parent);
  /// The open sheet, or null.
  static CPartDefineSheet* Get();
  /// Closes the open sheet when it works in that context (the context is going).
  static void CloseFor(const ModelContext* context);

  /// The part to add (the sheet owns it until it is added) or to modify.
  void SetPart(CPart* part, bool modify);
  CPart* GetPart() const { return m_part; }
  bool IsModifying() const { return m_modify != 0; }

  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;
  bool OnCommand(int id) override;
  /// The CAD selection's component into the component field ("Définition" only).
  void OnSelectionChanged();
  /// The kinetic page became active: "Calculer" and the fields' state, the values computed
  /// under the automatic update.
  void UpdatePropertyPage();
  /// The component's mass properties into the kinetic fields; false when the CAD model
  /// cannot give them.
  bool ComputeMassProperties();
  /// The nine axis fields made a right-handed orthonormal frame; false (fields unchanged)
  /// when they cannot be.
  bool OrthonormaliseFrame();
  bool IsComponentInDocument() const;
  /// The message naming the field that did not read as a number at the last reading.
  std::wstring UnreadableMessage() const;
  /// The refusal of the kinetic values about to be written (a non-finite field, a negative
  /// mass, an inertia matrix that is not symmetric positive semi-definite), or empty.
  std::wstring CheckKineticValues() const;
  /// A refusal in a message box ("Torvik", error icon); the sheet stays open.
  void ShowRefusal(const std::wstring& text) const;

  CPartDefinePage& DefinePage() { return *m_definePage; }
  CPartPropertyPage& PropertyPage() { return *m_propertyPage; }

 protected:
  void OnAdd() override;
  void OnCancel() override;
  /// The part modified went with its mechanism: nothing is left to modify.
  void ForgetObject(CTvkObject* object) override;
  void OnHelp() override;

 private:
  /// What the two pages hold, as they read.
  struct Fields {
    std::wstring name, component;
    int automatic = 0, nameFromComponent = 0;
    std::array<double, 25> values{};
    bool operator==(const Fields&) const = default;
  };

  explicit CPartDefineSheet(QWidget* parent);
  ~CPartDefineSheet() override;
  bool ReadPages();
  Fields ReadFields() const;
  void FillPages();
  ICadAssembly* Assembly() const;

  ModelContext* m_context;
  int m_firstUse = 1;
  int m_modify = 0;
  int m_current = 0;
  CPart* m_part = nullptr;
  /// The fields as they read when the part to modify was shown: "Modifier" with the same
  /// fields changes nothing.
  Fields m_shown;
  std::unique_ptr<CPart> m_owned;
  LengthUnit m_unit;
  CPartDefinePage* m_definePage;
  CPartPropertyPage* m_propertyPage;
  QPushButton* m_addButton = nullptr;
};

}  // namespace torvik_10102006
