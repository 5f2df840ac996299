/*
 * Runs a cube document's print commands and checks the settings they store and the preview they
 * open. Both the settings window and the preview are modal, so triggering a command does not
 * return until they close. A test therefore queues a zero-delay timer first, through
 * inSettingsWindow() or watchPreview(), and triggers the command afterwards. The timer's handler
 * fires inside the modal loop, finds the active modal window, works on it and closes it. What it
 * saw comes back through variables of the test, which must outlive the timer.
 */
#include "app/app_fixture.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/gridcubeform.h"
#include "app/printpropform.h"
#include "cubedoc_fixture.h"

#include "reportui/reportpreview.h"
#include "views/cubegrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace cubedoc;

namespace {

// What the modal preview showed of the report.
struct Previewed {
    // Stays 0 when the timer found no preview, which is how a test shows that nothing was printed.
    int opened = 0;
    int pages = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Set only when a preview was seen, so a true value also means that the check really ran.
    bool settingsWindowGone = false;
};

// The document's print commands: the menu's "Ρυθμίσεις εκτύπωσης" and
// "Εκτύπωση", the grid's print item and the settings window's "Εκτύπωση".
class CubePrintTest : public MainFormTest
{
protected:
    TCubeDocument *open()
    {
        form->OpenDocument(writeSalesCube(dir.filePath(u"Πωλήσεις.qmx"_s)));
        settle();
        return cubeDocument();
    }
    // Items are found by position: the tests use 4 for the settings window and 5 for printing.
    // Adding or moving an entry above them in the document's menu means changing these numbers.
    QAction *menuItem(TCubeDocument *document, int position) const
    {
        return document->documentMenu()->actions().at(position);
    }
    // On the next turn of the event loop: notes what a preview shows, if
    // one is up, and closes it.
    void watchPreview(Previewed &seen)
    {
        QTimer::singleShot(0, [&seen] {
            // With no modal window, or a different one, the cast gives null and the struct keeps
            // its defaults.
            auto *window = qobject_cast<TReportPreviewFRM *>(QApplication::activeModalWidget());
            if (!window)
                return;
            ++seen.opened;
            seen.pages = window->PageCount();
            seen.orientation = window->PreviewWidget()->orientation();
            const QWidgetList windows = QApplication::topLevelWidgets();
            // Looks through the top-level widgets for a settings window that is still visible; a
            // hidden one counts as gone.
            seen.settingsWindowGone = std::none_of(windows.begin(), windows.end(),
                [](QWidget *w) { return qobject_cast<TPrintPropFRM *>(w) && w->isVisible(); });
            // Ends the preview's modal loop; without it the triggering call in the test would
            // never return.
            window->reject();
        });
    }
    // Once the settings window is up: the user's doing, then a button.
    void inSettingsWindow(const std::function<void(TPrintPropFRM &)> &user, bool *seen = nullptr)
    {
        QTimer::singleShot(0, [user, seen] {
            auto *window = qobject_cast<TPrintPropFRM *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test. The optional flag lets the
            // test itself notice that its callback never ran.
            ASSERT_NE(window, nullptr) << "no settings window";
            if (seen)
                *seen = true;
            user(*window);
        });
    }
};

TEST_F(CubePrintTest, TheSettingsWindowEditsTheDocumentsSettingsOrLeavesThemOnCancel)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    bool shown = false;
    QString fontText;
    inSettingsWindow(
        [&](TPrintPropFRM &w) {
            // A new document: the designed font, no title, portrait, no path.
            fontText = w.edFont()->text();
            EXPECT_TRUE(w.edTitle()->text().isEmpty());
            EXPECT_EQ(w.cbOrient()->currentIndex(), 0);
            EXPECT_FALSE(w.chFile()->isChecked());
            w.edTitle()->setText(u"Πωλήσεις ανά περιοχή"_s);
            w.cbOrient()->setCurrentIndex(1);
            w.chFile()->setChecked(true);
            w.btnOK()->click();
        },
        &shown);
    menuItem(document, 4)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(fontText, u"Arial  Μέγεθος: 6"_s);
    EXPECT_EQ(document->printSettings().PrintTitle, u"Πωλήσεις ανά περιοχή"_s);
    EXPECT_EQ(document->printSettings().PrintOrientation, 1);
    EXPECT_TRUE(document->printSettings().PrintFileName);
    // The window shows a font text although no font was chosen, so the stored setting must remain
    // without a value.
    EXPECT_FALSE(document->printSettings().PrintFont.has_value());

