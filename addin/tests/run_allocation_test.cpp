// Heap traffic of the add-in's run: once a run has begun, a position asked by the window-free
// run through the conditions, the bridge and the result file allocates nothing, its records
// going to the disk block after block included. An executable of its own, since it replaces
// the global allocation functions to count the allocations made while counting is on.
#include "addin/bridge/vorta.h"
#include "calcwindow/calcul/calculation_run.h"
#include "four_bar_fixture.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size)
{
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tvk_model_test {
namespace {

namespace fs = std::filesystem;

class RunAllocationTest : public FourBarTest {};

TEST_F(RunAllocationTest, APositionAllocatesNothingOnceTheRunHasBegun)
{
  // The example's kinematic study with 3,000 positions: some 7 MB of records, several
  // blocks of the result file written and sent to the disk while counting.
  constexpr int kPositions = 3000;
  BuildFourBar();
  const fs::path study = folder / "etude";
  fs::create_directories(study);
  std::ifstream in(fs::path(TORVIK_SOURCE_DIR) / "examples" / "four-bar" / "four-bar-kinematic.vsc", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t count = text.find("\r\n36\r\n");
  ASSERT_NE(count, std::string::npos);
  text.replace(count, 6, "\r\n" + std::to_string(kPositions) + "\r\n");
  std::ofstream(study / "four-bar.vsc", std::ios::binary) << text;

  CTvkVorta bridge(mechanism.get(), study.string(), L"four-bar");
  ASSERT_TRUE(bridge.PrepareConditions(true));
  CTvkAnalyzeCondition* condition = bridge.GetCondition();
  ASSERT_EQ(condition->GetPositionCount(), kPositions);
  kinomat::CCalculationRun run(*condition);
  ASSERT_TRUE(run.Begin(kPositions, condition->GetDuration(), 0));
  // The first positions build the solver's own plans (its own tests start counting after
  // three likewise).
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.Step());
  counting = true;
  while (run.Step()) {
  }
  counting = false;
  run.End();
  EXPECT_EQ(run.GetStatus(), 0u);
  EXPECT_EQ(run.GetNextIndex(), kPositions + 1);
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_TRUE(bridge.AreResultsAvailable());
  EXPECT_EQ(fs::file_size(study / "four-bar.trs"), 16u + 2376u * (kPositions + 1));
}

}  // namespace
}  // namespace tvk_model_test
