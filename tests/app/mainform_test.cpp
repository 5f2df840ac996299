/*
 * Drives the main window through its menus, toolbar and open calls, and checks which document a
 * file name leads to and how the window reports a refusal. The tests act on the fixture's form and
 * read results from it and from dialogs, which supplies chosen file names and holds the recorded
 * beeps, messages and dialog titles. Input comes from cubeFile, whose content opens as a cube, and
 * junkFile, whose content is refused. Some objects are freed later than the call that drops them,
 * so settle() comes before checks that they are gone. The theme tests share the kThemes table.
 */
#include "app/app_fixture.h"
#include "app/browserdocument.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/printfiledocument.h"
#include "platform/base/error.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"
#include "platform/widgets/theme.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// Which opener a dispatched name reached. An opener without its viewer
// refuses with an error naming the file and its kind; one with its viewer
// leaves the viewer open.
enum class Outcome { Beep, CubeOpened, CubeRefused, Browser, SavedReport, PrintFile };

// Finds the outcome by elimination. An exception is sorted by the extension in its text, and a
// normal return by the open document's class, then by a new beep, then by a new message. The
// caller must close any earlier document first, because a beep leaves it open and its class would
// then be taken for the result.
Outcome dispatch(TMainFRM &form, TScriptedDialogs &dialogs, const QString &name)
{
    // The counters only grow during a test, so the state before the call is kept and compared,
    // rather than expecting 0 or 1 afterwards.
    const int beeps = dialogs.beeps;
    const auto messages = dialogs.messages.size();
    try {
        form.OpenDocument(name);
    } catch (const EZyrError &e) {
        // A missing name is recorded as a failure but does not end the function, so the kind of
        // error is still sorted below.
        if (!e.message().contains(name))
            ADD_FAILURE() << "the error names no file: " << e.what();
        // The message repeats the path as given, so LIST.PBW puts the extension there in capitals.
        // The comparison therefore has to ignore case.
        if (e.message().contains(QLatin1String(".pbw"), Qt::CaseInsensitive))
            return Outcome::Browser;
        if (e.message().contains(QLatin1String(".rps"), Qt::CaseInsensitive))
            return Outcome::SavedReport;
        if (e.message().contains(QLatin1String(".prt"), Qt::CaseInsensitive))
            return Outcome::PrintFile;
        ADD_FAILURE() << "an error from no opener: " << e.what();
        // The failure is already recorded. The value only satisfies the return type.
        return Outcome::Beep;
    }
    // An opened viewer is recognised by its document class. A saved report has no branch here, so
    // the SavedReport outcome is reached only through the error text above.
    if (qobject_cast<TBrowserDocument *>(form.document()))
        return Outcome::Browser;
    if (qobject_cast<TPrintFileDocument *>(form.document()))
        return Outcome::PrintFile;
    // Beeps must be tested before messages: an unknown extension gives both a beep and a message,
    // and the other order would report it as CubeRefused.
    if (dialogs.beeps > beeps)
        return Outcome::Beep;
    if (dialogs.messages.size() > messages)
        return Outcome::CubeRefused;
    // With no exception, beep or message, a cube document must be open. A null or foreign document
    // yields Beep, which fails any case that expected something to open.
    return qobject_cast<TCubeDocument *>(form.document()) ? Outcome::CubeOpened : Outcome::Beep;
}

