/*
 * Runs one read-only SQL statement on a SQLite file and streams its rows into a table. Opening
 * prepares the statement and refuses an empty query, several statements, a statement that writes,
 * or one without columns. Column types come from the declared types where SQLite reports them, and
 * otherwise from a full run over the values, so such a query is executed once for its types and
 * again for its rows. Both runs share the one prepared statement, which is reset after each, and
 * both install a progress handler through which a long step can be cancelled. Since SQLite lets
 * any value sit in any column, the read checks and converts each cell by its actual storage class.
 */
#include "source/sqlitesource.h"

#include "platform/base/errortext.h"
#include "platform/text/textcompare.h"
#include "source/valuetext.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <cmath>

namespace {

// The type of a declared column type, by SQLite's own reading of such
// names where it has one; ftUnknown for a type a cube cannot hold.
TFieldType sqliteDeclaredType(const QString &declared)
{
    // Two forms are kept: the whole name for the substring rules and the part before the
    // parenthesis for exact matches. DECIMAL(10,2) has the base DECIMAL and becomes ftFloat;
    // VARCHAR(20) matches CHAR and becomes ftString.
    const QString t = declared.trimmed().toUpper();
    const QString base = t.section(QLatin1Char('('), 0, 0).trimmed();
    if (base == QLatin1String("DATE"))
        return ftDate;
    if (base == QLatin1String("TIME"))
        return ftTime;
    if (base == QLatin1String("DATETIME") || base.startsWith(QLatin1String("TIMESTAMP")))
        return ftDateTime;
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BOOL"))
        return ftBoolean;
    // The narrower integer names must be tested before the substring rule below, which would match
    // the INT in SMALLINT and make it 64 bits wide.
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("INT2")
        || base == QLatin1String("TINYINT"))
        return ftSmallint;
    if (base == QLatin1String("MEDIUMINT") || base == QLatin1String("INT4"))
        return ftInteger;
    // SQLite's own affinity rules; INTEGER holds 64 bits there.
    if (t.contains(QLatin1String("INT")))
        return ftLargeint;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("TEXT")))
        return ftString;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")) || base == QLatin1String("NUMERIC")
        || base == QLatin1String("DECIMAL"))
        return ftFloat;
    // BLOB, for one, ends here, and the caller turns it into an error that suggests a cast.
    return ftUnknown;
}

// Storage classes seen in a column without a declared type.
struct TSeen {
    bool integer = false, real = false, text = false, blob = false;
    // One text value makes the whole column text, because numbers can be written as text but not
    // the reverse. Integers mixed with reals give ftFloat. A column with nothing but nulls, or no
    // rows at all, gives ftString. Blobs are not considered here; columns() refuses them before
    // asking.
    TFieldType type() const
    {
        if (text || (!integer && !real))
            return ftString;
        return real ? ftFloat : ftLargeint;
    }
};

// Called by SQLite every so many steps of its machine, also while it sorts
// before its first row: asks whether to go on, ten times a second.
struct TProgressState {
    const TReadControl *control = nullptr;
    qint64 rows = 0;
    QElapsedTimer clock;
    bool cancelled = false;

    // A non-zero result makes SQLite interrupt the running step. Between two questions at least
    // 100 ms pass, and once cancelled is set the answer stays 1 without asking again.
    static int called(void *context)
    {
        auto *state = static_cast<TProgressState *>(context);
        if (!state->control->onProgress || state->cancelled || state->clock.elapsed() < 100)
            return state->cancelled ? 1 : 0;
        state->clock.restart();
        state->cancelled = !state->control->onProgress(state->rows);
        return state->cancelled ? 1 : 0;
    }
};

