// The mechanism of one study: its six collections, the state of its results, the change
// notification every edit ends in and its verification against the CAD assembly.
#pragma once

#include "addin/model/calculation_bridge.h"
#include "addin/services/displaylist.h"
#include "addin/model/collections.h"
#include "addin/model/tvkobject.h"
#include "numeric_controls/error_item.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CTvkVorta;
class CGLScene;

class CTvkTable;

namespace torvik_10102006 {

class CLink;
class CPart;
class IExportRecords;
class IExportedCurve;
class IStudyFolders;

/// A message collected while a study is read or computed: Kinomat's error-list entry
/// (message, kind 1 error or 0 warning, code), shared so that the error-list window shows
/// the mechanism's own items.
using CErrorItem = ::CErrorItem;

/// What the open dialog draws over the model on each repaint: its overlay is built after
/// the scene's shapes and drawn after the mechanism's symbols.
class IDialogOverlay {
 public:
  virtual ~IDialogOverlay() = default;
  virtual void BuildOverlay() {}
  virtual void DrawOverlay() {}
};

class CMechanism : public CTvkObject {
  DECLARE_SERIAL(CMechanism)

 public:
  /// The schema of the mechanism body written now.
  static constexpr int kArchiveSchema = 47;
  /// Below this the model's diagonal counts as no box.
  static constexpr double kTinyDiagonal = 1e-6;
  /// The diagonal assumed when the assembly gives no usable box, metres.
  static constexpr double kDefaultDiagonal = 0.5;

  /// Collections built, results invalid, change counter 1, colour and symbol size from the
  /// options, model diagonal from the active assembly's bounding box.
  CMechanism();
  ~CMechanism() override;

  /// How the last read of a stored mechanism ended.
  enum LoadFailure : int { kLoadOk = 0, kLoadNewerVersion = 1, kLoadDamaged = 2 };

  /// The stored mechanism: object header, body (document stamp, -47, change counter,
  /// symbol size, extended-data flag, study folder identifier, display orders, twelve
  /// expansion flags), then parts, links, loads, trajectories and curves. Reading gates
  /// each item on the version read; any error while reading (a newer version included)
  /// empties the mechanism and is kept as its load failure, never thrown on.
  void Serialize(CArchive& ar) override;
  /// Base data, result state, counters and display settings, then the five collections;
  /// when all were copied the other study's four files are copied into this mechanism's
  /// own study folder (a sibling of the other's). TRUE when every collection was copied.
  BOOL CopyFrom(const CTvkObject& other) override;
  int GetLoadFailure() const { return m_nLoadFailure; }
  const std::string& GetLoadFailureText() const { return m_loadFailureText; }
  /// The extended-data flag read with the body (1 for every mechanism written now).
  BOOL HasExtendedData() const { return m_nExtendedData != 0; }
  /// Set once the body was written or read with its extended data.
  BOOL IsLoaded() const { return m_nLoaded != 0; }
  /// The study owning this mechanism (null for a lone mechanism).
  CTvkObject* GetOwnerStudy() const { return m_pOwnerStudy; }
  void SetOwnerStudy(CTvkObject* study) { m_pOwnerStudy = study; }
  /// The study folder (the document's folder, "/", the identifier; the temporary folder
  /// for a document never saved) and the base name of the study files (the document's
  /// title without extension). FALSE without a document.
  BOOL GetStudyFolder(std::wstring& folder, std::wstring& baseName) const;
  /// The files of the study for the archive: its ".vsc", ".tsc", ".ini" and, with results,
  /// ".trs" files that exist, then the motion laws' curve files (the laws of its ".tsc" as
  /// the caller read them; a law holding ";" names none), then the curve files its loads
  /// name (kinds 22, 23, 41, 48, 56 and 57 one, 42 two; inactive loads included), each to
  /// `existing` or `missing` by existence (relative ones resolved against the assembly's
  /// folder), once.
  void CollectStudyFiles(std::vector<std::wstring>& existing, std::vector<std::wstring>& missing, bool withResults,
                         const std::vector<std::wstring>& motionLaws = {}) const;
  /// Places the parts, then the links, then the active loads at the records of a table of
  /// placements (12 values a record), each collection's active objects in order; the loads
  /// only when the table holds a record for each of them. A table with fewer records than
  /// active parts and links (or than those and the loads, when it holds any for them) is
  /// refused: FALSE, and nothing moves.
  BOOL SetPositionsFromTable(const CTvkTable& table);
  /// A new study folder identifier.
  void RenewStudyFolderId() { m_strStudyId = CreateGuid(); }
  /// Before a run into a folder the saved file holds: the study takes a new folder beside it
  /// with a copy of its study files, told to `saved`; `folder` becomes it. FALSE, with a
  /// message naming it and the study left where it was, when it cannot be made.
  BOOL MoveToRunFolder(IStudyFolders& saved, std::wstring& folder);
  void SetStudyFolderId(const std::wstring& id) { m_strStudyId = id; }
  /// Copies the ".vsc", ".tsc", ".trs" and ".ini" files named after the document beside it
  /// into the study folder (created when missing); TRUE when the old ".vsc" was there.
  BOOL CopyOldStudyFiles();
  /// Tells the tree how to show each curve (32865 greyed when inactive or not available for
  /// the result study kind, else 32864).
  void RefreshCurveStates();
  /// The chains of the structure graph (closed ones first, then open ones) asked of the
  /// calculation's bridge, or of one made for the time of the question; nothing when the
  /// mechanism has no link or holds its chains already. The tree is rebuilt when asked.
  void BuildCycles(BOOL rebuildTree);
  /// The link the solver numbers so (1-based over the active links in collection order);
  /// null when none.
  CLink* GetSolverLink(int number) const;
  /// The display increment of the result positions (1 unless results were read).
  int GetDisplayIncrement() const { return m_nDisplayIncrement; }

