// The two programs' resource tables: sizes the windows rely on, ids the
// programs share or reuse, and lookups through CBitmap::LoadBitmap.
#include "res/ResourceTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/SkinTable.h"
#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/CaseName.h"

namespace kiv {
namespace gdi {
namespace {

struct SizeCase {
  // updater picks which program's table is read. id is the bitmap id and size its expected pixel
  // size.
  bool updater;
  UINT id;
  CSize size;
};

class BitmapSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BitmapSizeTest, BitmapHasTheSizeTheWindowsExpect) {
  const SizeCase& c = GetParam();
  const ResourceTable& table = c.updater ? res::UpdaterResources() : res::DeskResources();
  std::shared_ptr<Surface> image = table.LoadBitmap(c.id);
  // Stops the case before Size() is called on a null result for an id the table lacks.
  ASSERT_NE(image, nullptr) << c.id;
  EXPECT_EQ(image->Size(), c.size) << c.id;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BitmapSizeTest,
    ::testing::Values(SizeCase{false, 250, {10, 11}}, SizeCase{false, 247, {10, 11}}, SizeCase{false, 248, {11, 10}},
                      SizeCase{false, 249, {11, 10}}, SizeCase{false, 166, {20, 24}}, SizeCase{false, 311, {12, 28}},
                      SizeCase{false, 302, {26, 15}}, SizeCase{true, 139, {480, 22}}, SizeCase{true, 133, {20, 22}},
                      SizeCase{true, 130, {344, 30}}, SizeCase{true, 131, {344, 30}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) {
      // The table prefix keeps names distinct when both tables hold an id, as both do for 130.
      return std::string(info.param.updater ? "updater_" : "desk_") + std::to_string(info.param.id);
    });

// Pairs a button or strip draws in turn must match in size.
TEST(ResourceTablesTest, NormalAndActivePicturesShareTheirSize) {
  const std::pair<UINT, UINT> pairs[] = {
      {136, 144}, {319, 320}, {131, 139}, {130, 146}, {133, 141}, {135, 143}, {238, 239}, {134, 142}, {297, 296},
      {152, 153}, {232, 233}, {234, 235}, {156, 157}, {333, 332}, {344, 343}, {336, 337}, {345, 346}, {191, 190},
      {208, 209}, {165, 163}, {161, 160}, {229, 228}, {215, 214}, {253, 252}, {282, 283}};
  // The ASSERT ends the test at the first pair with a missing picture rather than comparing sizes
  // through a null pointer.
  for (const auto& pair : pairs) {
    auto a = res::DeskResources().LoadBitmap(pair.first);
    auto b = res::DeskResources().LoadBitmap(pair.second);
    ASSERT_TRUE(a && b) << pair.first << "/" << pair.second;
    EXPECT_EQ(a->Size(), b->Size()) << pair.first << "/" << pair.second;
  }
}

TEST(ResourceTablesTest, TheProgramsReuseIdsForDifferentPictures) {
  auto desk = res::DeskResources().LoadBitmap(130);
  auto updater = res::UpdaterResources().LoadBitmap(130);
  ASSERT_TRUE(desk && updater);
  // 130 resolves per table, and the sizes differ (the updater's is 344x30).
  EXPECT_NE(desk->Size(), updater->Size());
  // The countdown notice is compiled into both programs.
  for (UINT id : {314u, 315u, 316u}) {
    EXPECT_NE(res::DeskResources().LoadBitmap(id), nullptr) << id;
    EXPECT_NE(res::UpdaterResources().LoadBitmap(id), nullptr) << id;
  }
  // 217 is absent from the updater table, though the desk table has it.
  EXPECT_EQ(res::UpdaterResources().LoadBitmap(217), nullptr);
}

TEST(ResourceTablesTest, EveryListedBitmapDrawsOpaque) {
  for (UINT id : res::DeskBitmapIds()) {
    auto image = res::DeskResources().LoadBitmap(id);
    ASSERT_NE(image, nullptr) << id;
    const uint8_t* p = image->Pixels();
    for (int y = 0; y < image->Height(); ++y)
      for (int x = 0; x < image->Width(); ++x)
        ASSERT_EQ(p[y * image->Stride() + 4 * x + 3], 255) << id << " at " << x << "," << y;
  }
}

TEST(ResourceTablesTest, ABitmapsSizeIsKnownWithoutDrawingItAndIsTheDrawnSize) {
  for (bool updater : {false, true}) {
    const ResourceTable& table = updater ? res::UpdaterResources() : res::DeskResources();
    for (UINT id : updater ? res::UpdaterBitmapIds() : res::DeskBitmapIds()) {
      SIZE size{0, 0};
      // BitmapSize answers from the table without drawing. Each listed id of both tables is
      // checked against the loaded picture's real width and height.
      ASSERT_TRUE(table.BitmapSize(id, &size)) << id;
      auto image = table.LoadBitmap(id);
      ASSERT_NE(image, nullptr) << id;
      EXPECT_EQ(size.cx, image->Width()) << id;
      EXPECT_EQ(size.cy, image->Height()) << id;
    }
  }
  SIZE none{7, 7};
  EXPECT_FALSE(res::DeskResources().BitmapSize(59999, &none));
  // ResourceBitmapSize goes through the installed table. It gives cx 0 for an unknown id and for
  // no table at all, while 136 is 110 wide.
  SetResourceTable(&res::DeskResources());
  EXPECT_EQ(ResourceBitmapSize(136).cx, 110);
  EXPECT_EQ(ResourceBitmapSize(59999).cx, 0);
  // Cleared so later tests start with no table installed.
  SetResourceTable(nullptr);
  EXPECT_EQ(ResourceBitmapSize(136).cx, 0) << "no table installed";
}

TEST(ResourceTablesTest, LoadBitmapUsesTheInstalledProgramsTable) {
  res::UseUpdaterResources();
  CBitmap bitmap;
  // CBitmap::LoadBitmap reads whichever table was installed last. 217 fails under the updater and
  // then succeeds under the desk table, on the same object after its failed load.
  EXPECT_TRUE(bitmap.LoadBitmap(139));
  EXPECT_EQ(bitmap.GetSize(), CSize(480, 22));
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(217));
  res::UseDeskResources();
  EXPECT_TRUE(missing.LoadBitmap(217));
  EXPECT_FALSE(missing.LoadBitmap(9999));
  // Cleared again so the installed table does not leak into other tests.
  SetResourceTable(nullptr);
}

TEST(ResourceTablesTest, IconsCursorAndStringsAreThere) {
  const ResourceTable& desk = res::DeskResources();
  for (int size : {16, 32}) {
    // Each requested size returns a square icon of that size, and an unknown id returns null.
    auto icon = desk.LoadIcon(179, size);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Size(), CSize(size, size));
  }
  EXPECT_NE(res::UpdaterResources().LoadIcon(128, 32), nullptr);
  EXPECT_EQ(desk.LoadIcon(4242, 32), nullptr);
  CursorImage hand = desk.LoadCursor(res::kIdcHand);
  ASSERT_NE(hand.image, nullptr);
  // The cursor's hot spot must fall within its own image.
  EXPECT_TRUE(CRect(0, 0, hand.image->Width(), hand.image->Height()).PtInRect(hand.hotSpot));
  std::string about;
  ASSERT_TRUE(desk.LoadString(res::kIdsAbout, &about));
  EXPECT_EQ(about, "关于 RYKIVDesk(&A)...");
  EXPECT_FALSE(desk.LoadString(4242, &about));
}

// A second registration of an id, in any kind, is refused with a clear
// error and leaves the first in place; one id in two kinds is no clash.
TEST(SkinTableTest, RefusesAnIdItsKindHoldsAlreadyAndKeepsTheFirst) {
  // One id may sit once in each of the four kinds. A second registration in any kind returns false
  // and appends one error, in call order. The first entry stays: size 2x3, text "first".
  res::SkinTable table;
  const res::BitmapRecipe small{2, 3, nullptr};
  const res::BitmapRecipe large{7, 9, nullptr};
  EXPECT_TRUE(table.AddBitmap(162, small));
  EXPECT_TRUE(table.AddIcon(162, res::IconRecipe{0, 0, "a"}));
  EXPECT_TRUE(table.AddString(162, "first"));
  EXPECT_TRUE(table.AddDialogTemplate(162, ui::DialogTemplate{}));
  EXPECT_TRUE(table.Errors().empty());

  EXPECT_FALSE(table.AddBitmap(162, large));
  EXPECT_FALSE(table.AddIcon(162, res::IconRecipe{0, 0, "b"}));
  EXPECT_FALSE(table.AddString(162, "second"));
  EXPECT_FALSE(table.AddDialogTemplate(162, ui::DialogTemplate{}));
  EXPECT_EQ(table.Errors(),
            (std::vector<std::string>{
                "skin table: bitmap 162 is registered twice", "skin table: icon 162 is registered twice",
                "skin table: string 162 is registered twice", "skin table: dialog template 162 is registered twice"}));
  SIZE size{};
  ASSERT_TRUE(table.BitmapSize(162, &size));
  EXPECT_EQ(CSize(size), CSize(2, 3));
  std::string text;
  ASSERT_TRUE(table.LoadString(162, &text));
  EXPECT_EQ(text, "first");
}

// The programs' tables stop the program on a refused registration; both
// are built without one (they would not be here otherwise), and a table
// with a refusal ends its process with the refusal on standard error.
TEST(SkinTableDeathTest, ATableWithARefusalEndsTheProgramSayingWhy) {
  // The cast reaches Errors() on the programs' own tables.
  EXPECT_TRUE(static_cast<const res::SkinTable&>(res::DeskResources()).Errors().empty());
  EXPECT_TRUE(static_cast<const res::SkinTable&>(res::UpdaterResources()).Errors().empty());
  // The child runs this test alone from the start, not a fork of a process
  // with threads.
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  res::SkinTable table;
  table.AddString(7, "one");
  // With no errors StopOnErrors returns. After the duplicate string 7 it must end the process, and
  // EXPECT_DEATH matches its standard error against the message.
  table.StopOnErrors();
  table.AddString(7, "two");
  EXPECT_DEATH(table.StopOnErrors(), "skin table: string 7 is registered twice");
}

}  // namespace
}  // namespace gdi
}  // namespace kiv
