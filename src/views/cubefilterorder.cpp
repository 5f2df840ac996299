#include "views/cubefilterorder.h"

#include "platform/table/tablevalues.h"
#include "platform/text/textcompare.h"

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
        // Placing each before the first greater one is a stable sort; the
        // texts are ranked once rather than collated in every comparison.
        const std::vector<quint32> ranks
            = collationRanks(values.size(), [&values](qsizetype i) { return values[i]; });
        std::vector<qsizetype> order(size_t(values.size()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = qsizetype(i);
        std::stable_sort(
            order.begin(), order.end(), [&ranks](qsizetype a, qsizetype b) { return ranks[a] < ranks[b]; });
        QStringList sorted;
        sorted.reserve(values.size());
        for (const qsizetype i : order)
            sorted << values[i];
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
