#pragma once

#include "app/mainform.h"
#include "platform/docking/dockable.h"
#include "platform/widgets/dialogs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

class TCubeDocument;
class TCubeToolButton;

// A plain view window for the panels.
class TPlainView : public TDockableFRM
{
public:
    explicit TPlainView(const QString &caption, QWidget *owner = nullptr);
    void ApplyTheme(bool Active) override;
    QList<bool> themed; // the Active flag of every ApplyTheme
};

// Runs posted events and deferred deletes.
void settle();

// A cube document's toolbar button; null when it has none.
TCubeToolButton *cubeButton(const TCubeDocument *document);

// A main window of known size on the offscreen screen, with scripted
// dialogs and a folder for files.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A readable cube file (an empty cube without data) and an unreadable one.
    QString cubeFile(const QString &name);
    QString junkFile(const QString &name);
    // A floating view owned by the window.
    TPlainView *floatingView(const QString &caption, const QSize &size = QSize(300, 200));
    // The open document when it is a cube; null otherwise.
    TCubeDocument *cubeDocument() const;

    std::unique_ptr<TScriptedDialogs> dialogs;
    std::unique_ptr<TMainFRM> form;
    QTemporaryDir dir;
};
