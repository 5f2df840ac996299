#pragma once

#include "browser/model/exportwriter.h"
#include "platform/base/savefile.h"

#include <QByteArray>

// A text export: UTF-8 with a byte-order mark, cells separated by ";", rows
// ended by CR LF. A cell holding ";", a double quote or a line break is put
// in double quotes with its quotes doubled, so that a reader gets it back
// whole.
class TTextExportWriter : public TExportWriter
{
public:
    explicit TTextExportWriter(const QString &fileName);

    bool wantsText() const override { return true; }
    void setColumnWidths(const QList<int> &) override { }
    void writeRow(const TExportRow &row) override;
    void finish() override;

    // One cell as the file holds it.
    static QString quoted(const QString &text);

private:
    void flush();
    TAtomicFile m_file;
    QByteArray m_buffer;
    QString m_line;
};
