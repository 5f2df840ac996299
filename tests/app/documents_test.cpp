/*
 * Checks how the main window opens, holds, replaces and closes its one document. The first test
 * drives the table of openers by itself with a host that does nothing; the others go through the
 * window, where an opener picked by extension makes a document and hands it to the host.
 * DocumentsTest adds two extensions whose documents write to a shared log, so the order of
 * opening, freeing and closing can be compared as a list. DocumentKindsTest uses the program's own
 * kinds and looks at their windows, buttons and colours. Closed documents are deleted by the event
 * loop, so tests hold QPointers and call settle() before expecting null.
 */
#include "app/app_fixture.h"
#include "app/browserdocument.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/documentopeners.h"
#include "app/gridcubeform.h"
#include "app/pivotcubeform.h"
#include "app/printfiledocument.h"
#include "app/savedreportdocument.h"
#include "browser/model/browserwriter.h"
#include "browser/ui/ubasebrgrid.h"
#include "cubedoc_fixture.h"
#include "document/cubedocumentcore.h"
#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "platform/docking/dockpanel.h"
#include "platform/table/memtable.h"
#include "platform/widgets/theme.h"
#include "report/report.h"
#include "views/cubegrid.h"

#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// ---- The openers, by extension ------------------------------------------

// A host that takes nothing: the openers here only say that they ran.
struct TNoHost : TDocumentHost {
    QToolBar *documentToolBar() const override { return nullptr; }
    QWidget *documentWindow() override { return nullptr; }
    QWidget *clientArea() const override { return nullptr; }
    void setClientWidget(QWidget *) override { }
    void setDocument(TDocument *) override { }
    void documentViewsBuilt(TDocument *, TDockableFRM *, const QList<TDockableFRM *> &) override { }
};

