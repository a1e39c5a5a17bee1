// The base of the define sheets (part, link, load): a sheet of property pages that lives
// modeless or modal, as tabs or as a wizard, with its own Add, Cancel and Help buttons (tabs)
// or a hidden Options button that the pages show (wizard), and that deletes itself when its
// modeless window is gone.
#pragma once

#include "addin/services/open_dialog.h"
#include "addin/ui/window_guard.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace torvik_10102006 {

class CHelpPropertyPage;
class CTvkObject;

/// A sheet of `CHelpPropertyPage`s. Build it, add the pages, choose the wizard mode, then
/// either `Create` it modeless (it registers as the add-in's open dialog and deletes itself
/// when its window closes) or run it with `DoModal` on the caller's stack.
///
/// Tab sheet: the pages sit in a tab control (12320); the window is 40 pixels higher than
/// the pages need and holds, from right to left, Help "Aide" (32862), Cancel "Annuler"
/// (32866) and Add "Ajouter" (32860), each 69 x 24, the first at (W - 77, H - 32) of the
/// client area (W x H), each 80 pixels left of the previous.
/// Wizard: the pages follow each other with Back (12323), Next (12324), Finish (12325) and
/// Cancel (2); the Options button (32875) has Cancel's height and size, its left edge at the
/// pages' left, and stays hidden until a page calls `ShowControl(true)`.
///
/// Every button sends its identifier to `OnCommand`; a derived sheet overrides `OnAdd`,
/// `OnHelp`, `OnOptions` (and calls the base `OnAdd` once its add succeeded).
class CModelessSheet : public QDialog {
 public:
  enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdHelp = 9,
    kIdAdd = 32860,
    kIdHelpButton = 32862,
    kIdCancelButton = 32866,
    kIdOptions = 32875,
    kIdTabControl = 12320,
    kIdWizardBack = 12323,
    kIdWizardNext = 12324,
    kIdWizardFinish = 12325,
  };
  /// Button texts.
  static const wchar_t* const kAddText;
  static const wchar_t* const kCancelText;
  static const wchar_t* const kHelpText;
  static const wchar_t* const kOptionsText;
  /// The own buttons' size, offsets and spacing (pixels).
  static constexpr int kButtonWidth = 69, kButtonHeight = 24, kButtonRight = 8, kButtonBottom = 8,
                       kButtonStep = 80, kExtraHeight = 40;

  /// A sheet with that caption whose first shown page is `selectPage`.
  explicit CModelessSheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
  ~CModelessSheet() override;

  /// Adds a page (the sheet takes it); a wizard already shown takes it last.
  void AddPage(CHelpPropertyPage* page, const QString& title = QString());
  /// Takes a wizard's page out (the caller gets it back); false when the sheet lacks it.
  bool RemovePage(CHelpPropertyPage* page);
  /// The same for a sheet that is going away: no other page is made active, so none reads
  /// the model objects that may already be gone with the sheet's document.
  bool RemovePageOnClosing(CHelpPropertyPage* page);
  /// The wizard buttons of the active page (back 1, next 2, finish 4, as a wizard's page
  /// asks on its activation); the default follows the page's place.
  void SetWizardButtons(int flags);
  /// Makes the sheet a wizard; before `Create` or `DoModal`.
  void SetWizardMode();
  bool IsWizard() const { return m_wizard; }
  bool IsModeless() const { return m_modeless; }

  /// Shows the sheet modeless and registers it as the open dialog; it deletes itself when
  /// its window closes. True when shown.
  bool Create();
  /// Runs the sheet modal: 1 (OK), 2 (Cancel) or 12325 (wizard Finish).
  int DoModal();

  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CHelpPropertyPage* GetPage(int index) const;
  CHelpPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  /// Makes that page the active one, once the page active before lets go
  /// (`CHelpPropertyPage::OnKillActive`); false when it does not or there is no such page.
  bool SetActivePage(int index);

  /// Shows or hides the Options button; its previous visibility (0 when hidden or missing).
  int ShowControl(bool show);
  /// Gives the sheet that outer width: the pages' place, the divider and the buttons follow
  /// (the buttons stay at the right edge); the active page fills its place.
  void SetSheetWidth(int width);

  /// A command of the sheet's buttons (or a page's help key as 9); true when handled.
  virtual bool OnCommand(int id);
  /// Draws the sheet's overlay into the CAD view (a define sheet passes it to its active data
  /// page); nothing in the base.
  virtual void DrawOverlay();
  /// A command of the mechanism tree to the open sheet (32858: its selection changed, the
  /// objects in picking order); nothing in the base.
  virtual void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection);

 protected:
  /// The sheet's set-up once its pages are in: places the pages and the buttons. A derived
  /// sheet calls the base first.
  virtual bool OnInitDialog();
  /// Add: closes the window. A derived sheet adds first and calls this when the add succeeded.
  virtual void OnAdd();
  /// Help: opens the active page's topic when it has one.
  virtual void OnHelp();
  /// Options: nothing in the base.
  virtual void OnOptions();
  /// Cancel: modeless, closes the window; modal, ends with 2.
  virtual void OnCancel();
  /// OK: modal, ends with 1; modeless, nothing.
  virtual void OnOK();
  /// Finish: modeless, closes the window; modal, ends with 12325.
  virtual void OnWizardFinish();

  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  /// Holds the objects the sheet edits or shows, in place of those it held: while the sheet
  /// is open the model deletes none of them (`CObjectGuard`); null entries are skipped.
  void HoldObjects(const std::vector<CTvkObject*>& objects);
  /// A held object was destroyed all the same (its mechanism or document went): the sheet
  /// drops its pointers to it here, touching nothing else, and then closes by itself with a
  /// message once the model is whole again. Nothing in the base.
  virtual void ForgetObject(CTvkObject* object);
  /// True once a held object went: the sheet only waits for its close, reaching nothing of
  /// the model (its overlay, the tree's and the CAD program's notices are ignored).
  bool HeldObjectGone() const { return m_guard.Gone(); }

 private:
  void Initialise();
  QPushButton* MakeButton(int id, const QString& text);
  void PlaceTabSheet(const QSize& pages);
  void PlaceWizard(const QSize& pages);
  /// Places the pages' stack, the divider and the buttons for pages of that size.
  void LayoutWizard(const QSize& pages);
  void UpdateWizardButtons();
  QSize PageSize() const;

  std::vector<CHelpPropertyPage*> m_pages;
  std::vector<QString> m_titles;
  int m_firstPage;
  bool m_wizard = false;
  bool m_modeless = false;
  bool m_initialised = false;
  std::vector<bool> m_pageInitialised;
  int m_wizardFlags = -1;
  QTabWidget* m_tabs = nullptr;
  QStackedWidget* m_stack = nullptr;
  CHelpPropertyPage* m_activePage = nullptr;  ///< the page activated last
  QPushButton* m_options = nullptr;
  COpenDialogRegistration m_registration;
  CWindowGuard m_guard;
};

}  // namespace torvik_10102006
