// The new-cube window driven through its three sources, and the new cube's
// life in the main window: its document, "Αποθήκευση ως…" and the question
// before it closes.

#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/gridcubeform.h"
#include "app/language.h"
#include "app/newcubeform.h"
#include "app_fixture.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "platform/widgets/theme.h"
#include "source/databasesource.h"
#include "support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void sqliteRun(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void postgresRun(const QString &url, const QString &sql)
{
    PGconn *connection = PQconnectdb(url.toUtf8().constData());
    PGresult *result = PQexec(connection, sql.toUtf8().constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QByteArray message = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    ASSERT_TRUE(ok) << message.constData();
}

// Saves pictures of the window in each theme when ZYR_SHOTS names a folder
// (looked at by hand).
void shoot(QWidget *window, const char *name)
{
    const QString folder = qEnvironmentVariable("ZYR_SHOTS");
    if (folder.isEmpty())
        return;
    const int theme = CurrentTheme();
    for (int t = 1; t <= ThemeCount; ++t) {
        SetCurrentTheme(t);
        settle();
        window->grab().save(folder + u'/' + QLatin1String(name) + u"-%1.png"_s.arg(t));
    }
    SetCurrentTheme(theme);
}

const char kSales[]
    = "region,city,qty,amount\nΑττική,Αθήνα,10,32.5\nΚρήτη,Χανιά,3,19.5\nΑττική,Πειραιάς,1,14.5\n";

} // namespace