TEST(DocumentOpeners, FindTheOpenerByTheEndOfTheNameWithoutCase)
{
    TNoHost host;
    TDocumentOpeners openers;
    QString called;
    // Makes an opener that writes its tag into called when it runs. The inner lambda copies the
    // tag, because the argument is gone by the time it is called, but shares called by reference,
    // so a test clears it before each run to avoid reading the last result again.
    const auto opener = [&called](const QString &tag) {
        return [&called, tag](const QString &, TDocumentHost &) { called = tag; };
    };
    openers.add(u".qmx"_s, opener(u"cube"_s));
    openers.add(u".gz"_s, opener(u"gz"_s));
    openers.add(u".tar.gz"_s, opener(u"tarball"_s));
    openers.add(u".PRT"_s, opener(u"print"_s));
    // The list keeps the order of adding and the spelling given: ".PRT" stays in capitals here,
    // although "out.prt" finds it below.
    EXPECT_EQ(openers.extensions(), (QStringList { u".qmx"_s, u".gz"_s, u".tar.gz"_s, u".PRT"_s }));

    struct Case {
        const char *name;
        const char *opener; // null: none
    };
    // Beside plain hits, the names cover mixed case, a space in the folder and a name that is
    // nothing but its extension. The near misses show that the dot counts and that the match is at
    // the very end: "qmx" has no dot, "x.qm" is a letter short and "x.qmxx" a letter long.
    const Case cases[] = {
        { "report.qmx", "cube" },
        { "report.QMX", "cube" },
        { "/a b/Report.QmX", "cube" },
        { ".qmx", "cube" },
        { "out.prt", "print" },
        { "data.gz", "gz" },
        { "data.TAR.GZ", "tarball" }, // the longest extension that fits
        { "cube", nullptr },
        { "x.qm", nullptr },
        { "x.qmxx", nullptr },
        { "qmx", nullptr },
        { "notes.txt", nullptr },
        { "", nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TDocumentOpeners::TOpener *found = openers.find(QString::fromUtf8(c.name));
        // Compares only whether something was found, so for "x.qm" both sides are false. Which
        // opener it was cannot be read from the pointer, so the block below runs it and looks at
        // the tag.
        ASSERT_EQ(found != nullptr, c.opener != nullptr);
        if (found) {
            called.clear();
            (*found)(QString::fromUtf8(c.name), host);
            EXPECT_EQ(called, QString::fromUtf8(c.opener));
        }
    }

    // A second opener for an extension replaces the first, whatever its case.
    openers.add(u".QMX"_s, opener(u"live"_s));
    // Four extensions were added above, and ".QMX" takes the place of ".qmx", so the count stays 4
    // and does not become 5.
    EXPECT_EQ(openers.extensions().size(), 4);
    called.clear();
    (*openers.find(u"a.qmx"_s))(u"a.qmx"_s, host);
    EXPECT_EQ(called, u"live"_s);
}

// ---- The main window's one document -------------------------------------

// A document that notes what happens to it in a shared log.
class TLoggedDocument : public TDocument
{
public:
    // The log is kept by reference and is still written to while the document closes, so it must
    // outlive the document. A null toolBar gives a document without a button.
    TLoggedDocument(const QString &fileName, QStringList &log, QToolBar *toolBar)
        : m_fileName(fileName)
        , m_log(log)
    {
        // title() is virtual, but inside a constructor the call lands in this class's own version.
        // That version reads m_fileName, which the initialiser list has already set.
        if (toolBar)
            setDocumentButton(new TDocumentButton(toolBar, title(), fileName, QIcon()));
        // "closed" is logged from the signal and "freed" from closeContents(), so the log shows
        // which of the two steps of closing came first.
        connect(this, &TDocument::closed, this, [this] { m_log << u"closed "_s + title(); });
    }
    QString FileName() const override { return m_fileName; }
    // Without a file there is no name to derive a title from, so a fixed caption stands in.
    // Otherwise the base class makes it from FileName(): "first.ONE" gives "first".
    QString title() const override { return m_fileName.isEmpty() ? u"Νέος κύβος"_s : TDocument::title(); }
    // Keeps the flag of each call in order, so a test can check both how often the theme was
    // applied and with what value.
    void ApplyTheme(bool Active) override { themed << Active; }
    QList<bool> themed;

protected:
    void closeContents() override { m_log << u"freed "_s + title(); }

private:
    QString m_fileName;
    QStringList &m_log;
};

class DocumentsTest : public MainFormTest
{
protected:
    // The base SetUp() has to run first, since the openers are added to the form it makes.
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Two made-up kinds beside the four of the program.
        for (const QString &extension : { u".one"_s, u".two"_s }) {
            form->documentOpeners().add(extension, [this](const QString &FileName, TDocumentHost &host) {
                // Notes a document that is still open when the opener starts. Opening b.two over
                // an open a.one would log "open b over a" if the window had not let go of a first;
                // a plain "open b" proves that it had.
                log << u"open "_s + QFileInfo(FileName).completeBaseName()
                        + (form->document() ? u" over "_s + form->document()->title() : QString());
                // The window takes the document over as its child, so nothing here deletes it.
                host.setDocument(new TLoggedDocument(FileName, log, host.documentToolBar()));
            });
        }
    }
    // Null when no document is open or when it is of another kind. The class has no Q_OBJECT,
    // which qobject_cast would need, hence dynamic_cast.
    TLoggedDocument *logged() const { return dynamic_cast<TLoggedDocument *>(form->document()); }
    // A widget put on a QToolBar is held by an action of its own, so one document button raises
    // this count by one.
    int toolbarItems() const { return int(form->ToolBar()->actions().size()); }

    // What the openers and the logged documents did, in order. Both write here directly, so the
    // entries of several documents interleave as they happened.
    QStringList log;
};

