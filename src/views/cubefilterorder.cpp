#include "views/cubefilterorder.h"

#include "platform/table/tablevalues.h"
#include "views/cubemaskmatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

TFilterOrderKind filterOrderKind(TFieldType type)
{
    switch (type) {
    case ftString:
        return TFilterOrderKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
        return TFilterOrderKind::Number;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return TFilterOrderKind::DateTime;
    default:
        return TFilterOrderKind::Given;
    }
}

QStringList filterValueOrder(const QStringList &values, TFieldType type)
{
    const TFilterOrderKind kind = filterOrderKind(type);
    if (kind == TFilterOrderKind::Given)
        return values;
    if (kind == TFilterOrderKind::Text) {
        // Placing each before the first greater one is a stable sort.
        QStringList sorted = values;
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const QString &a, const QString &b) { return compareCodePoints(a, b) < 0; });
        return sorted;
    }

    // Numbers and dates: each value read once.
    struct Entry {
        qsizetype index;
        double key;
    };
    std::vector<Entry> readable;
    std::vector<qsizetype> empty;
    readable.reserve(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString &text = values[i];
        double key = 0;
        bool ok = false;
        if (!text.isEmpty()) {
            if (kind == TFilterOrderKind::Number) {
                ok = tablevalues::parseReal(text, &key) && !std::isnan(key);
            } else {
                qint64 stamp = 0;
                ok = tablevalues::parseStamp(type, text, &stamp);
                key = double(stamp);
            }
        }
        if (ok)
            readable.push_back({ i, key });
        else
            empty.push_back(i);
    }
    std::stable_sort(
        readable.begin(), readable.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });

    // Each empty one went to the front in its turn, so the last comes first;
    // the others are passed over by every later placement.
    QStringList sorted;
    sorted.reserve(values.size());
    for (auto it = empty.rbegin(); it != empty.rend(); ++it)
        sorted << values[*it];
    for (const Entry &e : readable)
        sorted << values[e.index];
    return sorted;
}
