#include "platform/widgets/dialogs.h"
#include "report/report.h"
#include "reportui/reportpreview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPdfDocument>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class TLineData : public TReportDataSet
{
public:
    int RecordCount() const override { return 30; }
    // Each name maps to the same field, as there is only one.
    int FieldIndex(const QString &) const override { return 0; }
    QString FieldText(int record, int) const override { return u"Γραμμή %1"_s.arg(record + 1); }
    qint64 FieldInteger(int record, int) const override { return record; }
};

// 30 lines of 100 pixels, 9 on a portrait page: 4 pages.
struct PreviewTest : ::testing::Test {
    // Declared before the report, which keeps using it through the pointer given in SetUp(), so it
    // is destroyed after it.
    TLineData data;
    TReport report;
    TScriptedDialogs dialogs;
    QTemporaryDir dir;

    void SetUp() override
    {
        for (TBandKind kind : { TBandKind::PageHeader, TBandKind::ColumnHeader, TBandKind::Detail })
            report.Band(kind).Height = 50;
        report.Band(TBandKind::Title).Enabled = false;
        // Chosen so the lines come out even: 1046 - 50 - 50 - 46 leaves 900 pixels, exactly 9
        // lines. The 30 records then split as 9 + 9 + 9 + 3.
        report.Band(TBandKind::PageFooter).Height = 46;
        report.Band(TBandKind::Detail).Height = 100;
        TReportElement value;
        value.Kind = TReportElementKind::Field;
        value.Field = 0;
        value.Geometry = QRect(10, 10, 300, 20);
        report.Band(TBandKind::Detail).Elements.push_back(value);
        report.SetDataSet(&data);
        report.SetReportTitle(u"Δοκιμαστική"_s);
    }

    // Gives -1 when the file is missing or is not a PDF, so a failed save cannot match an expected
    // page count. It reads .rps files too, as a saved report holds PDF data.
    static int pdfPages(const QString &file)
    {
        QPdfDocument pdf;
        return pdf.load(file) == QPdfDocument::Error::None ? pdf.pageCount() : -1;
    }
};

TEST_F(PreviewTest, ShowsThePagesAsLaidOutAndMovesBetweenThem)
{
    ASSERT_EQ(report.PageCount(), 4);
    for (const auto orientation : { QPageLayout::Portrait, QPageLayout::Landscape }) {
        // Set before the window is built, so each round shows a window that opens with that
        // orientation. Landscape has fewer lines on a page, so the expected count is taken from
        // the report, not fixed at 4.
        report.SetOrientation(orientation);
        TReportPreviewFRM window(report);
        EXPECT_EQ(window.PageCount(), report.PageCount());
        EXPECT_EQ(window.PreviewWidget()->orientation(), orientation);
        EXPECT_TRUE(window.windowTitle().contains(u"Δοκιμαστική"_s));
        EXPECT_EQ(window.CurrentPage(), 1);
        window.PreviewWidget()->setCurrentPage(3);
        EXPECT_EQ(window.CurrentPage(), 3);
    }
}

TEST_F(PreviewTest, SavesPdfAndSavedReportsWithTheirSuffix)
{
    TReportPreviewFRM window(report);
    // Each save dialog takes the next name. The first two lack a suffix and get .pdf and .rps; the
    // third has one and must not get another.
    dialogs.fileNames = { dir.filePath(u"report"_s), dir.filePath(u"saved"_s), dir.filePath(u"named.pdf"_s) };
    window.SaveAsPdf();
    window.SaveAsReport();
    window.SaveAsPdf();
    EXPECT_EQ(pdfPages(dir.filePath(u"report.pdf"_s)), 4);
    EXPECT_EQ(pdfPages(dir.filePath(u"saved.rps"_s)), 4);
    EXPECT_EQ(pdfPages(dir.filePath(u"named.pdf"_s)), 4);
    EXPECT_EQ(dialogs.fileDialogFilters.at(1), u"Αποθηκευμένες αναφορές (*.rps)"_s);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Cancelled: nothing written, nothing asked.
    window.SaveAsReport();
    // The name list is used up by now, which counts as a cancelled dialog: the fourth dialog
    // opens, but the folder still holds only three files.
    EXPECT_EQ(dialogs.fileDialogTitles.size(), 4);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// The file the report was made from is never a save's target, by its own
// name or a link's; a device or another name is written.
TEST_F(PreviewTest, TheOpenDocumentsFileIsNeverWrittenOver)
{
    const QString document = dir.filePath(u"cube.rps"_s);
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the document");
    }
    // A link with another name and suffix, so comparing names alone would not reveal that it leads
    // to the document.
    ASSERT_TRUE(QFile::link(document, dir.filePath(u"link.pdf"_s)));
    TReportPreviewFRM window(report);
    // Tells the window which files its saves must refuse.
    window.SetInputFiles({ document });
    struct Case {
        QString chosen;
        bool pdf;
        bool refused;
    };
    const Case cases[] = {
        { dir.filePath(u"cube"_s), false, true }, // the suffix makes it the document
        { document, true, true },
        { dir.filePath(u"link.pdf"_s), true, true },
        { u"/dev/null"_s, true, false },
        { dir.filePath(u"copy.rps"_s), false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Messages and names are set afresh so that each case is judged on its own.
        dialogs.messages.clear();
        dialogs.fileNames = { c.chosen };
        if (c.pdf)
            window.SaveAsPdf();
        else
            window.SaveAsReport();
        if (c.refused) {
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
            EXPECT_TRUE(dialogs.messages[0].text.contains(u"είναι το ανοιχτό έγγραφο"_s));
        } else {
            EXPECT_TRUE(dialogs.messages.isEmpty());
        }
        // Read again after every case, since a write through the link would change the document as
        // well.
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "the document");
    }
    EXPECT_EQ(pdfPages(dir.filePath(u"copy.rps"_s)), 4);
}

TEST_F(PreviewTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    const QString existing = dir.filePath(u"old.rps"_s);
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    TReportPreviewFRM window(report);
    // The folder does not exist, so the file cannot be created.
    dialogs.fileNames = { dir.filePath(u"no/such/folder/x.rps"_s) };
    window.SaveAsReport();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // A failed write is reported as critical, while a refused target above is only a warning.
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(u"x.rps"_s)) << dialogs.messages[0].text.toStdString();
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
}

TEST_F(PreviewTest, PrintsThroughThePrintDialogOnlyWhenConfirmed)
{
    TReportPreviewFRM window(report);
    // With no print setup scripted, the dialog counts as cancelled; it is still counted as shown.
    window.PrintReport(); // cancelled
    EXPECT_EQ(dialogs.printDialogs, 1);

    const QString out = dir.filePath(u"printed.pdf"_s);
    // Starts as the opposite of the expected value, so Portrait can only come from the printer
    // handed to the dialog.
    QPageLayout::Orientation seen = QPageLayout::Landscape;
    // Plays the user in the dialog: it sees the printer already set up for the report, sends the
    // output to a PDF file so that no real printer is needed, and confirms by returning true.
    dialogs.onPrintSetup = [&](QPrinter *printer) {
        seen = printer->pageLayout().orientation();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        return true;
    };
    window.PrintAction()->trigger();
    EXPECT_EQ(dialogs.printDialogs, 2);
    EXPECT_EQ(seen, QPageLayout::Portrait);
    EXPECT_EQ(pdfPages(out), 4);
}

} // namespace