// The table walks around the edges of the four-character rule. A file named just ".qmx" still
// matches, "x.qm" is too short an ending, and "x.qmxx" ends in "qmxx", so it does not match
// although ".qmx" occurs in it.
TEST_F(MainFormTest, DispatchGoesByTheLastFourCharactersWithoutCase)
{
    struct Case {
        const char *name;
        // Selects the content behind the name: true writes a file that opens as a cube, false one
        // that does not. Only the name decides which opener is reached.
        bool readable;
        Outcome outcome;
    };
    const Case cases[] = {
        { "report.qmx", true, Outcome::CubeOpened },
        { "report.QMX", true, Outcome::CubeOpened },
        { "Report.QmX", false, Outcome::CubeRefused },
        { ".qmx", true, Outcome::CubeOpened },
        { "cube", true, Outcome::Beep },
        { "x.qm", true, Outcome::Beep },
        { "x.qmxx", true, Outcome::Beep },
        { "qmx", true, Outcome::Beep },
        { "notes.txt", true, Outcome::Beep },
        { "list.pbw", true, Outcome::Browser },
        { "LIST.PBW", true, Outcome::Browser },
        { "saved.rps", true, Outcome::SavedReport },
        { "out.Prt", true, Outcome::PrintFile },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        const QString path = c.readable ? cubeFile(name) : junkFile(name);
        // Each case must start without a document. Otherwise "cube", which only beeps, would still
        // find the cube left by ".qmx" and the check for a null cubeDocument() would fail.
        form->CloseDocument();
        EXPECT_EQ(dispatch(*form, *dialogs, path), c.outcome);
        EXPECT_EQ(cubeDocument() != nullptr, c.outcome == Outcome::CubeOpened);
    }
}

TEST_F(MainFormTest, ABeepLeavesTheOpenDocumentOpen)
{
    form->OpenDocument(cubeFile(QStringLiteral("a.qmx")));
    TCubeDocument *document = cubeDocument();
    ASSERT_NE(document, nullptr);
    // No b.doc is ever written. The extension alone is enough for the refusal, so the file's
    // absence plays no part.
    form->OpenDocument(dir.filePath(QStringLiteral("b.doc")));
    EXPECT_EQ(dialogs->beeps, 1);
    // The same pointer as before shows that the cube was left alone, not closed and opened again.
    EXPECT_EQ(cubeDocument(), document);
    // It also says which files open.
    ASSERT_EQ(dialogs->messages.size(), 1);
    const QString text = dialogs->messages[0].text;
    for (const char *what : { "b.doc", ".qmx", ".qmc", ".pbw", ".rps", ".prt" })
        EXPECT_TRUE(text.contains(QLatin1String(what))) << what << " in " << text.toStdString();
}

TEST_F(MainFormTest, AnUnreadableCubeGivesOneMessageAndLeavesNoDocument)
{
    form->OpenDocument(cubeFile(QStringLiteral("good.qmx")));
    ASSERT_NE(cubeDocument(), nullptr);
    // Counted while the good cube's button is present. With the four items the toolbar starts
    // with, this is 5, and the failed open must bring it down to 4.
    const int buttons = int(form->ToolBar()->actions().size());

    form->OpenDocument(junkFile(QStringLiteral("bad.qmx")));
    ASSERT_EQ(dialogs->messages.size(), 1);
    const TScriptedDialogs::Message &m = dialogs->messages.first();
    EXPECT_EQ(m.icon, QMessageBox::Critical);
    EXPECT_EQ(m.text, QStringLiteral("This is not a recognizable Korvan Cube Format!"));
    EXPECT_EQ(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(cubeDocument(), nullptr);
    // Neither the good document (closed first) nor the bad one is on the toolbar.
    EXPECT_EQ(int(form->ToolBar()->actions().size()), buttons - 1);
    // The toolbar is searched again after pending events have run, so a button that was only added
    // or removed late would be noticed too.
    settle();
    for (QAction *action : form->ToolBar()->actions())
        EXPECT_EQ(qobject_cast<TCubeToolButton *>(form->ToolBar()->widgetForAction(action)), nullptr);
}

TEST_F(MainFormTest, AMissingCubeFileIsRefusedLikeAnUnreadableOne)
{
    // The name has a known extension but no file behind it, so the cube opener is reached and has
    // to cope with the failure to read.
    form->OpenDocument(dir.filePath(QStringLiteral("gone.qmx")));
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(
        dialogs->messages.first().text, QStringLiteral("This is not a recognizable Korvan Cube Format!"));
    EXPECT_EQ(cubeDocument(), nullptr);
}

// Opens two cubes in a row to show that the second replaces the first, in the window and at the
// same place on the toolbar, and that the first document and button are really freed.
TEST_F(MainFormTest, OneDocumentAtATimeEachWithItsToolbarButton)
{
    const QString first = cubeFile(QStringLiteral("sales 2023.qmx"));
    const QString second = cubeFile(QStringLiteral("stock.v2.qmx"));
    // The item count before opening is also the zero-based index the next button will get: with
    // four items at positions 0 to 3, the cube's button lands at 4.
    const int startButtons = int(form->ToolBar()->actions().size());

    form->OpenDocument(first);
    // QPointer becomes null when its object is deleted. That lets the checks after settle() ask
    // about the old document and button without touching freed memory.
    QPointer<TCubeDocument> aDocument = cubeDocument();
    ASSERT_TRUE(aDocument);
    QPointer<TCubeToolButton> a = cubeButton(aDocument);
    ASSERT_TRUE(a);
    EXPECT_EQ(aDocument->DocumentButton(), a);
    // The caption drops the folder and the last extension only, so "stock.v2.qmx" below keeps its
    // inner dot and becomes "stock.v2". The full path goes into the tooltip.
    EXPECT_EQ(a->text(), QStringLiteral("sales 2023"));
    EXPECT_EQ(a->toolTip(), first);
    EXPECT_EQ(a->toolBarIndex(), startButtons);
    // The image index must lie in 0 to 3. The test accepts any of the four, since which one a cube
    // gets is not fixed here.
    EXPECT_GE(a->ImageIndex(), 0);
    EXPECT_LT(a->ImageIndex(), 4);
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_EQ(a->popupMode(), QToolButton::InstantPopup);

    form->OpenDocument(second);
    TCubeToolButton *b = cubeButton(cubeDocument());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QStringLiteral("stock.v2"));
    EXPECT_EQ(b->toolBarIndex(), startButtons) << "the first one left the toolbar";
    EXPECT_EQ(int(form->ToolBar()->actions().size()), startButtons + 1);
    // The replaced document and its button may still be waiting for deletion when OpenDocument
    // returns, so the event loop has to run before they are expected to be null.
    settle();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(aDocument.isNull());

    form->CloseDocument();
    EXPECT_EQ(cubeDocument(), nullptr);
    EXPECT_EQ(int(form->ToolBar()->actions().size()), startButtons);
}