    // The window shows them again; Cancel after a chosen font keeps them all.
    QFont font(u"DejaVu Serif"_s);
    font.setPointSize(9);
    // Queues the font that the scripted dialog hands back when the settings window asks for one.
    dialogs->fonts = { font };
    inSettingsWindow([](TPrintPropFRM &w) {
        EXPECT_EQ(w.edTitle()->text(), u"Πωλήσεις ανά περιοχή"_s);
        EXPECT_EQ(w.cbOrient()->currentIndex(), 1);
        EXPECT_TRUE(w.chFile()->isChecked());
        w.edTitle()->setText(u"άλλος"_s);
        w.SpeedButton1Click();
        w.btnCancel()->click();
    });
    menuItem(document, 4)->trigger();
    EXPECT_EQ(document->printSettings().PrintTitle, u"Πωλήσεις ανά περιοχή"_s);
    EXPECT_FALSE(document->printSettings().PrintFont.has_value());
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(CubePrintTest, EveryPrintCommandPreviewsTheCubeWithTheDocumentsSettings)
{
    // A way to print, named so that a failure tells which command it came from.
    struct Route {
        const char *name;
        std::function<void(TCubeDocument *)> print;
    };
    const Route routes[] = {
        { "document menu", [this](TCubeDocument *d) { menuItem(d, 5)->trigger(); } },
        { "grid's popup menu",
            [](TCubeDocument *d) { d->GridWindow()->CubeGrid()->PrintItem()->trigger(); } },
    };
    for (const Route &route : routes) {
        SCOPED_TRACE(route.name);
        // The second route opens the cube again and expects portrait once more, although the first
        // route left its document at landscape.
        TCubeDocument *document = open();
        ASSERT_NE(document, nullptr);
        // Before any settings: portrait.
        Previewed first;
        watchPreview(first);
        route.print(document);
        EXPECT_EQ(first.opened, 1);
        EXPECT_GE(first.pages, 1);
        EXPECT_EQ(first.orientation, QPageLayout::Portrait);

        // The settings are changed in place, without the window, so the second preview shows that
        // they are read at each print.
        document->printSettings().PrintOrientation = 1;
        Previewed second;
        watchPreview(second);
        route.print(document);
        EXPECT_EQ(second.opened, 1);
        EXPECT_EQ(second.orientation, QPageLayout::Landscape);
        EXPECT_TRUE(dialogs->messages.isEmpty());
        EXPECT_FALSE(document->Cube()->DataSet()->controlsDisabled()) << "the views hear the table again";
    }
}

TEST_F(CubePrintTest, TheSettingsWindowsPrintStoresTheSettingsAndThenPreviews)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    Previewed seen;
    inSettingsWindow([&](TPrintPropFRM &w) {
        w.cbOrient()->setCurrentIndex(1);
        w.edTitle()->setText(u"Τίτλος"_s);
        // Queued from within the settings window, so the timer fires only once control is back in
        // an event loop, which by then is the preview's.
        watchPreview(seen);
        w.btnPrint()->click();
    });
    menuItem(document, 4)->trigger();
    EXPECT_EQ(seen.opened, 1);
    EXPECT_TRUE(seen.settingsWindowGone);
    EXPECT_EQ(seen.orientation, QPageLayout::Landscape);
    EXPECT_EQ(document->printSettings().PrintTitle, u"Τίτλος"_s);

    // "Αποδοχή" stores without printing.
    Previewed none;
    inSettingsWindow([&](TPrintPropFRM &w) {
        // The same watch as above, but here it must find nothing.
        watchPreview(none);
        w.btnOK()->click();
    });
    menuItem(document, 4)->trigger();
    // Makes sure the watch has fired while the struct it refers to still exists, and before the
    // count is checked.
    settle();
    EXPECT_EQ(none.opened, 0);
}

TEST_F(CubePrintTest, PrintSettingsGoWithTheDocument)
{
    TCubeDocument *document = open();
    ASSERT_NE(document, nullptr);
    document->printSettings().PrintTitle = u"Τίτλος"_s;
    document->printSettings().PrintOrientation = 1;
    form->CloseDocument();
    settle();
    // The same path is written and opened again, so default values here show that the settings are
    // not remembered by file name.
    TCubeDocument *again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->printSettings().PrintTitle.isEmpty());
    EXPECT_EQ(again->printSettings().PrintOrientation, 0);
}

} // namespace
