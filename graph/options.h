// The graph window's options dialog (121) with its font family combo, and the about box (117).
#pragma once

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QString>

#include <array>

class CColourPickerXP;
class QLabel;

namespace rerero {

/// The font families of the display, sorted; draws the chosen face in its sample control.
class CHotFontCombo : public QComboBox {
 public:
  explicit CHotFontCombo(QWidget* parent = nullptr);
  /// Refills the list; selects the current face name when a family equals it.
  void FillFonts();
  void SetSample(QLabel* sample, const QString& text);
  QString m_faceName;

 private:
  void showSample();
  QString m_sampleText = QStringLiteral("Dummy");
  QLabel* m_sample = nullptr;
};

class CGraphOptionsDlg : public QDialog {
 public:
  explicit CGraphOptionsDlg(QWidget* parent = nullptr);
  /// Fills the controls from the members (run before the dialog shows).
  void OnInitDialog();
  /// Reads the controls back into the members.
  void OnOK();
  /// Bits: 1 show loads, 2 show link names, 4 show load names.
  void SetSwitches(int switches) { m_switches = switches; }
  int GetSwitches() const { return m_switches; }
  /// 0 button, 1 rectangle, 2 rounded rectangle, 3 ellipse.
  void SetShape(int shape) { m_shapeId = 1025 + std::clamp(shape, 0, 3); }
  int GetShape() const { return m_shapeId - 1025; }

  /// Background, parts, links, loads, selection.
  std::array<QColor, 5> m_colours;
  QString m_fontName = QStringLiteral("Arial");
  int m_fontSize = 10;
  bool m_truncate = false;

 private:
  std::array<CColourPickerXP*, 5> m_pickers{};
  CHotFontCombo* m_fonts;
  QComboBox* m_sizes;
  QLabel* m_sampleLabel;
  int m_switches = 7;
  int m_shapeId = 1025;
};

/// "A Propos...": names the library, "Rerero de Structure".
class CDlgAbout : public QDialog {
 public:
  explicit CDlgAbout(QWidget* parent = nullptr);
};

}  // namespace rerero
