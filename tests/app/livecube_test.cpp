// Live cubes in the viewer: the question before a new connection and query
// runs, the first build and the rebuilds through the server, failures and
// cancels that keep the last result, and "Αποθήκευση ως…" into a live cube
// file or a cube file. Against the test run's PostgreSQL server.

#include "app/cubedocument.h"
#include "app/cubedrillform.h"
#include "app/cubetoolbutton.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/livecubeconfirmform.h"
#include "app/livecubelink.h"
#include "app/newcubeform.h"
#include "app/pivotcubeform.h"
#include "app_fixture.h"
#include "browser/ui/ubasebrgrid.h"
#include "cube/livecubefile.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "settings/livecubetrust.h"
#include "source/livecube.h"
#include "source/newcube.h"
#include "support/test_support.h"
#include "views/chartview.h"
#include "views/cubefilterform.h"
#include "views/unipivot.h"
#include "views/unipivotbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace {

// Runs statements that return no rows. Several may be given in one string, separated by
// semicolons: PQexec stops at the first that fails and otherwise reports on the last. A SELECT
// would count as a failure, since its status is not PGRES_COMMAND_OK. ASSERT_TRUE returns from
// this function only, so the calling test goes on after a failure.
void postgresRun(const QString &url, const QString &sql)
{
    PGconn *connection = PQconnectdb(url.toUtf8().constData());
    // If the connection failed, this gives no successful result, so the one status check covers
    // both steps.
    PGresult *result = PQexec(connection, sql.toUtf8().constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied into a QByteArray before PQclear(), which frees the text that the result owns. The
    // assertion comes last because it returns, and would otherwise skip the cleanup.
    const QByteArray message = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    ASSERT_TRUE(ok) << message.constData();
}

// A file that cannot be opened reads as empty, so a settings file not yet written simply contains
// no key.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saves a picture of the window when ZYR_SHOTS names a folder (looked at by hand).
void shoot(QWidget *window, const char *name)
{
    const QString folder = qEnvironmentVariable("ZYR_SHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + u'/' + QLatin1String(name) + u".png"_s);
}

// The result table, a line per row, cells joined by "|".
QStringList resultLines(const TUniCube &cube)
{
    // With the test rows the line for Athens is "Αττική|Αθήνα|15|0". A dimension that is off
    // leaves its cell empty, as in "Αττική||16|0".
    const TMemTable &table = *cube.DataSet();
    QStringList lines;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < table.fieldCount(); ++c)
            cells << table.displayText(c, row);
        lines << cells.join(u'|');
    }
    return lines;
}

class LiveCubeTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        server = testsupport::postgresServer();
        ASSERT_FALSE(server.url.isEmpty())
            << "no test server: run the tests through ctest (fixture \"postgres\")";
        // The process id keeps test processes that run side by side on one server out of each
        // other's tables.
        table = u"live_view_%1"_s.arg(QCoreApplication::applicationPid());
        postgresRun(server.url,
            u"DROP TABLE IF EXISTS %1 CASCADE; CREATE TABLE %1 (region text, city text, qty integer); "
            "INSERT INTO %1 VALUES ('Αττική', 'Αθήνα', 10), ('Κρήτη', 'Χανιά', 3), "
            "('Αττική', 'Πειραιάς', 1), ('Αττική', 'Αθήνα', 5)"_s.arg(table));
        postgresRun(server.url, u"CREATE VIEW %1_v AS SELECT * FROM %1"_s.arg(table));
        query = u"SELECT region, city, qty FROM %1_v"_s.arg(table);
        // The hook and the delay are static and outlive the fixture, so both are saved here and
        // put back in TearDown().
        savedAsk = TLiveCubeConfirmFRM::ask;
        // Answers without opening a window and notes the connection and query it was asked about,
        // one entry per question. It captures the fixture, so a test can change the answer between
        // two openings by setting allow.
        TLiveCubeConfirmFRM::ask = [this](QWidget *, const QString &, const QString &url, const QString &q) {
            asked << url + u'\n' + q;
            return allow;
        };
        savedDelay = TLiveCubeLink::delayMs;
    }
    void TearDown() override
    {
        TLiveCubeConfirmFRM::ask = savedAsk;
        TLiveCubeLink::delayMs = savedDelay;
        // The document is closed and its pending events are handled before the table is dropped:
        // DROP TABLE needs an exclusive lock and would wait for a query still reading the table.
        // The base class's TearDown() comes last because the form is still needed here.
        form->CloseDocument();
        settle();
        postgresRun(server.url, u"DROP TABLE IF EXISTS %1 CASCADE"_s.arg(table));
        MainFormTest::TearDown();
    }

    // A live cube file over the test table: region and city dimensions, qty summed.
    TLiveCubeFile liveFile(const QString &url) const
    {
        // The columns are written out by hand instead of being read from the server, so a file can
        // also be made for an address where nobody answers. The query is the member's value at the
        // time of the call; a test that changes it gets a different file from the next call.
        TUniCube cube;
        const QList<TFieldDef> columns
            = { { u"region"_s, ftString }, { u"city"_s, ftString }, { u"qty"_s, ftInteger } };
        applyChoices(inferredChoices(columns), columns, cube);
        return liveCubeFileOf(cube, url, query);
    }
    QString writeLive(const QString &name, const QString &url)
    {
        const QString path = dir.filePath(name);
        writeLiveCubeFile(path, liveFile(url));
        return path;
    }
    TUniCube *liveCube() const
    {
        // Null when no document is open and also when the open one is not live, so a non-null
        // result proves both. Tests ask again after each opening, since the document may be
        // another one.
        TCubeDocument *document = cubeDocument();
        return document && document->liveLink() ? document->Cube() : nullptr;
    }
    QString settingsText() const
    {
        // Reads the file from disk, so it shows what was really written and not what the program
        // holds in memory.
        return QString::fromUtf8(readAll(qEnvironmentVariable("ZYR_SETTINGS_FILE")));
    }

    testsupport::PostgresServer server;
    QString table;
    QString query;
    // One "url, line break, query" entry per question; the tests compare its size to tell whether
    // a question was asked.
    QStringList asked;
    bool allow = true;
    std::function<bool(QWidget *, const QString &, const QString &, const QString &)> savedAsk;
    int savedDelay = 0;
};

