#pragma once

#include "platform/docking/dockable.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPointer>
#include <QRect>

// A plain view window that records how it was themed.
class TTestView : public TDockableFRM
{
public:
    explicit TTestView(const QString &caption, QWidget *owner = nullptr);
    void ApplyTheme(bool Active) override;

    int themeCalls = 0;
    bool lastActive = false;
};

// Runs posted events, deferred deletes included, so that posted closes and
// freed hosts have happened.
void settle();

// Screen point of a point in a view's client area.
QPoint clientPoint(const TDockableFRM *view, int x, int y);
QRect screenRect(const QWidget *widget);

// Makes floating views and frees every view and host a test leaves behind.
class DockingTest : public ::testing::Test
{
protected:
    void TearDown() override;
    TTestView *floatingView(const QString &caption, const QRect &geometry);

    QList<QPointer<QWidget>> m_owned;
};
