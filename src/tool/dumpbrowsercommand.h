#pragma once

#include "tool/toolcommand.h"

// zyr-tool dump-browser FILE.pbw [--format json|csv] [--level K]: the layout
// and rows of a browser file, in the form make-browser reads.
class TDumpBrowserCommand : public TToolCommand
{
public:
    QString name() const override;
    QString summary() const override;
    QString usage() const override;
    int run(const QStringList &arguments, QTextStream &out, QTextStream &err) override;
};