TEST_F(LiveCubeTest, AConnectionAndQueryRunOnlyOnceTheUserAllowedThem)
{
    const QString path = writeLive(u"sales.qmc"_s, server.url);
    // Computed from the unchanged query, before the test alters it further down.
    const QString key = liveCubeConfirmationKey(server.url, query);

    // Declined: nothing opens, nothing is remembered, nothing is said.
    allow = false;
    form->OpenDocument(path);
    settle();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], server.url + u'\n' + query) << "both shown as they stand in the file";
    EXPECT_EQ(form->document(), nullptr);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_FALSE(settingsText().contains(key));

    // Allowed: the cube opens live and the answer is kept by its key.
    allow = true;
    form->OpenDocument(path);
    settle();
    EXPECT_EQ(asked.size(), 2);
    ASSERT_NE(liveCube(), nullptr);
    // The key has to stand directly under its section heading, followed by an equals sign.
    EXPECT_TRUE(settingsText().contains(u"[LIVECUBES]\n"_s + key + u'=')) << qPrintable(settingsText());
    // The table's name is part of the query, so its absence shows that the query was not stored in
    // plain text.
    EXPECT_FALSE(settingsText().contains(table)) << "no query in the settings";
    // Αθήνα has two rows, 10 and 5; a 15 in the result means that they were grouped.
    EXPECT_TRUE(resultLines(*liveCube()).join(u'\n').contains(u"Αθήνα|15"_s))
        << qPrintable(resultLines(*liveCube()).join(u'\n'));
    EXPECT_TRUE(dialogs->messages.isEmpty());

    // Allowed before: no question; another query over the same server asks.
    form->OpenDocument(path);
    settle();
    EXPECT_EQ(asked.size(), 2);
    ASSERT_NE(liveCube(), nullptr);
    // One added condition makes another query and so another key. The server is the same, which
    // shows that permission goes with the pair and not with the connection alone.
    query += u" WHERE qty > 1"_s;
    form->OpenDocument(writeLive(u"changed.qmc"_s, server.url));
    settle();
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(LiveCubeTest, TheConfirmationWindowShowsBothReadOnlyAndDefaultsToCancel)
{
    // The line breaks, the quotes and the break at the end have to survive, because the window's
    // text is compared exactly.
    const QString longQuery = u"SELECT region, city, qty\nFROM sales\nWHERE region <> 'Κρήτη'\n"_s;
    TLiveCubeConfirmFRM window(form.get(), u"/home/ana/sales.qmc"_s, server.url, longQuery);
    window.show();
    settle();
    EXPECT_EQ(window.urlEdit()->text(), server.url);
    EXPECT_TRUE(window.urlEdit()->isReadOnly());
    EXPECT_EQ(window.queryEdit()->toPlainText(), longQuery);
    EXPECT_TRUE(window.queryEdit()->isReadOnly());
    EXPECT_FALSE(window.runButton()->isDefault());
    shoot(&window, "live-confirm");
    // Enter is "Άκυρο".
    QTimer::singleShot(0, &window, [&window] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
    });
    EXPECT_EQ(window.exec(), QDialog::Rejected);
}