  /// The change notification: a structural change (invalidate) makes the results invalid,
  /// empties the chains, counts a change and has the tree rebuilt.
  void OnModified(BOOL invalidate);
  using CTvkObject::OnModified;

  BOOL RenameReference(int kind, const std::wstring& oldName, const std::wstring& newName) override;
  BOOL AfterCalculation() override;
  void CollectEntityNames(CNameMap& names) override;
  /// Takes the CAD stamp, verifies parts, links, loads, trajectories and curves (stopping
  /// at the first collection that fails), then the chains, and tells the open dialog.
  BOOL Verify() override;
  std::wstring GetTypeName() override { return L"Mécanisme"; }
  void CollectDependents(CMapPtrToWord& map) override;
  BOOL CanRename() override { return 0; }
  /// Counts, creation and modification dates, then the base text.
  std::wstring& GetProperties(std::wstring& text) override;
  /// "Nom du mécanisme: " with the document's path without extension, the properties, then
  /// the reports of the parts, links and loads.
  std::wstring& GetReport(std::wstring& text) override;
  /// A time of the model (seconds since 1970) as the properties show it, in local time:
  /// "09:05:03  le 07 mars 2008".
  static std::wstring FormatTime(std::int64_t seconds);
  /// Empties every collection and notifies a structural change; the mechanism object stays.
  void Delete() override;
  void ShowPropertiesDialog() override;

  /// Rebuilds the symbols of the mechanism, its parts, links and loads, and redraws.
  void RefreshAll();
  /// Moves the part to the front (the ground), tells the tree (32868) and notifies.
  BOOL ChangeGround(CPart* part);

  CColPart& GetParts() { return m_parts; }
  CColLink& GetLinks() { return m_links; }
  CColLoad& GetLoads() { return m_loads; }
  CColTrajectory& GetTrajectories() { return m_trajectories; }
  CColCurve& GetCurves() { return m_curves; }
  CColCycle& GetCycles() { return m_cycles; }

