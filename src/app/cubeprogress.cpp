/*
 * Shows a modal window while a cube builds or loads. For a build, started() sets the clock, each
 * progressed() call opens the window once delayMs has passed and repaints it, and finished() drops
 * it after success and failure alike. whileLoading() uses none of that state: it decides from the
 * file size before the work starts.
 */
#include "app/cubeprogress.h"

#include "cube/unicube.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

int TCubeProgress::delayMs = 1000;
qint64 TCubeProgress::largeFileBytes = qint64(32) << 20;

namespace {

std::unique_ptr<QProgressDialog> makeWindow(QWidget *owner, const QString &text, int maximum)
{
    auto window
        = std::make_unique<QProgressDialog>(text, QString(), 0, maximum, owner ? owner->window() : nullptr);
    window->setWindowTitle(QCoreApplication::applicationName());
    window->setWindowModality(Qt::ApplicationModal);
    window->setMinimumDuration(0);
    // Left on, these would let the dialog hide or reset itself at its maximum while m_window still
    // holds it.
    window->setAutoClose(false);
    window->setAutoReset(false);
    window->show();
    return window;
}

// Paints the window now; user input waits until the work is over.
void paint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TCubeProgress::TCubeProgress(TUniCube *cube, QWidget *owner)
    : QObject(cube)
    , m_owner(owner)
{
    connect(cube, &TUniCube::aboutToBuild, this, &TCubeProgress::started);
    connect(cube, &TUniCube::buildProgress, this, &TCubeProgress::progressed);
    connect(cube, &TUniCube::built, this, &TCubeProgress::finished);
    connect(cube, &TUniCube::buildFailed, this, &TCubeProgress::finished);
}

TCubeProgress::~TCubeProgress() = default;

void TCubeProgress::started()
{
    m_clock.start();
}

void TCubeProgress::progressed(qint64 done, qint64 total)
{
    if (!m_window && m_clock.isValid() && m_clock.elapsed() >= delayMs)
        m_window = makeWindow(m_owner, tr("Υπολογισμός του κύβου…"), 1000);
    if (!m_window)
        return;
    // Scaled to thousandths: 1500 of 6000 gives 250. A total of zero shows 0, and done beyond
    // total stops at 1000.
    m_window->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0);
    paint();
}

void TCubeProgress::finished()
{
    m_clock.invalidate();
    m_window.reset();
}

void TCubeProgress::whileLoading(
    QWidget *owner, qint64 fileBytes, const QString &text, const std::function<void()> &load)
{
    // Being local, the window also goes when load throws.
    std::unique_ptr<QProgressDialog> window;
    if (fileBytes >= largeFileBytes) {
        window = makeWindow(owner, text, 0); // no steps: a busy bar
        paint();
    }
    load();
}
