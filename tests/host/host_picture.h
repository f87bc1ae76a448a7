// A picture pdehost saved, read back through cairo: its pixels by place, as
// a user sees them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class Picture {
 public:
  // Reads the PNG file; an unreadable one is an empty picture.
  explicit Picture(const std::string& path) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      mWidth = cairo_image_surface_get_width(image);
      mHeight = cairo_image_surface_get_height(image);
      const unsigned char* data = cairo_image_surface_get_data(image);
      const int stride = cairo_image_surface_get_stride(image);
      mPixels.resize(size_t(mWidth) * size_t(mHeight));
      for (int v = 0; v < mHeight; ++v)
        for (int h = 0; h < mWidth; ++h) {
          uint32_t pixel;
          std::memcpy(&pixel, data + v * stride + 4 * h, sizeof pixel);
          mPixels[size_t(v) * size_t(mWidth) + size_t(h)] = pixel & 0xFFFFFF;
        }
    }
    cairo_surface_destroy(image);
  }

  bool Empty() const { return mPixels.empty(); }
  bool Contains(int h, int v) const { return h >= 0 && v >= 0 && h < mWidth && v < mHeight; }
  // The colour at a place as 0xRRGGBB; white outside the picture.
  uint32_t At(int h, int v) const {
    return Contains(h, v) ? mPixels[size_t(v) * size_t(mWidth) + size_t(h)] : 0xFFFFFF;
  }
  // The pixels of an area, row by row.
  std::vector<uint32_t> Area(int left, int top, int right, int bottom) const {
    std::vector<uint32_t> area;
    for (int v = top; v < bottom; ++v)
      for (int h = left; h < right; ++h) area.push_back(At(h, v));
    return area;
  }

 private:
  int mWidth = 0, mHeight = 0;
  std::vector<uint32_t> mPixels;
};

// How many pixels of two equal areas differ (all of the larger one's rest).
inline size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t differing = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  return differing;
}

// The darkest component of a colour: black text's ink on white is dark in
// all three.
inline int Darkest(uint32_t rgb) {
  const int red = int(rgb >> 16 & 0xFF), green = int(rgb >> 8 & 0xFF), blue = int(rgb & 0xFF);
  return red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
}
