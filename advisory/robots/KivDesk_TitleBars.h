// CKivDesk_TitleUP and CKivDesk_TitleDown: the caption strips over the robot
// overview's two showcase lists, "抓住大涨" over the caught rises on the
// left and "避免大跌" over the avoided falls on the right. Each tiles the
// first column of the caption skin (bitmap 309) along its top, only as high
// as the skin, centres its caption on the skin's height and draws two frame
// lines. The left one fills its client black first; the right one leaves
// what lies beneath the skin's height as its canvas starts.
//
// Ownership: the robot page. Threads: UI thread only.
#pragma once

#include "advisory/robots/RobotPanel.h"
#include "platform/gdi/Bitmap.h"

namespace kiv::robots {

class RobotTitleBar : public RobotPanel {
 public:
  // The caption, whether the strip fills its client first, and the x of
  // its two frame lines as offsets (>= 0 from the left, < 0 from the right).
  RobotTitleBar(const char* caption, bool fillsBackground, int line1, int line2);
  ~RobotTitleBar() override;

  // The skin's height once loaded (0 before), for tests.
  int SkinHeight() const { return skinHeight_; }

 protected:
  void Draw(CDC& dc, const CRect& client) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  const char* caption_;
  bool fills_;
  int line1_;
  int line2_;
  CFont font_;
  CBitmap skin_;
  int skinHeight_ = 0;
};

}  // namespace kiv::robots

class CKivDesk_TitleUP : public kiv::robots::RobotTitleBar {
 public:
  CKivDesk_TitleUP() : RobotTitleBar("抓住大涨", true, -1, 1) {}
};

class CKivDesk_TitleDown : public kiv::robots::RobotTitleBar {
 public:
  CKivDesk_TitleDown() : RobotTitleBar("避免大跌", false, 0, -1) {}
};
