/*
 * Prints a whole browser report into a PDF without holding the document in memory. A view is set
 * on the loaded report, TBrGridReport lays it out, and the PDF writer sends its bytes through a
 * small QIODevice into a TAtomicFile. The output is replaced at commit, so an exception before
 * that leaves the old file as it was.
 */
#include "tool/printbrowsercommand.h"

#include "browser/model/browserview.h"
#include "browserreport/browserreport.h"
#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "tool/argumentcursor.h"
#include "tool/outputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

using namespace Qt::StringLiterals;

namespace {

// The PDF writer's bytes straight into the safe writer's temporary, so
// that a report of many thousands of pages is never held in memory.
class TAtomicFileDevice : public QIODevice
{
public:
    // Borrows the file and doesn't commit it; that stays with the caller, which must keep the file
    // alive longer than the device.
    explicit TAtomicFileDevice(TAtomicFile &file)
        : m_file(file)
    {
        // QIODevice refuses writes until it is open, so the device is made ready here.
        open(QIODevice::WriteOnly);
    }

protected:
    // The device is for writing only; -1 is QIODevice's sign for a failed read.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        m_file.write(data, qsizetype(size)); // throws on a short write
        return size;
    }

private:
    TAtomicFile &m_file;
};

} // namespace

QString TPrintBrowserCommand::name() const
{
    return u"print-browser"_s;
}

QString TPrintBrowserCommand::summary() const
{
    return u"print a browser report file into a PDF or a saved report (.rps)"_s;
}

QString TPrintBrowserCommand::usage() const
{
    return u"usage: zyr-tool print-browser FILE.pbw -o OUT.pdf|OUT.rps\n"
           "\n"
           "Prints the whole report as the browser window's print command does, every\n"
           "level expanded and nothing filtered: level 0's captions on every page, each\n"
           "row followed by its detail level's captions, rows and footer, the footers\n"
           "under the columns, the page number at the foot. A saved report (OUT.rps) is\n"
           "the same PDF. The file replaces OUT only once it is complete.\n"_s;
}

int TPrintBrowserCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    const auto [file, output] = readFileAndOutput(arguments, u"browser file"_s, u"OUT.pdf or -o OUT.rps"_s);
    checkToolOutput(output, { file }, { u".pdf"_s, u".rps"_s });

    TBrowserReport report;
    report.LoadBrowserFile(file);
    TBrowserView view;
    view.setReport(&report);
    TBrGridReport printed(view, report.Title());
    TAtomicFile target(output);
    {
        // The inner block ends the device before the commit, so nothing can write to the file
        // afterwards.
        TAtomicFileDevice device(target);
        printed.Report().WritePdf(&device);
    }
    target.commit();
    out << output << u": "_s << pageCountText(printed.Report().PageCount()) << u'\n';
    return 0;
}
