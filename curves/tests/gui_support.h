// Helpers of the chart tests: one offscreen application per process, curve data blocks of
// simple shapes, and pixel searches in grabbed images.
#pragma once

#include "curves/datafile.h"
#include "platform/tests/qt_test_app.h"
#include "shared/tables/tvktable.h"

#include <QApplication>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace curvano_test {

/// The test process's application (made by the widget test environment, and destroyed by it
/// before the process exits, while Qt's own objects still exist).
inline QApplication& Application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

/// A member that makes the application exist before the widgets that follow it.
struct ApplicationScope {
  ApplicationScope() { Application(); }
};

/// A table block of one curve per function, over the abscissas given.
inline CCrbDataStruct Curves(const std::vector<double>& xs, const std::vector<std::function<double(double)>>& ys) {
  CCrbDataStruct block;
  block.m_kind = 0x3000;
  block.m_sourceNames = {L"essai"};
  block.m_refSystems = {L"R0"};
  block.m_title = L"Titre";
  block.m_columnHeads = {L"t (#x)"};
  for (size_t k = 0; k < ys.size(); ++k) block.m_columnHeads.push_back(L"C" + std::to_wstring(k) + L"|Y (#y)");
  for (double x : xs) {
    std::vector<double> row{x};
    for (const auto& f : ys) row.push_back(f(x));
    block.m_rows.push_back(row);
  }
  return block;
}

inline std::vector<double> Range(double first, double last, int count) {
  std::vector<double> xs;
  for (int i = 0; i < count; ++i) xs.push_back(first + (last - first) * i / (count - 1));
  return xs;
}

/// Pixels of exactly that colour in the image.
inline int CountColour(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  }
  return count;
}

/// Whether that colour lies within radius pixels of the point along its column.
inline bool ColourNear(const QImage& image, QPoint point, QColor colour, int radius) {
  for (int y = point.y() - radius; y <= point.y() + radius; ++y) {
    if (y >= 0 && y < image.height() && image.pixelColor(point.x(), y) == colour) return true;
  }
  return false;
}

/// The length of the run of that colour through (x, y) along the column.
inline int VerticalRun(const QImage& image, int x, int y, QColor colour) {
  if (image.pixelColor(x, y) != colour) return 0;
  int top = y, bottom = y;
  while (top > 0 && image.pixelColor(x, top - 1) == colour) --top;
  while (bottom + 1 < image.height() && image.pixelColor(x, bottom + 1) == colour) ++bottom;
  return bottom - top + 1;
}

}  // namespace curvano_test
