#pragma once

// How the painter walks a series' points: finite values only, X values in
// order, long lines thinned to what the pixels can show.

#include "platform/chart/chartmodel.h"

#include <QPolygonF>

#include <cmath>
#include <vector>

namespace chartpaint {

inline bool isNumber(double v)
{
    return std::isfinite(v);
}

// Whether two sorted lists share no value.
bool disjoint(const std::vector<double> &a, const std::vector<double> &b);
// The finite X values of a series, sorted, each once.
std::vector<double> distinctX(const TChartSeries &series);
// Indices of the drawable points (finite X) in X order, equal X keeping
// their order of addition.
std::vector<int> pointsByX(const TChartSeries &series);
// A line of far more points than pixels drawn with the same look and a
// fraction of the work: per pixel column the first, lowest, highest and
// last point, in their order.
QPolygonF thinOut(const QPolygonF &line, double pixelsWide);

} // namespace chartpaint
