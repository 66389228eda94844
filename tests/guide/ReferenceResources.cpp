#include "tests/guide/ReferenceResources.h"

#include "lists/ListIds.h"
#include "res/SkinRecipes.h"
#include "res/SkinTable.h"
#include "tests/guide/ReferenceIds.h"

namespace kiv {

namespace {

// The chosen item's lit top, fading to the panel's grey.
constexpr COLORREF kTabLit = 0x2C2C2C;

res::SkinTable* BuildReference() {
  auto* t = new res::SkinTable();

  // The strip: an item's band, the chosen item's lit band with its accent
  // line, the separator. The strip stretches the first column of the first
  // two across each item.
  constexpr int h = kReferenceTabHeight;
  t->AddBitmap(kIdbReferenceTab, res::recipes::Band(4, h, res::skin::kBandTop, res::skin::kBandBottom));
  t->AddBitmap(kIdbReferenceTabSelected, res::BitmapRecipe{4, h, [](res::SkinPainter& p) {
                                                             p.Gradient(0, 0, 4, h, kTabLit, res::skin::kPanel);
                                                             p.Fill(0, 0, 4, 2, res::skin::kAccent);
                                                           }});
  t->AddBitmap(kIdbReferenceTabSeparator, res::recipes::Separator(2, h));

  // The grid's scroll arrows.
  t->AddBitmap(kIdbGridArrowUp, res::recipes::Arrow(10, 11, res::Glyph::kUp));
  t->AddBitmap(kIdbGridArrowDown, res::recipes::Arrow(10, 11, res::Glyph::kDown));
  t->AddBitmap(kIdbGridArrowLeft, res::recipes::Arrow(11, 10, res::Glyph::kLeft));
  t->AddBitmap(kIdbGridArrowRight, res::recipes::Arrow(11, 10, res::Glyph::kRight));
  return t;
}

}  // namespace

const gdi::ResourceTable& ReferenceResources() {
  static const res::SkinTable* table = BuildReference();
  return *table;
}

void UseReferenceResources() { gdi::SetResourceTable(&ReferenceResources()); }

}  // namespace kiv
