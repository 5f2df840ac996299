#pragma once

#include "tool/toolcommand.h"

// zyr-tool export-browser FILE.pbw -o OUT.txt|OUT.xlsx: the export the
// browser window makes, every level expanded, nothing filtered.
class TExportBrowserCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