TEST_F(LiveCubeTest, PivotClicksAndFilterListsGoToTheServerAndFailuresKeepTheLastResult)
{
    form->OpenDocument(writeLive(u"sales.qmc"_s, server.url));
    settle();
    TUniCube *cube = liveCube();
    ASSERT_NE(cube, nullptr);
    TCubeDocument *document = cubeDocument();
    TUniPivot *bar = document->PivotWindow()->UniPivot();
    // The result with both dimensions on, kept to show that the first click really changes it.
    const QStringList first = resultLines(*cube);
    shoot(form.get(), "live-open");
    // The chart's working cube groups through the server too.
    const auto chartLines = [document] {
        // Column 0 and the last column but one are compared. A chart without a table gives no
        // lines, so the comparison fails instead of reading through a null pointer.
        const TMemTable *chart = document->ChartWindow()->ChartView()->ChartTable();
        QStringList lines;
        for (int row = 0; chart && row < chart->rowCount(); ++row)
            lines << chart->displayText(0, row) + u'|' + chart->displayText(chart->fieldCount() - 2, row);
        return lines;
    };
    EXPECT_EQ(chartLines(), (QStringList { u"Αττική|16"_s, u"Κρήτη|3"_s }));

    // City off: one query groups by region alone.
    TPivotButton *city = nullptr;
    for (TPivotButton *button : bar->Buttons())
        if (button->Dimension() && button->Dimension()->CubeFieldName() == u"city"_s)
            city = button;
    ASSERT_NE(city, nullptr);
    // A plain click switches the dimension and builds at once; with Shift, as used below, it only
    // switches.
    bar->ButtonClick(city, Qt::NoModifier);
    settle();
    const QStringList regions = resultLines(*cube);
    EXPECT_NE(regions, first);
    // City's cells are empty now. Αττική is 10 + 1 + 5 = 16, Κρήτη 3, and the last line their
    // total of 19.
    EXPECT_EQ(regions, (QStringList { u"Αττική||16|0"_s, u"Κρήτη||3|0"_s, u"Γενικό σύνολο||19|2"_s }));
    EXPECT_TRUE(dialogs->messages.isEmpty());

    // A filter window of a dimension whose values no build listed asks the
    // server for them (city back on, Shift: no build).
    bar->ButtonClick(city, Qt::ShiftModifier);
    // Empties the list that the first build filled, so the three names expected below can only
    // come from a new request.
    city->Dimension()->SavedValues().SetTexts({});
    bar->ShowFilter(city);
    settle();
    EXPECT_EQ(
        city->Dimension()->SavedValues().Texts(), (QStringList { u"Αθήνα"_s, u"Πειραιάς"_s, u"Χανιά"_s }));
    TCubeFiltersFRM *filter = nullptr;
    // The filter window is found among the application's visible top-level windows by its type, as
    // ShowFilter() is not asked for it here.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TCubeFiltersFRM *>(top); window && window->isVisible())
            filter = window;
    ASSERT_NE(filter, nullptr);
    shoot(filter, "live-filter");
    filter->close();
    settle();
    EXPECT_TRUE(dialogs->messages.isEmpty());

    // The source goes away on the server: the next build fails with a Greek
    // message and the cube keeps what it showed.
    postgresRun(server.url, u"ALTER VIEW %1_v RENAME TO %1_gone"_s.arg(table));
    // The Shift click left city on, so this one switches it off and builds. The cube must still
    // show the last build that succeeded, the one in regions.
    bar->ButtonClick(city, Qt::NoModifier);
    settle();
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(u"Η βάση δεν εκτέλεσε το ερώτημα του κύβου."_s))
        << qPrintable(dialogs->messages[0].text);
    EXPECT_EQ(resultLines(*cube), regions);
    // The view gets its name back because the slow version below replaces it under that name.
    postgresRun(server.url, u"ALTER VIEW %1_gone RENAME TO %1_v"_s.arg(table));

    // A slow query shows the wait at once here; "Ακύρωση" stops it, and the
    // cube keeps its result again.
    postgresRun(server.url,
        u"CREATE OR REPLACE VIEW %1_v AS SELECT * FROM %1 WHERE pg_sleep(0.5) IS NOT NULL"_s.arg(table));
    // Zero makes the wait window appear without a delay; TearDown() puts the old value back.
    TLiveCubeLink::delayMs = 0;
    bool sawWindow = false;
    QTimer cancel;
    cancel.setInterval(150);
    // The timer repeats, so a tick that comes before the wait window exists does nothing and a
    // later one cancels. It fires from the event loop that runs while the build is awaited.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (QProgressDialog *wait = document->liveLink()->waitWindow()) {
            sawWindow = true;
            shoot(wait, "live-wait");
            wait->cancel();
        }
    });
    cancel.start();
    QElapsedTimer clock;
    clock.start();
    bar->ButtonClick(city, Qt::NoModifier);
    settle();
    cancel.stop();
    EXPECT_TRUE(sawWindow);
    // The limit lies below the 2 seconds of the full read, so a cancel that only hid the window
    // while waiting for the server would fail here.
    EXPECT_LT(clock.elapsed(), 1800) << "the server stopped at the cancel";
    // The messages add up over the test: the first is the failed build's, the second the cancel's.
    ASSERT_EQ(dialogs->messages.size(), 2);
    EXPECT_EQ(dialogs->messages[1].text, u"Ο υπολογισμός ακυρώθηκε."_s);
    EXPECT_EQ(resultLines(*cube), regions);
    EXPECT_EQ(document->liveLink()->waitWindow(), nullptr);
}

