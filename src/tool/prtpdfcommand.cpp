/*
 * Draws the pages of a print file into a PDF held in memory and then writes that to the output
 * name. The run goes over the pages twice: first without a painter to gather their extents, then
 * with one at the scale those extents give. Page starts collected at the beginning drive both
 * passes.
 */
#include "tool/prtpdfcommand.h"

#include "platform/base/savefile.h"
#include "printview/model/printfile.h"
#include "printview/model/printpage.h"
#include "tool/outputfile.h"
#include "tool/prtarguments.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPdfResolution = 96; // the page is laid out in screen pixels

} // namespace

QString TPrtPdfCommand::name() const
{
    return u"prt-pdf"_s;
}

QString TPrtPdfCommand::summary() const
{
    return u"draw every page of a print file (.prt) into a PDF"_s;
}

QString TPrtPdfCommand::usage() const
{
    return u"usage: zyr-tool prt-pdf FILE.prt -o OUT.pdf [--codepage 437|928]\n"
           "\n"
           "Draws every page of a character-mode print file as the viewer draws it\n"
           "(condensed, bold, italic and double-width print), one PDF page per page.\n"
           "Pages wider or longer than A4 are scaled down, all by the same factor.\n"
           "--codepage 437 (the default) reads the Greek OEM code page 737, 928 reads\n"
           "ISO 8859-7. The PDF replaces OUT.pdf only once it is complete.\n"_s;
}

int TPrtPdfCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &)
{
    const TPrtArguments args = parsePrtArguments(arguments, false, true);
    // The output name is checked before the print file is loaded, so a refused name costs no work.
    checkToolOutput(args.outputName, { args.fileName }, { u".pdf"_s });
    TPrintFile file;
    file.LoadPrintFile(args.fileName);

    // The pages as the viewer's next-page button reaches them.
    std::vector<qsizetype> pages { file.PageStart() };
    // NextPage leaves PageNo unchanged on the last page, which ends the loop. With three pages the
    // third call changes nothing, and pages holds three starts.
    for (;;) {
        const int before = file.PageNo();
        file.NextPage();
        if (file.PageNo() == before)
            break;
        pages.push_back(file.PageStart());
    }

    // One scale for every page, from the extents of the whole file, as the
    // viewer's extents grow over the pages it has shown.
    const TPrintPageRenderer renderer;
    TPageExtents extents;
    for (qsizetype start : pages)
        renderer.DrawPage(nullptr, file, start, args.codePage, extents);

    // The PDF grows in memory, so an exception while drawing leaves before the output file is
    // written.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before buffer.data() is read, so the PDF is finished
        // by then.
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
            QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        writer.setCreator(u"ZYR"_s);
        writer.setTitle(QFileInfo(args.fileName).fileName());
        // Width and height depend on the resolution and margins set above, so the scale comes
        // after them: A4 less 10 mm a side is about 718 by 1047 pixels at 96 per inch.
        const double scale
            = FitScale(QSize(writer.width(), writer.height()), QSize(extents.PageWidth, extents.PageHeight));
        QPainter painter(&writer);
        for (size_t i = 0; i < pages.size(); ++i) {
            // QPdfWriter starts with its first page open; calling newPage for page 0 as well would
            // put a blank page in front.
            if (i > 0)
                writer.newPage();
            // Without save and restore the scale would multiply from page to page: 0.5 on the
            // first would become 0.25 on the second.
            painter.save();
            painter.scale(scale, scale);
            renderer.DrawPage(&painter, file, pages[i], args.codePage, extents);
            painter.restore();
        }
        painter.end();
    }
    writeFileAtomically(args.outputName, buffer.data());
    out << args.outputName << u": "_s << pageCountText(qsizetype(pages.size())) << u'\n';
    return 0;
}
