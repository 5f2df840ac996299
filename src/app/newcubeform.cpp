/*
 * Runs the dialog that turns a CSV file, an SQLite database or a PostgreSQL query into a new cube.
 * The user picks a source and previews its first rows, which fills a table of fields; the use and
 * caption chosen for each field then define the cube. Source access goes through guarded(), which
 * turns exceptions into text in the window and retries once when a password is asked for. The
 * columns last put in the field table are kept, so a later preview can keep the choices and the
 * final read can be checked against them. On success the caller takes the cube and, unless the
 * cube is live, the table of rows.
 */
#include "app/newcubeform.h"

#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"
#include "source/csvsource.h"
#include "source/databasesource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// Keyed by the URL text from postgresUrlText(), which carries no password. Being static, it is
// shared by all dialogs of the running program, so a password typed in one serves the next for the
// same server, port, database and user.
QHash<QString, QString> TNewCubeFRM::s_passwords;

namespace {

// The progress window of a read: it shows when the read lasts (a server
// slow to answer, many rows), counts the rows, and its button cancels the
// read, the connection to a server that does not answer too.
class TReadProgress
{
public:
    // The range 0 to 0 gives a busy bar without a percentage, as the number of rows is not known
    // beforehand.
    explicit TReadProgress(QWidget *parent)
        : m_dialog(TNewCubeFRM::tr("Ανάγνωση…"), TNewCubeFRM::tr("Ακύρωση"), 0, 0, parent)
    {
        m_dialog.setWindowTitle(TNewCubeFRM::tr("Νέος κύβος"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(300);
        // The callback touches widgets, so it must run on the GUI thread. Its result tells the
        // reader whether to go on: false once the cancel button was pressed.
        control.onProgress = [this](qint64 rows) {
            if (rows > 0)
                m_dialog.setLabelText(TNewCubeFRM::tr("Ανάγνωση γραμμών… %L1").arg(rows));
            m_dialog.setValue(0);
            // The read keeps the event loop waiting, so without this call the window would not
            // repaint and a click on its button would not arrive before the check below.
            QCoreApplication::processEvents();
            return !m_dialog.wasCanceled();
        };
    }
    ~TReadProgress() { m_dialog.close(); }
    // The callback holds this object's address; a copy's control would still drive the first
    // object's dialog, even after that one was destroyed.
    TReadProgress(const TReadProgress &) = delete;
    TReadProgress &operator=(const TReadProgress &) = delete;

    // Passed to the source's calls. It must not be used after this object is gone, since its
    // callback points back here.
    TReadControl control;

private:
    QProgressDialog m_dialog;
};

} // namespace

// A function variable, not a method: assigning another function replaces the prompt for every
// dialog. It reports through ok whether the user confirmed, and guarded() gives up when that is
// false.
std::function<QString(QWidget *, const QString &, bool *)> TNewCubeFRM::askPassword
    = [](QWidget *parent, const QString &url, bool *ok) {
          return QInputDialog::getText(parent, TNewCubeFRM::tr("Κωδικός πρόσβασης"),
              TNewCubeFRM::tr("Κωδικός για τη σύνδεση %1:").arg(url), QLineEdit::Password, QString(), ok);
      };

// The three integer types share one caption, so two columns may look alike here and still differ
// in the type comparison that preview() makes. A type without a caption of its own shows its
// technical name.
QString fieldTypeCaption(TFieldType type)
{
    switch (type) {
    case ftString:
        return TNewCubeFRM::tr("Κείμενο");
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return TNewCubeFRM::tr("Ακέραιος");
    case ftFloat:
        return TNewCubeFRM::tr("Πραγματικός");
    case ftDate:
        return TNewCubeFRM::tr("Ημερομηνία");
    case ftTime:
        return TNewCubeFRM::tr("Ώρα");
    case ftDateTime:
        return TNewCubeFRM::tr("Ημερομηνία και ώρα");
    case ftBoolean:
        return TNewCubeFRM::tr("Λογική");
    default:
        return fieldTypeName(type);
    }
}

// Filters a list down to the sources worth offering again, keeping their order. Of equal texts the
// first one stays.
QStringList rememberedSources(const QStringList &texts)
{
    QStringList kept;
    for (const QString &text : texts) {
        // Counts what was kept, not what was looked at, so an unusable entry does not take up a
        // place.
        if (kept.size() == rememberedSourceCount)
            break;
        // Each source becomes one line of the settings file, which a line break inside it would
        // split.
        if (text.contains(u'\n') || text.contains(u'\r') || kept.contains(text))
            continue;
        // The CSV form is judged here and never reaches the URL parser. The prefix alone is 4
        // characters long, so a longer text names a file.
        if (text.startsWith(QLatin1String("csv:"))) {
            if (text.size() > 4)
                kept << text;
            continue;
        }
        // The parser is called just for its exception; the parsed result is dropped.
        try {
            parseSourceUrl(text);
            kept << text;
        } catch (const EUsageError &) {
            // Not a source, or a URL with a password.
        }
    }
    return kept;
}

// Putting the text first and letting the filter drop later duplicates moves a known source to the
// front: B added to A, B, C gives B, A, B, C and then B, A, C. A text the filter refuses leaves
// the valid older ones as they were.
QStringList rememberSource(const QStringList &sources, const QString &text)
{
    return rememberedSources(QStringList { text } + sources);
}

TNewCubeFRM::TNewCubeFRM(QWidget *parent, const QStringList &recentSources)
    : QDialog(parent)
{
    setWindowTitle(tr("Νέος κύβος"));
    auto *layout = new QVBoxLayout(this);

    // 1. The source.
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(tr("Προέλευση:"), this));
    m_kind = new QComboBox(this);
    // The order must match the sk constants, because the box's index is compared with them
    // directly.
    m_kind->addItems({ tr("Αρχείο CSV"), tr("Βάση SQLite"), tr("Σύνδεση PostgreSQL") });
    sourceRow->addWidget(m_kind);
    auto *recent = new QComboBox(this);
    recent->addItem(tr("Πρόσφατες προελεύσεις…"));
    recent->addItems(recentSources);
    recent->setEnabled(!recentSources.isEmpty());
    sourceRow->addWidget(recent, 1);
    layout->addLayout(sourceRow);
    // The activated signal comes from the user's choice alone, not from changes made in code.
    // Entry 0 is the prompt text and is passed over.
    connect(recent, &QComboBox::activated, this, [this, recent](int index) {
        if (index > 0)
            setSource(recent->itemText(index));
    });

