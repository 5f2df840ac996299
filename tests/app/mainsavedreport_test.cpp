/*
 * Checks how a saved report, a PDF under the extension .rps, lives in the main window from opening
 * to closing. The fixture makes such files with the report code itself, and its small accessors
 * find the open view and close button through the form's current document. Removal has two stages:
 * the view goes and the button leaves the toolbar before the call returns, but the button is freed
 * only on a later turn of the event loop. Tests therefore look once before settle() and once
 * after. The last test goes the whole way from cube through print and preview back to an opened
 * report.
 */
#include "app/app_fixture.h"
#include "app/cubedocument.h"
#include "app/printpropform.h"
#include "app/savedreportdocument.h"
#include "app/savedreportview.h"
#include "cubedoc_fixture.h"

#include "platform/base/savefile.h"
#include "report/report.h"
#include "reportui/reportpreview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A saved report of two pages.
class TTwoPages : public TReportDataSet
{
public:
    int RecordCount() const override { return 2; }
    // Any field name resolves to the same column 0, and the text and number getters ignore their
    // arguments. Only the record count matters for the pages.
    int FieldIndex(const QString &) const override { return 0; }
    QString FieldText(int, int) const override { return u"x"_s; }
    qint64 FieldInteger(int, int) const override { return 0; }
};

// Saved reports in the main window: embedded in the client area with a
// close button after the existing toolbar buttons.
class MainSavedReportTest : public MainFormTest
{
protected:
    // Writes a real PDF into the test's folder and returns its path. The content has to be
    // readable, as an .rps file that is not a PDF is refused.
    QString savedReport(const QString &name)
    {
        TTwoPages data;
        TReport report;
        // The band is tall enough that two records do not share a page, so the two records of the
        // data set give the two pages that the first test counts.
        report.Band(TBandKind::Detail).Height = 2000;
        // The report is given the address of a local object. data is declared before report and so
        // outlives it, and the PDF is produced while both exist.
        report.SetDataSet(&data);
        const QString path = dir.filePath(name);
        writeFileAtomically(path, report.PdfDocument());
        return path;
    }
    // Null when nothing is open and also when the open document is a cube. The two accessors below
    // rely on that check before using it.
    TSavedReportDocument *document() const { return qobject_cast<TSavedReportDocument *>(form->document()); }
    // The open saved report's view and its close button; null when none.
    TSavedReportView *shownReport() const { return document() ? document()->view() : nullptr; }
    QToolButton *reportCloseButton() const { return document() ? document()->DocumentButton() : nullptr; }
    int toolbarItems() const { return int(form->ToolBar()->actions().size()); }
    // Compares addresses only and never looks into the widget, going over the toolbar's present
    // actions.
    bool onToolbar(QWidget *widget) const
    {
        for (QAction *action : form->ToolBar()->actions())
            if (form->ToolBar()->widgetForAction(action) == widget)
                return true;
        return false;
    }
    QWidget *lastToolbarWidget() const
    {
        // constLast() needs a list that is not empty. That holds here, since the main window's
        // toolbar has its own buttons from the start.
        return form->ToolBar()->widgetForAction(form->ToolBar()->actions().constLast());
    }
};

TEST_F(MainSavedReportTest, ASavedReportFillsTheClientAreaWithACloseButtonAfterTheOthers)
{
    const int before = toolbarItems();
    const QString file = savedReport(u"sales.rps"_s);
    form->OpenDocument(file);
    TSavedReportView *view = shownReport();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(form->clientWidget(), view);
    EXPECT_EQ(view->parentWidget(), form->clientArea());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->FileName(), file);
    EXPECT_EQ(view->pdfDocument()->pageCount(), 2);
    // The view gets its final size when the layout events are handled, so the geometry is compared
    // only after them.
    settle();
    // geometry() is measured in the parent's coordinates and rect() starts at 0,0, so equality
    // means that the view covers the client area exactly.
    EXPECT_EQ(view->geometry(), form->clientArea()->rect()) << "it fills the client area";

    ASSERT_EQ(toolbarItems(), before + 1);
    QToolButton *button = reportCloseButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(lastToolbarWidget(), button);
    // The caption takes the file's name without folder and extension: sales.rps gives sales
    // between the angle brackets.
    EXPECT_EQ(button->text(), u"Κλείσιμο <sales>"_s);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(MainSavedReportTest, ItsButtonRemovesTheReportAtOnceAndItselfRightAfter)
{
    const int before = toolbarItems();
    form->OpenDocument(savedReport(u"sales.rps"_s));
    // Both are held by QPointer because they are freed at different moments, the view during the
    // click and the button after it.
    QPointer<TSavedReportView> view = shownReport();
    QPointer<QToolButton> button = reportCloseButton();
    ASSERT_TRUE(view && button);
    button->click();
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(form->clientWidget(), nullptr);
    EXPECT_FALSE(onToolbar(button)) << "it leaves the toolbar at once";
    // The click is still running in the button's own code when the report is closed. Deleting the
    // button at that point would leave that code working on a freed object, so the deletion has to
    // wait.
    EXPECT_FALSE(button.isNull()) << "the clicked button outlives its own click";
    settle();
    EXPECT_TRUE(button.isNull());
    EXPECT_EQ(reportCloseButton(), nullptr);
    EXPECT_EQ(toolbarItems(), before);
}