// A number's source rows come from the server into the drill window, up to
// the limit with a notice; a failing or cancelled drill says why in Greek,
// opens nothing and leaves the cube as it was.
TEST_F(LiveCubeTest, DrillingReadsTheSourceRowsFromTheServer)
{
    form->OpenDocument(writeLive(u"sales.qmc"_s, server.url));
    settle();
    TUniCube *cube = liveCube();
    ASSERT_NE(cube, nullptr);
    TCubeDocument *document = cubeDocument();
    const QStringList shown = resultLines(*cube);
    // Αττική | Αθήνα | 15: its two rows, in their columns.
    const int athens = int(shown.indexOf(u"Αττική|Αθήνα|15|0"_s));
    ASSERT_GE(athens, 0) << qPrintable(shown.join(u'\n'));
    document->GridWindow()->OnDrillRequest(athens);
    settle();
    // The text after the arrows is evaluated only when the check fails, that is when a first
    // message exists.
    ASSERT_TRUE(dialogs->messages.isEmpty()) << qPrintable(dialogs->messages[0].text);
    ASSERT_EQ(document->DrillWindows().size(), 1);
    TCubeDrillFRM *window = document->DrillWindows().first();
    const TMemTable &rows = window->Report().Level(0).DataSet();
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row)
        lines << rows.displayText(0, row) + u'|' + rows.displayText(1, row) + u'|' + rows.displayText(2, row);
    // The query has no ORDER BY, so the server may return the rows in either order. They are
    // sorted as text, which puts the 10 before the 5.
    lines.sort();
    EXPECT_EQ(lines, (QStringList { u"Αττική|Αθήνα|10"_s, u"Αττική|Αθήνα|5"_s }));
    EXPECT_EQ(window->Grid()->StatusText(), u"2 γραμμές"_s);
    EXPECT_EQ(window->windowTitle(), u"Γραμμές προέλευσης: Αττική / Αθήνα"_s);
    shoot(window, "live-drill");

    // The grand total under a limit of 3: three of the four rows, and the
    // window says that the source has more.
    const qint64 savedLimit = TCubeDocument::drillLimit;
    TCubeDocument::drillLimit = 3;
    // The grand total is the last line of the result, hence the size minus one. It stands for all
    // four source rows, one more than the limit.
    document->GridWindow()->OnDrillRequest(int(shown.size()) - 1);
    settle();
    TCubeDocument::drillLimit = savedLimit;
    ASSERT_EQ(document->DrillWindows().size(), 2);
    window = document->DrillWindows().last();
    EXPECT_EQ(window->Report().Level(0).DataSet().rowCount(), 3);
    EXPECT_EQ(window->Grid()->StatusText(), u"Οι πρώτες 3 γραμμές· η πηγή έχει κι άλλες."_s);
    shoot(window, "live-drill-limit");

    // The source gone: the server's refusal in Greek, no window.
    postgresRun(server.url, u"ALTER VIEW %1_v RENAME TO %1_gone"_s.arg(table));
    // The same row that could be drilled above; only the view's name has changed, so the refusal
    // comes from the server.
    document->GridWindow()->OnDrillRequest(athens);
    settle();
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(u"Η βάση δεν εκτέλεσε το ερώτημα του κύβου."_s))
        << qPrintable(dialogs->messages[0].text);
    EXPECT_TRUE(dialogs->messages[0].text.contains(u"_v"_s)) << "the server's own words";
    EXPECT_EQ(document->DrillWindows().size(), 2);
    EXPECT_EQ(resultLines(*cube), shown);
    postgresRun(server.url, u"ALTER VIEW %1_gone RENAME TO %1_v"_s.arg(table));

    // A slow read: the wait shows, "Ακύρωση" stops it.
    postgresRun(server.url,
        u"CREATE OR REPLACE VIEW %1_v AS SELECT * FROM %1 WHERE pg_sleep(0.5) IS NOT NULL"_s.arg(table));
    TLiveCubeLink::delayMs = 0;
    QString waitText;
    QTimer cancel;
    cancel.setInterval(150);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (QProgressDialog *wait = document->liveLink()->waitWindow()) {
            // Copied before cancel(), since the window is gone by the time the text is checked.
            waitText = wait->labelText();
            wait->cancel();
        }
    });
    cancel.start();
    document->GridWindow()->OnDrillRequest(athens);
    settle();
    cancel.stop();
    EXPECT_TRUE(waitText.startsWith(u"Η βάση διαβάζει τις γραμμές προέλευσης"_s)) << qPrintable(waitText);
    ASSERT_EQ(dialogs->messages.size(), 2);
    EXPECT_EQ(dialogs->messages[1].text, u"Ο υπολογισμός ακυρώθηκε."_s);
    // Still the two windows of the successful drills: neither the refused nor the cancelled one
    // added any.
    EXPECT_EQ(document->DrillWindows().size(), 2);
    EXPECT_EQ(resultLines(*cube), shown);
    EXPECT_EQ(document->liveLink()->waitWindow(), nullptr);
}

