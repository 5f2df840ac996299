#pragma once

#include "source/rowsource.h"

#include <QByteArray>

// A CSV file (see importCsv): its columns inferred from its values when no
// definition gives them. The file is read once and kept while the source
// lives; its rows go into the table by the parallel reader.
class TCsvSource : public TRowSource
{
public:
    explicit TCsvSource(const QString &fileName);

    QString description() const override { return m_fileName; }
    QList<TFieldDef> columns(const TReadControl &control) override;
    void read(const QList<TFieldDef> &columns, TMemTable &table, const TReadControl &control) override;

private:
    const QByteArray &bytes();

    QString m_fileName;
    QByteArray m_bytes;
    bool m_loaded = false;
    QList<TFieldDef> m_columns;
    bool m_inferred = false;
};
