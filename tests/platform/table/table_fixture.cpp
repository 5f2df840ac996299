/*
 * Builds small in-memory tables for tests and reads a field back as one list of texts, either by
 * moving the cursor or straight from the column, with a visible marker for nulls.
 */
#include "table_fixture.h"

namespace tabletest {

std::unique_ptr<TMemTable> makeTable(const std::vector<Column> &columns, const std::vector<Row> &rows)
{
    auto table = std::make_unique<TMemTable>();
    for (const Column &c : columns)
        table->addField(c.name, c.type, c.size, c.required);
    table->createDataSet();
    for (const Row &row : rows) {
        table->append();
        // Values go in by position, so a row shorter than the column list leaves its last fields
        // as append() made them.
        for (size_t i = 0; i < row.size(); ++i)
            table->field(int(i))->setValue(row[i]);
        table->post();
    }
    table->first();
    return table;
}

QStringList columnTexts(TMemTable &table, const QString &field)
{
    QStringList texts;
    TMemField *f = table.fieldByName(field);
    for (table.first(); !table.eof(); table.next())
        texts << (f->isNull() ? QStringLiteral("<null>") : f->asString());
    return texts;
}

QStringList orderedTexts(const TMemTable &table, const QString &field)
{
    QStringList texts;
    const TMemColumn &c = table.column(table.fieldIndex(field));
    for (int row : table.order())
        texts << (c.isNull(row) ? QStringLiteral("<null>") : c.text(row));
    return texts;
}

} // namespace tabletest
