/*
 * Builds BitmapRecipe values that each keep a size and a lambda; the lambda captures its arguments
 * by value and draws onto a SkinPainter only when the recipe is rendered later. Inside each lambda
 * the order of calls is the stacking order: later fills, rules, frames and captions paint over
 * earlier ones. Some recipes are built from others: Dialog and Notice draw CloseMark,
 * CountdownBackground is a Notice with a decorate callback, and CountdownButton is a FlatButton.
 */
#include "res/SkinRecipes.h"

#include <algorithm>

namespace kiv {
namespace res {
namespace recipes {

using namespace skin;  // NOLINT: colour names

BitmapRecipe Button(int w, int h, bool active, std::string caption, Glyph glyph) {
  // The [=] capture copies caption into the lambda, so the text lives as long as the recipe; the
  // drawing itself is left to the painter's Button.
  return BitmapRecipe{w, h, [=](SkinPainter& p) { p.Button(active, caption, glyph); }};
}

BitmapRecipe BarButton(int w, int h, bool active, Glyph glyph, std::string caption) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        p.Gradient(0, 0, w, h, kBandTop, kBandBottom);
                        // The lit box is inset 1 px on every side, so the band gradient stays
                        // visible as a 1 px rim around it.
                        if (active) p.RoundBox(1, 1, w - 2, h - 2, 2, 0x6A4A10, kAccentDark, kAccent);
                        // White ink on the lit box when active, the plain text colour on the bare
                        // band otherwise.
                        COLORREF ink = active ? RGB(255, 255, 255) : kText;
                        if (glyph != Glyph::kNone) p.DrawGlyph(glyph, 0, 0, w, h, ink);
                        // The caption's size is capped by the height: at h = 22, min(13, 14) gives
                        // 13; at h = 18 it drops to 10.
                        p.Caption(caption, RECT{0, 0, w, h}, active ? kAccent : kText, std::min(13, h - 8), "宋体");
                      }};
}

BitmapRecipe Band(int w, int h, COLORREF top, COLORREF bottom) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) { p.Band(top, bottom); }};
}

BitmapRecipe Separator(int w, int h) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        p.Gradient(0, 0, w, h, kBandTop, kBandBottom);
                        // A 1 px dark line in column 0, starting 3 px below the top and 6 px
                        // shorter than the picture, so it stops 3 px above the bottom.
                        p.Fill(0, 3, 1, h - 6, RGB(0, 0, 0));
                        // The light edge goes in column 1 only when the picture is at least 2 px
                        // wide; at w = 1 it would fall outside.
                        if (w > 1) p.Fill(1, 3, 1, h - 6, 0x606060);
                      }};
}

BitmapRecipe Arrow(int w, int h, Glyph glyph) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        p.Fill(0, 0, w, h, 0x333333);
                        p.Frame(0, 0, w, h, 0x444444);
                        p.DrawGlyph(glyph, 0, 0, w, h, 0xAAAAAA);
                      }};
}

BitmapRecipe CheckBox(int size, bool ticked) {
  return BitmapRecipe{size, size, [=](SkinPainter& p) {
                        p.Fill(0, 0, size, size, 0x101010);
                        // The frame takes the accent colour when ticked, so the box's outline also
                        // shows the state.
                        p.Frame(0, 0, size, size, ticked ? kAccent : 0x777777);
                        // The tick is drawn 1 px inside the box so that it does not cover the
                        // frame.
                        if (ticked) p.DrawGlyph(Glyph::kTick, 1, 1, size - 2, size - 2, kAccent);
                      }};
}

