/*
 * Runs the interface with English installed and fails when Greek text is still shown. The fixture
 * installs the language before the main window is made and removes it after the window is gone.
 * The tests bring documents and dialogs up and call expectNoGreek(), which gathers the texts of
 * the live widgets, takes out the strings known to be data and looks for Greek letters in the
 * rest. Test data is therefore Latin, or listed in m_data where it stays Greek. The last test adds
 * Qt's own dialogs and the wording of write errors.
 */
#include "app/app_fixture.h"
#include "app/browserdocument.h"
#include "app/cubedocument.h"
#include "app/cubedrillform.h"
#include "app/dimorderform.h"
#include "app/gridcubeform.h"
#include "app/language.h"
#include "app/newcubeform.h"
#include "app/pivotcubeform.h"
#include "app/printpropform.h"
#include "browser/model/browserwriter.h"
#include "browser/ui/saveasfrm.h"
#include "cube/unicube.h"
#include "cubedoc_fixture.h"
#include "platform/base/error.h"
#include "platform/base/savefile.h"
#include "platform/table/memtable.h"
#include "report/report.h"
#include "reportui/reportpreview.h"
#include "views/cubefilterform.h"
#include "views/cubegrid.h"
#include "views/unipivot.h"
#include "views/unipivotbutton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Covers the two Unicode blocks for Greek: the basic one, which also holds the letters with a
// plain accent such as ά (U+03AC), and the extended one with the older accents. Both fit in a
// single 16-bit unit, so testing one QChar at a time is enough.
bool isGreek(QChar c)
{
    return (c.unicode() >= 0x0370 && c.unicode() <= 0x03FF)
        || (c.unicode() >= 0x1F00 && c.unicode() <= 0x1FFF);
}

// A two-row browser report with Latin data.
QByteArray browserReportBytes()
{
    TMemTable table;
    table.addField(u"Name"_s, ftString, 20);
    table.addField(u"Amount"_s, ftInteger);
    table.createDataSet();
    // Index of the first of the two new rows; the cells are set relative to it until endBulk().
    const int first = table.beginBulk(2);
    table.setString(0, first, u"Alpha"_s);
    table.setInteger(1, first, 3);
    table.setString(0, first + 1, u"Beta"_s);
    table.setInteger(1, first + 1, 4);
    table.endBulk();
    TBrowserColumnRecord name;
    name.caption = u"Name"_s;
    // Field indexes follow the order of the addField() calls: 0 is Name and 1 is Amount.
    name.fieldIndex = 0;
    name.width = 90;
    TBrowserColumnRecord amount;
    amount.caption = u"Amount"_s;
    amount.fieldIndex = 1;
    amount.width = 60;
    return browserFileBytes(u"Customers"_s, { { &table, { name, amount } } });
}

// A saved report of two pages.
class TTwoPages : public TReportDataSet
{
public:
    int RecordCount() const override { return 2; }
    // Any field name resolves to field 0, and each cell reads "x", so the report needs no real
    // table behind it.
    int FieldIndex(const QString &) const override { return 0; }
    QString FieldText(int, int) const override { return u"x"_s; }
    qint64 FieldInteger(int, int) const override { return 0; }
};

