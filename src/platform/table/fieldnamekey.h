#pragma once

#include <QString>
#include <QStringView>

// The key under which a field is found by name. Names match without regard
// to case exactly as QString::compare(..., Qt::CaseInsensitive) matches
// them: code point by code point, each by its simple Unicode case folding
// ("Σ", "σ" and "ς" alike; "Ά" and "ά" alike, but not "α"), whatever the
// locale. Two names match when their keys are equal, so a hash of keys
// finds a field in one look-up. Blanks at the ends are the caller's to trim.
QString fieldNameKey(QStringView name);
