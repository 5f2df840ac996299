#pragma once

#include "platform/base/errortext.h"

#include <QString>

// Column and cube field names travel between operations joined by ";" (the
// cube's PivotFieldNames and ShownFieldNames, an index's field names), so a
// name that held one would come back as two. Readers and makers of names
// refuse such a name with this problem.
inline constexpr QChar kNameListSeparator = u';';

inline bool fitsNameList(const QString &name)
{
    return !name.contains(kNameListSeparator);
}

inline TProblem nameListProblem(const QString &name)
{
    return {
        QStringLiteral("the name \"%1\" holds a \";\", which separates names in lists of names").arg(name),
        { QT_TRANSLATE_NOOP(
              "TErrorTexts", "το όνομα «%1» έχει «;», που χωρίζει τα ονόματα στις λίστες ονομάτων"),
            { name } }
    };
}