  /// The update stamp of the assembly (0 without one).
  int GetDocumentStamp() const;
  /// A CAD document changed since its stamp was last read (a component moved, a rebuild):
  /// a change of the mechanism, whose results are no longer valid.
  void NoteDocumentChange();
  int GetRememberedStamp() const { return m_nDocumentStamp; }
  /// Remembers the current stamp.
  void AttachDocument();
  int GetChangeCount() const { return m_nChangeCounter; }
  BOOL AreResultsValid() const { return m_bResultsValid; }
  void SetResultsValid(BOOL valid) { m_bResultsValid = valid; }
  int GetResultStudyKind() const { return m_nResultStudyKind; }
  void SetResultStudyKind(int kind) { m_nResultStudyKind = kind; }
  /// The schema of the archive being read (the stored one) or written (47).
  int GetArchiveVersion() const { return -m_nArchiveVersion; }
  /// Set by the reader to the stored schema for the time of a read.
  void SetArchiveVersion(int version) { m_nArchiveVersion = -version; }
  int GetFileVersion() const { return -m_nFileVersion; }
  void SetResultDialogOpen(bool open) { m_bResultDialogOpen = open; }
  bool IsResultDialogOpen() const { return m_bResultDialogOpen; }
  /// Set while a simulation engine moves the assembly; the display reads it.
  void SetSimulation(bool on) { m_bSimulation = on; }
  bool IsSimulation() const { return m_bSimulation; }
  /// The index of the stored position shown by the simulation.
  void SetShownPosition(int position) { m_nShownPosition = position; }
  int GetShownPosition() const { return m_nShownPosition; }
  int GetLinkDisplayOrder() const { return m_nLinkOrder; }
  int GetLoadDisplayOrder() const { return m_nLoadOrder; }
  /// Set a display order and have the tree rebuilt.
  void SetLinkDisplayOrder(int order);
  void SetLoadDisplayOrder(int order);
  void AddError(const std::wstring& message, int code);
  void AddWarning(const std::wstring& message, int code);
  const std::vector<CErrorItem>& GetErrors() const { return m_errors; }
  void ClearErrors() { m_errors.clear(); }
  /// Shows the errors and warnings in the error-list window under that title (through the
  /// context's dialog service, "CDlgGlobalErrors" with the title as text), then empties the
  /// list; nothing when it is empty.
  void ShowErrorList(const std::wstring& title);
  /// The title of the list shown at the end of a calculation.
  static const wchar_t* const kErrorListTitle;
  /// The display increment of the results from their record count: 1 below the first
  /// position limit of the options, then the first, second or third increment; only while
  /// results are valid, then the assembly is redrawn.
  void UpdateResultIncrement();
  /// The increment for a record count with the options' limits and increments.
  static int ResultIncrementFor(int records);
  double GetModelDiagonal() const { return m_dDiagonal; }
  double GetSymbolSize() const { return m_dSymbolSize; }
  /// The length of the symbols, metres: the model diagonal times the symbol size in percent.
  double GetSymbolLength() const { return m_dDiagonal * m_dSymbolSize / 100.0; }
  const std::wstring& GetStudyFolderId() const { return m_strStudyId; }
  /// The study folder the saved document holds, of which the running calculation's folder is
  /// a copy; empty when the calculation runs in that folder itself.
  const std::wstring& GetSavedStudyFolder() const { return m_strSavedStudyFolder; }

  // ---- drawing over the CAD view ----
  /// On every repaint, with the view's value: symbols rebuilt (loads and trajectories
  /// verified first when the value changed), the scene's shapes drawn, the dialog's overlay
  /// built, then DrawOverlay. The OpenGL calls are made only with a current context.
  void DrawAll(int viewValue, IDialogOverlay* dialog);
  /// Over the model (depth cleared, lighting off): trajectories while results are valid and
  /// shown; with a symbol size above 0 and symbols shown, the general frame, every part,
  /// link and load, then the chains; last the dialog's overlay.
  void DrawOverlay(IDialogOverlay* dialog);
  /// The general frame, in the mechanism's colour, when display bit 0 is set.
  void Render(int position) override;
  /// The frame's list built when missing and scaled to 1.5 symbol lengths.
  void UpdateDisplay() override;
  void CreateDisplayList() override;
  const CDisplayList* GetFrameDisplayList() const { return m_pFrameList.get(); }
  /// The symbol size in percent of the model diagonal; every symbol is rebuilt.
  void SetSymbolSize(double percent);
  /// Display switches; each returns its previous value.
  BOOL SetShowSymbols(BOOL on);
  BOOL SetDisplayFlagB(BOOL on);
  BOOL SetShowTrajectories(BOOL on);
  BOOL GetShowSymbols() const { return m_nShowSymbols; }
  BOOL GetDisplayFlagB() const { return m_nSecondDisplay; }
  BOOL GetShowTrajectories() const { return m_nShowTrajectories; }
  /// The shapes drawn with the model on each repaint (springs, belts); it owns them.
  CGLScene& GetScene();
  int GetViewValue() const { return m_nViewValue; }
  std::array<std::int32_t, 12>& GetExpansionFlags() { return m_expansion; }

