// Tests of the value table: initial state, step statistics, field bounds, heads from an
// aligned heading line, tiny-value filtering and the curve data block it builds.
#include "shared/tables/tvktable.h"

#include "shared/utility/utility.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Fills tables record by record and checks what they derive: step sizes, the bounds of each field,
// column heads and the data block built for curves. Field 0 holds the time, from which the steps
// and the delay come, and further fields hold the values. Bounds must follow later records and
// field changes even after they have been asked for once. A record index out of range throws,
// whereas a field index out of range is ignored or gives zeros.
TEST(TvkTable, NewTable) {
  CTvkTable table;
  std::wstring x, y;
  table.GetUnits(x, y);
  EXPECT_EQ(x, L"x");
  EXPECT_EQ(y, L"y");
  EXPECT_EQ(table.GetFieldNumber(), 2);
  EXPECT_EQ(table.GetRecordNumber(), 0);
  EXPECT_EQ(table.GetMinInterval(), 1e30);
  EXPECT_EQ(table.GetMaxInterval(), 0);
  EXPECT_EQ(table.GetDelay(), 0);
}

TEST(TvkTable, StepsAreMeasuredFromZero) {
  CTvkTable table;
  for (double t : {0.0, 0.1, 0.3}) {
    double record[2] = {t, 1};
    table.AddRecord(record);
  }
  // The first step is counted from time 0, so the times 0, 0.1 and 0.3 give steps of 0, 0.1 and
  // 0.2.
  EXPECT_EQ(table.GetMinInterval(), 0);
  EXPECT_DOUBLE_EQ(table.GetMaxInterval(), 0.2);
  // The delay is the time of the last record.
  EXPECT_EQ(table.GetDelay(), 0.3);
  EXPECT_EQ(table.GetRecord(2)[0], 0.3);
  EXPECT_THROW(table.GetRecord(3), std::invalid_argument);
  EXPECT_THROW(table.GetRecord(-1), std::invalid_argument);
}

