// Loading a 50 MB print file (~800,000 lines), stepping pages and drawing one.
// Prints medians; run on an idle machine.
#include "benchsupport.h"
#include "printview/model/printfile.h"
#include "printview/model/printpage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace bench;

namespace {

// A report of 66-line pages: a double-width title, a condensed table of
// 737 Greek and box-drawing bytes, bold totals.
qint64 writeReport(const QString &path, qint64 targetBytes, qint64 *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    const QByteArray greek = "\x80\x81\x82\x83\x84 \x98\x99\x9A\x9B\x9C\x9D";
    qint64 written = 0;
    *lines = 0;
    QByteArray chunk;
    // Whole pages are written until the target is reached, so the file can pass it by less than a
    // page. The size returned is the one counted here.
    for (int page = 1; written < targetBytes; ++page) {
        chunk.clear();
        // The form feed stands before the title on the same line, so a page break adds no line to
        // the count. The first page has none, which avoids an empty page at the front.
        chunk += (page > 1 ? "\f" : "") + QByteArray("\x1BW1REPORT PAGE ") + QByteArray::number(page)
            + "\x1BW0\r\n";
        chunk += "\x0F\xDA" + QByteArray(70, '\xC4') + "\xBF\r\n";
        // 62 rows with the title, two borders and the total make the 66 lines added below. Change
        // the layout and that number must follow, or the line count check in main fails.
        for (int row = 0; row < 62; ++row)
            chunk += "\xB3" + QByteArray::number(page * 100 + row).rightJustified(8) + ' ' + greek + ' '
                + QByteArray::number(row * 1234.5, 'f', 2).rightJustified(12) + QByteArray(26, ' ')
                + "\xB3\r\n";
        chunk += "\xC0" + QByteArray(70, '\xC4') + "\xD9\x12\r\n";
        chunk += "\x1BGTOTAL\x1BH " + QByteArray::number(page) + "\r\n";
        *lines += 66;
        file.write(chunk);
        written += chunk.size();
    }
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is constructed, since that is when the platform is chosen. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.prt"));
    qint64 lines = 0;
    const qint64 size = writeReport(path, 50LL * 1000 * 1000, &lines);
    std::printf("file: %.1f MB, %lld lines\n", size / 1e6, static_cast<long long>(lines));

    std::vector<double> loads;
    qint64 grownKb = 0;
    for (int run = 0; run < 7; ++run) {
        // Taken before the file object exists, so the difference covers what loading added. The
        // largest growth of the runs is kept, because later runs may reuse memory freed by earlier
        // ones and show little.
        const qint64 before = statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        TPrintFile file;
        file.LoadPrintFile(path);
        loads.push_back(timer.nsecsElapsed() / 1e6);
        grownKb = std::max(grownKb, statusKb("VmRSS:") - before);
        // Compares the loader's count with the writer's, so a load that drops or splits lines ends
        // the bench.
        if (file.LineCount() != lines) {
            std::printf("wrong line count %lld\n", static_cast<long long>(file.LineCount()));
            return 1;
        }
    }
    std::printf("LoadPrintFile: median %.1f ms (7 runs)\n", median(loads));
    std::vector<double> reads;
    // The plain read gives a floor to hold the load time against; opening the file is part of the
    // timed span.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        QFile raw(path);
        raw.open(QIODevice::ReadOnly);
        const QByteArray bytes = raw.readAll();
        reads.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("  (QFile::readAll alone of the same file: median %.1f ms)\n", median(reads));
    std::printf("memory while loaded: %.1f MB for a %.1f MB file\n", grownKb / 1024.0, size / 1e6);

    TPrintFile file;
    file.LoadPrintFile(path);
    struct TMoveTiming {
        const char *name;
        void (TPrintFile::*move)();
    };
    // The order matters: LastPage leaves the file at its end, where PriorPage has pages to step
    // back through, and FirstPage returns to the start for NextPage. With about 12,000 pages, 1001
    // steps do not run out.
    const TMoveTiming moves[]
        = { { "LastPage", &TPrintFile::LastPage }, { "PriorPage", &TPrintFile::PriorPage },
              { "FirstPage", &TPrintFile::FirstPage }, { "NextPage", &TPrintFile::NextPage } };
    for (const TMoveTiming &m : moves) {
        std::vector<double> times;
        for (int i = 0; i < 1001; ++i) {
            // Jumps back to the end before the timer starts, so that PriorPage is not timed at the
            // first page, where there is nowhere to go.
            if (m.move == &TPrintFile::PriorPage && file.PageNo() <= 1)
                file.LastPage();
            QElapsedTimer timer;
            timer.start();
            (file.*m.move)();
            times.push_back(timer.nsecsElapsed() / 1e3);
        }
        std::printf("%s: median %.2f us\n", m.name, median(times));
    }

    // Drawing the middle page the way the viewer does: a measuring pass (for
    // the scroll bars), then the paint.
    file.FirstPage();
    // With 11 pages this takes 5 steps, from page 1 to page 6.
    for (int i = 0; i < file.PageCount() / 2; ++i)
        file.NextPage();
    TPrintPageRenderer renderer;
    TPageExtents extents;
    std::vector<double> measures, draws;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Without a painter the call just measures and fills extents, which then size the image
        // for the real drawing.
        renderer.DrawPage(nullptr, file, file.PageStart(), TPrintCodePage::cp437, extents);
        measures.push_back(timer.nsecsElapsed() / 1e6);
        // At least one pixel each way, because QPainter cannot draw on an image of zero size.
        // Creating and filling the image falls outside both timings, as the timer restarts
        // afterwards.
        QImage image(std::max(1, extents.PageWidth), std::max(1, extents.PageHeight), QImage::Format_RGB32);
        image.fill(Qt::white);
        timer.restart();
        QPainter painter(&image);
        renderer.DrawPage(&painter, file, file.PageStart(), TPrintCodePage::cp437, extents);
        // Ended before the clock is read, so that finishing the painting counts as drawing.
        painter.end();
        draws.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("page %d of %d (%d x %d px): measure %.2f ms, draw %.2f ms (medians of 21)\n", file.PageNo(),
        file.PageCount(), extents.PageWidth, extents.PageHeight, median(measures), median(draws));
    return 0;
}
