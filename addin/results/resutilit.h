// The result utilities: the table of one result choice (a result tree's group and item, or
// a consultation page and quantity button), its empty template, a table column written as a
// temporary curve file, and the curve data blocks of one column against another and of
// several columns over one abscissa.
#pragma once

#include <cstdint>
#include <string>

class CCrbDataStruct;
class CTvkTable;

namespace torvik_10102006 {

class CMechanism;
class IMultiCurveDefinition;
class IResultTrajectories;
class ISuperCurve;

/// Object types of the result choices, and the pages of the consultation dialog.
enum ResultObjectType : int { kResultPart = 6, kResultLink = 7, kResultLoad = 8, kResultTrajectory = 34 };
enum ResultPage : int { kPagePart = 0, kPageLink = 1, kPageLoad = 2, kPageTrajectory = 3 };
/// Quantity buttons of the consultation dialog.
enum ResultQuantity : int { kQuantity1 = 1077, kQuantity2, kQuantity3, kQuantity4, kQuantity5, kQuantity6, kQuantity7 };

/// One curve of several: its table, its component (column (component mod 4) + 1), the group
/// label of its quantity and its object's name.
struct CResCurve {
  CTvkTable* table = nullptr;
  std::uint16_t component = 0;
  std::wstring quantity;
  std::wstring object;
};

class CResUtilit {
 public:
  /// The table of a result tree's choice: object type, group, item (above 3: the angular
  /// table), the object's name and the reference part's name. Null when the study's result
  /// file cannot be read or the choice gives no table. The caller owns the table.
  static CTvkTable* GetResultTable(CMechanism* mechanism, int objectType, int group, int item,
                                   const std::wstring& name, const std::wstring& second);
  /// The table of a consultation choice: object, reference part, rotation flag, quantity
  /// button and page.
  static CTvkTable* GetObjectResultTable(CMechanism* mechanism, const std::wstring& name,
                                         const std::wstring& reference, int rotation, int quantity, int page);
  /// The same choice without records, for the study kind of the mechanism's results; reads
  /// no file.
  static CTvkTable* GetCurveTable(CMechanism* mechanism, const std::wstring& name, const std::wstring& reference,
                                  int rotation, int quantity, int page);
  /// Writes field 0 and field (item mod 4) + 1 of the table as a curve file created for this
  /// call only in the temporary folder (name "PRE..."), and deletes the table. The path names
  /// the file; false, the file removed, when it cannot be created or written.
  static bool WriteCurveFile(CMechanism* mechanism, CTvkTable* table, int item, std::wstring& path);
  /// One column plotted against another (kind 0x4003); null, after "Toutes les abscisses
  /// sont identiques", when the abscissa does not vary. Rows stop at the shorter table.
  static CCrbDataStruct* BuildCurveData(CMechanism* mechanism, const CTvkTable& xTable, int xColumn,
                                        const std::wstring& xObject, const std::wstring& xGroup,
                                        const std::wstring& xItem, const CTvkTable& yTable, int yColumn,
                                        const std::wstring& yObject, const std::wstring& yGroup,
                                        const std::wstring& yItem, const std::wstring& reference);
  /// Several curves over the first table's abscissa (kind 0x4002), with an optional formula.
  /// Rows stop at the shortest table. Null without curves.
  static CCrbDataStruct* BuildMultiCurveData(CMechanism* mechanism, int count, int formulaFlag,
                                             const std::wstring& formula, int formulaOption, const CResCurve* curves);
  /// The same with the mechanism, count and formula taken from a multiple curve.
  static CCrbDataStruct* BuildMultiCurveDataOfCurve(const IMultiCurveDefinition& curve, const CResCurve* curves);
  /// The curves of several studies, each column with its own abscissa (kind 0x4004); null
  /// when no member gives data.
  static CCrbDataStruct* BuildSuperCurveData(const ISuperCurve& curve);
  /// Installs the lookup of the mechanism's trajectories (null: none, trajectory choices
  /// give no table); returns the previous.
  static IResultTrajectories* SetTrajectories(IResultTrajectories* trajectories);
  /// The label of the study whose results the mechanism shows.
  static std::wstring StudyLabel(CMechanism* mechanism);
  /// The title of the context's document without its extension, as the curve windows are
  /// named ("bras" for "bras.sldasm"); empty without a document.
  static std::wstring DocumentTitle();
};

}  // namespace torvik_10102006