  /// After reading: constant springs (24) become variable springs (56) with their values;
  /// dampers (25) become the viscous friction of their link and are deleted (a damper whose
  /// link is not found stays). TRUE when something was converted.
  BOOL ConvertOldLoads();
  /// A copy of a belt link named "Symétrique de <name>" with the mirrored belt type,
  /// appended, verified; null for another kind.
  CLink* AddSymmetricBelt(CLink* link);

  /// Builds the mechanism again from the assembly (parts, and with the flag the links and
  /// weights) after the user confirmed the loss of the current one; 1 unless nothing was
  /// built for want of components.
  int Rebuild(BOOL withLinks);
  /// Keeps the parts and builds the links and weights again; 0 without parts.
  int RebuildLinks();
  /// When an open window holds an object that emptying the collections would take away (the
  /// parts too when asked), or the mechanism itself (a window of its results): the user is
  /// told which, and the answer is true.
  bool RefuseRebuild(bool parts) const;

  /// Commands on a target go to the collection owning it (by kind code or object type);
  /// any other target, the mechanism among them, gets the mechanism's own commands
  /// (calculation, initialisation, restore, construction, its dialogs). Always 1.
  BOOL OnCommand(std::uint32_t id, CTvkObject* target) override;
  /// Menu 17771: construction, initialisation (greyed without parts), restore, change of
  /// ground (greyed under two parts), properties, what is wrong (only with errors), export,
  /// symbols; the mechanism's items greyed while a dialog is open.
  std::unique_ptr<CMenuModel> GetContextMenu() override;
  /// The collection that owns objects like the target; null for none.
  CTvkCollection* CollectionOf(const CTvkObject& target);
  /// Asks with the delete dialog; on Yes every collection is emptied. TRUE when emptied.
  BOOL AskInitialise();
  /// Confirms when parts exist, then reads again the mechanism stored in the document under
  /// this mechanism's study folder identifier. Read apart first: a document that holds none,
  /// or whose stored studies cannot be read, gives a message and changes nothing. 1 when
  /// read (also without a document), 0 otherwise.
  int Restore();
  /// Reads the document's stored studies apart and puts the stored mechanism of the
  /// mechanism's study folder in its place (false, with a message, when it cannot): the
  /// study list's, which installs it. Without one nothing is read.
  using StoredMechanismReader = bool (*)(CMechanism& mechanism);
  static void SetStoredMechanismReader(StoredMechanismReader reader);

  /// Starts a calculation: the folder holding the study folder must be writable (else
  /// message "Le répertoire contenant le modèle n'est pas accessible en écriture ..."); the
  /// previous bridge is deleted, a new one created and, when ready, given the study's
  /// conditions, over which it opens the calculation window (none in a headless process).
  /// TRUE when the conditions are ready and the window, where one can open, is open. While
  /// the previous calculation's window is open or opening, nothing is done (FALSE).
  BOOL StartCalculation();
  /// The answer to the calculation window's closing (command 32877): with valid results the
  /// results become valid with the study kind of the bridge's last run and every object
  /// takes them; the bridge is deleted.
  void EndCalculation(BOOL valid);
  /// The bridge of the calculation in progress (null when none).
  CTvkVorta* GetBridge() const { return m_pBridge ? m_pBridge->GetVorta() : nullptr; }