TEST(TvkTable, ConstantFieldsRangeOverZero) {
  // Each row is the constant value, then the expected minimum and maximum. The range is widened to
  // take in zero, so a constant 5 gives 0 to 5 rather than an empty range.
  const double cases[][3] = {{5, 0, 5}, {-2, -2, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    CTvkTable table;
    for (double t : {1.0, 2.0}) {
      double record[2] = {t, c[0]};
      table.AddRecord(record);
    }
    double min, max;
    table.GetFieldMinMaxValue(1, min, max);
    EXPECT_EQ(min, c[1]) << c[0];
    EXPECT_EQ(max, c[2]) << c[0];
  }
}

TEST(TvkTable, CachesFollowAddedRecordsAndFieldChanges) {
  CTvkTable table;
  double first[2] = {0, 3}, second[2] = {1, -4}, third[2] = {2, 9};
  table.AddRecord(first);
  table.AddRecord(second);
  double min, max;
  table.GetFieldMinMaxValue(1, min, max);
  EXPECT_EQ(min, -4);
  EXPECT_EQ(max, 3);
  // Bounds were already asked for, so this record shows that an earlier result is not reused: 9
  // must replace 3 as the maximum.
  table.AddRecord(third);
  table.GetFieldMinMaxValue(1, min, max);
  EXPECT_EQ(max, 9);
  // The target field comes first: field 1 takes the times 0, 1 and 2, hence the new bounds 0 and
  // 2.
  table.CopyFieldValue(1, 0);
  table.GetFieldMinMaxValue(1, min, max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 2);
  table.SetFieldValue(0, 7);
  EXPECT_EQ(table.GetRecord(1)[0], 7);
  table.SetFieldValue(2, 1);  // out of range: ignored
  table.GetFieldMinMaxValue(5, min, max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 0);
}

TEST(TvkTable, GrowingTheFieldNumberKeepsRecordsWhole) {
  CTvkTable table;
  double record[2] = {1, 2};
  table.AddRecord(record);
  // The record was stored with two values; it must be extended with zeros, or reading field 3
  // would run past its end.
  table.SetFieldNumber(4);
  EXPECT_EQ(table.GetRecord(0)[1], 2);
  EXPECT_EQ(table.GetRecord(0)[3], 0);
  double min, max;
  table.GetFieldMinMaxValue(3, min, max);
  EXPECT_EQ(max, 0);
}

TEST(TvkTable, HeadsFromAnAlignedHeadingLine) {
  CTvkTable table;
  table.SetFieldHead(L"No   Temps    X");
  ASSERT_EQ(table.GetHeadNumber(), 3);
  std::wstring head;
  // Heads are numbered from -1, so that field 0 matches the second column of the line. Each head
  // keeps the blanks up to the next word, which preserves the column width.
  EXPECT_EQ(table.GetFieldHead(-1, head), L"No   ");
  EXPECT_EQ(table.GetFieldHead(0, head), L"Temps    ");
  EXPECT_EQ(table.GetFieldHead(1, head), L"X");
  EXPECT_EQ(table.GetFieldHead(2, head), L"");
  EXPECT_EQ(table.GetFieldHead(-2, head), L"");
  // Head 3 sits in the fifth place because numbering starts at -1, so the list grows from three to
  // five.
  table.SetFieldHead(3, L"Z");
  EXPECT_EQ(table.GetHeadNumber(), 5);
  EXPECT_EQ(table.GetFieldHead(3, head), L"Z");
}

TEST(TvkTable, TinyValuesAreFilteredUpToANullRecord) {
  // The expected values below hold for this precision, at which 5e-8 is tiny and 7e-8 is not.
  ASSERT_EQ(CUtility::GetPrecision(), 6);
  CTvkTable table;
  double record[2] = {5e-8, 7e-8};
  table.AddRecord(record);
  // A null pointer is stored as a record of its own and ends the filtering, so the 5e-8 after it
  // stays.
  table.AddRecord(nullptr);
  table.AddRecord(record);
  table.FilterTinyValue();
  EXPECT_EQ(table.GetRecord(0)[0], 0);
  EXPECT_EQ(table.GetRecord(0)[1], 7e-8);
  EXPECT_EQ(table.GetRecord(1), nullptr);
  EXPECT_EQ(table.GetRecord(2)[0], 5e-8);
}

TEST(TvkTable, DataStructSelectsFieldsByMask) {
  CTvkTable table;
  table.SetFieldNumber(3);
  table.SetFieldHead(L"No Temps A B");
  table.SetTitle(L"Vitesses");
  table.SetRefSystem(L"Bâti");
  table.SetYUnit(L"m/s");
  double record[3] = {0.5, 1, 2};
  table.AddRecord(record);

  const struct {
    // Bit k selects field k. Field 0 is included even when its bit is clear: 0x04 gives fields 0
    // and 2, and 0x00 gives field 0 alone.
    unsigned char mask;
    std::vector<double> row;
    std::vector<std::wstring> heads;
  } cases[] = {
      {0x00, {0.5}, {L"Temps "}},
      {0x06, {0.5, 1, 2}, {L"Temps ", L"A ", L"B"}},
      {0x04, {0.5, 2}, {L"Temps ", L"B"}},
  };
  for (const auto& c : cases) {
    // The caller owns the returned block and must delete it.
    std::unique_ptr<CCrbDataStruct> block(table.CreateDataStruct(c.mask));
    EXPECT_EQ(block->m_kind, CRB_TABLE);
    ASSERT_EQ(block->m_rows.size(), 1u);
    EXPECT_EQ(block->m_rows[0], c.row);
    EXPECT_EQ(block->m_columnHeads, c.heads);
    EXPECT_EQ(block->m_windowTitle, L"Consultation de résultats");
    EXPECT_EQ(block->m_title, L"Vitesses");
    EXPECT_EQ(block->m_sourceText, L"Vitesses");
    EXPECT_EQ(block->m_refSystems, std::vector<std::wstring>{L"Bâti"});
    EXPECT_EQ(block->m_yUnits, std::vector<std::wstring>{L"m/s"});
    EXPECT_EQ(block->m_formulaFlag, 0);
  }
  // No heads were ever set here, so there is nothing to name the columns with and the call throws.
  CTvkTable headless;
  EXPECT_THROW(delete headless.CreateDataStruct(0xFF), std::invalid_argument);
}

TEST(TvkTable, ResetKeepsTitleUnitsAndHeads) {
  CTvkTable table;
  table.SetTitle(L"T");
  table.SetRefSystem(L"R");
  table.SetFieldHead(L"a b");
  table.SetFieldNumber(5);
  double record[5] = {1, 2, 3, 4, 5};
  table.AddRecord(record);
  table.Reset();
  std::wstring text;
  EXPECT_EQ(table.GetRecordNumber(), 0);
  EXPECT_EQ(table.GetFieldNumber(), 2);
  EXPECT_EQ(table.GetRefSystem(text), L"");
  EXPECT_EQ(table.GetTitle(text), L"T");
  EXPECT_EQ(table.GetHeadNumber(), 2);
  // The delay also survives the reset: it is still the time 1 of the record that was removed.
  EXPECT_EQ(table.GetDelay(), 1);
}

}  // namespace
