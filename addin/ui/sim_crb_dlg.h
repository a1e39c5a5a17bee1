// The "Courbes" page of the simulation player: the study's result curves, each ticked row
// showing its chart, whose cursor follows the positions the player shows and whose point
// clicks move the player.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class CUnitTranslator;
class QTreeWidget;
class QTreeWidgetItem;

namespace torvik_10102006 {

class CChartDlg;
class CCurve;
class CMechanism;
struct ModelContext;

/// What the page needs of the player that shows it.
class ISimulationPosition {
 public:
  virtual ~ISimulationPosition() = default;
  /// The position shown.
  virtual int CurrentPosition() const = 0;
  /// The last position that can be shown.
  virtual int LastPosition() const = 0;
  /// Shows a position, as the player's step buttons do.
  virtual void GoToPosition(int position) = 0;
};

class CSimCrbDlg : public QWidget {
 public:
  enum : int {
    kTemplate = 17967,
    kIdList = 1511,  ///< the curves, one checkable row each
  };

  /// Lists, in the context in force (the player's, which its handlers run in), the curves of
  /// the mechanism that are active and available for its results'
  /// study kind, each with its chart window, hidden and not built yet.
  CSimCrbDlg(CMechanism* mechanism, ISimulationPosition& player, QWidget* parent = nullptr);
  ~CSimCrbDlg() override;

  /// Called by the player after each position shown: every chart's cursor goes to that
  /// point, the shown ones redrawn.
  void OnPositionShown(int position);

  /// Ticking a row shows its chart (built at its first showing while the results are valid),
  /// unticking hides it.
  void SetRowChecked(int row, bool checked);
  int GetRowCount() const;
  bool IsRowChecked(int row) const;
  /// The chart window of a row (it exists from the start, hidden); null out of range.
  CChartDlg* GetChart(int row) const;
  QTreeWidget* GetList() const { return m_list; }

 private:
  void OnItemChanged(QTreeWidgetItem* item);
  void OnChartClosed(CChartDlg* chart);
  void OnChartPoint(int point);

  ModelContext* m_pContext;  ///< the player's context, in force when the page was made
  CMechanism* m_pMechanism;
  ISimulationPosition& m_player;
  int m_lastRecord = 0;  ///< the record the player showed last (from 0); its position at first
  QTreeWidget* m_list;
  std::unique_ptr<CUnitTranslator> m_translator;
  std::vector<CCurve*> m_curves;
  std::vector<std::unique_ptr<CChartDlg>> m_charts;
  bool m_updating = false;
};

}  // namespace torvik_10102006
