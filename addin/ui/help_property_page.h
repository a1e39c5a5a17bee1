// The base of the add-in's property pages: helpers on its items, the help key passed to the
// sheet as its help command, and the overlay hooks of the link and load data pages.
#pragma once

#include <QWidget>

#include <string>

namespace torvik_10102006 {

/// A page of a `CModelessSheet` (or of any sheet that answers command 9). A derived page
/// builds its controls in its constructor, each named by its control identifier, and sets
/// `m_strHelpTopic`, the topic its sheet opens while the page is active.
class CHelpPropertyPage : public QWidget {
 public:
  /// The page of the template (its identifier is the page's object name).
  explicit CHelpPropertyPage(int templateId = 0, QWidget* parent = nullptr);
  ~CHelpPropertyPage() override;

  int GetTemplateId() const { return m_nTemplate; }
  /// Enables or disables the item when it exists.
  void EnableItem(int id, bool enable);
  /// Shows or hides the item when it exists.
  void ShowItem(int id, bool show);
  /// Makes an edit item read-only or editable; 1 when done, 0 without such an item.
  int SetItemReadOnly(int id, bool readOnly);
  /// The page's item of that identifier, or null.
  QWidget* Item(int id) const;

  /// The page's first initialisation (when its sheet shows it first); true.
  virtual bool OnInitDialog();
  /// The page became the active one of its sheet (the wizard pages show or hide the sheet's
  /// Options button here); true.
  virtual bool OnSetActive();
  /// The page is about to give way to another page of its sheet; false keeps it active.
  /// True in the base.
  virtual bool OnKillActive();
  /// The help key: command 9 to the sheet that holds the page; true.
  bool OnCommandHelp();

  /// Rebuilds the page's display list (the link data page's frame); nothing in the base.
  virtual void BuildOverlay();
  /// Draws the page's display list into the CAD view; nothing in the base.
  virtual void DrawOverlay();

  const std::wstring& GetHelpTopic() const { return m_strHelpTopic; }
  /// True when the page sets its sheet's width itself while active (the sheet then sizes
  /// the other pages without its width); false in the base.
  virtual bool SetsSheetWidth() const { return false; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

  /// The topic the sheet opens while this page is active; empty: none.
  std::wstring m_strHelpTopic;

 private:
  int m_nTemplate;
};

}  // namespace torvik_10102006