// The whole interface with English chosen: every window, dialog and menu
// the program makes, and Qt's own dialogs beside them.
class EnglishInterfaceTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        // Before the windows are made, as at the program's start.
        installInterfaceLanguage(TLanguage::English);
        MainFormTest::SetUp();
    }
    // Undoes SetUp() in reverse. The windows go while English is still installed, and the language
    // is then removed so that later tests in the same process do not inherit it.
    void TearDown() override
    {
        MainFormTest::TearDown();
        removeInterfaceLanguage();
    }

    // Every text a user can read on the program's widgets and menus now:
    // titles, labels, buttons, items, headers and cells, hints; menus are
    // filled first, as when they open. "where: text" for the failure.
    static QStringList shownTexts()
    {
        QStringList texts;
        // Skips empty texts and puts the widget's class and the kind of text in front, as in
        // "QLabel label: Amount". greekTexts() relies on the ": " after that prefix.
        const auto add = [&texts](const QWidget *w, const QString &what, const QString &text) {
            if (!text.isEmpty())
                texts << QString::fromLatin1(w->metaObject()->className()) + u" "_s + what + u": "_s + text;
        };
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *menu = qobject_cast<QMenu *>(w))
                Q_EMIT menu->aboutToShow();
        }
        // The list is asked for again because allWidgets() returns a snapshot, and filling the
        // menus may have made submenus that the first one lacks. Hidden widgets are in it too, so
        // a dialog need not be in front to be checked.
        for (QWidget *w : QApplication::allWidgets()) {
            if (w->isWindow())
                add(w, u"title"_s, w->windowTitle());
            add(w, u"hint"_s, w->toolTip());
            add(w, u"status tip"_s, w->statusTip());
            for (const QAction *action : w->actions()) {
                add(w, u"action"_s, action->text());
                add(w, u"action hint"_s, action->toolTip());
            }
            if (auto *label = qobject_cast<QLabel *>(w))
                add(w, u"label"_s, label->text());
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                add(w, u"button"_s, button->text());
            if (auto *group = qobject_cast<QGroupBox *>(w))
                add(w, u"group"_s, group->title());
            if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                add(w, u"text"_s, edit->text());
                add(w, u"placeholder"_s, edit->placeholderText());
            }
            if (auto *menu = qobject_cast<QMenu *>(w))
                add(w, u"menu"_s, menu->title());
            if (auto *combo = qobject_cast<QComboBox *>(w))
                for (int i = 0; i < combo->count(); ++i)
                    add(w, u"item"_s, combo->itemText(i));
            if (auto *tabs = qobject_cast<QTabBar *>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    add(w, u"tab"_s, tabs->tabText(i));
            // A view can exist without a model, so both are tested before its cells are read.
            if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
                const QAbstractItemModel *model = view->model();
                // The limits of 200 rows and 50 columns keep a large table from slowing down each
                // check; cells beyond them are not read.
                const int rows = qMin(model->rowCount(view->rootIndex()), 200);
                const int columns = qMin(model->columnCount(view->rootIndex()), 50);
                for (int c = 0; c < columns; ++c)
                    add(w, u"header"_s, model->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < columns; ++c) {
                        // Cells are taken under the view's root index, so a view that shows one
                        // branch of a tree is read at that level and not from the top of the
                        // model.
                        const QModelIndex index = model->index(r, c, view->rootIndex());
                        add(w, u"cell"_s, model->data(index, Qt::DisplayRole).toString());
                        add(w, u"cell hint"_s, model->data(index, Qt::ToolTipRole).toString());
                    }
            }
        }
        return texts;
    }

    // The texts that hold a Greek letter once the data are taken out:
    // values, captions and titles that come from files, and the language
    // menu, which names both languages in their own.
    QStringList greekTexts(const QStringList &texts) const
    {
        // A copy, because this method is const and adds the language menu's own strings to the
        // list.
        QStringList data = m_data;
        data << u"Γλώσσα / Language"_s << u"Ελληνικά"_s
             << u"Ισχύει από την επόμενη εκκίνηση / Takes effect at the next start"_s;
        // Longest first, so that a short value cannot break up a longer one that contains it. With
        // "Νέα" and "Νέα Αθήνα" both listed, taking out "Νέα" first would leave " Αθήνα", which
        // would then count as untranslated.
        std::sort(
            data.begin(), data.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        QStringList greek;
        for (const QString &text : texts) {
            // The first ": " ends the prefix, and +2 steps over it: "QLabel label: Total: 5"
            // leaves "Total: 5". Both callers pass texts with such a prefix.
            const qsizetype colon = text.indexOf(u": "_s);
            QString rest = text.mid(colon + 2);
            for (const QString &d : std::as_const(data))
                rest.replace(d, QString());
            // One Greek letter left over is enough. The whole text is kept, prefix included, so
            // the failure names the widget.
            if (std::any_of(rest.cbegin(), rest.cend(), isGreek))
                greek << text;
        }
        // The same text on several widgets of one class is reported once.
        greek.removeDuplicates();
        return greek;
    }

    // With ZYR_UI_SHOTS naming a folder, every visible window is saved there
    // as a picture, to look at the English layout (run under xvfb-run with
    // QT_QPA_PLATFORM=xcb for the desktop's fonts).
    static void saveShots(const char *where)
    {
        const QString folder = qEnvironmentVariable("ZYR_UI_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Numbers the pictures within one call, so two windows of the same class do not overwrite
        // each other. With the spaces replaced, "no document" gives names that start with
        // "no_document-1-".
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu *>(w))
                w->grab().save(QDir(folder).filePath(
                    u"%1-%2-%3.png"_s.arg(QString::fromLatin1(where).replace(u' ', u'_'))
                        .arg(++n)
                        .arg(QString::fromLatin1(w->metaObject()->className()))));
    }

    // Checks what is shown at this moment, together with all the messages that the scripted
    // dialogs have recorded so far in the test. The name in where marks the failures and the
    // pictures.
    void expectNoGreek(const char *where)
    {
        SCOPED_TRACE(where);
        saveShots(where);
        const QStringList texts = shownTexts();
        // Without this, a gathering that found nothing would pass, since an empty list holds no
        // Greek.
        EXPECT_GT(texts.size(), 10) << "the texts were gathered";
        const QStringList greek = greekTexts(texts);
        EXPECT_TRUE(greek.isEmpty()) << greek.join(u'\n').toStdString();
        for (const TScriptedDialogs::Message &m : std::as_const(dialogs->messages)) {
            // The "message: " in front is there for greekTexts(), which cuts each text at its
            // first ": ".
            EXPECT_FALSE(greekTexts({ u"message: "_s + m.title + u" "_s + m.text }).size())
                << m.text.toStdString();
        }
    }

    // The sales cube with Latin captions and totals: only its rows' values
    // are Greek, and they are data.
    QString salesCube()
    {
        // These values stay Greek in the cube, so they have to be listed before the first
        // expectNoGreek() that shows them.
        m_data << u"Αττική"_s << u"Κρήτη"_s << u"Αθήνα"_s << u"Χανιά"_s << u"Πειραιάς"_s << u"Ιανουάριος"_s
               << u"Φεβρουάριος"_s << u"Μάρτιος"_s << u"Βιβλία"_s << u"Ποτά"_s;
        // The function passed in changes the cube before it is written, so the file itself holds
        // the Latin captions.
        return cubedoc::writeSalesCube(dir.filePath(u"sales.qmx"_s), [](TUniCube &cube) {
            const QStringList captions
                = { u"Region"_s, u"City"_s, u"Year"_s, u"Month"_s, u"Product"_s, u"Month number"_s };
            // Captions are given by position and the loop stops at the shorter of the two lists,
            // so a cube with fewer dimensions is not read past its end.
            for (int i = 0; i < cube.Dimensions()->Count() && i < captions.size(); ++i)
                cube.Dimensions()->GetCubeField(i)->SetCubeFieldDisplay(captions[i]);
            cube.Summaries()->GetCubeField(0)->SetCubeFieldDisplay(u"Amount"_s);
            cube.Summaries()->GetCubeField(1)->SetCubeFieldDisplay(u"Quantity"_s);
            // The names of the totals are stored in the cube, as the captions are, and have to be
            // set here to be Latin.
            cube.SetTotalString(u"Subtotal"_s);
            cube.SetFinalTotalString(u"All"_s);
        });
    }

    // Greek strings that are data and not interface. The list starts empty in each test, because
    // GoogleTest makes a new fixture object for every one.
    QStringList m_data;
};

