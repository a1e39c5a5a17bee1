// The pages of the simulation player that edit its settings: the parts moved, tested for
// collisions and the reference part ("Sélection"), speed, increment, direction and frames
// ("Mouvement"), the trajectories and their display options ("Trajectoires"), and the
// collision report ("Message").
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class CColorEdit;
class CNumEdit;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QTableWidget;
class QTableWidgetItem;

namespace torvik_10102006 {

class CMechanism;
struct ModelContext;
class CSimulationDlg;
class CTvkObject;

/// The base of the player's pages: a child dialog of the player whose Cancel (Escape) is
/// the player's.
class CSimPage : public QDialog {
 public:
  /// Made in the player's context, which the page's handlers run in.
  CSimPage(int templateId, CSimulationDlg* player, QWidget* parent);

 protected:
  void reject() override;
  /// The player's context, in force when the page was made.
  ModelContext& Context() const { return *m_pContext; }
  CSimulationDlg* m_pPlayer;

 private:
  ModelContext* m_pContext;
};

/// "Sélection" (17901): one row per live part of the mechanism with its "Mvt" (moved) and
/// "Col." (tested for collisions) boxes; the reference part's name in 1075.
class CSimSelDlg : public CSimPage {
 public:
  enum : int { kTemplate = 17901, kIdList = 1046, kIdReference = 1075 };
  enum Column : int { kColumnName = 0, kColumnMoved = 1, kColumnCollision = 2 };

  CSimSelDlg(CSimulationDlg* player, CMechanism* mechanism, QWidget* parent = nullptr);

  std::vector<std::int32_t> GetMovedParts() const { return m_moved; }
  std::vector<std::int32_t> GetCollisionParts() const { return m_collision; }
  std::wstring GetReferencePartName() const;
  /// When the reference edit had the focus last: the last part selected in the tree
  /// becomes the reference part.
  void TakeTreeSelection(const std::vector<CTvkObject*>& selection);
  /// A click on a cell (after a check box clicked has toggled): the name highlights that
  /// part in the CAD window; a box rebuilds both lists and tells the player.
  void OnListClick(int row, int column);
  /// Whether the reference edit had the focus last (else the list).
  bool ReferenceHadFocus() const { return m_referenceFocus; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Rebuild();
  /// The row's part alone highlighted in the CAD document, through the tree.
  void Highlight(int row);

  CMechanism* m_pMechanism;
  QTableWidget* m_list = nullptr;
  CColorEdit* m_reference = nullptr;
  std::vector<std::int32_t> m_moved;
  std::vector<std::int32_t> m_collision;
  bool m_referenceFocus = true;
  bool m_filling = false;
};

/// "Mouvement" (17900): speed slider 1304 (0 to 1000), increment 1309 with its spin 1229,
/// "Sens inverse" 1307, frames shown while playing "Pièces" 1313 and "Liaisons" 1314.
class CSimMvtDlg : public CSimPage {
 public:
  enum : int {
    kTemplate = 17900,
    kIdSpeed = 1304,
    kIdIncrement = 1309,
    kIdSpin = 1229,
    kIdReverse = 1307,
    kIdParts = 1313,
    kIdLinks = 1314,
  };

  explicit CSimMvtDlg(CSimulationDlg* player, QWidget* parent = nullptr);

  void SetIncrementText(int increment);
  void SetSpeedPos(int speed);
  /// The upper bound of the increment (the last position index; at least 1).
  void SetMaxIncrement(int last);
  int GetMaxIncrement() const { return m_maxIncrement; }
  void SetReverseCheck(int reverse);
  /// The two frame checks; setting them applies them.
  void SetFrameChecks(int parts, int links);
  void GetFrameChecks(int& parts, int& links) const;
  /// The spin moved by delta steps: the increment stays within 1 and the bound.
  void OnSpinDelta(int delta);

 private:
  void ApplyIncrement(long long increment);
  void ApplyFrames();

  QSlider* m_speed = nullptr;
  CNumEdit* m_increment = nullptr;
  QCheckBox* m_reverse = nullptr;
  QCheckBox* m_parts = nullptr;
  QCheckBox* m_links = nullptr;
  int m_maxIncrement = 1;
  bool m_setting = false;
};

/// "Trajectoires" (17966): one checked row per active trajectory (checked when visible)
/// and the four display options 1396 "Affichage dynamique", 1397 "Isolés", 1398 "Seuls" and
/// 1399 "Affichage champs"; "Isolés" and "Seuls" are enabled only with "Affichage champs".
class CSimTrajDlg : public CSimPage {
 public:
  enum : int {
    kTemplate = 17966,
    kIdList = 1512,
    kIdDynamic = 1396,
    kIdUnit = 1397,
    kIdOnly = 1398,
    kIdFields = 1399,
  };

  CSimTrajDlg(CSimulationDlg* player, CMechanism* mechanism, QWidget* parent = nullptr);

  /// The four options from the display options.
  void LoadOptions();
  /// The trajectory of a row; null when it has gone.
  CTvkObject* RowTrajectory(int row) const;

 private:
  void OnOption(int id, bool checked);
  void OnRowChanged(QTableWidgetItem* item);

  QTableWidget* m_list = nullptr;
  QCheckBox* m_dynamic = nullptr;
  QCheckBox* m_unit = nullptr;
  QCheckBox* m_only = nullptr;
  QCheckBox* m_fields = nullptr;
  std::vector<std::uint64_t> m_serials;  ///< per row, the trajectory's serial
  std::vector<CTvkObject*> m_objects;
  bool m_filling = false;
};

/// "Message" (17903): the collision report in 1070 and "Ok", which gives the player back.
class CSimMsgDlg : public CSimPage {
 public:
  enum : int { kTemplate = 17903, kIdText = 1070, kIdOk = 1 };

  explicit CSimMsgDlg(CSimulationDlg* player, QWidget* parent = nullptr);
  void SetText(const std::wstring& text);
  std::wstring GetText() const;

 protected:
  void accept() override;

 private:
  QPlainTextEdit* m_text = nullptr;
};

}  // namespace torvik_10102006