TEST_F(LiveCubeTest, AServerThatCannotBeReachedOpensNothing)
{
    // Port 1 on this machine: nobody listens.
    form->OpenDocument(writeLive(u"far.qmc"_s, u"postgresql://nobody@127.0.0.1:1/none?connect_timeout=2"_s));
    settle();
    EXPECT_EQ(form->document(), nullptr);
    ASSERT_EQ(dialogs->messages.size(), 1);
    const QString text = dialogs->messages[0].text;
    EXPECT_TRUE(text.startsWith(u"Ο ζωντανός κύβος «far.qmc» δεν άνοιξε."_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"Ο διακομιστής της βάσης δεν απαντά ή η σύνδεση χάθηκε."_s))
        << qPrintable(text);
}

TEST_F(LiveCubeTest, SaveAsWritesTheCurrentStateOrACopyOfTheRowsButNeverTheOpenedFile)
{
    const QString opened = writeLive(u"sales.qmc"_s, server.url);
    const QByteArray openedBytes = readAll(opened);
    form->OpenDocument(opened);
    settle();
    TCubeDocument *document = cubeDocument();
    ASSERT_NE(liveCube(), nullptr);
    TDimensionField *city = liveCube()->FindDimension(u"city"_s);
    ASSERT_NE(city, nullptr);
    // The state is changed after opening, so that what gets saved differs from the file and the
    // reopened cubes have something to prove.
    city->SetActive(false);
    liveCube()->FindDimension(u"region"_s)->SavedFilters().SetTexts({ u"Κρήτη"_s });
    liveCube()->BuildCube();
    const QStringList shown = resultLines(*liveCube());

    // The opened file is refused and stays as it was.
    dialogs->fileNames = { opened };
    EXPECT_FALSE(document->AskSaveAs());
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(u"Ο ζωντανός κύβος «sales.qmc» δεν γράφεται ξανά"_s))
        << qPrintable(dialogs->messages[0].text);
    EXPECT_EQ(readAll(opened), openedBytes);
    EXPECT_EQ(dialogs->fileDialogFilters.last(), u"Ζωντανοί κύβοι (*.qmc);;Αρχεία κύβων (*.qmx)"_s);

    // A name without extension is a live cube file of the state shown; the
    // document goes by it from now on.
    dialogs->fileNames = { dir.filePath(u"regions"_s) };
    // The name has no extension; the live cube filter stands first in the dialog, and the file is
    // expected under .qmc.
    ASSERT_TRUE(document->AskSaveAs());
    const QString live = dir.filePath(u"regions.qmc"_s);
    const TLiveCubeFile saved = readLiveCubeFile(live);
    EXPECT_EQ(saved.url, server.url);
    EXPECT_EQ(saved.query, query);
    EXPECT_EQ(document->FileName(), live);
    EXPECT_EQ(readAll(opened), openedBytes);

    // A cube file: the rows themselves, read now; the document stays live.
    dialogs->fileNames = { dir.filePath(u"copy.qmx"_s) };
    ASSERT_TRUE(document->AskSaveAs());
    // Saving a copy of the rows must not change what the document is: it keeps the live file's
    // name and its link to the server.
    EXPECT_EQ(document->FileName(), live);
    ASSERT_NE(document->liveLink(), nullptr);

    // Both open to what was shown.
    for (const QString &name : { live, dir.filePath(u"copy.qmx"_s) }) {
        SCOPED_TRACE(name.toStdString());
        form->OpenDocument(name);
        settle();
        ASSERT_NE(cubeDocument(), nullptr);
        EXPECT_EQ(resultLines(*cubeDocument()->Cube()), shown);
        EXPECT_EQ(cubeDocument()->liveLink() != nullptr, name.endsWith(u".qmc"_s));
    }
    // All four source rows are in the copy, although the saved cube has city off and a filter on
    // region.
    EXPECT_EQ(cubeDocument()->Source()->recordCount(), 4);
    EXPECT_EQ(asked.size(), 1) << "the saved live cube has the same connection and query";
}