    m_where = new QStackedWidget(this);
    auto *filePage = new QWidget(m_where);
    auto *filePageLayout = new QVBoxLayout(filePage);
    filePageLayout->setContentsMargins(0, 0, 0, 0);
    auto *fileRow = new QHBoxLayout;
    filePageLayout->addLayout(fileRow);
    filePageLayout->addStretch(1);
    fileRow->addWidget(new QLabel(tr("Αρχείο:"), filePage));
    m_file = new QLineEdit(filePage);
    fileRow->addWidget(m_file, 1);
    auto *browse = new QToolButton(filePage);
    browse->setText(QStringLiteral("…"));
    fileRow->addWidget(browse);
    connect(browse, &QToolButton::clicked, this, [this] {
        const bool csv = m_kind->currentIndex() == skCsv;
        const QString name = TDialogs::current().openFileName(this, tr("Άνοιγμα"), m_file->text(),
            csv ? tr("Αρχεία CSV (*.csv);;Όλα τα αρχεία (*)")
                : tr("Βάσεις SQLite (*.db *.sqlite *.sqlite3);;Όλα τα αρχεία (*)"));
        if (!name.isEmpty()) {
            m_file->setText(name);
            // A chosen database can list its tables at once; a CSV file has none.
            if (!csv)
                listTables();
        }
    });
    m_where->addWidget(filePage);
    auto *serverPage = new QWidget(m_where);
    auto *serverForm = new QFormLayout(serverPage);
    serverForm->setContentsMargins(0, 0, 0, 0);
    m_host = new QLineEdit(QStringLiteral("localhost"), serverPage);
    m_port = new QLineEdit(QStringLiteral("5432"), serverPage);
    m_database = new QLineEdit(serverPage);
    // Empty where the environment has no USER variable.
    m_user = new QLineEdit(qEnvironmentVariable("USER"), serverPage);
    serverForm->addRow(tr("Διακομιστής:"), m_host);
    serverForm->addRow(tr("Θύρα:"), m_port);
    serverForm->addRow(tr("Βάση:"), m_database);
    serverForm->addRow(tr("Χρήστης:"), m_user);
    auto *connectButton = new QPushButton(tr("Σύνδεση"), serverPage);
    serverForm->addRow(QString(), connectButton);
    connect(connectButton, &QPushButton::clicked, this, &TNewCubeFRM::listTables);
    m_where->addWidget(serverPage);
    layout->addWidget(m_where);

