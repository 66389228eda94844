// SkinTable: a ResourceTable made of recipes, and of the program's dialog
// templates; the shape both programs' tables share.
//
// Threads: a table is static and only read: its loads draw a new picture each
// call, on any thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gdi/Resources.h"
#include "platform/ui/DialogTemplate.h"
#include "res/SkinPainter.h"

namespace kiv {
namespace res {

// How an icon looks: its colours and a one- or two-character GBK mark.
struct IconRecipe {
  COLORREF background;
  COLORREF mark;
  std::string text;
};

// Each kind (bitmaps, icons, strings, dialog templates) holds an id once: an
// Add of an id its kind holds already is refused (false), the first entry
// kept, and the refusal written to Errors() as "skin table: bitmap 162 is
// registered twice". The programs' tables end the program with those lines
// when they have any (res/DeskResources.cpp, res/UpdaterResources.cpp).
class SkinTable : public gdi::ResourceTable {
 public:
  bool AddBitmap(UINT id, BitmapRecipe recipe);
  bool AddIcon(UINT id, IconRecipe recipe);
  bool AddString(UINT id, std::string gbk);
  bool AddDialogTemplate(UINT id, ui::DialogTemplate tmpl);

  // The refused registrations, in their order.
  const std::vector<std::string>& Errors() const { return errors_; }
  // Writes each refusal to standard error and ends the program when there
  // is one: a table built with two entries for one id is a fault of its
  // code, which no run may paper over.
  void StopOnErrors() const;

  std::shared_ptr<gdi::Surface> LoadBitmap(UINT id) const override;
  bool BitmapSize(UINT id, SIZE* size) const override;
  std::shared_ptr<gdi::Surface> LoadIcon(UINT id, int size) const override;
  gdi::CursorImage LoadCursor(UINT id) const override;
  bool LoadString(UINT id, std::string* text) const override;
  std::shared_ptr<const ui::DialogTemplate> LoadDialogTemplate(UINT id) const override;

  std::vector<UINT> BitmapIds() const;
  std::vector<UINT> IconIds() const;

 private:
  std::map<UINT, BitmapRecipe> bitmaps_;
  std::map<UINT, IconRecipe> icons_;
  std::map<UINT, std::string> strings_;
  std::map<UINT, std::shared_ptr<const ui::DialogTemplate>> dialogs_;
  std::vector<std::string> errors_;

  bool Refuse(const char* kind, UINT id);
};

}  // namespace res
}  // namespace kiv