TEST_F(MainFormTest, DocumentMenuClosesTheDocument)
{
    form->OpenDocument(cubeFile(QStringLiteral("a.qmx")));
    TCubeDocument *document = cubeDocument();
    ASSERT_NE(document, nullptr);
    const QList<QAction *> items = document->documentMenu()->actions();
    // Stops the test on a wrong count, because the loop below indexes captions and commands by the
    // same position as the menu items.
    ASSERT_EQ(items.size(), 10);
    const QStringList captions = { QStringLiteral("Διαμόρφωση διαστάσεων"),
        QStringLiteral("Διαμόρφωση αριθμιτικών"), QStringLiteral("Διαμόρφωση γραφικών"), QString(),
        QStringLiteral("Ρυθμίσεις εκτύπωσης"), QStringLiteral("Εκτύπωση"), QStringLiteral("Εξαγωγή…"),
        QString(), QStringLiteral("Αποθήκευση ως…"), QStringLiteral("Κλείσιμο") };
    // The command number each item carries in data(). It is not the menu position: the print
    // settings item at position 4 holds 4, but the print item at 5 holds 3. A -1 means no number
    // is checked, as for the two separators and the closing item.
    const QList<int> commands = { 0, 1, 2, -1, 4, 3, 6, -1, 5, -1 };
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->text(), captions[i]);
        EXPECT_EQ(items[i]->isSeparator(), captions[i].isEmpty());
        if (commands[i] >= 0) {
            EXPECT_EQ(items[i]->data().toInt(), commands[i]);
        }
    }
    // The last item closes the document, so the plain document pointer must not be used from here
    // on.
    items.last()->trigger();
    EXPECT_EQ(cubeDocument(), nullptr);
    settle();
    for (QAction *action : form->ToolBar()->actions())
        EXPECT_EQ(qobject_cast<TCubeToolButton *>(form->ToolBar()->widgetForAction(action)), nullptr);
}