BitmapRecipe Dialog(int w, int h, int bandHeight, std::string caption, bool closeCross) {
  return BitmapRecipe{
      w, h, [=](SkinPainter& p) {
        p.Fill(0, 0, w, h, 0x0C0C0C);
        // The title band is laid over the top bandHeight rows of the panel fill.
        p.Gradient(0, 0, w, bandHeight, kBandTop, kBandBottom);
        // A 1 px rule on the band's last row, at y = bandHeight - 1, separates it from the panel.
        p.Fill(0, bandHeight - 1, w, 1, kBorder);
        // The outer frame comes after the band and rule, so it stays unbroken along the top edge.
        p.Frame(0, 0, w, h, kBorder);
        // The caption is centred in the band, its size min(14, bandHeight - 6): a 24 px band gives
        // 14, an 18 px band gives 12.
        p.Caption(caption, RECT{0, 0, w, bandHeight}, RGB(255, 255, 255), std::min(14, bandHeight - 6), "宋体");
        if (closeCross) CloseMark(p, kText);
      }};
}

// The cross is placed from the painter's own width, so it follows the right edge of any dialog or
// notice that calls it.
void CloseMark(SkinPainter& p, COLORREF c) {
  // Round caps reach 0.75 past the ends of the 1.5-wide strokes, so ends
  // 0.75 inside the box keep every touched pixel in it.
  int w = p.Width();
  // For w = 420 this stroke runs from (398.75, 8.75) to (405.25, 15.25); with its caps the ink
  // covers x 398..405 and y 8..15, which is the 8 x 8 box w - 22..w - 15.
  p.Line(w - 21.25, 8.75, w - 14.75, 15.25, 1.5, c);
  // The second diagonal has the same ends mirrored, so the two strokes cross at the box's centre.
  p.Line(w - 14.75, 8.75, w - 21.25, 15.25, 1.5, c);
}

BitmapRecipe Notice(int w, int h, int bandHeight, std::string caption, std::function<void(SkinPainter&)> decorate) {
  return BitmapRecipe{
      w, h, [=](SkinPainter& p) {
        // The whole picture starts as the notice body colour; the band, rule and frame then paint
        // over its edges.
        p.Fill(0, 0, w, h, kNoticeBody);
        p.Gradient(0, 0, w, bandHeight, kBandTop, kBandBottom);
        p.Fill(0, bandHeight - 1, w, 1, RGB(0, 0, 0));
        p.Frame(0, 0, w, h, kBorder);
        // The caption's size is min(14, bandHeight - 8), so the 24 px band of the countdown notice
        // gives 14.
        p.Caption(caption, RECT{0, 0, w, bandHeight}, RGB(255, 255, 255), std::min(14, bandHeight - 8), "宋体");
        // Unlike Dialog, a notice always carries the close mark.
        CloseMark(p, kText);
        // Decoration is drawn last, over everything else; an empty std::function is skipped, since
        // calling it would throw.
        if (decorate) decorate(p);
      }};
}

BitmapRecipe FlatButton(int w, int h, bool primary, std::string caption) {
  return BitmapRecipe{
      w, h, [=](SkinPainter& p) {
        // Each of the three colours is chosen by primary, so both kinds share the same layout.
        COLORREF top = primary ? RGB(40, 140, 220) : RGB(96, 96, 96);
        COLORREF bottom = primary ? RGB(10, 80, 160) : RGB(56, 56, 56);
        COLORREF border = primary ? RGB(5, 50, 110) : RGB(30, 30, 30);
        p.Gradient(0, 0, w, h, top, bottom);
        // A 1 px highlight row just under the top border, drawn before the frame so the frame's
        // corners stay intact.
        p.Fill(1, 1, w - 2, 1, primary ? RGB(110, 180, 240) : RGB(130, 130, 130));
        p.Frame(0, 0, w, h, border);
        // The caption's size is clamped to 10..14 by h - 10: the 25 px countdown buttons give 14,
        // and an 18 px button gives 10 rather than 8.
        p.Caption(caption, RECT{0, 0, w, h}, RGB(255, 255, 255), std::max(10, std::min(14, h - 10)), "宋体");
      }};
}