TEST_F(DocumentsTest, ANewKindOpensThroughItsOpenerAndAnUnknownOneBeeps)
{
    const int before = toolbarItems();
    // The capitals are deliberate: the opener was added as ".one".
    form->OpenDocument(dir.filePath(u"first.ONE"_s));
    ASSERT_NE(logged(), nullptr);
    EXPECT_EQ(logged()->FileName(), dir.filePath(u"first.ONE"_s));
    EXPECT_EQ(log, QStringList { u"open first"_s });
    EXPECT_EQ(toolbarItems(), before + 1);
    // Indexes start at 0, so a button appended after the first "before" items has the index
    // "before".
    EXPECT_EQ(logged()->DocumentButton()->toolBarIndex(), before);
    EXPECT_EQ(logged()->DocumentButton()->text(), u"first"_s);

    // An extension nobody opens: a beep and a word, and the document stays.
    TDocument *open = form->document();
    form->OpenDocument(dir.filePath(u"first.three"_s));
    EXPECT_EQ(dialogs->beeps, 1);
    EXPECT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(form->document(), open);
    EXPECT_EQ(log, QStringList { u"open first"_s }) << "no opener ran, nothing closed";
}

TEST_F(DocumentsTest, OpeningClosesThePreviousDocumentFirst)
{
    form->OpenDocument(dir.filePath(u"a.one"_s));
    // A QPointer turns null by itself when the object is deleted, which lets the test tell a
    // closed document from a deleted one.
    QPointer<TDocument> a = form->document();
    form->OpenDocument(dir.filePath(u"b.two"_s));
    // The opener of b ran with no document open: a was freed and closed before.
    EXPECT_EQ(log, (QStringList { u"open a"_s, u"freed a"_s, u"closed a"_s, u"open b"_s }));
    EXPECT_EQ(form->document()->title(), u"b"_s);
    EXPECT_FALSE(a.isNull()) << "a closed document goes on the next turn of the event loop";
    settle();
    EXPECT_TRUE(a.isNull());

    // So does every kind of the program: a cube over b.
    form->OpenDocument(cubeFile(u"c.qmx"_s));
    // Skips the four entries checked above. A cube document does not write to this log, so only
    // the two lines from closing b are new.
    EXPECT_EQ(log.mid(4), (QStringList { u"freed b"_s, u"closed b"_s }));
    EXPECT_NE(cubeDocument(), nullptr);
}

TEST_F(DocumentsTest, ClosingSaysSoOnceAndTakesTheButtonOffTheToolbarAtOnce)
{
    const int before = toolbarItems();
    form->OpenDocument(dir.filePath(u"a.one"_s));
    QPointer<TDocument> document = form->document();
    QPointer<TDocumentButton> button = document->DocumentButton();
    int closed = 0;
    // Runs inside Close(), before the event loop can delete anything, so the document can still be
    // asked about its state here.
    QObject::connect(document, &TDocument::closed, [&] {
        ++closed;
        // By then what it showed is gone and its button is off the toolbar.
        EXPECT_TRUE(document->isClosed());
        EXPECT_EQ(toolbarItems(), before);
    });
    document->Close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(form->document(), nullptr) << "the window forgets it at once";
    EXPECT_EQ(toolbarItems(), before);
    ASSERT_FALSE(button.isNull()) << "the button may be inside its own click";
    EXPECT_TRUE(button->isHidden());
    // -1 means that the button is on no toolbar, although the object itself still exists until
    // settle().
    EXPECT_EQ(button->toolBarIndex(), -1);
    // Both repeats must come before settle(): after it the QPointer is null and there would be no
    // document to call.
    document->Close();
    form->CloseDocument();
    EXPECT_EQ(closed, 1) << "closing twice says it once";
    EXPECT_EQ(log, (QStringList { u"open a"_s, u"freed a"_s, u"closed a"_s }));
    settle();
    EXPECT_TRUE(document.isNull());
    EXPECT_TRUE(button.isNull());
}