    // The query, with the database's tables and views to start from.
    m_querySplit = new QSplitter(Qt::Horizontal, this);
    auto *querySplit = m_querySplit;
    m_query = new QPlainTextEdit(querySplit);
    m_query->setPlaceholderText(tr("SELECT … FROM …"));
    m_tables = new QListWidget(querySplit);
    m_tables->setToolTip(tr("Πίνακες και όψεις της βάσης: διπλό κλικ γράφει το ερώτημα"));
    querySplit->setStretchFactor(0, 3);
    querySplit->setStretchFactor(1, 1);
    // Replaces the whole query, including anything typed by hand.
    connect(m_tables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_query->setPlainText(QStringLiteral("SELECT * FROM %1").arg(item->text()));
    });
    layout->addWidget(querySplit, 1);

    auto *previewButton = new QPushButton(tr("Προεπισκόπηση"), this);
    connect(previewButton, &QPushButton::clicked, this, &TNewCubeFRM::preview);
    layout->addWidget(previewButton, 0, Qt::AlignLeft);

    // 2. The first rows; 3. the fields.
    m_dataSplit = new QSplitter(Qt::Horizontal, this);
    auto *dataSplit = m_dataSplit;
    m_preview = new QTableWidget(dataSplit);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *fieldsPane = new QWidget(dataSplit);
    auto *fieldsLayout = new QVBoxLayout(fieldsPane);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    // The columns are name, type, use and caption, numbered 0 to 3. fillFields(), moveField() and
    // choices() address them by these numbers, so a change of order must be made in all of them.
    m_fields = new QTableWidget(0, 4, fieldsPane);
    m_fields->setHorizontalHeaderLabels({ tr("Στήλη"), tr("Τύπος"), tr("Χρήση"), tr("Λεζάντα") });
    m_fields->horizontalHeader()->setStretchLastSection(true);
    m_fields->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fields->setSelectionMode(QAbstractItemView::SingleSelection);
    fieldsLayout->addWidget(m_fields, 1);
    auto *orderRow = new QHBoxLayout;
    auto *up = new QPushButton(tr("Πάνω"), fieldsPane);
    auto *down = new QPushButton(tr("Κάτω"), fieldsPane);
    orderRow->addWidget(up);
    orderRow->addWidget(down);
    orderRow->addStretch(1);
    fieldsLayout->addLayout(orderRow);
    // With no row selected the current row is -1, which moveField() ignores.
    connect(up, &QPushButton::clicked, this, [this] { moveField(m_fields->currentRow(), -1); });
    connect(down, &QPushButton::clicked, this, [this] { moveField(m_fields->currentRow(), 1); });
    dataSplit->setStretchFactor(0, 3);
    dataSplit->setStretchFactor(1, 2);
    layout->addWidget(dataSplit, 2);

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_error);

    // 4. Create, on the band along the window's foot.
    m_buttonBand = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttonBand);
    buttons->setContentsMargins(9, 6, 9, 6);
    // A live cube: the rows stay in the database, which groups them for each build.
    m_live = new QCheckBox(tr("Ζωντανός κύβος"), m_buttonBand);
    m_live->setToolTip(tr("Ο κύβος δεν διαβάζει τις γραμμές: κάθε υπολογισμός γίνεται στη βάση "
                          "με ένα ερώτημα σύνοψης, και έρχεται μόνο το αποτέλεσμα."));
    buttons->addWidget(m_live);
    buttons->addStretch(1);
    m_create = new QPushButton(tr("Δημιουργία"), m_buttonBand);
    m_create->setDefault(true);
    auto *cancel = new QPushButton(tr("Άκυρο"), m_buttonBand);
    buttons->addWidget(m_create);
    buttons->addWidget(cancel);
    layout->addWidget(m_buttonBand);
    connect(m_create, &QPushButton::clicked, this, &TNewCubeFRM::create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only now: filling the box above already changed its index, and the slot needs
    // widgets that did not exist then. The direct call that follows sets up the first state.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &TNewCubeFRM::kindChanged);
    kindChanged();
    resize(900, 640);
    applyTheme();
    connect(&TThemeNotifier::instance(), &TThemeNotifier::themeChanged, this, &TNewCubeFRM::applyTheme);
}