BitmapRecipe PageButton(int w, int h, bool active, std::string caption) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        // Active: a warm gradient with a 4 px accent bar down the left edge;
                        // inactive: a dark grey gradient and no bar.
                        if (active) {
                          p.Gradient(0, 0, w, h, 0x8A5E10, kAccentDark);
                          p.Fill(0, 0, 4, h, kAccent);
                        } else {
                          p.Gradient(0, 0, w, h, 0x303030, 0x1C1C1C);
                        }
                        // Both states get a 1 px highlight on the top row and a black row at the
                        // bottom, drawn over the gradient.
                        p.Fill(0, 0, w, 1, active ? 0xB07A20 : 0x444444);
                        p.Fill(0, h - 1, w, 1, RGB(0, 0, 0));
                        // When active, the caption area starts after the 4 px bar, so the text is
                        // centred in the rest of the button.
                        int left = active ? 4 : 0;
                        p.Caption(caption, RECT{left, 0, w, h}, active ? RGB(255, 255, 255) : kText, 15, "黑体");
                      }};
}

BitmapRecipe HeadPhoto(int w, int h, std::string caption) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        p.Gradient(0, 0, w, h, 0x262626, kWindow);
                        cairo_t* cr = p.Cr();
                        const double pi = 3.14159265358979323846;
                        double captionH = 18;
                        // The circle's radius fits both the width and the height left above the 18
                        // px caption strip, less 6 px: for w = 80 and h = 100, min(40, 41) - 6 =
                        // 34, with the centre at (40, 40), so the circle spans y 6..74.
                        double r = std::min(w / 2.0, (h - captionH) / 2.0) - 6;
                        double cx = w / 2.0, cy = 6 + r;
                        auto setColor = [cr](COLORREF c) {
                          cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
                        };
                        // The portrait: head and shoulders cut by the round frame.
                        cairo_save(cr);
                        cairo_arc(cr, cx, cy, r, 0, 2 * pi);
                        setColor(0x3A3A3A);
                        // fill_preserve keeps the circle as the current path, so cairo_clip can
                        // reuse it and limit the head and shoulders to the disc.
                        cairo_fill_preserve(cr);
                        cairo_clip(cr);
                        setColor(0x9A9A9A);
                        cairo_arc(cr, cx, cy - r * 0.18, r * 0.36, 0, 2 * pi);
                        cairo_fill(cr);
                        // The shoulders are a circle centred just below the disc's own centre; the
                        // clip leaves only its upper part visible.
                        cairo_arc(cr, cx, cy + r * 1.05, r * 0.72, 0, 2 * pi);
                        cairo_fill(cr);
                        // The restore lifts the clip. The outline therefore needs a fresh arc,
                        // because the fills consumed the path, and its 1.5 px stroke is not cut at
                        // the circle's edge.
                        cairo_restore(cr);
                        cairo_arc(cr, cx, cy, r, 0, 2 * pi);
                        setColor(kAccent);
                        cairo_set_line_width(cr, 1.5);
                        cairo_stroke(cr);
                        // The caption strip runs from h - 20 to h - 2: for h = 100, y 80..98,
                        // below the circle's bottom at 74.
                        p.Caption(caption, RECT{0, static_cast<LONG>(h - captionH - 2), w, h - 2}, kText, 12, "宋体");
                      }};
}

BitmapRecipe CountdownBackground() {
  // The size comes from the shared constants, so the window's positions for the buttons and
  // countdown row match this picture.
  const int w = kCountdownWidth, h = kCountdownHeight;
  // A rule between the countdown row and the buttons.
  return Notice(w, h, 24, "提示", [=](SkinPainter& p) { p.Fill(16, h - 58, w - 32, 1, 0xAAAAAA); });
}

BitmapRecipe CountdownButton(bool ok) {
  // The OK button is the primary (blue) one and Cancel the grey one; both use the shared button
  // size.
  return FlatButton(kCountdownButtonWidth, kCountdownButtonHeight, ok, ok ? "确  定" : "取  消");
}

