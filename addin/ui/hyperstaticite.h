// The hyperstatism assistant: the degree of the current mechanism, its links to tick with
// a pivot's equivalence, and one page per solution of the solver's reduction search.
#pragma once

#include "addin/bridge/hyperstatism.h"
#include "addin/services/open_dialog.h"
#include "addin/ui/help_dialog.h"

#include <QDialog>

#include <memory>
#include <string>

class CNumEdit;
class CNumSpinCtrl;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;

/// Dialog 17922: the text of one solution in its multi-line edit (1077).
class CHyperpage : public QDialog {
 public:
  enum Control : int { kText = 1077 };
  explicit CHyperpage(const std::wstring& text, QWidget* parent = nullptr);
  /// The page's text, lines joined with CR LF.
  const std::wstring& GetText() const { return m_text; }

 private:
  std::wstring m_text;
};

namespace torvik_10102006 {

class CListCtrlEx;
struct ModelContext;

/// Dialog 17921, "Assistant à la réduction des hyperstaticités", modal. Controls carry their
/// identifiers as object names. It changes nothing in the mechanism. While it lives it is
/// the add-in's open dialog.
class CHyperstaticite : public CHelpDialog {
 public:
  enum Control : int {
    kFinish = 1, kHelp = 9, kSpin = 1010, kExpand = 1317, kCollapsedMarker = 1298, kCollapse = 1299,
    kTabs = 1329, kAnalyse = 1330, kDegree = 1332, kPicture = 1334, kMaximum = 1335, kList = 1336,
  };
  static constexpr const wchar_t* kCaption = L"Assistant à la réduction des hyperstaticités";
  static constexpr const wchar_t* kHelpTopic = L"hlp_reduction_hyperstaticite";
  static constexpr const wchar_t* kHelpFile = L"Vorta.hlp";

  /// A new dialog on the current mechanism over the parent, not shown yet; null when the
  /// mechanism is isostatic or cannot be analysed (the user is told), or while another dialog
  /// of the add-in is open.
  static std::unique_ptr<CHyperstaticite> Create(QWidget* parent);
  /// The assistant modal over the parent (the add-in's modal runner runs it) until it is
  /// closed; false when none opened (`Create`'s refusals).
  static bool ShowModal(QWidget* parent);

  explicit CHyperstaticite(QWidget* parent = nullptr);
  ~CHyperstaticite() override;

  /// Asks the solver for the degree and fills the list; false when the dialog must close
  /// (degree 0 or a failure).
  bool Initialise();
  /// "Analyser": the search, then a page per solution.
  void Analyse();
  bool OnCommand(int id) override;

  /// Ticks or unticks a listed link (as its check box does).
  void SetTicked(int row, bool ticked);
  /// A click in the second column of a row: a pivot's equivalence toggles.
  void ClickEquivalence(int row);

  bool IsExpanded() const { return m_bExpanded; }
  void Expand(bool expand);
  int GetPageCount() const;
  CHyperpage* GetPage(int index) const;
  const CHyperstatismSearch& Search() const { return m_search; }

 private:
  void FillList();
  void RemovePages();
  /// The tabs in place of the picture, or the picture.
  void ShowTabs(bool show);
  void OnListChanged();
  /// The width "Equivalences" needs for its title and its widest text.
  int EquivalenceColumnWidth() const;

  CHyperstatismSearch m_search;
  ModelContext* m_pContext;
  COpenDialogRegistration m_registration;
  bool m_bExpanded = true;
  bool m_bFilling = false;
  QLabel* m_degree = nullptr;
  CNumEdit* m_maximum = nullptr;
  CNumSpinCtrl* m_spin = nullptr;
  CListCtrlEx* m_list = nullptr;
  QTabWidget* m_tabs = nullptr;
  QLabel* m_picture = nullptr;
  QWidget* m_lower = nullptr;
  QPushButton* m_expand = nullptr;
  QPushButton* m_collapse = nullptr;
};

}  // namespace torvik_10102006