void TNewCubeFRM::applyTheme()
{
    const TThemeColors colors = currentThemeColors();
    paintBackground(this, colors.WindowColor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, readableTextColor(colors.WindowColor, Qt::black));
    // Child widgets inherit this palette, so it is set before the error label's palette is read
    // below; the label then starts from the new colours and changes only its text.
    setPalette(palette);
    paintBackground(m_buttonBand, colors.AccentColor);
    // The error in red where red reads on the theme's colour.
    QPalette error = m_error->palette();
    error.setColor(QPalette::WindowText, readableTextColor(colors.WindowColor, QColor(0xB0, 0x00, 0x20)));
    m_error->setPalette(error);
}

// Defined where the cube's type is complete, which the unique_ptr member needs in order to delete
// it.
TNewCubeFRM::~TNewCubeFRM() = default;

// Gives up ownership: a second call returns null, as does a call before create() has succeeded.
std::unique_ptr<TUniCube> TNewCubeFRM::takeCube()
{
    return std::move(m_cube);
}

// Also null after a live cube was created, because no rows were read for it.
std::unique_ptr<TMemTable> TNewCubeFRM::takeTable()
{
    return std::move(m_table);
}

void TNewCubeFRM::kindChanged()
{
    const int kind = m_kind->currentIndex();
    // CSV and SQLite share page 0 with its file field; the server form is page 1.
    m_where->setCurrentIndex(kind == skPostgres ? 1 : 0);
    // The stack takes the height of the page shown, not of its tallest.
    for (int page = 0; page < m_where->count(); ++page)
        m_where->widget(page)->setSizePolicy(QSizePolicy::Preferred,
            page == m_where->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_where->adjustSize();
    // A CSV file has no query.
    m_querySplit->setVisible(kind != skCsv);
    m_query->setEnabled(kind != skCsv);
    m_tables->setEnabled(kind != skCsv);
    // Only a server groups the rows for a live cube.
    m_live->setEnabled(kind == skPostgres);
    // Disabling a box does not clear it, so a tick set for a server would otherwise still show for
    // a file.
    if (kind != skPostgres)
        m_live->setChecked(false);
    // The listed tables belong to the former source.
    m_tables->clear();
}

// The text serves both as the connection's URL and as the key of the stored passwords, so both
// must be built here. An empty or non-numeric port is passed on as 0.
QString TNewCubeFRM::postgresUrlText() const
{
    return postgresUrl(m_host->text().trimmed(), m_port->text().trimmed().toInt(),
        m_database->text().trimmed(), m_user->text().trimmed());
}

// Gives the form that setSource() reads back and rememberedSources() checks.
QString TNewCubeFRM::sourceText() const
{
    switch (m_kind->currentIndex()) {
    case skCsv:
        return QStringLiteral("csv:") + m_file->text().trimmed();
    case skSqlite:
        return QStringLiteral("sqlite:") + m_file->text().trimmed();
    default:
        return postgresUrlText();
    }
}

void TNewCubeFRM::setSource(const QString &text)
{
    if (text.startsWith(QLatin1String("csv:")) || text.startsWith(QLatin1String("sqlite:"))) {
        const bool csv = text.startsWith(QLatin1String("csv:"));
        m_kind->setCurrentIndex(csv ? skCsv : skSqlite);
        // Takes everything after the first colon, so colons in the path survive:
        // "csv:C:/data/a.csv" gives "C:/data/a.csv".
        m_file->setText(text.section(QLatin1Char(':'), 1));
        return;
    }
    // Any text without a file prefix is read as a server URL.
    m_kind->setCurrentIndex(skPostgres);
    const QUrl url(text);
    m_host->setText(url.host());
    // QUrl reports -1 when the URL names no port; the field is then left empty.
    m_port->setText(url.port() > 0 ? QString::number(url.port()) : QString());
    // The path starts with a slash, so "/sales" becomes "sales".
    m_database->setText(url.path().mid(1));
    m_user->setText(url.userName());
}

// The kind is checked as well as the tick, since only a server can back a live cube.
bool TNewCubeFRM::isLive() const
{
    return m_live->isChecked() && m_kind->currentIndex() == skPostgres;
}

QString TNewCubeFRM::liveQuery() const
{
    return m_query->toPlainText().trimmed();
}

void TNewCubeFRM::showError(const QString &text)
{
    m_error->setText(text);
}

// Returns true only when the work ran to its end; otherwise the reason stands in the error label.
// The work may run twice, so it has to open its source anew each time and look up the password
// inside, not before.
bool TNewCubeFRM::guarded(const std::function<void()> &work)
{
    showError(QString());
    // Built before the work starts, so a password is stored under the URL as the fields stood
    // then.
    const QString url = postgresUrlText();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            work();
            return true;
        } catch (const EPasswordNeeded &) {
            bool ok = false;
            const QString password = askPassword(this, url, &ok);
            if (!ok) {
                showError(tr("Η σύνδεση χρειάζεται κωδικό πρόσβασης."));
                return false;
            }
            // Replaces an older password for the same URL; the work finds the new one when it
            // looks it up again.
            s_passwords.insert(url, password);
        } catch (const ESourceCancelled &) {
            showError(tr("Η ανάγνωση ακυρώθηκε."));
            return false;
        } catch (const EUsageError &e) {
            showError(tr("Η προέλευση δεν είναι σωστή: %1").arg(interfaceMessage(e)));
            return false;
        } catch (const EZyrError &e) {
            showError(tr("Η ανάγνωση απέτυχε: %1").arg(interfaceMessage(e)));
            return false;
        } catch (const std::exception &e) {
            showError(tr("Η ανάγνωση απέτυχε: %1").arg(QString::fromLocal8Bit(e.what())));
            return false;
        }
    }
    // Reached only if both runs ended in EPasswordNeeded, as every other outcome returns from
    // within the loop.
    showError(tr("Ο κωδικός πρόσβασης δεν έγινε δεκτός."));
    return false;
}

