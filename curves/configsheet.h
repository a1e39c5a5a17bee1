// The options sheet of the curve manager ("Générales", "Attributs", "Unités I", "Unités II"),
// its pages, the unit dialog of one curve and the combo box of line-style and marker pictures.
#pragma once

#include "curves/configstruct.h"

#include <QComboBox>
#include <QDialog>
#include <QWidget>

#include <string>
#include <vector>

class CColourPickerXP;
class CNumEdit;
class CNumSpinCtrl;
class CUnitTranslator;
class QCheckBox;
class QListWidget;
class QRadioButton;
class QTabWidget;

/// A fixed list whose items are pictures: the four line styles or the eight marker shapes;
/// the item index is the option's value.
class CBitmapCombo : public QComboBox {
 public:
  enum class Kind { LineStyles, Markers };
  explicit CBitmapCombo(QWidget* parent = nullptr);
  void SetBitmaps(Kind kind);
  /// Selects the value (no selection outside the items).
  void SetValue(int value);
  /// The selected index; fallback when nothing is selected.
  int Value(int fallback) const;
};

/// A numeric edit with its spin, both found by identifier.
struct SpinField {
  CNumEdit* edit = nullptr;
  CNumSpinCtrl* spin = nullptr;
};

class CPageGeneral : public QWidget {
 public:
  explicit CPageGeneral(QWidget* parent = nullptr);
  void SetConfig(const CConfigStruct& record);
  void GetConfig(CConfigStruct& record) const;

 private:
  void UpdateLabels();
  SpinField m_list, m_screen, m_printer;
  QCheckBox *m_yOnly, *m_showMinmax, *m_printMinmax;
  QRadioButton *m_extended, *m_current;
};

class CPageColours : public QWidget {
 public:
  explicit CPageColours(QWidget* parent = nullptr);
  void SetConfig(const CConfigStruct& record);
  void GetConfig(CConfigStruct& record) const;

 private:
  CColourPickerXP *m_grid, *m_axis, *m_minmax, *m_curve, *m_markerOff, *m_markerOn;
  CBitmapCombo *m_gridStyle, *m_axisStyle, *m_minmaxStyle, *m_curveStyle, *m_shape;
  SpinField m_size;
  CConfigStruct m_shown;
};

/// A page of unit lists, one per quantity: identifier, quantity name, option index.
class CUnitsPage : public QWidget {
 public:
  struct Entry {
    int id;
    const char* label;
    const wchar_t* quantity;
    int option;
    const char* group = nullptr;  ///< the frame the list stands in ("Linéaires"...), or none
  };
  CUnitsPage(const std::vector<Entry>& entries, QWidget* parent);
  void SetCatalogue(const CUnitTranslator* catalogue);
  /// Copies the page's units; a page already shown selects them in its lists.
  void SetConfig(const CConfigStruct& record);
  /// The page's own copy: as last set, or as confirmed by OnOK.
  void GetConfig(CConfigStruct& record) const;
  /// The sheet was confirmed: a page that was shown keeps its lists' selected full names;
  /// a page never shown keeps the units of its last SetConfig.
  void OnOK();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Select();
  bool m_shown = false;
  std::vector<Entry> m_entries;
  std::vector<QComboBox*> m_lists;
  const CUnitTranslator* m_catalogue = nullptr;
  CConfigStruct m_units;
};

/// "Unités I": lengths, speeds, accelerations, force and torque.
class CPageUnits : public CUnitsPage {
 public:
  explicit CPageUnits(QWidget* parent = nullptr);
};

/// "Unités II": time, stiffness, damping, energy and power.
class CPageUnit2 : public CUnitsPage {
 public:
  explicit CPageUnit2(QWidget* parent = nullptr);
};

/// The options sheet. It edits its own copy of the record: the caller's record changes only
/// through GetConfig after OK, so Cancel after an import leaves it as it was.
class CConfigSheet : public QDialog {
 public:
  explicit CConfigSheet(const QString& caption, QWidget* parent = nullptr);
  /// Takes a copy of the record and shows it; a catalogue goes to the two unit pages.
  void SetConfig(const CConfigStruct& record, const CUnitTranslator* catalogue);
  /// The pages' values written into the record.
  void GetConfig(CConfigStruct& record) const;
  /// OK: the unit pages keep their selections, then the sheet closes accepted.
  void accept() override;
  /// Reads a ".cfg" file chosen by the user into the sheet's record and its pages.
  void ImportConfig();
  /// Writes the sheet's record (as opened or imported, not the pages' edits) to a ".cfg" file.
  void ExportConfig();
  /// The sheet's record.
  const CConfigStruct& Record() const { return m_record; }
  CPageGeneral* General() const { return m_general; }
  CPageColours* Colours() const { return m_colours; }
  CPageUnits* Units() const { return m_units; }
  CPageUnit2* Units2() const { return m_units2; }

 private:
  void PushToPages();
  CConfigStruct m_record;
  QTabWidget* m_tabs;
  CPageGeneral* m_general;
  CPageColours* m_colours;
  CPageUnits* m_units;
  CPageUnit2* m_units2;
};

/// "Définition des unités": the abscissa and ordinate units of one curve.
class CDlgUnits : public QDialog {
 public:
  explicit CDlgUnits(QWidget* parent = nullptr);
  /// True when the catalogue knows at least one of the units; fills the lists.
  bool SetUnits(const CUnitTranslator* catalogue, const std::wstring& xUnit, const std::wstring& yUnit);
  /// The units chosen (short names); an axis without selection keeps its unit.
  void GetUnits(std::wstring& xUnit, std::wstring& yUnit) const;
  QListWidget* XList() const { return m_xList; }
  QListWidget* YList() const { return m_yList; }

 private:
  std::wstring Chosen(const QListWidget* list, const std::wstring& unit) const;
  const CUnitTranslator* m_catalogue = nullptr;
  std::wstring m_xUnit, m_yUnit;
  QListWidget *m_xList, *m_yList;
};

namespace curvano {
/// The help of the options sheet and of the curve window, in Curvano's help file.
void OpenHelp(const wchar_t* topic);
}  // namespace curvano