TEST_F(MainSavedReportTest, CloseDocumentAndTheNextDocumentRemoveItBeforeTheyReturn)
{
    struct Case {
        const char *name;
        // Run later, at c.next(), so the files it needs are written then and not while the table
        // is built.
        std::function<void()> next;
        bool cubeOpen;
    };
    const Case cases[] = {
        { "CloseDocument", [this] { form->CloseDocument(); }, false },
        { "a cube", [this] { form->OpenDocument(cubedoc::writeSalesCube(dir.filePath(u"c.qmx"_s))); }, true },
        { "another saved report", [this] { form->OpenDocument(savedReport(u"other.rps"_s)); }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->CloseDocument();
        settle();
        // Counted after closing and settling, so what the previous case left open is not part of
        // the baseline.
        const int before = toolbarItems();
        form->OpenDocument(savedReport(u"sales.rps"_s));
        QPointer<TSavedReportView> view = shownReport();
        QPointer<QToolButton> button = reportCloseButton();
        ASSERT_TRUE(view && button);
        c.next();
        // No turn of the event loop: the report is gone and its button off
        // the toolbar already; the button is freed on the next turn.
        EXPECT_TRUE(view.isNull());
        // Both answers are accepted: already freed, or still there but hidden and off the toolbar.
        // isNull() comes first so that the button is not used after its deletion.
        EXPECT_TRUE(button.isNull() || (button->isHidden() && !onToolbar(button)));
        EXPECT_EQ(cubeDocument() != nullptr, c.cubeOpen);
        settle();
        EXPECT_TRUE(button.isNull());
        const bool other = shownReport() != nullptr;
        // Closing alone returns to the baseline, while a cube or another report adds one button of
        // its own. The old button must be gone either way.
        EXPECT_EQ(toolbarItems(), before + (c.cubeOpen || other ? 1 : 0));
        if (other) {
            EXPECT_EQ(reportCloseButton()->text(), u"Κλείσιμο <other>"_s);
        }
    }
}

TEST_F(MainSavedReportTest, AFileThatIsNotAReadablePdfGoesToTheErrorBoxAndLeavesNoButton)
{
    form->OpenDocument(cubedoc::writeSalesCube(dir.filePath(u"c.qmx"_s)));
    ASSERT_NE(cubeDocument(), nullptr);
    settle();
    const int withCube = toolbarItems();
    const QString junk = junkFile(u"broken.rps"_s);
    dialogs->fileNames = { junk };
    // Goes through the menu and not through OpenDocument, because the menu is where an opener's
    // error is turned into a message box.
    form->mnOpen()->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages.first().icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs->messages.first().text.contains(junk))
        << dialogs->messages.first().text.toStdString();
    EXPECT_EQ(shownReport(), nullptr);
    EXPECT_EQ(reportCloseButton(), nullptr);
    EXPECT_EQ(form->clientWidget(), nullptr);
    EXPECT_EQ(cubeDocument(), nullptr) << "the cube was closed before the file was read";
    settle();
    // One item fewer than with the cube: its button is gone and the failed report added none.
    EXPECT_EQ(toolbarItems(), withCube - 1);
}

// From a cube to a saved report and back: printed with a title in
// landscape, saved from the preview as sales.rps, opened and closed again.
TEST_F(MainSavedReportTest, APrintedCubeSavedFromThePreviewOpensAgainAsASavedReport)
{
    form->OpenDocument(cubedoc::writeSalesCube(dir.filePath(u"sales.qmx"_s)));
    TCubeDocument *document = cubeDocument();
    ASSERT_NE(document, nullptr);
    const QString saved = dir.filePath(u"sales.rps"_s);
    dialogs->fileNames = { saved };
    bool previewed = false;
    // Queued before the command is run, because the settings dialog is modal and runCommand does
    // not return while it is open. The timer fires inside the dialog's own event loop, where the
    // dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *settings = qobject_cast<TPrintPropFRM *>(QApplication::activeModalWidget());
        // An ASSERT in a lambda leaves only the lambda, not the test. The previewed flag is what
        // tells the test body that the inner steps were reached.
        ASSERT_NE(settings, nullptr);
        settings->edTitle()->setText(u"Πωλήσεις ανά περιοχή"_s);
        settings->cbOrient()->setCurrentIndex(1);
        // The same arrangement one level deeper. It must be queued before the print button is
        // clicked, since the click leads into the modal preview.
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<TReportPreviewFRM *>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            previewed = true;
            preview->SaveAsReport();
            // Ends the preview's event loop, so that the calls waiting beneath it, down to
            // runCommand, can return.
            preview->reject();
        });
        settings->btnPrint()->click();
    });
    document->runCommand(TCubeDocument::vcPrintSettings);
    ASSERT_TRUE(previewed);
    ASSERT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.value(0).text.toStdString();

    form->OpenDocument(saved);
    TSavedReportView *view = shownReport();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(cubeDocument(), nullptr);
    QPdfDocument *pdf = view->pdfDocument();
    ASSERT_GE(pdf->pageCount(), 1);
    const QSizeF page = pdf->pagePointSize(0);
    // Page size as stored in the PDF. Wider than high proves that the orientation chosen by index
    // 1 reached the saved file.
    EXPECT_GT(page.width(), page.height()) << "landscape";
    const QString text = pdf->getAllText(0).text();
    EXPECT_TRUE(text.contains(u"Πωλήσεις ανά περιοχή"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Σελίδα:"_s)) << text.toStdString();

    reportCloseButton()->click();
    settle();
    EXPECT_EQ(shownReport(), nullptr);
    EXPECT_EQ(reportCloseButton(), nullptr);
}

} // namespace
