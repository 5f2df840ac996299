/*
 * Tests the view that opens a saved report, which is a PDF file. A small report is rendered to PDF
 * bytes and written to a temporary folder, then opened for the good case or cut short for one of
 * the bad ones. A failed Open must throw an error that names the file and the cause, and must
 * leave the view without a file name or a document.
 */
#include "app/savedreportview.h"
#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <QPdfDocument>
#include <QPdfView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A saved report of three pages (its detail lines fill them).
class TThree : public TReportDataSet
{
public:
    // The record count sets the page count here: three detail lines of the height given below make
    // three pages.
    int RecordCount() const override { return 3; }
    // Every field name resolves to index 0, so no lookup of a field fails.
    int FieldIndex(const QString &) const override { return 0; }
    QString FieldText(int, int) const override { return u"x"_s; }
    qint64 FieldInteger(int, int) const override { return 0; }
};

QByteArray threePageReport()
{
    // Declared before the report, which is given its address, so that it is destroyed after it.
    TThree data;
    TReport report;
    report.Band(TBandKind::Detail).Height = 2000;
    report.SetDataSet(&data);
    return report.PdfDocument();
}

TEST(SavedReportView, ShowsEveryPageOfASavedReportReadOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"sales.rps"_s);
    writeFileAtomically(file, threePageReport());
    TSavedReportView view;
    view.Open(file);
    EXPECT_EQ(view.FileName(), file);
    EXPECT_EQ(view.pdfDocument()->pageCount(), 3);
    EXPECT_EQ(view.pdfView()->document(), view.pdfDocument());
    EXPECT_EQ(view.pdfView()->pageMode(), QPdfView::PageMode::MultiPage);
    // The caption drops both the folder and the extension: sales.rps in the temporary folder
    // becomes sales.
    EXPECT_EQ(TSavedReportView::closeCaption(file), u"Κλείσιμο <sales>"_s);
}

TEST(SavedReportView, AFileThatIsNotAReadablePdfIsAClearError)
{
    QTemporaryDir dir;
    const QByteArray good = threePageReport();
    struct Case {
        const char *name;
        QString file;
        QByteArray bytes;
        QString why;
    };
    // The missing case has a null byte array and the empty case an empty one that is not null.
    // Only the second is written to disk, so the two reach different errors.
    const std::vector<Case> cases = {
        { "missing", dir.filePath(u"missing.rps"_s), {}, u"το αρχείο δεν ανοίγει"_s },
        { "not a PDF", dir.filePath(u"text.rps"_s), "just some text\n",
            u"δεν είναι αναγνώσιμο έγγραφο PDF"_s },
        { "empty", dir.filePath(u"empty.rps"_s), "", u"δεν είναι αναγνώσιμο έγγραφο PDF"_s },
        { "cut short", dir.filePath(u"cut.rps"_s), good.left(40), u"δεν είναι αναγνώσιμο έγγραφο PDF"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.isNull())
            writeFileAtomically(c.file, c.bytes);
        TSavedReportView view;
        try {
            view.Open(c.file);
            ADD_FAILURE() << "no error";
        } catch (const EZyrError &e) {
            // Greek as the rest of the window, naming the file and the cause.
            EXPECT_TRUE(e.message().startsWith(u"Η αποθηκευμένη αναφορά «"_s + c.file + u"»"_s))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.why)) << e.message().toStdString();
        }
        // After the error the view holds nothing, neither the name of the failed file nor a
        // half-opened document.
        EXPECT_TRUE(view.FileName().isEmpty());
        EXPECT_EQ(view.pdfView()->document(), nullptr);
    }
}

} // namespace