TEST_F(MainFormTest, TheNewCubeWindowMakesCubesFromItsThreeSources)
{
    const QString csv = dir.filePath(u"sales.csv"_s);
    writeFile(csv, kSales);
    const QString db = dir.filePath(u"sales.db"_s);
    sqliteRun(db,
        "CREATE TABLE sales (region TEXT, city TEXT, qty INTEGER, amount REAL); "
        "INSERT INTO sales VALUES ('Αττική', 'Αθήνα', 10, 32.5), "
        "('Κρήτη', 'Χανιά', 3, 19.5), ('Αττική', 'Πειραιάς', 1, 14.5)");
    const testsupport::PostgresServer server = testsupport::postgresServer();
    ASSERT_FALSE(server.url.isEmpty())
        << "no test server: run the tests through ctest (fixture \"postgres\")";
    const QString table = u"newcube_%1"_s.arg(QCoreApplication::applicationPid());
    postgresRun(server.url,
        u"DROP TABLE IF EXISTS %1; CREATE TABLE %1 (region text, city text, qty integer, amount float8); "
        "INSERT INTO %1 VALUES ('Αττική', 'Αθήνα', 10, 32.5), ('Κρήτη', 'Χανιά', 3, 19.5), "
        "('Αττική', 'Πειραιάς', 1, 14.5)"_s.arg(table));
    // The password role's URL: the window asks once, and remembers.
    int asked = 0;
    const auto asker = TNewCubeFRM::askPassword;
    const auto restoreAsker = qScopeGuard([&] { TNewCubeFRM::askPassword = asker; });
    TNewCubeFRM::askPassword = [&](QWidget *, const QString &, bool *ok) {
        ++asked;
        *ok = true;
        return server.password;
    };
    postgresRun(server.url, u"GRANT SELECT ON %1 TO zyr_pw"_s.arg(table));
    const QUrl url(server.passwordUrl);

    struct Case {
        const char *name;
        TNewCubeFRM::TSourceKind kind;
        QString query;
    };
    const QList<Case> cases = {
        { "csv", TNewCubeFRM::skCsv, QString() },
        { "sqlite", TNewCubeFRM::skSqlite,
            u"SELECT region, city, qty, amount FROM sales ORDER BY qty DESC"_s },
        { "postgres", TNewCubeFRM::skPostgres,
            u"SELECT region, city, qty, amount FROM %1 ORDER BY qty DESC"_s.arg(table) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNewCubeFRM window(form.get());
        window.show();
        window.kindBox()->setCurrentIndex(c.kind);
        if (c.kind == TNewCubeFRM::skPostgres) {
            window.hostEdit()->setText(url.host());
            window.portEdit()->setText(QString::number(url.port()));
            window.databaseEdit()->setText(url.path().mid(1));
            window.userEdit()->setText(url.userName());
        } else {
            window.fileEdit()->setText(c.kind == TNewCubeFRM::skCsv ? csv : db);
        }
        shoot(&window, (c.name + std::string("-source")).c_str());
        if (c.kind != TNewCubeFRM::skCsv) {
            window.listTables();
            ASSERT_TRUE(window.errorLabel()->text().isEmpty()) << qPrintable(window.errorLabel()->text());
            EXPECT_TRUE(window.tablesList()->count() >= 1);
            // A query that fails says so in the window, which stays.
            window.queryEdit()->setPlainText(u"SELECT no_such_column FROM sales"_s);
            EXPECT_FALSE(window.preview());
            EXPECT_TRUE(window.errorLabel()->text().startsWith(u"Η ανάγνωση απέτυχε: "_s))
                << qPrintable(window.errorLabel()->text());
            shoot(&window, (c.name + std::string("-error")).c_str());
            window.queryEdit()->setPlainText(c.query);
        }
        ASSERT_TRUE(window.preview()) << qPrintable(window.errorLabel()->text());
        EXPECT_EQ(window.previewTable()->rowCount(), 3);
        QTableWidget *fields = window.fieldsTable();
        ASSERT_EQ(fields->rowCount(), 4);
        EXPECT_EQ(fields->item(0, 1)->text(), u"Κείμενο"_s);
        EXPECT_EQ(fields->item(2, 1)->text(), u"Ακέραιος"_s);
        EXPECT_EQ(fields->item(3, 1)->text(), u"Πραγματικός"_s);
        // city first, region unused, amount as a maximum with its caption.
        window.moveField(1, -1);
        window.setUse(1, TNewCubeFRM::ueUnused);
        window.setUse(3, TNewCubeFRM::ueMaximum);
        fields->item(3, 3)->setText(u"Ποσό"_s);
        shoot(&window, (c.name + std::string("-preview")).c_str());
        ASSERT_TRUE(window.create()) << qPrintable(window.errorLabel()->text());
        EXPECT_EQ(window.result(), QDialog::Accepted);
        const std::unique_ptr<TUniCube> cube = window.takeCube();
        const std::unique_ptr<TMemTable> rows = window.takeTable();
        ASSERT_EQ(cube->Dimensions()->Count(), 1);
        EXPECT_EQ(cube->Dimensions()->Dimension(0)->CubeFieldName(), u"city"_s);
        ASSERT_EQ(cube->Summaries()->Count(), 2);
        EXPECT_EQ(cube->Summaries()->Summary(1)->SummaryType(), stMaximum);
        EXPECT_EQ(cube->Summaries()->Summary(1)->CubeFieldDisplay(), u"Ποσό"_s);
        EXPECT_EQ(rows->rowCount(), 3);
        EXPECT_EQ(window.sourceText().startsWith(c.kind == TNewCubeFRM::skPostgres ? u"postgresql://"_s
                          : c.kind == TNewCubeFRM::skSqlite                        ? u"sqlite:"_s
                                                                                   : u"csv:"_s),
            true);
        EXPECT_FALSE(window.sourceText().contains(server.password));
    }
    EXPECT_EQ(asked, 1);
    postgresRun(server.url, u"DROP TABLE %1"_s.arg(table));
}

TEST_F(MainFormTest, ANewCubeIsADocumentThatAsksToBeSavedBeforeItCloses)
{
    const QString csv = dir.filePath(u"sales.csv"_s);
    writeFile(csv, kSales);
    TNewCubeFRM window(form.get());
    window.fileEdit()->setText(csv);
    ASSERT_TRUE(window.create()) << qPrintable(window.errorLabel()->text());
    QPointer<TCubeDocument> document = form->OpenNewCube(window.takeCube(), window.takeTable());
    settle();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(cubeDocument(), document);
    EXPECT_TRUE(document->IsNew());
    EXPECT_TRUE(document->FileName().isEmpty());
    TCubeToolButton *button = cubeButton(document);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"Νέος κύβος"_s);
    EXPECT_EQ(document->GridWindow()->windowTitle(), u"Αριθμιτικά - Νέος κύβος"_s);
    shoot(form.get(), "main-new-cube");
    QAction *close = nullptr;
    QStringList items;
    for (QAction *action : document->documentMenu()->actions()) {
        items << action->text();
        if (action->text() == u"Κλείσιμο"_s)
            close = action;
    }
    EXPECT_TRUE(items.contains(u"Αποθήκευση ως…"_s));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(form->recentEntries().isEmpty());

    // Every way out asks, and "Cancel" keeps the new cube: opening another
    // file, the button menu's "Κλείσιμο", and quitting the program.
    const QString question = u"Ο νέος κύβος δεν έχει αποθηκευτεί. Να αποθηκευτεί;"_s;
    const struct {
        const char *name;
        std::function<void()> leave;
    } ways[] = {
        { "another file", [&] { form->OpenDocument(cubeFile(u"other.qmx"_s)); } },
        { "the menu's close", [&] { close->trigger(); } },
        { "quitting", [&] { EXPECT_FALSE(form->close()); } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        dialogs->messages.clear();
        dialogs->answers = { QMessageBox::Cancel };
        way.leave();
        settle();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(cubeDocument(), document);
        EXPECT_FALSE(document->isClosed());
        ASSERT_EQ(dialogs->messages.size(), 1);
        EXPECT_EQ(dialogs->messages.last().text, question);
    }

    // "Yes" with no file name given keeps it too.
    dialogs->answers = { QMessageBox::Yes };
    dialogs->fileNames = { QString() };
    EXPECT_FALSE(form->confirmCloseDocument());
    EXPECT_TRUE(document->IsNew());

    // "Yes" saves it under the name given, which the button and the views
    // take; still no recent entry.
    const QString saved = dir.filePath(u"saved.qmx"_s);
    dialogs->answers = { QMessageBox::Yes };
    dialogs->fileNames = { saved };
    EXPECT_TRUE(form->confirmCloseDocument());
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_FALSE(document->IsNew());
    EXPECT_EQ(document->FileName(), QFileInfo(saved).absoluteFilePath());
    EXPECT_EQ(button->text(), u"saved"_s);
    EXPECT_EQ(button->toolTip(), QFileInfo(saved).absoluteFilePath());
    EXPECT_EQ(document->GridWindow()->windowTitle(), u"Αριθμιτικά - saved.qmx"_s);
    EXPECT_TRUE(form->recentEntries().isEmpty());
    // A saved cube closes without a question; the file opens as a cube.
    const qsizetype questions = dialogs->messages.size();
    EXPECT_TRUE(form->confirmCloseDocument());
    form->OpenDocument(saved);
    settle();
    EXPECT_EQ(dialogs->messages.size(), questions);
    ASSERT_NE(cubeDocument(), nullptr);
    EXPECT_EQ(cubeDocument()->Source()->recordCount(), 3);
}

// The sources the window remembers in the settings file: the one just used
// first, each once, a bounded list; a URL with a password is never kept, and
// the password the server asked for never reaches the file.
TEST_F(MainFormTest, NewCubeSourcesAreRememberedNewestFirstBoundedAndWithoutPasswords)
{
    const testsupport::PostgresServer server = testsupport::postgresServer();
    ASSERT_FALSE(server.url.isEmpty())
        << "no test server: run the tests through ctest (fixture \"postgres\")";
    const QString settings = qEnvironmentVariable("ZYR_SETTINGS_FILE");
    const QUrl url(server.passwordUrl);
    const QString used = postgresUrl(url.host(), url.port(), url.path().mid(1), url.userName());
    // Nine sources with the one about to be used in the middle, and two
    // that hold a password.
    QStringList stored;
    for (int i = 1; i <= 9; ++i)
        stored << u"sqlite:/data/%1.db"_s.arg(i);
    stored.insert(4, used);
    stored.insert(1, u"postgresql://ana:secret@db.example/sales"_s);
    stored.insert(3, u"postgresql://ana@db.example/sales?password=secret"_s);
    QByteArray text = "[NEWCUBESOURCES]\n";
    for (int i = 0; i < stored.size(); ++i)
        text += u"ITEM%1=%2\n"_s.arg(i + 1).arg(stored[i]).toUtf8();
    writeFile(settings, text);
    form = std::make_unique<TMainFRM>();
    settle();
    const QStringList read
        = { u"sqlite:/data/1.db"_s, u"sqlite:/data/2.db"_s, u"sqlite:/data/3.db"_s, u"sqlite:/data/4.db"_s,
              used, u"sqlite:/data/5.db"_s, u"sqlite:/data/6.db"_s, u"sqlite:/data/7.db"_s };
    EXPECT_EQ(form->newCubeSources(), read);

    // A cube from the server's role with a password, through the window as
    // the menu opens it; the password is asked for and stays in memory.
    const QString table = u"remember_%1"_s.arg(QCoreApplication::applicationPid());
    postgresRun(server.url,
        u"DROP TABLE IF EXISTS %1; CREATE TABLE %1 (region text, qty integer); "
        "INSERT INTO %1 VALUES ('Αττική', 10); GRANT SELECT ON %1 TO zyr_pw"_s.arg(table));
    const auto asker = TNewCubeFRM::askPassword;
    const auto restoreAsker = qScopeGuard([&] { TNewCubeFRM::askPassword = asker; });
    TNewCubeFRM::askPassword = [&](QWidget *, const QString &, bool *ok) {
        *ok = true;
        return server.password;
    };
    QString shownFirst;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TNewCubeFRM *>(QApplication::activeModalWidget());
        if (!window)
            return;
        window->setSource(used);
        shownFirst = window->hostEdit()->text() + u':' + window->portEdit()->text();
        window->queryEdit()->setPlainText(u"SELECT region, qty FROM %1"_s.arg(table));
        if (!window->create()) {
            ADD_FAILURE() << qPrintable(window->errorLabel()->text());
            window->reject();
        }
    });
    form->mnNewCube()->trigger();
    settle();
    EXPECT_EQ(shownFirst, u"%1:%2"_s.arg(url.host()).arg(url.port()));
    ASSERT_NE(cubeDocument(), nullptr);
    const QStringList after = { used, u"sqlite:/data/1.db"_s, u"sqlite:/data/2.db"_s, u"sqlite:/data/3.db"_s,
        u"sqlite:/data/4.db"_s, u"sqlite:/data/5.db"_s, u"sqlite:/data/6.db"_s, u"sqlite:/data/7.db"_s };
    EXPECT_EQ(form->newCubeSources(), after);

    // Written back in that order; no password of either kind.
    dialogs->answers = { QMessageBox::No };
    form->mnExit()->trigger();
    settle();
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QByteArray expected = "[NEWCUBESOURCES]\n";
    for (int i = 0; i < after.size(); ++i)
        expected += u"ITEM%1=%2\n"_s.arg(i + 1).arg(after[i]).toUtf8();
    EXPECT_TRUE(written.contains(expected)) << written.constData();
    EXPECT_FALSE(written.contains(server.password.toUtf8())) << written.constData();
    EXPECT_FALSE(written.contains("secret")) << written.constData();
    postgresRun(server.url, u"DROP TABLE %1"_s.arg(table));
}

