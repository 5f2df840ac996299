/*
 * Builds small in-memory tables from literal values and turns tables back into text, so that a
 * mismatch can be reported as a readable string. Comparison goes from coarse to fine: open state,
 * column definitions, row texts, then the raw doubles. Each stage relies on the earlier ones
 * having passed, since the column and row indexes of one table are then used on the other.
 */
#include "cubebuild_fixture.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace cubetest {

std::unique_ptr<TMemTable> makeTable(
    const std::vector<SourceColumn> &columns, const std::vector<std::vector<QVariant>> &rows)
{
    auto table = std::make_unique<TMemTable>();
    for (const SourceColumn &c : columns)
        table->addField(c.name, c.type, c.size);
    table->createDataSet();
    // With no rows the bulk block is skipped, and the table stays open and empty.
    if (!rows.empty()) {
        const int first = table->beginBulk(int(rows.size()));
        // Cells are addressed from the row beginBulk returned, so source row r lands at first + r.
        // Null values are skipped because an unset cell already reads as null; a row shorter than
        // the column list leaves its remaining cells null the same way.
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isNull())
                    table->setCell(int(c), first + int(r), rows[r][c]);
        table->endBulk();
    }
    return table;
}

QString cellText(const TMemTable &table, int column, int row)
{
    const TMemColumn &c = table.column(column);
    // Nulls are caught before the switch, so a null number cannot be mistaken for 0 or a null text
    // for an empty one.
    if (c.isNull(row))
        return u"<null>"_s;
    switch (c.kind()) {
    case TColumnKind::Real:
        return QString::number(c.real(row), 'g', QLocale::FloatingPointShortest);
    case TColumnKind::Integer:
        return QString::number(c.integer(row));
    default:
        return c.text(row);
    }
}

QStringList rowTexts(const TMemTable &table, const QStringList &columns)
{
    std::vector<int> indexes;
    if (columns.isEmpty()) {
        for (int i = 0; i < table.fieldCount(); ++i)
            indexes.push_back(i);
    } else {
        for (const QString &name : columns)
            indexes.push_back(table.fieldIndex(name));
    }
    QStringList lines;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        // An unknown column name has a negative index and shows as a marker in every row, so a
        // misspelt name appears in the output instead of indexing out of range.
        for (int i : indexes)
            cells << (i < 0 ? u"<no column>"_s : cellText(table, i, row));
        lines << cells.join(u" | "_s);
    }
    return lines;
}

QString compareTables(const TMemTable &expected, const TMemTable &actual)
{
    if (expected.active() != actual.active())
        return u"open: expected %1, got %2"_s.arg(expected.active()).arg(actual.active());
    if (expected.fieldCount() != actual.fieldCount())
        return u"columns: expected %1, got %2"_s.arg(expected.fieldNames().join(u','))
            .arg(actual.fieldNames().join(u','));
    for (int c = 0; c < expected.fieldCount(); ++c) {
        const TMemColumn &e = expected.column(c), &a = actual.column(c);
        if (e.name() != a.name() || e.dataType() != a.dataType() || e.size() != a.size()
            || e.displayFormat() != a.displayFormat())
            return u"column %1: expected %2 %3(%4) '%5', got %6 %7(%8) '%9'"_s.arg(c)
                .arg(e.name(), fieldTypeName(e.dataType()))
                .arg(e.size())
                .arg(e.displayFormat(), a.name(), fieldTypeName(a.dataType()))
                .arg(a.size())
                .arg(a.displayFormat());
    }
    // Closed tables are equal once their columns match; no cells are read.
    if (!expected.active())
        return {};
    const QStringList e = rowTexts(expected), a = rowTexts(actual);
    // Shared rows come before the row count: with 3 rows expected and an extra one inserted at row
    // 1, the message shows where the tables diverge, not just 3 against 4.
    for (qsizetype r = 0; r < std::min(e.size(), a.size()); ++r)
        if (e[r] != a[r])
            return u"row %1:\n  expected %2\n  got      %3"_s.arg(r).arg(e[r], a[r]);
    if (e.size() != a.size())
        return u"rows: expected %1, got %2"_s.arg(e.size()).arg(a.size());
    // Texts could hide a difference in the last bits of a double.
    for (int c = 0; c < expected.fieldCount(); ++c)
        if (expected.column(c).kind() == TColumnKind::Real)
            for (int r = 0; r < expected.rowCount(); ++r)
                if (!expected.column(c).isNull(r) && expected.column(c).real(r) != actual.column(c).real(r))
                    return u"row %1 column %2: doubles differ"_s.arg(r).arg(c);
    return {};
}

} // namespace cubetest
