// The tree's command dispatcher: the table of the commands that reach the tab (menus,
// toolbar, notices of the model, the curve and structure graph windows) and the table of
// the context-menu commands on the tree's first selected object, with the study commands.
#pragma once

#include "addin/services/commands.h"
#include "addin/services/model_context.h"
#include "addin/model/tvkobject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torvik_10102006 {

class CCaseStudy;
class CFMView;
class CGraphCallback;
class CTvkCollection;
class CTvkObject;

class CTreeDispatcher {
 public:
  /// Works on the tab's studies, tree and context. A context without a dialog service is
  /// given one that tells, in a message, which window this program does not show yet.
  explicit CTreeDispatcher(CFMView& view);
  ~CTreeDispatcher();
  CTreeDispatcher(const CTreeDispatcher&) = delete;
  CTreeDispatcher& operator=(const CTreeDispatcher&) = delete;

  /// Runs the tab's row for the command; its result (1 for rows without one, and for an
  /// unknown command, which does nothing).
  int HandleCommand(std::uint32_t id, std::intptr_t lParam);
  /// A context-menu command on the tree's first selected object: the study commands, the
  /// inter-study curves' commands, and any other through the current mechanism (a delete
  /// goes through the delete confirmation). A row that answers non-zero and changes what the
  /// document stores (studies, their configuration, linked documents and comments, the
  /// inter-study curves) has the CAD document refreshed (marked modified) and the tree
  /// rebuilt. Nothing without a selected object.
  /// TRUE when a row ran.
  BOOL OnCommand(std::uint32_t id);

  // ---- studies ----
  /// A new study (a copy of the source when one is given and not locked) appended and made
  /// current; false, with the source current again, when the copy failed.
  bool NewStudy(CCaseStudy* source);
  /// Asks before deleting a study: refused while it is locked, for the only study (message
  /// 2507) and for one not in the list (2512); on Yes the last study becomes current. True
  /// on Yes and on No.
  bool DeleteStudy(CCaseStudy* study);
  /// Makes the study current (not while it is locked).
  bool SelectStudy(CCaseStudy* study);
  /// A new study, made current, holding the parts (one per component), links and loads
  /// (one weight per component) of the studies given.
  bool MergeStudies(const std::vector<CCaseStudy*>& studies, bool removeDuplicates = true);

  /// Texts of the study commands.
  static const wchar_t* const kOnlyStudyText;
  static const wchar_t* const kConfirmStudyDeleteText;  ///< "%s": the study's name
  static const wchar_t* const kStudyNotFoundText;

 private:
  struct TabRow;
  struct ContextRow;
  static const TabRow kTabRows[];
  static const ContextRow kContextRows[];

  // The tab's rows.
  int CurveWindowLink(std::uint32_t id, std::intptr_t lParam);
  int ChooseEditor(std::uint32_t id, std::intptr_t lParam);
  int DeleteSelection(std::uint32_t id, std::intptr_t lParam);
  int StartProgram(std::uint32_t id, std::intptr_t lParam);
  int CreateInCollection(std::uint32_t id, std::intptr_t lParam);
  int CreateInSelectedNode(std::uint32_t id, std::intptr_t lParam);
  int VerifyWithoutInvalidating(std::uint32_t id, std::intptr_t lParam);
  int VerifyInvalidating(std::uint32_t id, std::intptr_t lParam);
  int Gravity(std::uint32_t id, std::intptr_t lParam);
  int RebuildTree(std::uint32_t id, std::intptr_t lParam);
  int RemoveObjectItems(std::uint32_t id, std::intptr_t lParam);
  int RefreshObjectItem(std::uint32_t id, std::intptr_t lParam);
  int SetObjectItemActive(std::uint32_t id, std::intptr_t lParam);
  int FollowMechanism(std::uint32_t id, std::intptr_t lParam);
  int SelectObjectAlone(std::uint32_t id, std::intptr_t lParam);
  int InsertObjectItem(std::uint32_t id, std::intptr_t lParam);
  int GraphObjectCommand(std::uint32_t id, std::intptr_t lParam);
  int GraphClearSelection(std::uint32_t id, std::intptr_t lParam);
  int GraphClosed(std::uint32_t id, std::intptr_t lParam);
  int GraphOpen(std::uint32_t id, std::intptr_t lParam);
  int ShowStructureGraph(std::uint32_t id, std::intptr_t lParam);
  int Calculate(std::uint32_t id, std::intptr_t lParam);
  int CalculationClosed(std::uint32_t id, std::intptr_t lParam);
  int MechanismCommand(std::uint32_t id, std::intptr_t lParam);
  int ConsultCurveFile(std::uint32_t id, std::intptr_t lParam);
  int SelectionResults(std::uint32_t id, std::intptr_t lParam);
  int TabCommand(std::uint32_t id, std::intptr_t lParam);
  int ResultWindow(std::uint32_t id, std::intptr_t lParam);

  // The context-menu rows, on the selected object.
  BOOL DuplicateStudy(CTvkObject* object);
  BOOL DeleteStudyObject(CTvkObject* object);
  BOOL SelectStudyObject(CTvkObject* object);
  BOOL CreateStudy(CTvkObject* object);
  BOOL EditPassword(CTvkObject* object);
  BOOL StudyConfiguration(CTvkObject* object);
  BOOL LinkedDocuments(CTvkObject* object);
  BOOL EditComment(CTvkObject* object);
  BOOL Merge(CTvkObject* object);
  BOOL SuperCurveCollectionCommand(CTvkObject* object);
  BOOL SuperCurveCommand(CTvkObject* object);
  BOOL MechanismCommand(CTvkObject* object);
  BOOL StructureGraphWindow(CTvkObject* object);

  /// The object of the graph window's code: n mod 4 the collection (0 parts, 1 links, 2 or 3
  /// loads), n / 4 - 1 its position; null when out of range.
  CTvkObject* GraphObject(std::intptr_t code) const;
  int IndexOf(const CCaseStudy* study) const;
  void Activate(int index);
  int Ask(const std::wstring& text, std::uint32_t buttons) const;
  /// A dialog that edits a text on the object (in, and back on OK); true on OK.
  bool EditText(const wchar_t* dialog, CTvkObject* object, std::wstring& text) const;

  CFMView& m_view;
  std::unique_ptr<CGraphCallback> m_graphCallback;
  std::uint32_t m_command = 0;  ///< the context-menu command in progress
};

}  // namespace torvik_10102006
