// CairoTextCanvas: what an anchor benchmark draws with when it paints a
// window's picture straight with cairo and pango, without the program's
// drawing layer: an RGB image, one context on it and one text layout in
// one font, all freed with the canvas.
#pragma once

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

class CairoTextCanvas {
 public:
  // font: a pango font description, such as "AR PL UMing CN 15px".
  CairoTextCanvas(int width, int height, const char* font)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
        cr_(cairo_create(surface_)),
        layout_(pango_cairo_create_layout(cr_)),
        font_(pango_font_description_from_string(font)) {
    pango_layout_set_font_description(layout_, font_);
  }
  ~CairoTextCanvas() {
    pango_font_description_free(font_);
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoTextCanvas(const CairoTextCanvas&) = delete;
  CairoTextCanvas& operator=(const CairoTextCanvas&) = delete;

  cairo_t* Cr() const { return cr_; }
  PangoLayout* Layout() const { return layout_; }
  // Ends a measured picture: the drawing is flushed into the image and the
  // image kept from being optimised away.
  void Finish() const {
    cairo_surface_flush(surface_);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface_));
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoLayout* layout_;
  PangoFontDescription* font_;
};