// Whatever the fields hold, the URL made of them has no part of their
// making: a host or a user that looks like a password stays a host or a
// user, so the source is remembered and holds no password.
TEST(NewCubeSourcesTest, FieldsNeverAddAPasswordToTheUrl)
{
    struct Case {
        QString host, database, user;
    };
    const Case cases[] = {
        { u"db.example/x?password=secret&a=:"_s, u"sales"_s, u"ana"_s },
        { u"db]?password=secret:["_s, u"sales"_s, u"ana"_s },
        { u"db.example"_s, u"sales?password=secret"_s, u"ana"_s },
        { u"db.example"_s, u"sales"_s, u"ana:secret"_s },
    };
    for (const Case &c : cases) {
        const QString url = postgresUrl(c.host, 5432, c.database, c.user);
        SCOPED_TRACE(qPrintable(url));
        EXPECT_NO_THROW(parseSourceUrl(url));
        EXPECT_EQ(rememberedSources({ url }), QStringList { url });
    }
    EXPECT_EQ(postgresUrl(u"::1"_s, 5432, u"d"_s, u"u"_s), u"postgresql://u@[::1]:5432/d"_s);
    // Texts that are no source, or hold a password, are dropped; the rest
    // are kept once each, at most eight.
    EXPECT_EQ(rememberedSources({ u"csv:"_s, u"sqlite:"_s, u"/a.csv"_s, u"postgresql://u:p@h/d"_s,
                  u"csv:/a.csv"_s, u"csv:/a.csv"_s, u"sqlite:/b.db\nx"_s }),
        QStringList { u"csv:/a.csv"_s });
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many = rememberSource(many, u"csv:/%1.csv"_s.arg(i));
    ASSERT_EQ(many.size(), rememberedSourceCount);
    EXPECT_EQ(many.first(), u"csv:/19.csv"_s);
    EXPECT_EQ(rememberSource(many, u"csv:/15.csv"_s).mid(0, 2),
        (QStringList { u"csv:/15.csv"_s, u"csv:/19.csv"_s }));
}