// Call it inside guarded(): missing input is reported by throwing EUsageError, whose text is put
// after a general phrase there, hence the lower-case messages. A CSV source returns before the
// query is checked, since it has none.
std::unique_ptr<TRowSource> TNewCubeFRM::makeSource()
{
    const QString file = m_file->text().trimmed();
    const QString query = m_query->toPlainText().trimmed();
    const int kind = m_kind->currentIndex();
    if (kind != skPostgres && file.isEmpty())
        throw EUsageError(tr("διαλέξτε ένα αρχείο"));
    if (kind == skCsv)
        return std::make_unique<TCsvSource>(file);
    if (query.isEmpty())
        throw EUsageError(tr("γράψτε ένα ερώτημα"));
    if (kind == skSqlite)
        return openDatabaseSource(parseSourceUrl(QStringLiteral("sqlite:") + file), query);
    const QString url = postgresUrlText();
    return openDatabaseSource(parseSourceUrl(url), query, s_passwords.value(url));
}

void TNewCubeFRM::listTables()
{
    const int kind = m_kind->currentIndex();
    if (kind == skCsv)
        return;
    // For SQLite the password lookup finds nothing, because passwords are stored under server URLs
    // alone.
    guarded([&] {
        const QString url
            = kind == skSqlite ? QStringLiteral("sqlite:") + m_file->text().trimmed() : postgresUrlText();
        const TReadProgress progress(this);
        const QStringList names
            = databaseTables(parseSourceUrl(url), s_passwords.value(url), progress.control);
        // Cleared only after the names have arrived, so a failed connection leaves the old list in
        // place.
        m_tables->clear();
        m_tables->addItems(names);
        // Only a blank query is filled in: with the tables sales and stock it becomes "SELECT *
        // FROM sales". A query already written stays.
        if (m_query->toPlainText().trimmed().isEmpty() && !names.isEmpty())
            m_query->setPlainText(QStringLiteral("SELECT * FROM %1").arg(names.first()));
    });
}

