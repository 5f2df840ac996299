#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;
class TUniCube;

// Shows how long work on a cube gets on. The work runs on the GUI thread,
// so the window is painted between its steps with user input held back:
// nothing the user does reaches the program until the work is over (and the
// cube refuses a second build meanwhile).
class TCubeProgress : public QObject
{
    Q_OBJECT
public:
    // A build that has run this long shows the window at its next step.
    static int delayMs;
    // A file at least this large shows a window while it loads.
    static qint64 largeFileBytes;

    // Follows every build of cube; the window belongs to owner's window.
    TCubeProgress(TUniCube *cube, QWidget *owner);
    ~TCubeProgress() override;

    // The window while it shows; null otherwise.
    QProgressDialog *window() const { return m_window.get(); }

    // Runs load, with a window that says text while it runs when the file
    // has fileBytes of at least largeFileBytes. Loading has no steps to
    // report, so the window only says that it runs.
    static void whileLoading(
        QWidget *owner, qint64 fileBytes, const QString &text, const std::function<void()> &load);

private:
    void started();
    void progressed(qint64 done, qint64 total);
    void finished();

    QPointer<QWidget> m_owner;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_window;
};