// The progress handler of a database while it lives.
class TProgressHandler
{
public:
    // Stores the address of control and hands SQLite the address of m_state, so control must
    // outlive this object and the object must not be copied. SQLite keeps one handler per
    // connection, so two of these should not overlap on the same database.
    TProgressHandler(sqlite3 *db, const TReadControl &control)
        : m_db(db)
    {
        m_state.control = &control;
        m_state.clock.start();
        sqlite3_progress_handler(m_db, 10000, &TProgressState::called, &m_state);
    }
    ~TProgressHandler() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    TProgressHandler(const TProgressHandler &) = delete;
    TProgressHandler &operator=(const TProgressHandler &) = delete;

    TProgressState &state() { return m_state; }

private:
    sqlite3 *m_db;
    TProgressState m_state;
};

} // namespace

TSqliteSource::TSqliteSource(const QString &path, const QString &query)
    : m_path(path)
    , m_query(query)
{
}

// The statement is finalized before its connection is closed. Both calls accept null, which covers
// a source that was never opened.
TSqliteSource::~TSqliteSource()
{
    sqlite3_finalize(m_statement);
    sqlite3_close_v2(m_db);
}

QString TSqliteSource::description() const
{
    return QStringLiteral("SQLite database %1").arg(m_path);
}

TProblem TSqliteSource::descriptionPhrase() const
{
    return { description(), { QT_TRANSLATE_NOOP("TErrorTexts", "βάση SQLite %1"), { m_path } } };
}

void TSqliteSource::fail(const QString &step) const
{
    // The text belongs to the latest failed call on this connection, so fail must be called before
    // any other SQLite call. A null handle means that SQLite could not even allocate the
    // connection.
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
    // SQLite's own words stay as they are.
    throw ETranslated<EZyrError>(QStringLiteral("%1: %2: %3").arg(description(), step, message),
        { QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: %3"),
            { descriptionPhrase().translated(), sourceStepText(step), message } });
}

// A null value, as opposed to an empty one, selects the message that has no second marker.
void TSqliteSource::refuse(const QString &message, const char *text, const QString &value) const
{
    if (value.isNull())
        throwProblem(problemOf(message, text, { descriptionPhrase() }));
    throwProblem(problemOf(message, text, { descriptionPhrase(), value }));
}

