/*
 * Keeps recipes, strings and dialog templates in one ordered map per kind, keyed by id.
 * Registration keeps the first entry for an id, and each refused duplicate is recorded as a
 * message. StopOnErrors prints those messages and aborts. Every load draws a fresh surface from
 * the stored recipe, so nothing rendered is cached. Icons are drawn at the size the caller asks
 * for, and the only cursor is a hand drawn in code.
 */
#include "res/SkinTable.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gdi/Surface.h"
#include "res/ResourceTables.h"

namespace kiv {
namespace res {

bool SkinTable::Refuse(const char* kind, UINT id) {
  // Always returns false, so that each Add can end in "|| Refuse(...)" and report the duplicate as
  // its own result.
  errors_.push_back("skin table: " + std::string(kind) + " " + std::to_string(id) + " is registered twice");
  return false;
}

bool SkinTable::AddBitmap(UINT id, BitmapRecipe recipe) {
  // emplace leaves an existing entry untouched and reports false in .second; only then does Refuse
  // run, so a duplicate keeps the first recipe and logs one line.
  return bitmaps_.emplace(id, std::move(recipe)).second || Refuse("bitmap", id);
}

bool SkinTable::AddIcon(UINT id, IconRecipe recipe) {
  return icons_.emplace(id, std::move(recipe)).second || Refuse("icon", id);
}

bool SkinTable::AddString(UINT id, std::string gbk) {
  return strings_.emplace(id, std::move(gbk)).second || Refuse("string", id);
}

bool SkinTable::AddDialogTemplate(UINT id, ui::DialogTemplate tmpl) {
  // The check comes first so that a duplicate never builds the shared template; the first one
  // registered stays.
  if (dialogs_.count(id) != 0) return Refuse("dialog template", id);
  dialogs_.emplace(id, std::make_shared<const ui::DialogTemplate>(std::move(tmpl)));
  return true;
}

void SkinTable::StopOnErrors() const {
  if (errors_.empty()) return;
  for (const std::string& error : errors_) std::fprintf(stderr, "%s\n", error.c_str());
  // Every refusal is printed before the abort, so one run shows all duplicate ids.
  std::abort();
}

namespace {

// The hand cursor: a pointing hand, index finger up, hot spot at its tip.
// Outline in a 32 x 32 grid, drawn white with a black edge.
gdi::CursorImage DrawHandCursor() {
  // Outline points of the hand on the 32 x 32 grid; each is offset by 0.5 below so that 1 px
  // strokes land on pixel centres.
  static const double kOutline[][2] = {{10, 1},  {12, 1},  {13, 2},  {13, 10}, {15, 9},  {17, 10}, {18, 11}, {20, 10},
                                       {22, 11}, {23, 12}, {25, 12}, {27, 14}, {27, 21}, {25, 26}, {24, 29}, {12, 29},
                                       {11, 26}, {5, 19},  {5, 17},  {7, 16},  {9, 18},  {9, 2}};
  auto image = std::make_shared<gdi::Surface>(32, 32);
  cairo_t* cr = cairo_create(image->CairoSurface());
  // Painting with CLEAR first makes the whole surface transparent, so only the hand shows in the
  // cursor.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_move_to(cr, kOutline[0][0] + 0.5, kOutline[0][1] + 0.5);
  for (const auto& p : kOutline) cairo_line_to(cr, p[0] + 0.5, p[1] + 0.5);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Knuckle lines between the folded fingers.
  for (double x : {13.0, 17.5, 22.0}) {
    cairo_move_to(cr, x + 0.5, 12);
    cairo_line_to(cr, x + 0.5, 17);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  image->MarkDirty();
  // The hot spot (11, 1) lies between the outline points (10, 1) and (12, 1), at the fingertip.
  return gdi::CursorImage{image, POINT{11, 1}};
}

}  // namespace

std::shared_ptr<gdi::Surface> SkinTable::LoadBitmap(UINT id) const {
  auto it = bitmaps_.find(id);
  if (it == bitmaps_.end()) return nullptr;
  // Each call renders the recipe anew; an unknown id gives nullptr.
  return Render(it->second);
}

bool SkinTable::BitmapSize(UINT id, SIZE* size) const {
  auto it = bitmaps_.find(id);
  if (it == bitmaps_.end()) return false;
  // The size is read from the recipe without drawing. A null size pointer is allowed, which makes
  // the call a plain existence test.
  if (size != nullptr) *size = SIZE{it->second.width, it->second.height};
  return true;
}

std::shared_ptr<gdi::Surface> SkinTable::LoadIcon(UINT id, int size) const {
  auto it = icons_.find(id);
  // An unknown id or a size of zero or less gives nullptr.
  if (it == icons_.end() || size <= 0) return nullptr;
  const IconRecipe& icon = it->second;
  SkinPainter painter(size, size, 0);
  cairo_t* cr = painter.Cr();
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // A rounded square with corner radius size / 5 (6.4 at 32 px), drawn over the cleared,
  // transparent surface.
  painter.RoundBox(0, 0, size, size, size / 5.0, icon.background, icon.background, icon.mark);
  // The mark's text size is size * 5 / 8 with integer division, so 20 at 32 px.
  painter.Caption(icon.text, RECT{0, 0, size, size}, icon.mark, size * 5 / 8, "黑体", true);
  return painter.Finish();
}

gdi::CursorImage SkinTable::LoadCursor(UINT id) const {
  // Only the hand id has a cursor; any other id gets a default-constructed CursorImage.
  if (id == kIdcHand) return DrawHandCursor();
  return gdi::CursorImage();
}

bool SkinTable::LoadString(UINT id, std::string* text) const {
  auto it = strings_.find(id);
  if (it == strings_.end()) return false;
  // A null text pointer is allowed and just tests whether the id exists.
  if (text != nullptr) *text = it->second;
  return true;
}

std::shared_ptr<const ui::DialogTemplate> SkinTable::LoadDialogTemplate(UINT id) const {
  auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : it->second;
}

std::vector<UINT> SkinTable::BitmapIds() const {
  std::vector<UINT> ids;
  // std::map iterates in key order, so the ids come out ascending.
  for (const auto& entry : bitmaps_) ids.push_back(entry.first);
  return ids;
}

std::vector<UINT> SkinTable::IconIds() const {
  std::vector<UINT> ids;
  for (const auto& entry : icons_) ids.push_back(entry.first);
  return ids;
}

}  // namespace res
}  // namespace kiv
