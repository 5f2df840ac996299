#include "source/csvsource.h"

#include "platform/base/inputfile.h"
#include "source/csvimport.h"

TCsvSource::TCsvSource(const QString &fileName)
    : m_fileName(fileName)
{
}

const QByteArray &TCsvSource::bytes()
{
    if (!m_loaded) {
        m_bytes = TInputFile::readWhole(m_fileName);
        m_loaded = true;
    }
    return m_bytes;
}

QList<TFieldDef> TCsvSource::columns(const TReadControl &control)
{
    if (!m_inferred && control.onProgress && !control.onProgress(0))
        throw ESourceCancelled(QStringLiteral("%1: the read was cancelled").arg(m_fileName));
    if (!m_inferred) {
        m_columns = inferCsvColumns(m_fileName, bytes());
        m_inferred = true;
    }
    return m_columns;
}

void TCsvSource::read(const QList<TFieldDef> &columns, TMemTable &table, const TReadControl &control)
{
    // The reader works on the whole file at once, on every core; it has no
    // steps to report, so it can be stopped only before it starts.
    if (control.onProgress && !control.onProgress(0))
        throw ESourceCancelled(QStringLiteral("%1: the read was cancelled").arg(m_fileName));
    importCsv(m_fileName, bytes(), columns, table);
    if (control.rowLimit >= 0 && table.rowCount() > control.rowLimit) {
        // A preview: the first rows are kept.
        TMemTable first;
        first.clearFields();
        for (const TFieldDef &def : columns)
            first.addField(def.name, def.dataType, def.size, false);
        first.createDataSet();
        const int count = int(control.rowLimit);
        first.beginBulk(count);
        for (int c = 0; c < table.fieldCount(); ++c)
            for (int row = 0; row < count; ++row)
                first.setCell(c, row, table.value(c, row));
        first.endBulk();
        table.assignDataFrom(first);
    }
}
