/*
 * Presents the source rows gathered behind one result row as a table, a browser report or CSV. The
 * row numbers in rows.rows count within rows.owned when that is set and within rows.table
 * otherwise, so table() and csv() must pick the source the same way. makeReport() works on the
 * copy table() makes and takes its captions, widths and sums from the cube's fields, while csv()
 * reads the source directly.
 */
#include "cubeexport/drillreport.h"

#include "browser/model/browserfile.h"
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "platform/table/tablecsv.h"
#include "platform/table/tablerows.h"

using namespace Qt::StringLiterals;

std::unique_ptr<TMemTable> TDrillReport::table(const TCubeDrillRows &rows)
{
    auto out = std::make_unique<TMemTable>();
    const TMemTable &source = rows.owned ? *rows.owned : *rows.table;
    // addField() gets only name, type and size here, so the display formats follow separately,
    // matched by column position.
    for (const TFieldDef &def : source.fieldDefs())
        out->addField(def.name, def.dataType, def.size);
    out->createDataSet();
    for (int c = 0; c < source.fieldCount(); ++c)
        if (!source.column(c).displayFormat().isEmpty())
            out->field(c)->setDisplayFormat(source.column(c).displayFormat());
    appendTableRows(*out, source, rows.rows);
    return out;
}

void TDrillReport::makeReport(
    TBrowserReport &report, const TUniCube &cube, const TCubeDrillRows &rows, const QString &title)
{
    std::unique_ptr<TMemTable> data = table(rows);
    QList<TBrowserColumnRecord> columns;
    for (int c = 0; c < data->fieldCount(); ++c) {
        const TMemColumn &column = data->column(c);
        TBrowserColumnRecord record;
        record.caption = column.name();
        record.fieldIndex = qint16(c);
        record.width = 100;
        // Dimensions are looked up first, so a column that serves as both dimension and summary is
        // titled as the dimension and gets no footer sum.
        if (const TDimensionField *d = cube.FindDimension(column.name())) {
            if (!d->CubeFieldDisplay().trimmed().isEmpty())
                record.caption = d->CubeFieldDisplay().trimmed();
            // The bounds keep a column visible and the value within qint16: a size of 0 gives 24,
            // one of 5000 gives 2000.
            record.width = qint16(qBound(24, d->CubeFieldSize(), 2000));
        } else if (const TSummaryField *s = cube.FindSummary(column.name())) {
            if (!s->CubeFieldDisplay().isEmpty())
                record.caption = s->CubeFieldDisplay();
            record.width = qint16(qBound(24, s->CubeFieldSize(), 2000));
            // A summary may stand on a column that is not numeric; such a column keeps its caption
            // and width but is not summed.
            if (column.kind() == TColumnKind::Integer || column.kind() == TColumnKind::Real) {
                record.summaryKind = 1;
                // Bounded before narrowing, since -1 would turn into 255 as a quint8.
                record.decimals = quint8(qBound(0, int(s->Decimals()), 20));
                if (column.dataType() == ftFloat)
                    data->field(c)->setDisplayFormat(s->DisplayFormat());
            }
        }
        columns << record;
    }
    // The table moves into the report, so its formats have to be set before this call.
    report.SetTable(title, std::move(data), columns);
}

QByteArray TDrillReport::csv(const TCubeDrillRows &rows)
{
    const TMemTable &source = rows.owned ? *rows.owned : *rows.table;
    QString text;
    QStringList line;
    for (const TFieldDef &def : source.fieldDefs())
        line << csvField(def.name);
    text += line.join(u',') + u'\n';
    for (int row : rows.rows) {
        line.clear();
        for (int c = 0; c < source.fieldCount(); ++c) {
            const TMemColumn &column = source.column(c);
            // A null bypasses csvField() and leaves nothing between the commas.
            line << (column.isNull(row) ? QString() : csvField(rawText(column, row)));
        }
        text += line.join(u',') + u'\n';
    }
    return text.toUtf8();
}

QString TDrillReport::windowTitle(const TUniCube &cube, int resultRow)
{
    const QString values = TCubeDrill::title(cube, resultRow);
    // Without values the title drops the colon too.
    return values.isEmpty() ? tr("Γραμμές προέλευσης") : tr("Γραμμές προέλευσης: %1").arg(values);
}