void TSqliteSource::open()
{
    if (m_statement)
        return;
    // A missing file would be created by a writable open; read-only it is an
    // error, and so is a folder.
    if (!QFileInfo(m_path).isFile())
        refuse(QStringLiteral("%1: opening: no such file"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: άνοιγμα: δεν υπάρχει τέτοιο αρχείο"));
    // SQLITE_OPEN_NOMUTEX turns off the connection's own locking, so one source must not be used
    // by two threads at once.
    if (sqlite3_open_v2(
            m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("opening"));
    sqlite3_extended_result_codes(m_db, 1);
    // The bytes are kept in a local because tail, set by the prepare call, points into them.
    const QByteArray sql = m_query.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_statement, &tail) != SQLITE_OK)
        fail(QStringLiteral("preparing the query"));
    // SQLite reports success with a null statement when the text holds nothing but blanks or
    // comments.
    if (!m_statement)
        refuse(QStringLiteral("%1: preparing the query: the query is empty"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: προετοιμασία του ερωτήματος: το ερώτημα είναι κενό"));
    // Whatever follows the statement must be blanks, comments and
    // semicolons: the query is one statement.
    sqlite3_stmt *next = nullptr;
    // Compiles what is left after the first statement. For "SELECT 1; -- note" this gives success
    // and no statement, which is accepted; for "SELECT 1; SELECT 2" it gives a second statement.
    // Text that does not compile is refused with the same message.
    const int rest = sqlite3_prepare_v2(m_db, tail, int(sql.constData() + sql.size() - tail), &next, nullptr);
    // Finalized before the test, since refuse throws and the extra statement would otherwise leak.
    sqlite3_finalize(next);
    if (rest != SQLITE_OK || next)
        refuse(QStringLiteral("%1: preparing the query: the query holds more than one statement; "
                              "a cube is made from one SELECT"),
            QT_TRANSLATE_NOOP("TErrorTexts",
                "%1: προετοιμασία του ερωτήματος: το ερώτημα έχει περισσότερες από μία εντολές· ένας κύβος "
                "γίνεται από ένα SELECT"));
    // The column count below would not catch every writing statement: an UPDATE with RETURNING
    // gives columns too.
    if (!sqlite3_stmt_readonly(m_statement))
        refuse(QStringLiteral("%1: preparing the query: the statement would change the database; "
                              "a cube is made from a SELECT"),
            QT_TRANSLATE_NOOP("TErrorTexts",
                "%1: προετοιμασία του ερωτήματος: η εντολή θα άλλαζε τη βάση· ένας κύβος γίνεται από ένα "
                "SELECT"));
    // A statement such as BEGIN counts as read-only for SQLite but yields no columns.
    if (sqlite3_column_count(m_statement) == 0)
        refuse(QStringLiteral("%1: preparing the query: the statement gives no columns"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: προετοιμασία του ερωτήματος: η εντολή δεν δίνει στήλες"));
}

// Works out the columns once and keeps them, so read() can call this again without another run
// over the values. The result is stored at the very end, after everything has succeeded.
QList<TFieldDef> TSqliteSource::columns(const TReadControl &control)
{
    if (m_described)
        return m_columns;
    open();
    const int count = sqlite3_column_count(m_statement);
    QList<TFieldDef> columns;
    QSet<QString> names;
    QList<int> undeclared;
    for (int c = 0; c < count; ++c) {
        TFieldDef def;
        def.name = QString::fromUtf8(sqlite3_column_name(m_statement, c)).trimmed();
        // Names are compared by their fieldNameKey after trimming, so names that differ in
        // surrounding blanks alone count as duplicates.
        if (def.name.isEmpty() || names.contains(fieldNameKey(def.name)))
            throwProblem(problemOf(QStringLiteral("%1: %2"), QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2"),
                { descriptionPhrase(), unnamedColumn(c, def.name) }));
        names.insert(fieldNameKey(def.name));
        // SQLite gives a declared type for a result column taken directly from a table column. An
        // expression such as count(*) or a CAST gives null and is typed by its values below.
        const char *declared = sqlite3_column_decltype(m_statement, c);
        if (declared && *declared) {
            def.dataType = sqliteDeclaredType(QString::fromUtf8(declared));
            if (def.dataType == ftUnknown)
                throwProblem(problemOf(QStringLiteral("%1: %2"), QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2"),
                    { descriptionPhrase(),
                        unheldType(def.name, QString::fromUtf8(declared),
                            QStringLiteral("CAST(%1 AS TEXT)").arg(def.name)) }));
        } else {
            undeclared << c;
        }
        columns << def;
    }
    if (!undeclared.isEmpty()) {
        // The storage classes of their values decide: one run of the query.
        std::vector<TSeen> seen(static_cast<size_t>(count));
        TProgressHandler progress(m_db, control);
        // Rewinds the statement on every way out, so that read() starts at the first row. On an
        // error the message is built before the guard runs, so the reset cannot change it.
        const auto reset = qScopeGuard([this] { sqlite3_reset(m_statement); });
        int step;
        while ((step = sqlite3_step(m_statement)) == SQLITE_ROW)
            for (int c : std::as_const(undeclared))
                switch (sqlite3_column_type(m_statement, c)) {
                case SQLITE_INTEGER:
                    seen[size_t(c)].integer = true;
                    break;
                case SQLITE_FLOAT:
                    seen[size_t(c)].real = true;
                    break;
                case SQLITE_TEXT:
                    seen[size_t(c)].text = true;
                    break;
                case SQLITE_BLOB:
                    seen[size_t(c)].blob = true;
                    break;
                // A null says nothing about the type and leaves the marks as they are.
                default:
                    break;
                }
        // A cancel surfaces as a failed step too; the handler's flag tells it from a real error.
        if (step != SQLITE_DONE) {
            if (progress.state().cancelled)
                throw ETranslated<ESourceCancelled>(
                    QStringLiteral("%1: the read was cancelled").arg(description()),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "%1: η ανάγνωση ακυρώθηκε"),
                        { descriptionPhrase().translated() } });
            fail(QStringLiteral("reading the rows"));
        }
        for (int c : std::as_const(undeclared)) {
            // A single blob is enough to refuse the column, whatever its other values are.
            if (seen[size_t(c)].blob)
                refuse(QStringLiteral("%1: column \"%2\" holds binary values, which a cube cannot hold; "
                                      "cast it in the query, e.g. CAST(%2 AS TEXT)"),
                    QT_TRANSLATE_NOOP("TErrorTexts",
                        "%1: η στήλη «%2» έχει δυαδικές τιμές, που δεν τις δέχεται ένας κύβος· μετατρέψτε τη "
                        "στο ερώτημα, π.χ. CAST(%2 AS TEXT)"),
                    columns[c].name);
            columns[c].dataType = seen[size_t(c)].type();
        }
    }
    m_columns = columns;
    m_described = true;
    return columns;
}

void TSqliteSource::read(const QList<TFieldDef> &columns, TMemTable &table, const TReadControl &control)
{
    // This also opens the database and prepares the statement when that has not been done yet, so
    // it must come before m_db and m_statement are used below. The qualified call is needed
    // because the parameter hides the method.
    checkColumnsMatch(descriptionPhrase(), this->columns(control), columns);
    TTableFiller filler(table, columns, control);
    TProgressHandler progress(m_db, control);
    const auto reset = qScopeGuard([this] { sqlite3_reset(m_statement); });
    const int count = int(columns.size());
    // The failing row has not been ended yet, so rows() counts those before it; adding 1 gives its
    // number from 1.
    const auto failValue = [&](int c, const TProblem &problem) {
        throwProblem(problemOf(QStringLiteral("%1: row %2, column \"%3\": %4"),
            QT_TRANSLATE_NOOP("TErrorTexts", "%1: γραμμή %2, στήλη «%3»: %4"),
            { descriptionPhrase(), filler.rows() + 1, columns[c].name, problem }));
    };
    // The text must be fetched before its byte count, because sqlite3_column_text may convert the
    // value and the count refers to the converted form. The view points into SQLite's memory and
    // holds until the next step or reset, so it must be used within the row.
    const auto textOf = [&](int c) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, c));
        return std::string_view(p ? p : "", size_t(sqlite3_column_bytes(m_statement, c)));
    };
    std::vector<TColumnKind> kinds;
    for (const TFieldDef &def : columns)
        kinds.push_back(columnKindOf(def.dataType));
    // endRow tests the limit after a row, so a limit of 0 has to be caught here; the result is
    // then an open table without rows.
    bool more = control.rowLimit != 0;
    while (more) {
        const int step = sqlite3_step(m_statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            if (progress.state().cancelled)
                throw ETranslated<ESourceCancelled>(
                    QStringLiteral("%1: the read was cancelled").arg(description()),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "%1: η ανάγνωση ακυρώθηκε"),
                        { descriptionPhrase().translated() } });
            fail(QStringLiteral("reading the rows"));
        }
        for (int c = 0; c < count; ++c) {
            // Read before any textOf call, since the reported storage class is no longer defined
            // once SQLite has converted the value.
            const int storage = sqlite3_column_type(m_statement, c);
            if (storage == SQLITE_NULL) {
                filler.setNull(c);
                continue;
            }
            const TFieldType type = columns[c].dataType;
            TProblem problem;
            switch (kinds[size_t(c)]) {
            case TColumnKind::String:
                // Numbers in a text column are accepted: SQLite renders them as text, so an
                // integer 42 arrives as "42".
                problem = filler.setText(c, textOf(c));
                break;
            case TColumnKind::Integer:
            case TColumnKind::Boolean: {
                qint64 value = 0;
                bool flag = false;
                if (storage == SQLITE_INTEGER) {
                    value = sqlite3_column_int64(m_statement, c);
                } else if (storage == SQLITE_FLOAT) {
                    const double real = sqlite3_column_double(m_statement, c);
                    // A real is accepted when nothing is lost: 3.0 becomes 3, while 2.5 is
                    // refused. The bound lies under 2^63, about 9.22e18, so the cast to qint64
                    // cannot overflow; infinity fails it as well.
                    if (real != std::trunc(real) || std::abs(real) > 9.0e18) {
                        problem = { QStringLiteral("%1 is not a whole number").arg(real),
                            { QT_TRANSLATE_NOOP("TErrorTexts", "το %1 δεν είναι ακέραιος αριθμός"),
                                { QString::number(real, 'g', QLocale::FloatingPointShortest) } } };
                        break;
                    }
                    value = qint64(real);
                } else if (type == ftBoolean && storage == SQLITE_TEXT
                    && valuetext::parseBoolean(textOf(c), &flag)) {
                    value = flag;
                } else if (!(storage == SQLITE_TEXT && valuetext::parseInt64(textOf(c), &value))) {
                    problem = storage == SQLITE_BLOB
                        ? TProblem { QStringLiteral("a binary value where %1 is declared")
                                         .arg(fieldTypeName(type)),
                              { QT_TRANSLATE_NOOP("TErrorTexts", "μια δυαδική τιμή όπου δηλώνεται %1"),
                                  { fieldTypeName(type) } } }
                        : TProblem {
                              QStringLiteral("a text value where %1 is declared").arg(fieldTypeName(type)),
                              { QT_TRANSLATE_NOOP("TErrorTexts", "ένα κείμενο όπου δηλώνεται %1"),
                                  { fieldTypeName(type) } }
                          };
                    break;
                }
                // The type's range is checked in setInteger, and Boolean values are reduced to 0
                // or 1 there.
                problem = filler.setInteger(c, value);
                break;
            }
            case TColumnKind::Real: {
                double value = 0;
                // A 64-bit integer beyond 2^53 may be rounded when it is turned into a double.
                if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                    value = sqlite3_column_double(m_statement, c);
                else if (!(storage == SQLITE_TEXT && valuetext::parseDouble(textOf(c), &value)))
                    problem = { QStringLiteral("a text or binary value where a number is declared"),
                        { QT_TRANSLATE_NOOP(
                              "TErrorTexts", "ένα κείμενο ή μια δυαδική τιμή όπου δηλώνεται αριθμός"),
                            {} } };
                if (problem.isEmpty())
                    filler.setReal(c, value);
                break;
            }
            case TColumnKind::DateTime: {
                qint64 stamp = 0;
                // Dates and times must be stored as text. A number, such as seconds since 1970, is
                // refused, and the message names the SQLite functions that convert it.
                if (storage != SQLITE_TEXT || !valuetext::parseStampOf(type, textOf(c), &stamp)) {
                    // At most 40 bytes are shown, so that a long value does not swamp the message.
                    const QString shown = QString::fromUtf8(textOf(c).substr(0, 40));
                    problem = { QStringLiteral("\"%1\" is not a %2 in ISO 8601 form (convert it in the query "
                                               "with date(), time() or datetime())")
                                    .arg(shown, fieldTypeName(type)),
                        { QT_TRANSLATE_NOOP("TErrorTexts",
                              "το «%1» δεν είναι %2 σε μορφή ISO 8601 (μετατρέψτε το στο ερώτημα με date(), "
                              "time() ή datetime())"),
                            { shown, fieldTypeName(type) } } };
                    break;
                }
                filler.setStamp(c, stamp);
                break;
            }
            }
            // The first bad value ends the read. The exception destroys the filler before finish
            // was called, which closes the table and drops the rows written so far.
            if (!problem.isEmpty())
                failValue(c, problem);
        }
        more = filler.endRow();
        // Gives the progress handler the current count, which it reports if the next step takes
        // long.
        progress.state().rows = filler.rows();
    }
    // Reached at the end of the result or at the row limit, both of which count as success.
    filler.finish();
}