  // ---- the export to Velkora (".tdf") ----
  static const wchar_t* const kExportHeader;  ///< "Torvik Export File"
  /// The version of the file's layout.
  static constexpr double kExportVersion = 20101223.4;
  static const wchar_t* const kPartsExportErrorText;  ///< "Erreur enregistrement des pièces !!!"
  static const wchar_t* const kLinksExportErrorText;  ///< "Erreur enregistrement des liaisons !!!"
  static const wchar_t* const kLoadsExportErrorText;  ///< "Erreur enregistrement des efforts !!!"
  /// "Export vers Velkora...": the add-in's export window is asked for (the dialog request
  /// "CExportVKDlg" with the mechanism), which writes the file through WriteExport. 1.
  BOOL ExportModel();
  /// Writes the export file's items in their order: header, layout version, the time given
  /// (seconds since 1970), the owning study's name, the study folder identifier, the base
  /// name, the change counter; the parts, the links and the active loads, each a count
  /// then the records the bridge could write (a refused object gives its message and is
  /// left out of the count); the gravity vector in its frame; the trajectories' points; the
  /// exported curves (simple curves relative to the first active part: name, family,
  /// position of the object among the active items of its collection, reference part 0,
  /// flag byte, quantity less 1077, component); the current study record; then the bodies
  /// of the parts tessellated at the quality given, the document's own quality put back
  /// afterwards. Archive errors reach the caller.
  void WriteExport(CArchive& ar, IExportRecords& records, std::int64_t time, int quality);
  /// The curves WriteExport writes, in collection order.
  std::vector<IExportedCurve*> ExportedCurves();
  /// The position of an object among the active items of the collection of its family (0
  /// parts, 1 links, 2 loads, 3 trajectories); -1 when it is not one of them.
  int ExportPosition(std::int32_t family, const CTvkObject* object);

  /// A new identifier in braces, GUID-shaped, lower-case ("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}").
  static std::wstring CreateGuid();

 private:
  /// An error-list entry's text: the owner study's name, a line break, the message.
  std::wstring ErrorText(const std::wstring& message) const;
  void ComputeDiagonal();
  void EmptyCollections();
  void ReadStored(CArchive& ar);
  void AfterReading();
  void ReadResultFile();
  /// Results the file held for the study but that the assembly, changed since the study was
  /// saved (its update stamp moved), no longer matches: the user is told they are not offered.
  void TellResultsOfAnotherAssembly();
  /// Follows "Les résultats du fichier FILE" in that message.
  static constexpr const wchar_t* kAssemblyChangedText =
      L" ne sont pas proposés : l'assemblage a été modifié depuis l'enregistrement de l'étude. "
      L"Relancez le calcul.";
  /// The mechanism's colour from the options; every collection emptied, the parts too
  /// when asked.
  void ClearForRebuild(bool parts);
  /// Sets a display order (the links' or the loads'); a new one marks the document changed.
  void ChangeDisplayOrder(std::int32_t& shown, int order);

  std::int32_t m_nViewValue = 1;
  bool m_bResultDialogOpen = false;
  bool m_bSimulation = false;
  std::int32_t m_nDisplayIncrement = 1;
  std::int32_t m_nLoaded = 0;
  std::int32_t m_nLinkOrder = 0;
  std::int32_t m_nLoadOrder = 0;
  std::vector<CErrorItem> m_errors;
  std::int32_t m_nShowSymbols = 1;
  std::int32_t m_nSecondDisplay = 1;
  std::int32_t m_nShowTrajectories = 1;
  std::int32_t m_nShowGivenPosition = 0;
  std::int32_t m_nShownPosition = 0;
  std::int32_t m_nDocumentStamp = -1;
  BOOL m_bResultsValid = 0;
  std::int32_t m_nResultStudyKind = 0;
  std::int32_t m_nChangeCounter = 1;
  CColLoad m_loads;
  CColLink m_links;
  CColPart m_parts;
  CColTrajectory m_trajectories;
  CColCurve m_curves;
  CColCycle m_cycles;
  std::int32_t m_nExtendedData = 0;
  std::int32_t m_nArchiveVersion = -kArchiveSchema;
  std::array<std::int32_t, 12> m_expansion{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  std::int32_t m_nFileVersion = -kArchiveSchema;
  std::wstring m_strStudyId;
  std::wstring m_strSavedStudyFolder;  // see GetSavedStudyFolder
  double m_dSymbolSize = 10.0;
  double m_dDiagonal = kDefaultDiagonal;
  CTvkObject* m_pOwnerStudy = nullptr;
  std::unique_ptr<CDisplayList> m_pFrameList;
  std::unique_ptr<CGLScene> m_pScene;
  std::shared_ptr<ICalculationBridge> m_pBridge;  ///< the calculation's bridge (deleted where it is complete)
  int m_nLoadFailure = kLoadOk;
  std::string m_loadFailureText;
};

}  // namespace torvik_10102006