bool TNewCubeFRM::preview()
{
    return guarded([&] {
        const std::unique_ptr<TRowSource> source = makeSource();
        TReadProgress progress(this);
        // Must be set before the source is used, so that a large source is not read whole for a
        // preview.
        progress.control.rowLimit = 100;
        const QList<TFieldDef> columns = source->columns(progress.control);
        TMemTable table;
        source->read(columns, table, progress.control);
        // The old preview goes only once the new rows are here; an exception above leaves it on
        // screen.
        m_preview->clear();
        m_preview->setColumnCount(table.fieldCount());
        m_preview->setRowCount(table.rowCount());
        QStringList headers;
        for (const TFieldDef &def : columns)
            headers << QStringLiteral("%1\n(%2)").arg(def.name, fieldTypeCaption(def.dataType));
        m_preview->setHorizontalHeaderLabels(headers);
        for (int row = 0; row < table.rowCount(); ++row)
            for (int c = 0; c < table.fieldCount(); ++c)
                m_preview->setItem(row, c, new QTableWidgetItem(table.displayText(c, row)));
        // The fields keep the user's choices while the columns stay the same.
        bool same = columns.size() == m_columns.size();
        // The sizes are compared first, and the loop stops as soon as same is false, so no index
        // runs past the shorter list. Names, types and order all have to agree; on the first
        // preview the kept list is empty, so the fields get filled.
        for (int c = 0; same && c < columns.size(); ++c)
            same = columns[c].name == m_columns[c].name && columns[c].dataType == m_columns[c].dataType;
        if (!same)
            fillFields(columns);
    });
}

void TNewCubeFRM::fillFields(const QList<TFieldDef> &columns)
{
    m_columns = columns;
    // Going through zero rows discards the old items and use boxes, so no earlier choice carries
    // over.
    m_fields->setRowCount(0);
    const QList<TColumnChoice> inferred = inferredChoices(columns);
    m_fields->setRowCount(int(columns.size()));
    for (int row = 0; row < columns.size(); ++row) {
        auto *name = new QTableWidgetItem(columns[row].name);
        // choices() reads the column's name back from this cell, so it must stay as the source
        // gave it. Only the caption can be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto *type = new QTableWidgetItem(fieldTypeCaption(columns[row].dataType));
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        m_fields->setItem(row, 0, name);
        m_fields->setItem(row, 1, type);
        auto *use = new QComboBox(m_fields);
        // The order must match TUseEntry and the kinds array in choices(), which both rely on the
        // box's index.
        use->addItems({ tr("Διάσταση"), tr("Άθροισμα"), tr("Μέσος όρος"), tr("Μέγιστο"), tr("Ελάχιστο"),
            tr("Μέσο άθροισμα"), tr("Χωρίς χρήση") });
        // The inferred use offers just two starting points: a dimension, or else a plain sum.
        use->setCurrentIndex(inferred[row].use == cuDimension ? ueDimension : ueSum);
        m_fields->setCellWidget(row, 2, use);
        m_fields->setItem(row, 3, new QTableWidgetItem(inferred[row].caption));
    }
    m_fields->resizeColumnsToContents();
    // The fields' table shown whole, the preview taking the rest.
    int need = 24 + m_fields->verticalHeader()->width() + 2 * m_fields->frameWidth()
        + m_fields->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_fields->columnCount(); ++c)
        need += m_fields->columnWidth(c);
    const int total = m_dataSplit->width();
    // The fields get the width they need, up to two thirds. With a total of 900, a need of 400
    // gives 500 and 400; a need of 700 gives 300 and 600.
    if (total > 0)
        m_dataSplit->setSizes({ std::max(total / 3, total - need), std::min(need, total * 2 / 3) });
}

// The entry's value is the box's index. A row without a box, such as one out of range, is ignored.
void TNewCubeFRM::setUse(int row, TUseEntry use)
{
    if (auto *box = qobject_cast<QComboBox *>(m_fields->cellWidget(row, 2)))
        box->setCurrentIndex(use);
}