// A source that cannot be read says why in the interface's language: the
// reader's words in Greek, or in English under the English catalogue; the
// file's name is data.
TEST_F(MainFormTest, ReadErrorsOfTheSourcesSpeakTheInterfacesLanguage)
{
    const QString csv = dir.filePath(u"σπασμένο.csv"_s);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\n\"x,1\n");
    file.close();
    const QString missing = dir.filePath(u"λείπει.db"_s);
    struct Case {
        TNewCubeFRM::TSourceKind kind;
        QString file;
        QString greek, english;
    };
    const Case cases[] = {
        { TNewCubeFRM::skCsv, csv,
            u"Η ανάγνωση απέτυχε: %1: γραμμή 2: ένα πεδίο σε εισαγωγικά δεν κλείνει πριν από το τέλος του αρχείου"_s
                .arg(csv),
            u"Reading failed: %1: line 2: a quoted field is not closed before the end of the file"_s.arg(
                csv) },
        { TNewCubeFRM::skSqlite, missing,
            u"Η ανάγνωση απέτυχε: βάση SQLite %1: άνοιγμα: δεν υπάρχει τέτοιο αρχείο"_s.arg(missing),
            u"Reading failed: SQLite database %1: opening: no such file"_s.arg(missing) },
    };
    const auto errorOf = [this](const Case &c) {
        TNewCubeFRM window(form.get());
        window.show();
        window.kindBox()->setCurrentIndex(c.kind);
        window.fileEdit()->setText(c.file);
        if (c.kind == TNewCubeFRM::skSqlite)
            window.queryEdit()->setPlainText(u"SELECT 1 AS x"_s);
        EXPECT_FALSE(window.preview());
        return window.errorLabel()->text();
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c), c.greek);
    installInterfaceLanguage(TLanguage::English);
    const auto greekAgain = qScopeGuard([] { removeInterfaceLanguage(); });
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c), c.english);
}
