#pragma once

#include "platform/table/memtable.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace tabletest {

struct Column {
    QString name;
    TFieldType type;
    int size = 0;
    bool required = false;
};

using Row = std::vector<QVariant>;

// An open table with the given columns and rows, appended through the cursor.
std::unique_ptr<TMemTable> makeTable(const std::vector<Column> &columns, const std::vector<Row> &rows = {});

// The text of one field for every visible row, walking the cursor from the first.
QStringList columnTexts(TMemTable &table, const QString &field);

// Same, read through the columnar access in visible order (no cursor).
QStringList orderedTexts(const TMemTable &table, const QString &field);

// A null QVariant, for readable row literals.
inline QVariant null()
{
    return QVariant();
}

// Text helpers.
inline QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}
inline QStringList sl(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *t : texts)
        list << QString::fromUtf16(t);
    return list;
}

inline QStringList strs(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

} // namespace tabletest