BitmapRecipe Logo(int w, int h, std::string name) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        p.Band(kBandTop, kBandBottom);
                        // The mark is a square 8 px shorter than the strip, at (4, 4): for h = 22
                        // it is 14 x 14, ending at x 18.
                        int mark = h - 8;
                        p.RoundBox(4, 4, mark, mark, 3, 0x2A5AD0, 0x10308A, 0x4080FF);
                        // The character fills three quarters of the mark with integer division: 14
                        // * 3 / 4 = 10.
                        p.Caption("溪", RECT{4, 4, 4 + mark, 4 + mark}, RGB(255, 255, 255), mark * 3 / 4, "黑体", true);
                        // The name starts 4 px right of the mark, at mark + 8; its size is min(16,
                        // h - 8), so 14 at h = 22.
                        p.Caption(name, RECT{mark + 8, 0, w, h}, RGB(255, 255, 255), std::min(16, h - 8), "黑体");
                      }};
}

BitmapRecipe Picture(int w, int h, std::string caption, COLORREF accent) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        p.Gradient(0, 0, w, h, 0x2A2A2A, 0x141414);
                        // A 4 px accent bar on the left; the caption area starts after it.
                        p.Fill(0, 0, 4, h, accent);
                        p.Frame(0, 0, w, h, kBorder);
                        // The caption's size is h / 3 clamped to 10..18: h = 60 gives 18, h = 24
                        // gives 10.
                        p.Caption(caption, RECT{4, 0, w, h}, kText, std::min(18, std::max(10, h / 3)), "黑体");
                      }};
}

BitmapRecipe ProgressBar(int w, int h, bool filled) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        if (filled) {
                          // The corner radius is a third of the height, 10 for the updater's 30 px
                          // bars.
                          p.RoundBox(0, 0, w, h, h / 3.0, 0xF0B040, 0xA06010, 0xC08020);
                          // A 2 px highlight strip 3 px inside the top-left of the filled bar.
                          p.Fill(3, 3, w - 6, 2, 0xFFD890);
                        } else {
                          p.RoundBox(0, 0, w, h, h / 3.0, 0x202020, 0x383838, 0x606060);
                        }
                      }};
}

BitmapRecipe Marks(int w, int h, bool stacked) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        cairo_t* cr = p.Cr();
                        // With the SOURCE operator the fill replaces whatever the surface held
                        // instead of blending over it; OVER is restored before the glyphs so they
                        // blend normally.
                        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                        p.Fill(0, 0, w, h, RGB(0, 0, 0));
                        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                        // Each mark takes half the picture: stacked halves the height, side by
                        // side halves the width. For 20 x 40 stacked, each cell is 20 x 20 and the
                        // sell mark starts at y = 20.
                        double cw = stacked ? w : w / 2.0, ch = stacked ? h / 2.0 : h;
                        // Buy: a red arrow up; sell: a green arrow down.
                        p.DrawGlyph(Glyph::kUp, 0, 0, cw, ch, kRise);
                        p.DrawGlyph(Glyph::kDown, stacked ? 0 : cw, stacked ? ch : 0, cw, ch, kFall);
                      }};
}

BitmapRecipe EditFrame(int w, int h) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) { p.RoundBox(0, 0, w, h, 3, 0x101010, 0x181818, 0x606060); }};
}

BitmapRecipe SignalIcon(int w, int h) {
  return BitmapRecipe{w, h, [=](SkinPainter& p) {
                        p.Fill(0, 0, w, h, kWindow);
                        // Each bar is a quarter of the width, with 1 px gaps: for w = 16 and h =
                        // 12, the bars start at x 1, 6 and 11 and are 4, 8 and 12 high, standing
                        // on the bottom edge.
                        double bw = w / 4.0;
                        for (int i = 0; i < 3; ++i) {
                          double bh = h * (i + 1) / 3.0;
                          // Only the tallest, third bar takes the kFall colour.
                          p.Fill(i * (bw + 1) + 1, h - bh, bw, bh, i == 2 ? kFall : 0x55AA55);
                        }
                      }};
}

}  // namespace recipes
}  // namespace res
}  // namespace kiv
