/*
 * Builds the main window for a test and takes it down again, and makes the files and plain views
 * that tests feed to it. SetUp() puts the scripted dialogs in place before the window, and
 * TearDown() removes them after it, so they cover the window's whole life. Both set theme 1,
 * because the theme is global and would carry over into the next test.
 */
#include "app/app_fixture.h"

#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/docking/dockmanager.h"
#include "platform/widgets/theme.h"

#include <QApplication>
#include <QFile>

TPlainView::TPlainView(const QString &caption, QWidget *owner)
    : TDockableFRM(owner)
{
    setWindowTitle(caption);
}

void TPlainView::ApplyTheme(bool Active)
{
    themed.append(Active);
}

void settle()
{
    // processEvents() leaves deferred deletes alone when no event loop is running above it, so
    // they are sent by hand. A handled event or a destructor can post more work, which the later
    // rounds pick up.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void MainFormTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // Every window starts without a settings file (a test that closes one
    // writes it).
    QFile::remove(qEnvironmentVariable("ZYR_SETTINGS_FILE"));
    SetCurrentTheme(1);
    dialogs = std::make_unique<TScriptedDialogs>();
    form = std::make_unique<TMainFRM>();
    form->setGeometry(20, 20, 900, 630);
    form->show();
    settle();
}

void MainFormTest::TearDown()
{
    form.reset();
    for (QWidget *host : TDockManager::instance().hosts())
        delete host;
    settle();
    dialogs.reset();
    SetCurrentTheme(1);
}

QString MainFormTest::cubeFile(const QString &name)
{
    const QString path = dir.filePath(name);
    TUniCube cube;
    WriteCubeFile(path, cube, nullptr);
    return path;
}

QString MainFormTest::junkFile(const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("this is no cube at all");
    return path;
}

TPlainView *MainFormTest::floatingView(const QString &caption, const QSize &size)
{
    auto *view = new TPlainView(caption, form.get());
    view->setGeometry(QRect(QPoint(600, 300), size));
    view->show();
    settle();
    return view;
}

TCubeDocument *MainFormTest::cubeDocument() const
{
    return qobject_cast<TCubeDocument *>(form->document());
}

TCubeToolButton *cubeButton(const TCubeDocument *document)
{
    return document ? qobject_cast<TCubeToolButton *>(document->DocumentButton()) : nullptr;
}
