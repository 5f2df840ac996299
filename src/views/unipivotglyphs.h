#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The drop button's pictures, by their resource names.
inline const QString PivotArrowGlyph = QStringLiteral("PIVOTARROW"); // on, pointer away
inline const QString PivotEnterGlyph = QStringLiteral("PIVOTENTER"); // on, pointer over it
inline const QString PivotDisableGlyph = QStringLiteral("PIVOTDISABLE"); // off

// A picture of resources/glyphs at size logical pixels for a screen of the
// given pixel ratio, drawn once and kept. A name without a picture gives a
// transparent pixmap, never a crash.
QPixmap glyphPixmap(const QString &name, QSize size, qreal devicePixelRatio = 1.0);

// Whether the program carries a picture of that name.
bool hasGlyph(const QString &name);
