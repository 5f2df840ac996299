#pragma once

#include <QList>
#include <QString>

// Axis arithmetic of the chart, apart from any drawing: round tick steps and
// how many category labels fit side by side.

struct TAxisScale {
    double minimum = 0; // ends of the axis
    double maximum = 1;
    double step = 1; // distance between ticks
    QList<double> ticks; // labelled values, ascending, within [minimum, maximum]
    int decimals = 0; // enough to show every tick exactly
};

// An automatic axis over data from dataMin to dataMax (either order) with at
// most about maxTicks intervals: the step is 1, 2, 2.5 or 5 times a power of
// ten, the ends are the multiples of the step around the data. A range of
// zero span is widened around its value; non-numbers give 0 to 1.
TAxisScale automaticAxisScale(double dataMin, double dataMax, int maxTicks);

// A fixed axis: the ends stay as given, ticks are the round multiples of the
// step between them.
TAxisScale fixedAxisScale(double minimum, double maximum, int maxTicks);

// Tick text in the user's number format with the scale's decimals.
QString axisLabel(double value, int decimals);

// Every how-many-th label can be drawn when labels need `extent` pixels
// each (gap included) and sit `spacing` pixels apart. At least 1.
int labelStep(double spacing, double extent);

struct TLabelLayout {
    int angle = 0; // 0, 45 or 90 degrees (rotated labels read upwards)
    int step = 1; // draw labels 0, step, 2*step...
    double maxLength = 0; // labels longer than this are elided
};

// How category labels go under a horizontal axis: flat when they fit; else
// turned 45 degrees, then upright; else thinned out, flat for short labels
// and turned for long ones. widest is the widest label, textHeight the line
// height, gap the room kept between labels, maxTurnedLength the longest a
// turned label may be before it is elided.
TLabelLayout bottomLabelLayout(
    double spacing, double widest, double textHeight, double gap, double maxTurnedLength);
