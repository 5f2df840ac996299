#pragma once

// Colours the painter derives from the chart's own.

#include "platform/chart/chartmodel.h"

#include <QColor>

namespace chartpaint {

// Text drawn over the background: dark on light backgrounds, light on dark.
QColor textColorOver(const TChartModel &model);

} // namespace chartpaint
