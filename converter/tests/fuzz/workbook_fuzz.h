// The round trip the workbook fuzz targets check: a small sheet described by the fuzzer's
// bytes, written in the many spellings XML allows, read back cell for cell, whole and in pieces.
#pragma once

#include "converter/sheet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace parlux_fuzz {

/// The fuzzer's input, taken a choice at a time (zeros once it is used up).
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool Flag() { return (Byte() & 1) != 0; }
  /// A number from 0 to n - 1.
  int Below(int n) { return n <= 1 ? 0 : Byte() % n; }
  /// A finite double from eight bytes.
  double Number();
  /// A text of up to `most` characters, XML's awkward ones among them ("]]>", '&', '<', CR,
  /// tabs, line feeds, characters of two to four bytes).
  std::string Text(int most);

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct FuzzCell {
  enum class Kind { Empty, Number, Text } kind = Kind::Empty;
  double number = 0.0;
  std::string text;  ///< never empty for a text cell
};

/// Rows of cells, all rows as wide.
using FuzzSheet = std::vector<std::vector<FuzzCell>>;

/// A sheet of up to 6 rows of up to 6 cells.
FuzzSheet DescribeSheet(Choices& choices);

/// The sheet as an ".xlsx" (sheet "Mesures"): prefixed or not, shared or inline strings,
/// positions written or implied, cells in any order, values in CDATA sections, split by
/// comments, with character references and blanks.
std::string WriteXlsx(const FuzzSheet& sheet, Choices& spelling);
/// The sheet as an ".ods" (table "Mesures"): prefixes of any name declared on the root or on
/// the table, repeated cells and rows, texts split into paragraphs, spans, counted spaces and
/// tabs, values with references and blanks.
std::string WriteOds(const FuzzSheet& sheet, Choices& spelling);

/// Aborts, naming the cell, unless the reading holds exactly the sheet's cells.
void CheckSameCells(const FuzzSheet& sheet, const parlux::SheetReading& reading, const char* how);
/// Aborts unless both readings end alike and hold the same cells.
void CheckSameReadings(const parlux::SheetReading& a, const parlux::SheetReading& b, const char* how);

/// Reads the bytes with `read` whole, then with the parts read in pieces as small as 64
/// bytes, checks both readings alike and returns the first.
parlux::SheetReading ReadBothWays(const std::string& bytes,
                                  parlux::SheetReading (*read)(const std::string&, const std::string&));

/// One input of a reader's fuzz target: when its first byte is odd the rest is a part of its
/// own, wrapped into a workbook by `wrapPart` and read or refused; else a sheet described by
/// the rest, written by `write`, must read back cell for cell. Either way whole and in
/// pieces alike (ReadBothWays).
int FuzzOneInput(const std::uint8_t* data, std::size_t size,
                 parlux::SheetReading (*read)(const std::string&, const std::string&),
                 std::string (*write)(const FuzzSheet&, Choices&), std::string (*wrapPart)(const std::string&));

}  // namespace parlux_fuzz
