// The add-in's command and notice numbers, each named once: the menu and toolbar commands,
// the context-menu commands of the tree's objects, and the notices that the model, the
// calculation, the curve window and the structure graph window send to the tab and the open
// dialog. Every sender and receiver names them from here.
#pragma once

#include <cstdint>

namespace torvik_10102006 {

enum Command : std::uint32_t {
  // ---- the curve window synchronised with the mechanism (to the tab) ----
  kCmdCurveWindowPosition = 1024,  ///< lParam: point index, 0 ends the synchronisation
  kCmdCurveWindowOpened = 1025,    ///< lParam: the curve window
  kCmdCurveWindowClosed = 1026,

  // ---- the add-in's menus and toolbar (to the active tab) ----
  kCmdChooseEditor = 32771,
  kCmdDeleteSelection = 32772,
  kCmdCurveFile = 32773,           ///< a curve file shown in Curvano's window; lParam: the path or 0
  kCmdStartConverter = 32774,      ///< lParam: the argument (const wchar_t*) or 0
  kCmdNewPart = 32775,
  kCmdNewLink = 32776,
  kCmdNewLoad = 32777,
  kCmdStartCurveEditor = 32778,    ///< lParam: the argument (const wchar_t*) or 0
  kCmdCalculate = 32779,
  kCmdSimulation = 32780,
  kCmdSimpleCurves = 32781,
  kCmdModifyOptions = 32782,
  kCmdAutoBuild = 32792,
  kCmdStructureGraph = 32796,
  kCmdGravity = 32797,
  kCmdNewTrajectory = 32799,
  kCmdIsolate = 32807,
  kCmdReferencePosition = 32808,
  kCmdSymbols = 32809,
  kCmdParamCurves = 32810,
  kCmdMultiCurves = 32811,
  kCmdHyperstatism = 32820,
  kCmdBackgroundColour = 32830,
  kCmdKinematicTorsor = 32849,
  kCmdBaseAndRolling = 32878,
  kCmdEnvelopes = 32879,
  kCmdEquiprojectivity = 32881,
  kCmdAxoids = 32933,

  // ---- the context menus of the model's objects ----
  kCmdDeleteOrReset = 32784,
  kCmdProperties = 32785,
  kCmdModify = 32786,
  kCmdResults = 32787,
  kCmdInitialise = 32788,
  kCmdRestore = 32789,
  kCmdAdd = 32790,
  kCmdChangeGround = 32794,
  kCmdWhatIsWrong = 32795,
  kCmdShowSymbols = 32801,         ///< an object's symbols, a curve: shown
  kCmdHideSymbols = 32802,
  kCmdExportModel = 32812,
  kCmdAddParametric = 32813,
  kCmdAddMultiple = 32814,
  kCmdToggleActive = 32815,
  kCmdRepresentation3D = 32816,
  kCmdCreationOrder = 32831,
  kCmdAlphabeticalOrder = 32832,
  kCmdFamilyOrder = 32833,
  kCmdCurveUnits = 32835,
  kCmdVectorScale = 32837,
  kCmdSpringsOn = 32839,
  kCmdSpringsOff = 32840,
  kCmdCreateSpline = 32806,        ///< a trajectory's spline through its points
  kCmdTrajectoryExport = 32823,
  kCmdTrajectoryRescale = 32836,
  kCmdFriction = 32838,            ///< a link's friction
  kCmdSymmetricLink = 32846,

  // ---- the study menu ----
  kCmdStudyDuplicate = 32826,
  kCmdStudyDelete = 32827,
  kCmdStudyActivate = 32828,
  kCmdStudyCreate = 32829,
  kCmdStudyPassword = 32842,
  kCmdStudyConfiguration = 32843,
  kCmdStudyLinkedDocuments = 32844,
  kCmdStudyComment = 32845,
  kCmdStudyMerge = 32848,

  // ---- the inter-study curve menus (18120 the collection's, 18123 a curve's) ----
  kCmdSuperAdd = 32940,
  kCmdSuperReset = 32941,
  kCmdSuperProperties = 32942,
  kCmdSuperShow = 32943,
  kCmdSuperEdit = 32944,
  kCmdSuperDelete = 32945,

  // ---- the model's notices to the tree (with an object or a map of objects) ----
  kCmdAddNewItem = 32853,          ///< create an item in the collection given
  kCmdRemoveItems = 32854,         ///< remove the items of the objects in the map
  kCmdInsertItem = 32855,          ///< insert or refresh the object's item
  kCmdUpdateItem = 32856,          ///< update the object's item
  kCmdRebuildTree = 32857,         ///< rebuild the tree (posted)
  kCmdItemActive = 32864,          ///< show the object's item normal
  kCmdItemInactive = 32865,        ///< show the object's item greyed
  kCmdGroundChanged = 32868,       ///< the object is the new ground part, selected alone
  kCmdMechanismChanged = 43010,    ///< the mechanism changed: an open structure graph is made again

  // ---- verification ----
  /// To the tab: verify every study keeping the results; to the open dialog: the mechanism
  /// was verified.
  kCmdMechanismVerified = 32793,
  kCmdVerifyAll = 32880,           ///< to the tab: verify every study, results voided

  // ---- to the open dialog ----
  kCmdCadSelection = 32791,        ///< the CAD selection changed
  kCmdObjectsPicked = 32858,       ///< the tree's selection changed
  kCmdMatesChanged = 32871,        ///< the link page's mate list changed

  // ---- the calculation window (to the mechanism's tab) ----
  kCmdCalculationClosed = 32877,   ///< lParam: 1 when results are available

  // ---- the structure graph window (to the tab) ----
  kCmdGraphSelect = 43001,
  kCmdGraphClearSelection = 43002,
  kCmdGraphModify = 43003,
  kCmdGraphDelete = 43004,
  kCmdGraphProperties = 43005,
  kCmdGraphClosed = 43006,
  kCmdGraphOpen = 43007,
};

}  // namespace torvik_10102006
