// The progress bar that draws its own bar (plain or as a colour gradient) and its own text:
// a set text, the position in seconds, or the percentage.
#pragma once

#include <QWidget>
#include <string>

/// A horizontal (or vertical) progress bar of double positions. Colours are 0x00BBGGRR
/// values; a value whose high byte is 0xFF stands for the system colour (highlight for the
/// bar, window for the background).
class CProgressCtrlEx : public QWidget {
  Q_OBJECT
 public:
  /// Marker of a system colour.
  static constexpr unsigned kSystemColour = 0xFF000000u;

  explicit CProgressCtrlEx(QWidget* parent = nullptr);
  ~CProgressCtrlEx() override;

  void SetRange(double lower, double upper);
  void GetRange(double& lower, double& upper) const;
  /// Stores x and asks for a redraw (with the next pass of events) when the filled width
  /// changed; returns the previous position.
  double SetPos(double x);
  double GetPos() const { return m_position; }
  unsigned SetBarColor(unsigned colour);
  unsigned SetBkColor(unsigned colour);
  unsigned GetBarColor() const { return m_barColour; }
  unsigned GetBkColor() const { return m_backColour; }
  void SetShowText(bool show);
  /// The step of the bar's native control (1 at creation); returns the previous step.
  int SetStep(int step);
  int GetStep() const { return m_step; }
  /// n not 0: shows the bar with range 0 to n, position 0.
  void StartProgress(double n);
  void ShowProgress(bool hide);
  /// The text becomes "%.2f %%" of the position (single precision) x 100 / upper bound.
  void SetPercentText();
  /// The text shown over the bar ("" when none is set).
  void SetText(const std::wstring& text);
  const std::wstring& GetText() const { return m_text; }
  /// True when a cancel was asked (the request is cleared), or when Escape was pressed in the
  /// bar's window since the last call (events reach the window through `PumpMessages`).
  bool IsCancelled();
  /// Handles the waiting events of the thread; false once the application is quitting.
  bool PumpMessages();
  /// The text drawn: the set text; else the position as "%.3lf s" in time mode; else the
  /// whole percentage "%d%%" (29 of 100 shows 29%). Empty for a vertical bar or hidden text.
  std::wstring DisplayText() const;
  /// Width (or height) of the filled part for a client extent in pixels.
  int FilledExtent(int extent) const;
  /// Number of gradient bands drawn for a client width, and the colour of band i.
  int GradientBandsDrawn(int width) const;
  unsigned GradientBandColour(int i) const;

  // Set directly by the calculation window.
  int m_cancel = 0;
  int m_timeMode = 0;
  int m_gradient = 0;
  bool m_vertical = false;
  unsigned m_gradientStart = 0x0000FF;
  unsigned m_gradientEnd = 0xFF0000;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  double Fraction() const;
  int GradientBands() const;
  QColor Colour(unsigned colour, bool bar) const;

  double m_position = 0, m_upper = 100, m_lower = 0;
  std::wstring m_text;
  int m_showText = 1;
  int m_step = 1;
  int m_lastWidth = -1;
  unsigned m_barColour = kSystemColour;
  unsigned m_backColour = kSystemColour;
  bool m_escape = false;
  bool m_quitting = false;
};
