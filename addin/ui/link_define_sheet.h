// The link definition sheet: a modeless wizard over the CAD window that chooses the link's
// kind, its name and its two parts, then the kind's data page; it edits the link in place,
// keeps a stored copy to restore on Cancel, and hands a new link to its collection on Finish.
#pragma once

#include "addin/ui/help_property_page.h"
#include "addin/ui/modeless_sheet.h"
#include "shared/geometry/tvkgeometry.h"

#include <QPixmap>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CLink;
class CLinkDataPage;
class CPart;
class CSymbolList;
class CTypeBarCtrl;
struct ModelContext;

/// The kind page (template 18117): one check button per kind, laid out in a grid.
class CLinkTypePage : public CHelpPropertyPage {
 public:
  enum : int { kTemplate = 18117, kIdBar = 1000 };
  /// A kind and its button (the button's identifier is also its tooltip's text).
  struct KindButton {
    int kind;
    int button;
    const wchar_t* tooltip;
  };

  explicit CLinkTypePage(int templateId = kTemplate);

  virtual int GetKindCount() const;
  virtual int GetBitmapId() const { return 17949; }
  virtual QSize GetButtonSize() const { return {65, 42}; }
  virtual const KindButton* GetKindTable() const;
  /// The page's bitmap (`GetBitmapId`) from the picture set: one cell of the button size per
  /// kind, in table order, the kind's drawing of the mechanism tree twice as large at its middle.
  QPixmap KindPictures() const;

  bool OnInitDialog() override;
  bool OnSetActive() override;

  /// Checks the button of the kind; nothing for a kind outside the table.
  void SelectKind(int kind);
  /// The checked button's kind, 9 when none.
  int GetSelectedKind() const;
  /// Enables or disables every button but the checked one.
  void EnableKinds(bool enable);
  CTypeBarCtrl* Bar() const { return m_bar; }
  /// Creates the kind buttons and lays them out, the page as large as their grid needs;
  /// once (the sheet asks before it sizes its pages).
  void BuildBar();

 private:

  CTypeBarCtrl* m_bar = nullptr;
  int m_pendingKind = -1;
  bool m_pendingEnable = true;
};

/// The parts page (template 17782): the name (1024), the two parts (list 1046), selected
/// in the CAD model too, and the advice button 1267, shown when the advice store has a page
/// on the kind chosen.
class CLinkPartPage : public CHelpPropertyPage {
 public:
  enum : int { kTemplate = 17782, kIdName = 1024, kIdParts = 1046, kIdAdvice = 1267 };
  explicit CLinkPartPage(int wizardButtons = 3);

  bool OnInitDialog() override;
  bool OnSetActive() override;

  void SetParts(CPart* part1, CPart* part2);
  CPart* GetPart(int which) const { return which == 0 ? m_part1 : m_part2; }
  /// A part that went (with its mechanism) is forgotten; its row stays until the sheet closes.
  void ForgetPart(const CTvkObject* part);
  std::wstring GetName() const;
  void SetName(const std::wstring& name);
  /// A part picked in the tree (the selection's last object): it takes the place of the
  /// selected rows, or is added while fewer than two parts are listed.
  void OnObjectsPicked(const std::vector<CTvkObject*>& selection);
  /// The advice on the kind chosen (button 1267); false when there is none.
  bool OnAdvice();

 private:
  void FillList();
  void OnRowsDeleted();
  std::wstring SelectedKindName() const;
  /// Selects the listed parts' components in the CAD model.
  void HighlightParts();

  CSymbolList* m_list = nullptr;
  CPart* m_part1 = nullptr;
  CPart* m_part2 = nullptr;
  int m_wizardButtons;
  ModelContext* m_context;  ///< the context in force when the page was made (its sheet's)
};

/// The sheet. One exists at a time (`GetOpen`); it is the add-in's open dialog while shown.
class CLinkDefineSheet : public CModelessSheet {
 public:
  /// The checks of the parts page.
  static const wchar_t* const kNameUsed;
  static const wchar_t* const kPartsMissing;

  /// The open sheet (its first page made active), else a new one shown over parent; null
  /// when it could not be shown.
  static CLinkDefineSheet* Open(bool backAndNext, QWidget* parent);
  static CLinkDefineSheet* GetOpen();

  /// The link to define: a new one (the sheet keeps it until Finish hands it to its
  /// collection or Cancel deletes it), or one of the mechanism modified in place.
  void SetLink(CLink* link, bool modify);
  CLink* GetLink() const { return m_link; }
  bool IsModifying() const { return m_modify; }

  CLinkTypePage& GetTypePage() { return *m_typePage; }
  CLinkPartPage& GetPartPage() { return *m_partPage; }
  CLinkDataPage* GetDataPage() const { return m_dataPage; }

  ~CLinkDefineSheet() override;

  bool OnCommand(int id) override;
  void DrawOverlay() override;
  void OnTreeCommand(std::uint32_t code, const std::vector<CTvkObject*>& selection) override;

 protected:
  void OnOptions() override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;
  void ForgetObject(CTvkObject* object) override;

 private:
  CLinkDefineSheet(bool backAndNext, QWidget* parent);
  /// Holds the link modified and the parts chosen, in place of what the sheet held.
  void HoldEdited();
  /// Next from the parts page: the checks, the kind, the data page made or kept.
  bool LeavePartsPage();
  /// Finish: the data page's checks, then everything into the link.
  bool Finish();
  /// Cancel: a new link deleted, a modified one read back from its copy.
  void CancelDefinition();
  void SetCancelText(const wchar_t* text);

  CLinkTypePage* m_typePage;
  CLinkPartPage* m_partPage;
  CLinkDataPage* m_dataPage = nullptr;
  CLink* m_link = nullptr;
  std::unique_ptr<CLink> m_ownedLink;  ///< a new link, until its collection takes it (never held)
  bool m_modify = false;
  bool m_firstTime = true;
  bool m_ended = false;
  int m_savedMode = 0;
  CTvkPoint3d m_savedPoint;
  CTvkMatrix3x3 m_savedOrientation;
  int m_savedSwap = 0;
  int m_savedInverted = 0;
  std::vector<std::uint8_t> m_backup;
  /// The link as "Terminer" writes it when nothing is changed on the pages (empty: as
  /// `m_backup`).
  std::vector<std::uint8_t> m_unchanged;
  bool m_kindChanged = false;  ///< the link modified was given another kind
  /// The link as the document stores it: its copy at the start of a modification.
  static std::vector<std::uint8_t> StoredBytes(CLink& link);
  /// What the pages hold, written into the link (its registration with its parts aside, and
  /// the parts' swap, which "Terminer" does once).
  void ApplyPages(CLink& link);
  /// The link read back from its stored bytes.
  void RestoreLink(const std::vector<std::uint8_t>& bytes);
  /// Keeps in `m_unchanged` what "Terminer" would write now, the link left as it was.
  void TakeUnchangedState();
  ModelContext* m_context;  ///< the context of the tab that opened the sheet

  friend class CLinkTypePage;
  friend class CLinkPartPage;
};

}  // namespace torvik_10102006
