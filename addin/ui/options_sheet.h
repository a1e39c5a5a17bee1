// "Options de Torvik": the modal sheet in which the user edits the add-in's global options:
// gear and thread defaults and the construction switches ("Liaisons"), the symbols' colours
// and size ("Symboles"), display, simulation, archiving and result thinning ("Divers"). The
// sheet edits the global record in place, keeps a copy to undo a cancel, previews the symbol
// size live on the current mechanism and saves to the settings store on OK and Apply.
#pragma once

#include "addin/cad/assembly.h"
#include "addin/model/options.h"

#include <QDialog>
#include <QWidget>

#include <array>

class CColourPickerXP;
class CDoubleEdit;
class CNumEdit;
class CNumSpinCtrl;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace torvik_10102006 {

class CMechanism;
class COptionsSheet;

/// "Liaisons" (17848).
class COptionsLinkPage : public QWidget {
 public:
  enum : int { kTemplate = 17848 };
  COptionsLinkPage(COptionsSheet& sheet, const LengthUnit& unit);

  void LoadFromOptions(const COptionsData& options);
  void ApplyToOptions(COptionsData& options) const;
  /// The data exchange: reading checks every number against its bounds (the edit's message,
  /// false, on the first out of bounds); writing fills the controls.
  bool UpdateData(bool save);
  void Initialise();
  bool IsInitialised() const { return m_initialised; }
  bool LastValidationSucceeded() const { return m_validated; }

 private:
  void OnHandClicked();

  COptionsSheet& m_sheet;
  LengthUnit m_unit;
  int m_createGears = 1, m_detectSliders = 1, m_detectPivots = 1, m_flexibleWire = 1;
  double m_pressureAngle = 0, m_helixAngle = 0, m_pitch = 0, m_wormHelixAngle = 0;
  int m_rightHelix = 1, m_rightThread = 1;
  bool m_validated = false;
  bool m_initialised = false;
  bool m_filling = false;
  QCheckBox *m_gears, *m_sliders, *m_pivots, *m_wire;
  CDoubleEdit *m_pressureEdit, *m_helixEdit, *m_pitchEdit, *m_wormEdit;
  QRadioButton *m_helixRight, *m_helixLeft, *m_threadRight, *m_threadLeft;
  QLabel* m_pitchLabel;
};

/// "Symboles" (17847): eleven colours and the symbol size, previewed live.
class COptionsSymbolPage : public QWidget {
 public:
  enum : int { kTemplate = 17847, kIdSize = 1159, kIdSpin = 1011 };
  COptionsSymbolPage(COptionsSheet& sheet, CMechanism* mechanism);

  void LoadFromOptions(const COptionsData& options);
  void ApplyToOptions(COptionsData& options) const;
  void UpdateData(bool save);
  void Initialise();
  bool IsInitialised() const { return m_initialised; }
  bool IsReady() const { return m_ready; }

 private:
  void OnSizeChanged();

  COptionsSheet& m_sheet;
  CMechanism* m_mechanism;
  std::array<std::uint32_t, 11> m_colours{};
  double m_size = 0;
  bool m_ready = false;
  bool m_initialised = false;
  bool m_filling = false;
  std::array<CColourPickerXP*, 11> m_pickers{};
  CNumEdit* m_sizeEdit;
  CNumSpinCtrl* m_sizeSpin;
};

/// "Divers" (17972): switches, and the thresholds of result thinning.
class COptionsMiscPage : public QWidget {
 public:
  enum : int { kTemplate = 17972, kIdEnableThinning = 1440 };
  COptionsMiscPage(COptionsSheet& sheet);

  void LoadFromOptions(const COptionsData& options);
  void ApplyToOptions(COptionsData& options) const;
  void UpdateData(bool save);
  void Initialise();
  bool IsInitialised() const { return m_initialised; }
  /// Takes the numbers still being typed, as leaving their fields does.
  void TakeTyped();

 private:
  void OnLimitChanged(int index);
  void OnIncrementChanged();
  void EnableThinning();

  COptionsSheet& m_sheet;
  std::array<int, 6> m_switches{};  ///< 1403, 1404, 1405, 1406, 1407, 1597
  int m_enableThinning = 0;
  std::array<int, 3> m_limits{};
  std::array<int, 3> m_increments{};
  bool m_initialised = false;
  bool m_filling = false;
  std::array<QCheckBox*, 6> m_checks{};
  QCheckBox* m_thinning;
  std::array<CNumEdit*, 6> m_edits{};
  std::array<CNumSpinCtrl*, 6> m_spins{};
  QLabel *m_limitLabel, *m_incrementLabel;
};

/// The sheet: tabs 12320, OK 1, "Annuler" 2, "Appliquer" 12321, "Aide" 9 and "Tout
/// &restaurer" 1196.
class COptionsSheet : public QDialog {
 public:
  enum : int { kIdOk = 1, kIdCancel = 2, kIdHelp = 9, kIdApply = 12321, kIdRestoreAll = 1196, kIdTabs = 12320 };
  /// "Tout restaurer": its left edge, and its right edge less the width of its text.
  static constexpr int kRestoreLeft = 15, kRestoreRightPast = 17;
  /// The right edge of "Tout restaurer": 17 plus the width of its text in the sheet's font.
  int RestoreAllRight() const;
  static const wchar_t* const kCaption;

  /// Over the current mechanism (may be null) in the document's length unit.
  COptionsSheet(CMechanism* mechanism, const LengthUnit& unit, QWidget* parent = nullptr);
  ~COptionsSheet() override;

  /// Runs the sheet: on OK the pages go into the global options, which are saved and give
  /// the mechanism's result increment; otherwise the options as they were at the last Apply.
  int DoModal();

  void OnApplyNow();
  void OnRestoreAll();
  void OnHelp();
  /// Marks the sheet changed (Apply enabled).
  void SetModified(bool modified);
  QTabWidget* Tabs() const { return m_tabs; }
  CMechanism* Mechanism() const { return m_mechanism; }

 protected:
  void done(int result) override;
  /// Keeps "Tout restaurer" beside "Annuler"'s top and height when that button moves.
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// F1 anywhere in the sheet opens the active page's topic, as "Aide" does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyPages();
  bool ValidateActivePage();
  void OnTabChanged(int index);
  void PlaceRestoreAll();

  CMechanism* m_mechanism;
  COptionsData m_copy;
  COptionsLinkPage* m_link;
  COptionsSymbolPage* m_symbol;
  COptionsMiscPage* m_misc;
  QTabWidget* m_tabs;
  QPushButton* m_apply;
  QPushButton* m_restore;
  QPushButton* m_cancel;
  int m_activeIndex = 0;
  bool m_switching = false;
};

}  // namespace torvik_10102006