TEST_F(EnglishInterfaceTest, TheMainWindowAndItsMenus)
{
    // Checks one known translation by its exact text first. If the catalogue is not loaded, this
    // line says so before the long list of Greek texts does.
    EXPECT_EQ(form->mnExit()->text(), u"Exit"_s) << "the English catalogue is loaded";
    expectNoGreek("no document");
    // A file that does not open says so in English.
    form->openCommandLineFile({ u"zyr"_s, dir.filePath(u"missing.qmx"_s) });
    // An ASSERT, because the next check calls first(), which needs a message to be there.
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages.first().text,
        u"The file \"%1\" does not exist."_s.arg(dir.filePath(u"missing.qmx"_s)));
    expectNoGreek("a message");
}

TEST_F(EnglishInterfaceTest, ACubeItsViewsMenusAndDialogs)
{
    form->OpenDocument(salesCube());
    settle();
    TCubeDocument *document = cubeDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->GridWindow(), nullptr);
    // Only the start is compared, as the rest of the title comes from the document.
    EXPECT_TRUE(document->GridWindow()->windowTitle().startsWith(u"Figures - "_s))
        << document->GridWindow()->windowTitle().toStdString();
    expectNoGreek("the cube's views and menus");

    TCubeGrid *grid = document->GridWindow()->CubeGrid();
    // The dialogs are shown with show() and not run modally, so the test goes on while they are
    // open. As locals they are destroyed at the end of the test body, before TearDown() takes down
    // the form that is their parent.
    TDimOrderFRM order(grid, form.get());
    order.show();
    TPrintPropFRM printProps(form.get());
    printProps.show();
    ASSERT_NE(document->PivotWindow(), nullptr);
    const QList<TPivotButton *> &buttons = document->PivotWindow()->UniPivot()->Buttons();
    // Stops the test if the pivot has no buttons, since the filter window below is opened on the
    // first one.
    ASSERT_FALSE(buttons.isEmpty());
    // Held by pointer, unlike the two dialogs above, so that it can be destroyed before the test
    // ends.
    auto filters = std::make_unique<TCubeFiltersFRM>(buttons.first());
    filters->show();
    settle();
    expectNoGreek("the cube's dialogs");

    // The source rows of the first result row, in a window of their own
    // (the filter window goes first: it closes itself when another shows).
    filters.reset();
    ASSERT_NE(document->Drill(0), nullptr);
    settle();
    expectNoGreek("the drill-down window");
}

