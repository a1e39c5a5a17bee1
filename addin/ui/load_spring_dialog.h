// The spring drawing dialog: compression or traction, the helix's end, its diameters and
// turns, the tessellation quality, the colour and whether the helix is shown, the free length
// shown only. Lengths are the caller's, in the document's unit.
#pragma once

#include "addin/ui/help_dialog.h"

#include <cstdint>
#include <string>

class CDoubleEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace torvik_10102006 {

/// "Représentation des ressorts" (template 17928), modal.
class CDlgRessort : public CHelpDialog {
 public:
  enum : int {
    kTemplate = 17928,
    kIdBase = 1357,
    kIdEndGroup = 1358,
    kIdEndLabel = 1359,
    kIdEnd0 = 1360,
    kIdCompression = 1364,
    kIdTraction = 1365,
    kIdColour = 1366,
    kIdShow = 1367,
    kIdOuter = 1349,
    kIdWire = 1350,
    kIdFreeLength = 1351,
    kIdTurns = 1352,
    kIdCompressionPicture = 1355,
    kIdTractionPicture = 1356,
    kIdQuality = 1379,
    kIdSpin = 1010,
  };
  static constexpr int kMinimumQuality = 10, kMaximumQuality = 36;
  /// The name of the turns' field in messages.
  static const wchar_t* const kTurnsField;

  explicit CDlgRessort(QWidget* parent = nullptr);

  /// Every value before the dialog is shown: show 3-D, type (0 compression, 1 traction), end
  /// (with base for a compression spring, the end index for a traction spring), colour
  /// (COLORREF), free length, outer and wire diameters, turns, quality.
  void SetDrawing(int show, int type, int end, std::int32_t colour, double freeLength, double outer, double wire,
                  int turns, int quality);
  /// The values after OK.
  void GetDrawing(int& show, int& type, int& end, std::int32_t& colour, double& freeLength, double& outer,
                  double& wire, int& turns, int& quality) const;
  /// Shows the controls of a compression (0) or traction (1) spring.
  void SetSpringType(int type);
  void SetColour(std::int32_t colour);

  bool OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;

 private:
  /// The controls into the members.
  void ReadControls();
  /// The refusal of the typed turns when they are no whole number; empty when they are one.
  std::wstring CheckTurns() const;

  int m_show = 1;
  int m_type = 0;
  int m_endIndex = 0;
  int m_withBase = 0;
  std::int32_t m_colour = 12632256;
  double m_freeLength = 0.0;
  double m_outer = 0.0;
  double m_wire = 0.0;
  int m_turns = 0;
  int m_quality = 20;

  CDoubleEdit* m_outerEdit;
  CDoubleEdit* m_wireEdit;
  QLineEdit* m_turnsEdit;
  QLineEdit* m_freeLengthEdit;
  QLineEdit* m_qualityEdit;
  QSpinBox* m_spin;
  QCheckBox* m_base;
  QCheckBox* m_showBox;
  QCheckBox* m_compression;
  QCheckBox* m_traction;
  QRadioButton* m_ends[4];
  QPushButton* m_colourButton;
};

}  // namespace torvik_10102006
