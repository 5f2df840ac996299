#pragma once

#include "platform/table/memtable.h"
#include "source/newcube.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class TRowSource;
class TUniCube;

// "Νέος κύβος": a cube from a CSV file, a SQLite file or a PostgreSQL
// query without a definition written by hand. The user picks the source,
// sees its first rows with the type of each column, marks each column as a
// dimension, a summary (with its kind) or unused, edits the captions and
// orders the fields, and "Δημιουργία" reads every row (with progress and
// cancel) and builds the cube. A PostgreSQL source may instead make a live
// cube ("Ζωντανός κύβος"): "Δημιουργία" then reads no rows, and the cube
// builds in the database through the connection and the query. Every error
// shows in the window, which stays open with the user's choices.
class TNewCubeFRM : public QDialog
{
    Q_OBJECT
public:
    enum TSourceKind { skCsv = 0, skSqlite = 1, skPostgres = 2 };

    // recentSources: remembered sources, newest first (sourceText()'s form).
    TNewCubeFRM(QWidget *parent, const QStringList &recentSources = {});
    ~TNewCubeFRM() override;

    // The cube and its source table after "Δημιουργία" (no table for a
    // live cube).
    std::unique_ptr<TUniCube> takeCube();
    std::unique_ptr<TMemTable> takeTable();
    // The source to remember, without password: "csv:PATH", "sqlite:PATH"
    // or the PostgreSQL URL.
    QString sourceText() const;
    // A live cube was asked for (and the source is a PostgreSQL server).
    bool isLive() const;
    // The live cube's connection (as sourceText) and query.
    QString liveUrl() const { return sourceText(); }
    QString liveQuery() const;

    // The password the user typed for url in this run of the program;
    // empty when none. Live cubes connect with it too.
    static QString knownPassword(const QString &url) { return s_passwords.value(url); }
    static void rememberPassword(const QString &url, const QString &password)
    {
        s_passwords.insert(url, password);
    }

    // Asks for the password of a PostgreSQL URL; tests replace it. An
    // answer stays in memory until the program ends.
    static std::function<QString(QWidget *parent, const QString &url, bool *ok)> askPassword;

    // Reads the first 100 rows into the preview and the field list. False
    // when it failed; the error shows in the window.
    bool preview();
    // Reads every row and builds the cube; on success the window accepts.
    bool create();
    // Fills the tables list of a database source.
    void listTables();
    // Sets the source from a remembered text.
    void setSource(const QString &text);

    // The window's parts, for the tests that drive it.
    QComboBox *kindBox() const { return m_kind; }
    QLineEdit *fileEdit() const { return m_file; }
    QLineEdit *hostEdit() const { return m_host; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *databaseEdit() const { return m_database; }
    QLineEdit *userEdit() const { return m_user; }
    QPlainTextEdit *queryEdit() const { return m_query; }
    QListWidget *tablesList() const { return m_tables; }
    QTableWidget *previewTable() const { return m_preview; }
    // One row per source column: name, type, use (a combo box), caption.
    QTableWidget *fieldsTable() const { return m_fields; }
    QLabel *errorLabel() const { return m_error; }
    QCheckBox *liveBox() const { return m_live; }
    QPushButton *createButton() const { return m_create; }

    // The use combo's entries, in order.
    enum TUseEntry { ueDimension, ueSum, ueAverage, ueMaximum, ueMinimum, ueAverageSum, ueUnused };
    void setUse(int row, TUseEntry use);
    void moveField(int row, int by);

private:
    void applyTheme();
    std::unique_ptr<TRowSource> makeSource();
    // Runs work, showing a failure in the window; false when it failed.
    bool guarded(const std::function<void()> &work);
    void showError(const QString &text);
    void kindChanged();
    void fillFields(const QList<TFieldDef> &columns);
    QList<TColumnChoice> choices() const;
    QString postgresUrlText() const;

    QComboBox *m_kind = nullptr;
    QStackedWidget *m_where = nullptr;
    QSplitter *m_querySplit = nullptr;
    QSplitter *m_dataSplit = nullptr;
    QLineEdit *m_file = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QPlainTextEdit *m_query = nullptr;
    QListWidget *m_tables = nullptr;
    QTableWidget *m_preview = nullptr;
    QTableWidget *m_fields = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_buttonBand = nullptr;
    QCheckBox *m_live = nullptr;
    QPushButton *m_create = nullptr;
    QList<TFieldDef> m_columns;
    std::unique_ptr<TUniCube> m_cube;
    std::unique_ptr<TMemTable> m_table;
    // Passwords the user typed, by URL, for the life of the program.
    static QHash<QString, QString> s_passwords;
};

// The Greek name of a column type, as the window shows it.
QString fieldTypeCaption(TFieldType type);

// The sources the window remembers, newest first ([NEWCUBESOURCES]).
constexpr int rememberedSourceCount = 8;
// texts as remembered sources: in order, each once, at most
// rememberedSourceCount; a text that is no source, or whose URL holds a
// password, is dropped, so that no password reaches the settings file.
QStringList rememberedSources(const QStringList &texts);
// sources with text put first.
QStringList rememberSource(const QStringList &sources, const QString &text);
