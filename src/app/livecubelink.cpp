/*
 * Opens a cube computed by queries on a database server and stands between its TUniCube and its
 * TLiveCube. OpenLiveCube reads the file, asks permission for a new connection and query, and
 * hands over to openLiveCube, which connects, makes the document and creates its views. The
 * TLiveCubeLink made on the way sets itself as the cube's feed and passes requests to the
 * TLiveCube. While a query runs, progress calls reach waiting, which shows a window with a cancel
 * button when it is slow; endWait clears it.
 */
#include "app/livecubelink.h"

#include "app/application.h"
#include "app/cubedocument.h"
#include "app/documentopeners.h"
#include "app/livecubeconfirmform.h"
#include "app/newcubeform.h"
#include "cube/cubefields.h"
#include "document/cubedocumentcore.h"
#include "platform/base/error.h"
#include "platform/widgets/dialogs.h"
#include "settings/fileassociation.h"
#include "settings/livecubetrust.h"
#include "settings/settingsfile.h"
#include "source/databasesource.h"
#include "source/livecube.h"

#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

int TLiveCubeLink::delayMs = 1000;

namespace {

// A failure of this program's wait, already in Greek: passed on as it is.
class ELiveFailure : public EZyrError
{
public:
    using EZyrError::EZyrError;
};

// Runs work, turning what the server or the core throws into Greek.
template <typename Work> auto translated(Work &&work) -> decltype(work())
{
    try {
        return work();
    } catch (const ELiveFailure &) {
        // The next handler would wrap this Greek text a second time, as if the server had said it.
        throw;
    } catch (const std::exception &error) {
        throw ELiveFailure(liveFailureText(error));
    }
}

bool isConnectionFailure(const QString &message)
{
    // The signs have single spaces because the caller passes simplified text; a message broken
    // over lines by a newline and a tab still matches.
    static const char *const signs[]
        = { ": connecting:", "server closed the connection", "terminating connection", "connection to server",
              "no connection to the server", "could not receive data", "could not send data" };
    for (const char *sign : signs)
        if (message.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString liveFailureText(const std::exception &error)
{
    if (dynamic_cast<const ESourceCancelled *>(&error))
        return TLiveCubeLink::tr("Ο υπολογισμός ακυρώθηκε.");
    // libpq breaks its messages over lines with tabs; a message box wraps.
    // The kind of failure is told by the English message, which names the
    // step as the layer does.
    const auto *zyr = dynamic_cast<const EZyrError *>(&error);
    const QString english = (zyr ? zyr->message() : QString::fromLocal8Bit(error.what())).simplified();
    const QString detail = errorText(error).simplified();
    QString what;
    // Tested by type before the text: a password failure whose message also contains "connection
    // to server" is still reported as a password failure.
    if (dynamic_cast<const EPasswordNeeded *>(&error))
        what = TLiveCubeLink::tr("Ο διακομιστής ζητά κωδικό πρόσβασης που δεν δόθηκε.");
    else if (isConnectionFailure(english))
        what = TLiveCubeLink::tr("Ο διακομιστής της βάσης δεν απαντά ή η σύνδεση χάθηκε.");
    else
        what = TLiveCubeLink::tr("Η βάση δεν εκτέλεσε το ερώτημα του κύβου.");
    return what + QStringLiteral("\n\n") + TLiveCubeLink::tr("Η βάση απάντησε: %1").arg(detail);
}

TLiveCubeLink::TLiveCubeLink(std::unique_ptr<TLiveCube> live, QWidget *owner, const QString &openedFile)
    : m_live(std::move(live))
    , m_owner(owner)
    , m_openedFile(openedFile)
    , m_idle(std::make_unique<QTimer>())
{
    m_idle->setSingleShot(true);
    m_idle->setInterval(250);
    QObject::connect(m_idle.get(), &QTimer::timeout, [this] { endWait(); });
    TReadControl control;
    control.onProgress = [this](qint64 done) { return waiting(done); };
    m_live->setReadControl(control);
    m_live->cube().SetFeed(this);
}

TLiveCubeLink::~TLiveCubeLink()
{
    // Takes the link's pointer out of the cube, but leaves a feed that has replaced this one. The
    // cube must therefore still exist when the link is destroyed.
    if (m_live->cube().Feed() == this)
        m_live->cube().SetFeed(nullptr);
}

TLiveCubeFile TLiveCubeLink::currentFile() const
{
    return m_live->currentFile();
}

bool TLiveCubeLink::waiting(qint64 done)
{
    // Calls come about every tenth of a second while the server works; a
    // gap means another query.
    if (!m_idle->isActive() && !m_window) {
        // The first call of a wait: the clock restarts and an earlier cancellation is forgotten.
        // With delayMs at 1000 and calls every 100 ms, the window comes with the call about a
        // second later.
        m_clock.start();
        m_cancelled = false;
    }
    m_idle->start();
    if (!m_window && m_clock.elapsed() >= delayMs) {
        m_window = std::make_unique<QProgressDialog>(
            m_readingRows ? tr("Η βάση διαβάζει τις γραμμές προέλευσης…") : tr("Η βάση υπολογίζει τον κύβο…"),
            tr("Ακύρωση"), 0, 0, m_owner ? m_owner->window() : nullptr);
        m_window->setWindowTitle(QCoreApplication::applicationName());
        // Modal: only "Ακύρωση" takes input while the server works.
        m_window->setWindowModality(Qt::ApplicationModal);
        // delayMs has already passed, so the dialog's own delay is not wanted. It must not close
        // or reset itself either: endWait removes it.
        m_window->setMinimumDuration(0);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->setMinimumWidth(360);
        m_window->show();
    }
    if (m_window) {
        if (done > 0)
            m_window->setLabelText(m_readingRows
                    ? tr("Η βάση διαβάζει τις γραμμές προέλευσης… %L1 γραμμές").arg(done)
                    : tr("Η βάση υπολογίζει τον κύβο… %L1 ομάδες").arg(done));
        // Lets the window paint and take the click. It may also deliver the idle timeout, whose
        // endWait destroys the window, hence the second test of m_window.
        QCoreApplication::processEvents();
        if (m_window && m_window->wasCanceled())
            m_cancelled = true;
    }
    return !m_cancelled;
}

void TLiveCubeLink::endWait()
{
    // Runs from the idle timer and from each End guard, so it may find nothing to clear.
    // m_cancelled stays as it is until the next wait begins.
    m_idle->stop();
    m_clock.invalidate();
    m_window.reset();
}

TMemTable *TLiveCubeLink::groupedRows(TUniCube &cube)
{
    // The guard closes the modal window on return and on an exception alike, so it is gone before
    // a caller reports the failure.
    struct End {
        TLiveCubeLink &link;
        ~End() { link.endWait(); }
    } end { *this };
    return translated([&] { return m_live->groupedRows(cube); });
}

int TLiveCubeLink::weightColumn() const
{
    return m_live->weightColumn();
}

int TLiveCubeLink::maximumColumn(int summaryColumn) const
{
    return m_live->maximumColumn(summaryColumn);
}

int TLiveCubeLink::minimumColumn(int summaryColumn) const
{
    return m_live->minimumColumn(summaryColumn);
}

void TLiveCubeLink::listValues(TDimensionField *dimension)
{
    if (!dimension)
        return;
    struct End {
        TLiveCubeLink &link;
        ~End() { link.endWait(); }
    } end { *this };
    translated([&] { m_live->loadSavedValues(dimension->CubeFieldName()); });
}

TCubeDrillRows TLiveCubeLink::drillRows(int resultRow, qint64 limit)
{
    struct End {
        TLiveCubeLink &link;
        ~End()
        {
            link.endWait();
            link.m_readingRows = false;
        }
    } end { *this };
    // Set before the query, since waiting picks the window's words by it; the guard clears it even
    // after a failure, so the next cube query speaks of groups again.
    m_readingRows = true;
    return translated([&] { return m_live->drillRows(resultRow, limit); });
}

void TLiveCubeLink::readRows(TMemTable &table)
{
    struct End {
        TLiveCubeLink &link;
        ~End() { link.endWait(); }
    } end { *this };
    translated([&] {
        const QString url = m_live->url();
        // Opened inside translated, so a failed connection is put into Greek too. No password is
        // asked for here: only one already known is used.
        const std::unique_ptr<TRowSource> source
            = openDatabaseSource(parseSourceUrl(url), m_live->query(), TNewCubeFRM::knownPassword(url));
        TReadControl control;
        control.onProgress = [this](qint64 rows) { return waiting(rows); };
        source->read(source->columns(control), table, control);
    });
}

TCubeDocument *openLiveCube(
    const TLiveCubeFile &file, const QString &fileName, const QString &title, TDocumentHost &host)
{
    QWidget *owner = host.documentWindow();
    const QString name = fileName.isEmpty() ? title : QFileInfo(fileName).fileName();
    const auto fail = [&](const std::exception &error) {
        TDialogs::current().message(owner, QMessageBox::Critical, applicationTitle(),
            TLiveCubeLink::tr("Ο ζωντανός κύβος «%1» δεν άνοιξε.").arg(name) + QStringLiteral("\n\n")
                + liveFailureText(error),
            QMessageBox::Ok);
    };
    auto cube = std::make_unique<TUniCube>();
    std::unique_ptr<TLiveCube> live;
    // Connecting describes the query: a server that cannot be reached
    // fails here, before any document stands.
    for (int attempt = 0;; ++attempt) {
        try {
            live = std::make_unique<TLiveCube>(
                file, *cube, fileName.isEmpty() ? title : fileName, TNewCubeFRM::knownPassword(file.url));
            break;
        } catch (const EPasswordNeeded &error) {
            bool ok = false;
            // Attempts 0 and 1 may ask; if attempt 2 still needs a password, ok stays false and
            // the opening fails. That makes three connections and two questions at most.
            const QString password = attempt < 2 ? TNewCubeFRM::askPassword(owner, file.url, &ok) : QString();
            if (!ok) {
                fail(error);
                return nullptr;
            }
            // The next attempt takes the password from knownPassword, so it is stored first. It
            // also gets a new cube, as the failed attempt was working on the old one.
            TNewCubeFRM::rememberPassword(file.url, password);
            cube = std::make_unique<TUniCube>();
        } catch (const std::exception &error) {
            fail(error);
            return nullptr;
        }
    }
    auto link = std::make_unique<TLiveCubeLink>(std::move(live), owner, fileName);
    // Moving the unique_ptr leaves the cube at its address, so the link's reference to it holds.
    // The QPointer turns null if the document is destroyed while waiting runs the event loop
    // inside CreateViews.
    QPointer<TCubeDocument> document
        = addCubeDocument(std::make_unique<TCubeDocumentCore>(std::move(cube), fileName, title), host);
    document->setLiveLink(std::move(link));
    try {
        document->CreateViews();
    } catch (const std::exception &error) {
        fail(error);
        if (document)
            document->Close();
        return nullptr;
    }
    return document;
}

void OpenLiveCube(const QString &FileName, TDocumentHost &host)
{
    QWidget *owner = host.documentWindow();
    TLiveCubeFile file;
    try {
        file = readLiveCubeFile(FileName);
    } catch (const std::exception &error) {
        TDialogs::current().message(owner, QMessageBox::Critical, applicationTitle(),
            TLiveCubeLink::tr("Το αρχείο «%1» δεν είναι ζωντανός κύβος που διαβάζεται.\n\n%2")
                .arg(QFileInfo(FileName).fileName(), errorText(error)),
            QMessageBox::Ok);
        return;
    }
    // The query runs with the user's credentials: a connection and query
    // not allowed before are shown first.
    const QString key = liveCubeConfirmationKey(file.url, file.query);
    const QString settings = settingsFilePath();
    // The key is made of connection and query alone, so a renamed file with the same two does not
    // ask again. A refusal returns before any connection is made.
    if (!isLiveCubeAllowed(settings, key)) {
        if (!TLiveCubeConfirmFRM::ask(owner, FileName, file.url, file.query))
            return;
        // A settings file that cannot be written costs the memory of the
        // answer only: the cube opens this time.
        try {
            allowLiveCube(settings, key);
        } catch (const EZyrError &) {
        }
    }
    if (!openLiveCube(file, FileName, QString(), host))
        return;
    // The desktop learns that we open live cubes, unless some program
    // already does; a failure costs the association only.
    try {
        if (GetOpenCommand(QStringLiteral(".QMC")).isEmpty())
            RegisterFileType(QStringLiteral("QMC"), QCoreApplication::applicationFilePath());
    } catch (const std::exception &) {
    }
}