TEST_F(DocumentsTest, ADocumentWithoutAFileIsGivenToTheWindowDirectly)
{
    form->OpenDocument(dir.filePath(u"a.one"_s));
    // As a window that makes a document in memory would: no file yet.
    auto *made = new TLoggedDocument(QString(), log, form->ToolBar());
    // No opener and no OpenDocument() is involved here, yet the log gains "freed a" and "closed
    // a": setDocument() closes the previous document itself.
    form->setDocument(made);
    EXPECT_EQ(log, (QStringList { u"open a"_s, u"freed a"_s, u"closed a"_s }));
    EXPECT_EQ(form->document(), made);
    EXPECT_EQ(made->parent(), form.get());
    EXPECT_TRUE(made->FileName().isEmpty());
    EXPECT_EQ(made->DocumentButton()->text(), u"Νέος κύβος"_s);
    // The actions count from 0 and the themes from 1, so this picks theme 2. The next line expects
    // exactly one call in all, with true.
    form->ppColor()->actions().at(1)->trigger();
    EXPECT_EQ(made->themed, QList<bool> { true });
}

TEST_F(DocumentsTest, ACubeMadeInMemoryOpensWithItsViewsLaidOut)
{
    auto cube = std::make_unique<TUniCube>();
    auto source = std::make_unique<TMemTable>();
    // The cube and its source are filled while the test still owns them; the core then takes both
    // by move, and they must not be touched through these pointers again.
    cubedoc::fillSalesCube(*cube, *source);
    const int before = toolbarItems();
    TCubeDocument *document = addCubeDocument(
        std::make_unique<TCubeDocumentCore>(std::move(cube), std::move(source), u"Νέος κύβος"_s), *form);
    EXPECT_EQ(form->document(), document);
    // addCubeDocument() has already made this the window's document, but the views are a separate
    // step. The grid and pivot windows checked below depend on it.
    document->CreateViews();
    settle();
    EXPECT_TRUE(document->FileName().isEmpty());
    EXPECT_EQ(cubeButton(document)->text(), u"Νέος κύβος"_s);
    EXPECT_EQ(toolbarItems(), before + 1);
    EXPECT_EQ(document->GridWindow()->windowTitle(), u"Αριθμιτικά - Νέος κύβος"_s);
    EXPECT_GT(document->Cube()->DataSet()->recordCount(), 0);
    // The layout expected of CreateViews(): the pivot window alone in the top panel and two
    // windows in the left one.
    EXPECT_EQ(form->TopDockPanel()->dockClients(), QList<TDockableFRM *> { document->PivotWindow() });
    EXPECT_EQ(form->LeftDockPanel()->dockClientCount(), 2);
}

// ---- Every kind of the program ------------------------------------------

// One file of each kind, and what shows that the theme reached it.
class DocumentKindsTest : public MainFormTest
{
protected:
    // Writes a report of one column and two rows and returns its path. The table may be local,
    // because browserFileBytes() has turned it into bytes before the function ends.
    QString browserReport()
    {
        TMemTable table;
        table.addField(u"Όνομα"_s, ftString, 20);
        table.createDataSet();
        // beginBulk() gives the index of the first of the new rows. The values are set relative to
        // it, and endBulk() closes the batch before the table is written out.
        const int first = table.beginBulk(2);
        table.setString(0, first, u"Αλφα"_s);
        table.setString(0, first + 1, u"Βήτα"_s);
        table.endBulk();
        TBrowserColumnRecord column;
        column.caption = u"Όνομα"_s;
        // Ties the column to the table's only field. The caption is set separately and need not
        // match the field's name.
        column.fieldIndex = 0;
        column.width = 90;
        const QString path = dir.filePath(u"πελάτες.pbw"_s);
        writeFileAtomically(path, browserFileBytes(u"Πελάτες"_s, { { &table, { column } } }));
        return path;
    }
    QString savedReport()
    {
        // Two pages of one text each.
        class TTwoPages : public TReportDataSet
        {
        public:
            int RecordCount() const override { return 2; }
            int FieldIndex(const QString &) const override { return 0; }
            QString FieldText(int, int) const override { return u"x"_s; }
            qint64 FieldInteger(int, int) const override { return 0; }
        } data;
        TReport report;
        report.Band(TBandKind::Detail).Height = 2000;
        report.SetDataSet(&data);
        const QString path = dir.filePath(u"sales.rps"_s);
        writeFileAtomically(path, report.PdfDocument());
        return path;
    }
    // Writes a plain text file with a form feed, which ends the first page: two lines on page one
    // and one on page two. The QFile closes when it goes out of scope, so the bytes are on disk
    // before the caller opens the path.
    QString printFile()
    {
        const QString path = dir.filePath(u"invoice.prt"_s);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("INVOICE 1\r\nLINE 2\r\n\fPAGE 2\r\n");
        return path;
    }
    int toolbarItems() const { return int(form->ToolBar()->actions().size()); }
};