// Only the display order changes; m_columns keeps the source's order. Rows are therefore tied to
// their columns by name, not by position.
void TNewCubeFRM::moveField(int row, int by)
{
    const int to = row + by;
    if (row < 0 || to < 0 || row >= m_fields->rowCount() || to >= m_fields->rowCount())
        return;
    // Swap the two rows' texts and uses.
    for (int c : { 0, 1, 3 }) {
        // takeItem() releases the item from the table; setItem() does not accept one that a table
        // still owns.
        QTableWidgetItem *a = m_fields->takeItem(row, c);
        QTableWidgetItem *b = m_fields->takeItem(to, c);
        m_fields->setItem(row, c, b);
        m_fields->setItem(to, c, a);
    }
    auto *a = qobject_cast<QComboBox *>(m_fields->cellWidget(row, 2));
    auto *b = qobject_cast<QComboBox *>(m_fields->cellWidget(to, 2));
    // The boxes stay in their cells and swap only their indexes, because a table deletes a cell
    // widget when another replaces it.
    if (a && b) {
        const int use = a->currentIndex();
        a->setCurrentIndex(b->currentIndex());
        b->setCurrentIndex(use);
    }
    // The selection follows the moved field, so repeated clicks carry it further.
    m_fields->setCurrentCell(to, 0);
}

QList<TColumnChoice> TNewCubeFRM::choices() const
{
    // Indexed by the use box's entry: entry 2, the average, gives stAverage. The first element
    // only fills the dimension's place and is never read; the unused entry lies past the end, so
    // the index is used for summaries alone.
    static const TSummaryType kinds[]
        = { stSummary, stSummary, stAverage, stMaximum, stMinimum, stAverageSummary };
    QList<TColumnChoice> choices;
    for (int row = 0; row < m_fields->rowCount(); ++row) {
        TColumnChoice choice;
        choice.column = m_fields->item(row, 0)->text();
        choice.caption = m_fields->item(row, 3) ? m_fields->item(row, 3)->text().trimmed() : QString();
        const auto *box = qobject_cast<QComboBox *>(m_fields->cellWidget(row, 2));
        // A row without a box counts as unused.
        const int use = box ? box->currentIndex() : ueUnused;
        choice.use = use == ueDimension ? cuDimension : use == ueUnused ? cuUnused : cuSummary;
        if (choice.use == cuSummary)
            choice.summaryType = kinds[use];
        choices << choice;
    }
    return choices;
}

bool TNewCubeFRM::create()
{
    // Without an earlier preview one is run now, and the cube is made from the inferred uses it
    // fills in. If that fails, the dialog stays open with the error shown.
    if (m_columns.isEmpty() && !preview())
        return false;
    // Built in a local variable and handed to the member only on success, so a failed attempt
    // leaves no half-made cube for takeCube().
    auto cube = std::make_unique<TUniCube>();
    if (isLive()) {
        // The definition only: the rows stay in the database.
        if (!guarded([&] { applyChoices(choices(), m_columns, *cube); }))
            return false;
        m_cube = std::move(cube);
        // Drops any table, so that takeTable() gives null for a live cube.
        m_table.reset();
        accept();
        return true;
    }
    auto table = std::make_unique<TMemTable>();
    const bool done = guarded([&] {
        // Comes before the source is opened, so an error in the choices shows without waiting for
        // a read.
        applyChoices(choices(), m_columns, *cube);
        const std::unique_ptr<TRowSource> source = makeSource();
        const TReadProgress progress(this);
        // The source is opened afresh and may have changed since the preview. The cube's
        // definition rests on the previewed columns, so the two lists are compared before any row
        // is read.
        const QList<TFieldDef> columns = source->columns(progress.control);
        checkColumnsMatch(source->descriptionPhrase(), columns, m_columns);
        source->read(columns, *table, progress.control);
        // Works from the rows as well as the cube, so it has to follow the read.
        sizeTextColumns(*cube, *table);
    });
    if (!done)
        return false;
    m_cube = std::move(cube);
    m_table = std::move(table);
    accept();
    return true;
}