TEST_F(EnglishInterfaceTest, TheOtherDocumentsAndWindows)
{
    const QString browser = dir.filePath(u"customers.pbw"_s);
    writeFileAtomically(browser, browserReportBytes());
    // Each opening here replaces the document before it, so every check sees one kind of document
    // at a time.
    form->OpenDocument(browser);
    settle();
    ASSERT_NE(qobject_cast<TBrowserDocument *>(form->document()), nullptr);
    expectNoGreek("a browser report");

    const QString print = dir.filePath(u"invoice.prt"_s);
    writeFileAtomically(print, "INVOICE 1\r\nLINE 2\r\n\fPAGE 2\r\n");
    form->OpenDocument(print);
    settle();
    expectNoGreek("a print file");

    // The report keeps a pointer to this data set, so it is declared first and outlives both the
    // report and the preview further down.
    TTwoPages data;
    TReport report;
    report.Band(TBandKind::Detail).Height = 2000;
    report.SetDataSet(&data);
    report.SetReportTitle(u"Sales"_s);
    const QString saved = dir.filePath(u"sales.rps"_s);
    writeFileAtomically(saved, report.PdfDocument());
    form->OpenDocument(saved);
    settle();
    expectNoGreek("a saved report");

    // The preview works on the report object itself, which is why that object must still be alive
    // here, although the saved file was already opened from its bytes.
    TReportPreviewFRM preview(report, form.get());
    preview.show();
    TSaveAsFRM saveAs(form.get());
    saveAs.show();
    TNewCubeFRM newCube(form.get(), { u"/data/sales.csv"_s });
    newCube.show();
    settle();
    expectNoGreek("the preview, the export and the new cube windows");
}

// Qt's own dialogs and the errors the program words itself speak English
// too.
TEST_F(EnglishInterfaceTest, QtsDialogsAndTheProgramsMessages)
{
    // The title and the question are given in English, so what is tested in this box is the
    // wording of the standard buttons, which Qt supplies.
    QMessageBox box(QMessageBox::Question, u"Title"_s, u"Question"_s,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Save, form.get());
    box.show();
    QFileDialog files(form.get(), u"Open"_s);
    // A native dialog belongs to the desktop and has no Qt widgets inside, so its texts could not
    // be gathered. The font dialog is set up the same way.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    QFontDialog font(form.get());
    font.setOption(QFontDialog::DontUseNativeDialog);
    font.show();
    settle();
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), u"Cancel"_s);
    expectNoGreek("Qt's dialogs");

    // Each case pairs an error with the sentence the user should read. The optional third argument
    // is the system's error number: ENOSPC adds "the disk is full", and without a number the
    // sentence ends after "was not written".
    struct Case {
        const char *name;
        EWriteError error;
        QString text;
    };
    const Case cases[] = {
        { "a full disk", EWriteError(u"/x/a.xlsx"_s, u"write: No space"_s, ENOSPC),
            u"The file \"/x/a.xlsx\" was not written: the disk is full."_s },
        { "no system error", EWriteError(u"/x/a.xlsx"_s, u"the workbook cannot be made"_s),
            u"The file \"/x/a.xlsx\" was not written."_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One error has two wordings: errorText() gives the translated sentence for the user,
        // without technical detail such as "write: No space", while message() keeps its fixed
        // English form with the path in front.
        EXPECT_EQ(errorText(c.error), c.text);
        EXPECT_TRUE(c.error.message().startsWith(u"/x/a.xlsx: cannot write: "_s))
            << "the tool's English stays";
    }
}

} // namespace