// Pins down the fixed parts of the window: the file menu's order, captions and shortcuts, and the
// two menu buttons on the toolbar. A new menu item or toolbar item shifts the positions checked
// here.
TEST_F(MainFormTest, FileMenuAndToolbarButtons)
{
    const QList<QAction *> items = form->ppMenu()->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], form->mnNewCube());
    EXPECT_EQ(items[0]->text(), QStringLiteral("Νέος κύβος…"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(items[1], form->mnOpen());
    EXPECT_EQ(items[1]->text(), QStringLiteral("Άνοιγμα  (*.qmx, *.qmc, *.pbw, *.rps, *.prt)..."));
    EXPECT_EQ(items[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_TRUE(items[2]->isSeparator());
    // The language entry is a submenu, so it is compared by the menu it opens and not as one of
    // the form's own actions.
    EXPECT_EQ(items[3]->menu(), form->ppLanguage());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Γλώσσα / Language"));
    EXPECT_EQ(items[4], form->mnExit());
    EXPECT_EQ(items[4]->text(), QStringLiteral("Έξοδος"));
    EXPECT_EQ(items[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    // The window holds the actions, so their shortcuts work without the menu.
    EXPECT_TRUE(form->actions().contains(form->mnNewCube()));
    EXPECT_TRUE(form->actions().contains(form->mnOpen()));
    EXPECT_TRUE(form->actions().contains(form->mnExit()));

    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZYR"));
    struct Button {
        QToolButton *button;
        const char *caption;
        QMenu *menu;
        // Position among the toolbar's actions, which also include the gap and the divider. The
        // two buttons are therefore at 0 and 2, not at 0 and 1.
        int index;
    };
    for (const Button &b : { Button { form->btnOpen(), "Αρχείο", form->ppMenu(), 0 },
             Button { form->btnColor(), "Θέματα", form->ppColor(), 2 } }) {
        SCOPED_TRACE(b.caption);
        // The captions are Greek in UTF-8, so they need fromUtf8. QLatin1String would turn each
        // byte into a character of its own.
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->menu(), b.menu);
        EXPECT_EQ(b.button->popupMode(), QToolButton::InstantPopup);
        EXPECT_EQ(b.button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_FALSE(b.button->icon().isNull());
        EXPECT_EQ(form->ToolBar()->widgetForAction(form->ToolBar()->actions().at(b.index)), b.button);
    }
    EXPECT_EQ(form->btnColor()->toolTip(), QStringLiteral("Θέματα"));
    EXPECT_EQ(form->ToolBar()->actions().size(), 4) << "file, gap, theme, divider";
    EXPECT_TRUE(form->ToolBar()->actions().at(3)->isSeparator());

    // Exit closes the window.
    form->mnExit()->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainFormTest, OpenDialogAsksWithItsTitleAndFilterAndOpensOnlyExistingFiles)
{
    // This one file serves two cases: chosen by its full name, and typed as "typed", which has to
    // end up at the same typed.qmx.
    const QString cube = cubeFile(QStringLiteral("typed.qmx"));
    struct Case {
        const char *name;
        QString chosen; // empty: cancelled
        bool opened;
    };
    const Case cases[] = {
        { "cancelled", QString(), false },
        { "missing file", dir.filePath(QStringLiteral("nothere.qmx")), false },
        { "a folder", dir.path(), false },
        { "existing cube", cube, true },
        { "typed without extension", dir.filePath(QStringLiteral("typed")), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves no cube from the case before, so a non-null cubeDocument() afterwards can only
        // come from this case's choice.
        form->CloseDocument();
        // An empty list of names plays the part of a cancelled dialog. It is kept apart from a
        // list that holds one empty name.
        dialogs->fileNames = c.chosen.isEmpty() ? QStringList() : QStringList { c.chosen };
        // Cleared per case so that first() below belongs to this dialog and the size check proves
        // it was asked exactly once.
        dialogs->fileDialogTitles.clear();
        dialogs->fileDialogFilters.clear();
        form->mnOpenClick();
        ASSERT_EQ(dialogs->fileDialogTitles.size(), 1);
        EXPECT_EQ(dialogs->fileDialogTitles.first(), QStringLiteral("Korvan Advanced Cube"));
        EXPECT_EQ(dialogs->fileDialogFilters.first(),
            QStringLiteral("Korvan Advanced Cube (*.qmx);;Ζωντανοί κύβοι (*.qmc);;Browser reports (*.pbw);;"
                           "Browser print files (*.rps);;Print files (*.prt);;Ολα τα αρχεία (*.*)"));
        EXPECT_EQ(cubeDocument() != nullptr, c.opened);
        if (c.opened) {
            // The tooltip holds the path actually opened, so for the name typed without extension
            // this shows that .qmx was added.
            EXPECT_EQ(cubeButton(cubeDocument())->toolTip(), cube);
        }
        // Holds for the refused choices too: a cancelled dialog, a missing file and a folder all
        // end without a beep or a message.
        EXPECT_EQ(dialogs->beeps, 0);
        EXPECT_TRUE(dialogs->messages.isEmpty());
    }
}

// Called directly, OpenDocument lets an opener's error out as an exception, which dispatch above
// catches. Through the menu action the same error must arrive as one critical message box that
// names the file.
TEST_F(MainFormTest, OpenersWithoutAViewerReportTheirErrorThroughTheMenu)
{
    form->OpenDocument(cubeFile(QStringLiteral("first.qmx")));
    ASSERT_NE(cubeDocument(), nullptr);
    const QString report = cubeFile(QStringLiteral("list.pbw"));
    dialogs->fileNames = { report };
    form->mnOpen()->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages.first().icon, QMessageBox::Critical);
    EXPECT_TRUE(dialogs->messages.first().text.contains(report));
    EXPECT_EQ(cubeDocument(), nullptr) << "the opener closed the open document first";
}

// One theme's expected look. theme counts from 1, so the matching menu entry is at theme - 1.
// window is expected on the central widget, client area and splitters, accent on the dock panels,
// toolbar on the toolbar and its panel.
struct ThemeCase {
    int theme;
    const char *caption;
    QColor window, accent, toolbar;
};

const ThemeCase kThemes[] = {
    { 1, "Green", QColor(211, 254, 230), QColor(0, 117, 117), QColor(0, 176, 176) },
    { 2, "WHeat", QColor(240, 239, 189), QColor(165, 143, 78), QColor(211, 200, 163) },
    { 3, "AegeanBlue", QColor(68, 147, 193), QColor(0, 63, 125), QColor(4, 102, 200) },
    { 4, "Ice", QColor(232, 232, 232), QColor(145, 153, 185), QColor(171, 190, 254) },
};

// Reads the colour from the palette instead of from painted pixels, so the window need not be
// drawn for the comparison.
QColor background(const QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

TEST_F(MainFormTest, ThemeMenuPaintsTheWindowAndTicksTheThemeInForce)
{
    const QList<QAction *> items = form->ppColor()->actions();
    ASSERT_EQ(items.size(), 4);
    for (const ThemeCase &c : kThemes) {
        SCOPED_TRACE(c.caption);
        // Theme numbers start at 1 and menu positions at 0, so theme 3, AegeanBlue, is the item at
        // position 2.
        QAction *item = items.at(c.theme - 1);
        EXPECT_EQ(item->text(), QLatin1String(c.caption));
        EXPECT_EQ(item->data().toInt(), c.theme);
        item->trigger();
        EXPECT_EQ(CurrentTheme(), c.theme);
        EXPECT_EQ(background(form->centralWidget()), c.window);
        EXPECT_EQ(background(form->clientArea()), c.window);
        EXPECT_EQ(background(form->pnlToolbar()), c.toolbar);
        EXPECT_EQ(background(form->ToolBar()), c.toolbar);
        EXPECT_EQ(background(form->TopDockPanel()), c.accent);
        EXPECT_EQ(background(form->LeftDockPanel()), c.accent);
        EXPECT_EQ(background(form->HSplitter()), c.window);
        EXPECT_EQ(background(form->VSplitter()), c.window);

        // Opening the menu ticks the theme in force and nothing else, even
        // when the ticks were left otherwise.
        for (QAction *other : items)
            other->setChecked(other != item);
        // Emitted by hand because the menu is not really popped up. The ticks are refreshed in
        // response to this signal, so without it the reversed ticks set just above would remain.
        emit form->ppColor()->aboutToShow();
        for (QAction *other : items)
            EXPECT_EQ(other->isChecked(), other == item) << other->text().toStdString();
    }
}

TEST_F(MainFormTest, ToolbarCaptionsStayReadableInEveryTheme)
{
    for (const ThemeCase &c : kThemes) {
        SCOPED_TRACE(c.caption);
        form->ppColor()->actions().at(c.theme - 1)->trigger();
        // The expected colour is computed from the theme's toolbar colour, so it need not be the
        // same in the four themes.
        const QColor wanted = readableTextColor(c.toolbar, QColor(240, 240, 240));
        for (QToolButton *button : { form->btnOpen(), form->btnColor() }) {
            // Qt may put off a widget's final style and palette until it is polished. Forcing that
            // here makes the palette read below the one in use.
            button->ensurePolished();
            EXPECT_EQ(button->palette().color(QPalette::ButtonText), wanted);
        }
    }
}

TEST_F(MainFormTest, AHoveredToolbarButtonKeepsItsCaptionReadable)
{
    // The caption's pixels against the button's face under the pointer: the
    // face is the commonest colour of the caption's part of the button, the
    // caption's strongest pixel must stand out from it.
    const auto captionContrast = [](QToolButton *button) {
        // grab() renders the button with its present style and state into an image, so the real
        // painted colours are measured and not the palette's.
        const QImage image = button->grab().toImage();
        QHash<QRgb, int> counts;
        const int from = button->iconSize().width() + 8; // right of the icon
        // Three pixels are left out at the top, bottom and right, which keeps the button's edge
        // out of the colour counts.
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = from; x < image.width() - 3; ++x)
                ++counts[image.pixel(x, y)];
        // Starting from 0 works because value() gives 0 for a colour that was not counted, so the
        // first real colour replaces it. With counts of 200 and then 900, face takes the first and
        // then the second.
        QRgb face = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(face))
                face = it.key();
        // A colour has a contrast ratio of 1 with itself, the lowest possible. If no caption were
        // painted, only the face would be counted and the result would stay 1, below the limit of
        // 3.
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, contrastRatio(QColor(face), QColor(it.key())));
        return best;
    };
    form->show();
    for (const ThemeCase &c : kThemes) {
        SCOPED_TRACE(c.caption);
        form->ppColor()->actions().at(c.theme - 1)->trigger();
        for (QToolButton *button : { form->btnOpen(), form->btnColor() }) {
            // The attribute makes the button count as hovered without a real pointer. It is taken
            // back after the measurement, so the next theme is applied to a button in its normal
            // state.
            button->setAttribute(Qt::WA_UnderMouse, true);
            EXPECT_GE(captionContrast(button), 3.0) << button->text().toStdString();
            button->setAttribute(Qt::WA_UnderMouse, false);
        }
    }
}

// Each TPlainView collects the flags it was themed with, so the lists form a log of the calls. The
// index is a toolbar position: the document whose button stands there is themed as active, others
// as not active.
TEST_F(MainFormTest, ThemeCubeDocumentsMarksTheDocumentAtTheIndexActive)
{
    form->OpenDocument(cubeFile(QStringLiteral("a.qmx")));
    TCubeDocument *document = cubeDocument();
    ASSERT_NE(document, nullptr);
    auto *pivot = new TPlainView(QStringLiteral("P"));
    auto *grid = new TPlainView(QStringLiteral("G"));
    document->setView(0, pivot);
    document->setView(1, grid);

    // The result counts documents, not views: it is 1 although two views were themed. That pivot
    // holds a single entry also shows that setView by itself themes nothing.
    EXPECT_EQ(form->ThemeCubeDocuments(cubeButton(document)->toolBarIndex()), 1);
    EXPECT_EQ(pivot->themed, QList<bool> { true });
    // Position 0 is the file button, so no cube matches. The document is still themed, but with
    // false, which appends the second entry.
    EXPECT_EQ(form->ThemeCubeDocuments(0), 1);
    EXPECT_EQ(grid->themed, (QList<bool> { true, false }));
    // Every build of the document themes it as the active one (this cube
    // has no rows to build: the document's notification stands for one).
    emit document->built();
    EXPECT_EQ(pivot->themed.last(), true);
    // A theme change paints every document as the active one.
    form->ppColor()->actions().at(2)->trigger();
    // Four entries: true from the cube's own index, false from index 0, true from built() and true
    // from the theme change.
    EXPECT_EQ(grid->themed.size(), 4);
    EXPECT_EQ(grid->themed.last(), true);

    form->CloseDocument();
    EXPECT_EQ(form->ThemeCubeDocuments(0), 0);
}

TEST_F(MainFormTest, TheClientAreaFillsWhatThePanelsLeave)
{
    // Created without a parent. setClientWidget puts it under the client area, as the check of
    // parentWidget() shows.
    auto *shown = new QLabel(QStringLiteral("report"));
    form->setClientWidget(shown);
    // The layout works on posted events, so sizes are only meaningful once these have been
    // handled.
    settle();
    EXPECT_EQ(shown->parentWidget(), form->clientArea());
    EXPECT_EQ(shown->size(), form->clientArea()->size());
    const QRect area = form->clientArea()->geometry();
    EXPECT_EQ(area.left(), 0);
    // QRect's right() and bottom() name the last pixel inside, one less than the size. For a
    // client width of 800, right() is 799.
    EXPECT_EQ(area.right(), form->ClientWidth() - 1);
    // The client area begins on the row right after the toolbar panel. For a panel 30 high, rows 0
    // to 29 are the panel's and top() is 30.
    EXPECT_EQ(area.top(), form->pnlToolbar()->height());
    EXPECT_EQ(area.bottom(), form->ClientHeight() - 1);
    EXPECT_GE(form->pnlToolbar()->height(), 25);
}

} // namespace

namespace {

// The argument list includes the program's own name at position 0, so the file is at position 1.
// An absent or empty argument is passed over silently, while a name that leads to no file gives
// one message.
TEST_F(MainFormTest, TheFirstArgumentOpensWhenItNamesAnExistingFile)
{
    const QString cube = cubeFile(QStringLiteral("start.qmx"));
    // A browser report's name on a file that exists, so this case gets past the existence check
    // and fails inside the opener.
    const QString report = cubeFile(QStringLiteral("start.pbw"));
    struct Case {
        const char *name;
        QStringList arguments;
        bool opened;
        int messages;
    };
    const Case cases[] = {
        { "no argument", { QStringLiteral("zyr") }, false, 0 },
        { "empty argument", { QStringLiteral("zyr"), QString() }, false, 0 },
        { "missing file says so", { QStringLiteral("zyr"), dir.filePath(QStringLiteral("none.qmx")) }, false,
            1 },
        { "a folder is no file", { QStringLiteral("zyr"), dir.path() }, false, 1 },
        { "a cube", { QStringLiteral("zyr"), cube }, true, 0 },
        { "only the first counts", { QStringLiteral("zyr"), dir.filePath(QStringLiteral("x.qmx")), cube },
            false, 1 },
        { "an opener's error is shown, the window stays", { QStringLiteral("zyr"), report }, false, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->CloseDocument();
        // Messages pile up over the cases, so they are cleared to make the count below belong to
        // this one.
        dialogs->messages.clear();
        form->openCommandLineFile(c.arguments);
        EXPECT_EQ(cubeDocument() != nullptr, c.opened);
        EXPECT_EQ(int(dialogs->messages.size()), c.messages);
        // Separates the two kinds of message: a missing file or a folder must be told that it does
        // not exist, while the report's message is the opener's own. Reading at(1) is in order
        // because the case with no argument expects no message and stops at the first condition.
        if (c.messages == 1 && !c.opened && c.arguments.at(1) != report) {
            EXPECT_TRUE(dialogs->messages[0].text.contains(QStringLiteral("δεν υπάρχει")))
                << dialogs->messages[0].text.toStdString();
        }
        EXPECT_TRUE(form->isVisible());
    }
}

} // namespace
