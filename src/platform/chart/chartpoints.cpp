// How the painter walks a series' points.

#include "platform/chart/chartpoints.h"

#include <algorithm>
#include <cmath>

namespace chartpaint {

bool disjoint(const std::vector<double> &a, const std::vector<double> &b)
{
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j)
            ++i;
        else if (*j < *i)
            ++j;
        else
            return false;
    }
    return true;
}

std::vector<double> distinctX(const TChartSeries &series)
{
    std::vector<double> xs;
    for (const TChartPoint &p : series.Points())
        if (isNumber(p.x))
            xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return xs;
}

// Indices of the drawable points (finite X) in X order, equal X keeping
// their order of addition.
std::vector<int> pointsByX(const TChartSeries &series)
{
    std::vector<int> order;
    for (int i = 0; i < series.Count(); ++i)
        if (isNumber(series.Points()[size_t(i)].x))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return series.Points()[size_t(a)].x < series.Points()[size_t(b)].x; });
    return order;
}

// A line of far more points than pixels drawn with the same look and a
// fraction of the work: per pixel column the first, lowest, highest and
// last point, in their order.
QPolygonF thinOut(const QPolygonF &line, double pixelsWide)
{
    if (line.size() <= 2 * pixelsWide + 2)
        return line;
    QPolygonF result;
    qsizetype i = 0;
    while (i < line.size()) {
        const double column = std::floor(line.at(i).x());
        qsizetype end = i;
        qsizetype low = i, high = i;
        while (end < line.size() && std::floor(line.at(end).x()) == column) {
            if (line.at(end).y() > line.at(low).y())
                low = end;
            if (line.at(end).y() < line.at(high).y())
                high = end;
            ++end;
        }
        qsizetype keep[] = { i, std::min(low, high), std::max(low, high), end - 1 };
        for (size_t k = 0; k < 4; ++k)
            if (k == 0 || keep[k] != keep[k - 1])
                result << line.at(keep[k]);
        i = end;
    }
    return result;
}

} // namespace chartpaint