QColor background(const QWidget *w)
{
    // Reads the colour the palette holds, not the painted pixels, so the widget need not have been
    // drawn.
    return w->palette().color(QPalette::Window);
}

TEST_F(DocumentKindsTest, ThemesReachTheOpenDocumentOfEveryKind)
{
    // Each kind shows its theme in a different place, so a case brings two functions: one reads a
    // colour off the open document, the other takes the colour that should be there from the
    // theme.
    struct Case {
        const char *kind;
        QString file;
        // The colour that shows the theme on the document. (A saved report
        // takes no theme of its own.)
        std::function<QColor(TDocument *)> shown;
        std::function<QColor(const TThemeColors &)> expected;
    };
    const Case cases[] = {
        { "cube", cubedoc::writeSalesCube(dir.filePath(u"sales.qmx"_s)),
            [](TDocument *d) {
                return qobject_cast<TCubeDocument *>(d)->GridWindow()->CubeGrid()->FixedColor();
            },
            [](const TThemeColors &c) { return c.AccentColor; } },
        { "browser report", browserReport(),
            [](TDocument *d) { return background(qobject_cast<TBrowserDocument *>(d)->window()->PnlBot()); },
            [](const TThemeColors &c) { return c.ToolbarColor; } },
        { "print file", printFile(),
            [](TDocument *d) {
                return background(
                    qobject_cast<TPrintFileDocument *>(d)->viewer()->findChild<QWidget *>(u"RPanel1"_s));
            },
            [](const TThemeColors &c) { return c.AccentColor; } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The case before leaves theme 4 current, so every case is put back to 1 before its
        // document opens.
        SetCurrentTheme(1);
        form->OpenDocument(c.file);
        settle();
        ASSERT_NE(form->document(), nullptr);
        ASSERT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.value(0).text.toStdString();
        EXPECT_EQ(c.shown(form->document()), c.expected(currentThemeColors())) << "themed when it opened";
        // Two further themes are tried, each through the menu as a user would: theme 3 is action
        // 2. The colour is read straight after the trigger, without settle(), so the change must
        // reach the document at once.
        for (int theme : { 3, 4 }) {
            form->ppColor()->actions().at(theme - 1)->trigger();
            EXPECT_EQ(c.shown(form->document()), c.expected(currentThemeColors())) << "theme " << theme;
        }
        form->CloseDocument();
        settle();
    }
}

TEST_F(DocumentKindsTest, ABrowserReportHasAButtonWithTheWindowsMenuThatClosesIt)
{
    const int before = toolbarItems();
    const QString file = browserReport();
    form->OpenDocument(file);
    auto *document = qobject_cast<TBrowserDocument *>(form->document());
    ASSERT_NE(document, nullptr);
    // The window and the button are held in QPointers, because the end of the test checks that
    // closing the document deletes both.
    QPointer<TCxBrowserFRM> window = document->window();
    EXPECT_EQ(form->clientWidget(), window.data());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(document->FileName(), file);

    ASSERT_EQ(toolbarItems(), before + 1);
    QPointer<TDocumentButton> button = document->DocumentButton();
    ASSERT_FALSE(button.isNull());
    EXPECT_EQ(button->toolBarIndex(), before);
    EXPECT_EQ(button->text(), u"πελάτες"_s);
    EXPECT_EQ(button->toolTip(), file);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    // The very same menu object, not a copy: what the window puts into its menu is what the
    // toolbar button opens.
    EXPECT_EQ(document->documentMenu(), window->buttonMenu());
    EXPECT_EQ(document->documentMenu()->actions().last()->text(), u"Κλείσιμο"_s);

    // "Κλείσιμο" comes from the menu itself: the document closes once it
    // has returned, with its window and its button.
    document->documentMenu()->actions().last()->trigger();
    // The action that was just triggered sits in this window's own menu, so the window has to
    // survive the call and go only in settle().
    EXPECT_FALSE(window.isNull());
    settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(button.isNull());
    EXPECT_EQ(form->document(), nullptr);
    EXPECT_EQ(toolbarItems(), before);
}

TEST_F(DocumentKindsTest, AFileAKindCannotReadLeavesNothingBehind)
{
    // The three kinds whose errors reach the error box, each after a cube
    // was open.
    for (const char *name : { "bad.pbw", "bad.rps", "bad.prt" }) {
        SCOPED_TRACE(name);
        // Each round opens a fresh cube, since the failed opening at the end of the round before
        // left the window without a document.
        form->OpenDocument(cubeFile(u"c.qmx"_s));
        settle();
        const int withCube = toolbarItems();
        const QString path = junkFile(QString::fromLatin1(name));
        if (QString::fromLatin1(name).endsWith(u".prt"_s))
            QFile::remove(path); // any bytes make a print file; a missing one cannot be read
        // The error passes out of OpenDocument() to its caller, so the checks that follow look at
        // the state the window is left in after an exception.
        EXPECT_THROW(form->OpenDocument(path), EZyrError);
        EXPECT_EQ(form->document(), nullptr) << "the cube was closed before the file was read";
        EXPECT_EQ(form->clientWidget(), nullptr);
        settle();
        // withCube was counted with the cube's button in place. One less means that this button
        // went and that the failed kind did not leave one of its own.
        EXPECT_EQ(toolbarItems(), withCube - 1);
        // A window that was half made for the unreadable file would still be a child of the client
        // area, so none may remain once pending deletions have run.
        EXPECT_TRUE(form->clientArea()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
    }
}

TEST_F(DocumentKindsTest, APrintFileHasNoButtonAndItsViewerClosesIt)
{
    const int before = toolbarItems();
    form->OpenDocument(printFile());
    auto *document = qobject_cast<TPrintFileDocument *>(form->document());
    ASSERT_NE(document, nullptr);
    // The document does without a toolbar button, so the viewer's own close button, clicked below,
    // is the way out tested here.
    EXPECT_EQ(document->DocumentButton(), nullptr);
    EXPECT_EQ(document->documentMenu(), nullptr);
    EXPECT_EQ(toolbarItems(), before);
    QPointer<TPrtViewerFRM> viewer = document->viewer();
    EXPECT_EQ(form->clientWidget(), viewer.data());
    // One form feed in the file makes two pages.
    EXPECT_EQ(viewer->PrintFile().PageCount(), 2);

    viewer->findChild<QPushButton *>(u"RColorButton1"_s)->click(); // "&Κλείσιμο"
    // The click comes from a button inside the viewer, so the viewer's deletion is checked only
    // after the event loop has run.
    settle();
    EXPECT_TRUE(viewer.isNull());
    EXPECT_EQ(form->document(), nullptr);
    EXPECT_EQ(form->clientWidget(), nullptr);
}

} // namespace
