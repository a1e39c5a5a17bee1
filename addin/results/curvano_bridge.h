// The bridge to the curve manager Curvano: hands a curve data block to its window, or opens
// its unit settings. The windows are reached through an interface so that tests record the
// blocks instead of showing them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CCrbDataStruct;
class QWidget;

namespace torvik_10102006 {

/// What a modeless curve window tells its owner: 1025 opened (the window), 1024 a point while
/// synchronised (its index, 0 when the synchronisation ends), 1026 closed.
using CurveWindowNotify = std::function<void(int command, std::intptr_t value)>;

/// What the bridge asks of Curvano.
class ICurvanoWindows {
 public:
  virtual ~ICurvanoWindows() = default;
  /// Shows the block (mode 0 modal, 1 modeless) over the parent; the block is copied. A
  /// modeless window tells `notify` of its opening (the window as a `QWidget*`), its points
  /// while synchronised and its closing.
  virtual void ShowGraph(QWidget* parent, const CCrbDataStruct* data, int mode, int increment,
                         const CurveWindowNotify& notify) = 0;
  virtual void ConfigUnits() = 0;
};

/// Records the requests: each block shown (a copy), its parent and mode, the unit requests.
class RecordingCurvano : public ICurvanoWindows {
 public:
  struct Shown {
    QWidget* parent = nullptr;
    std::shared_ptr<CCrbDataStruct> data;
    int mode = 0;
    int increment = 0;
    CurveWindowNotify notify;  ///< what the window would tell (empty for a modal one)
  };
  void ShowGraph(QWidget* parent, const CCrbDataStruct* data, int mode, int increment,
                 const CurveWindowNotify& notify) override;
  void ConfigUnits() override { ++units; }

  std::vector<Shown> shown;
  int units = 0;
};

/// One request to Curvano: owns its block, deleted with the bridge.
class CCurvano {
 public:
  CCurvano();
  explicit CCurvano(CCrbDataStruct* data);
  virtual ~CCurvano();
  CCurvano(const CCurvano&) = delete;
  CCurvano& operator=(const CCurvano&) = delete;

  /// Shows the block in Curvano's window over the add-in's open dialog, else its tab
  /// (`COpenDialog`), with the current mechanism's display increment. A modeless window
  /// reports to the tab of the current context (1025, 1024, 1026), which keeps the mechanism
  /// at the window's point while "Synchronisation" is ticked. 1.
  int ShowGraph(int mode);
  /// Curvano's unit settings. 1.
  int ConfigUnits();

  /// Installs the windows (null: Curvano's own); returns the previous.
  static ICurvanoWindows* SetWindows(ICurvanoWindows* windows);

 private:
  CCrbDataStruct* m_pData = nullptr;
};

}  // namespace torvik_10102006