TEST_F(LiveCubeTest, TheNewCubeWindowMakesALiveCubeWithoutReadingTheRows)
{
    // Splits the server's address into the parts that the window asks for one by one. It has to
    // name its port, as QUrl::port() gives -1 without one.
    const QUrl url(server.url);
    TNewCubeFRM window(form.get());
    window.show();
    for (const auto kind : { TNewCubeFRM::skCsv, TNewCubeFRM::skSqlite }) {
        // The live box is ticked under PostgreSQL first and the kind changed afterwards, so a tick
        // left over from before must have no effect for the other kinds.
        window.kindBox()->setCurrentIndex(TNewCubeFRM::skPostgres);
        window.liveBox()->setChecked(true);
        window.kindBox()->setCurrentIndex(kind);
        EXPECT_FALSE(window.liveBox()->isEnabled()) << "only a server groups a live cube's rows";
        EXPECT_FALSE(window.isLive());
    }
    window.kindBox()->setCurrentIndex(TNewCubeFRM::skPostgres);
    EXPECT_TRUE(window.liveBox()->isEnabled());
    window.hostEdit()->setText(url.host());
    window.portEdit()->setText(QString::number(url.port()));
    // The path of the address starts with a slash, as in "/name", and the database's name is what
    // follows it.
    window.databaseEdit()->setText(url.path().mid(1));
    window.userEdit()->setText(url.userName());
    window.queryEdit()->setPlainText(query);
    window.liveBox()->setChecked(true);
    ASSERT_TRUE(window.preview()) << qPrintable(window.errorLabel()->text());
    shoot(&window, "live-newcube");
    ASSERT_TRUE(window.create()) << qPrintable(window.errorLabel()->text());
    EXPECT_TRUE(window.isLive());
    // No table was filled: the window hands over a definition with the connection and query, and
    // the rows stay on the server.
    EXPECT_EQ(window.takeTable(), nullptr);
    const TLiveCubeFile file = liveCubeFileOf(*window.takeCube(), window.liveUrl(), window.liveQuery());
    // The empty file name makes this a new, unsaved document. QPointer turns null if the document
    // is destroyed while settle() handles events, so the check after it is reliable.
    QPointer<TCubeDocument> document = openLiveCube(file, QString(), u"Νέος κύβος"_s, *form);
    settle();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsNew());
    ASSERT_NE(document->liveLink(), nullptr);
    EXPECT_TRUE(resultLines(*document->Cube()).join(u'\n').contains(u"Αθήνα|15"_s));
    EXPECT_EQ(cubeButton(document)->text(), u"Νέος κύβος"_s);
    // Unlike opening a file with a new query, making the cube in this window raises no question.
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
