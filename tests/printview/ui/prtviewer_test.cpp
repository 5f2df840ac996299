/*
 * Drives the print viewer window the way a user would and checks what it then shows: page labels,
 * scroll positions, cursor, geometry and painted pixels. The fixture writes print bytes to a
 * temporary file, loads them into a shown viewer and sends key and mouse events straight to its
 * widgets. Controls are looked up by object name, so those names are part of what the tests depend
 * on. Layout and painting partly wait for the event loop, which is why many steps process events
 * before they read a size, a visibility or a painted region.
 */
#include "platform/base/error.h"
#include "platform/widgets/theme.h"
#include "printview/ui/prtviewerfrm.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class PrtViewer : public testing::Test
{
protected:
    // Overwrites a file of the same name. The local QFile closes on return, which flushes the
    // bytes, so the path can be loaded at once.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A viewer shown at a fixed size, so the paint box has a known size.
    std::unique_ptr<TPrtViewerFRM> shownViewer(const QByteArray &bytes, QSize size = { 400, 300 })
    {
        // Events are processed twice: first so that the layout has given the paint box its size
        // before the load, then so that the scroll bars and painting that follow from the load
        // have settled.
        auto viewer = std::make_unique<TPrtViewerFRM>();
        viewer->resize(size);
        viewer->show();
        QApplication::processEvents();
        // A null array means no load at all, while "" is empty but not null and loads a file
        // without bytes. The tests use both.
        if (!bytes.isNull())
            viewer->LoadPrintFile(writeFile(u"file.prt"_s, bytes));
        QApplication::processEvents();
        return viewer;
    }

    // The name must belong to an existing QLabel, because the result of findChild is used without
    // a check.
    static QString text(const TPrtViewerFRM &viewer, const QString &name)
    {
        return viewer.findChild<QLabel *>(name)->text();
    }

    // sendEvent delivers at once and still runs event filters. A key press that the target ignores
    // goes on to its parents, so a key sent to a button can reach the window.
    static void key(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
    }

    static void mouse(QWidget *target, QEvent::Type type, QPoint point)
    {
        // Qt reports two things: the button that caused the event, which is none for a move, and
        // the buttons held after it, which are none for a release. A move made here therefore
        // always claims that the left button is down.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(
            type, QPointF(point), target->mapToGlobal(QPointF(point)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Lines long and many enough to scroll both ways in a 400 x 300 viewer.
    static QByteArray bigPage(int lines = 200)
    {
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "LINE " + QByteArray::number(i) + ' ' + QByteArray(150, 'x') + "\r\n";
        return bytes;
    }

    // Each test has its own fixture and so its own directory, which lets tests reuse the name
    // file.prt. It is removed with the fixture, after the viewers local to the test are gone.
    QTemporaryDir m_dir;
};

TEST_F(PrtViewer, StartsEmptyAndShowsALoadedFile)
{
    // This viewer is never shown: labels, cursor and page width have to be right after the load
    // without a paint on screen.
    TPrtViewerFRM viewer;
    EXPECT_EQ(text(viewer, u"StCPage"_s), u"0"_s);
    EXPECT_EQ(text(viewer, u"StNPages"_s), u"0"_s);
    EXPECT_EQ(viewer.PntBox()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(viewer.windowTitle(), u"Παρουσίαση αρχείων εκτύπωσης"_s);
    EXPECT_TRUE(viewer.findChild<QRadioButton *>(u"Rd437"_s)->isChecked());

    // The form feed in front of C starts the second page, so the four lines make two pages.
    const QString path = writeFile(u"two.prt"_s, "A\r\nB\r\n\fC\r\nD");
    viewer.LoadPrintFile(path);
    EXPECT_EQ(text(viewer, u"StFileName"_s), path);
    EXPECT_EQ(text(viewer, u"StCPage"_s), u"1"_s);
    EXPECT_EQ(text(viewer, u"StNPages"_s), u"2"_s);
    EXPECT_FALSE(viewer.FitPage());
    EXPECT_EQ(viewer.PntBox()->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_GT(viewer.PageWidth(), 0);

    // The constructor with a path loads at once.
    TPrtViewerFRM direct(path);
    EXPECT_EQ(text(direct, u"StNPages"_s), u"2"_s);
}

TEST_F(PrtViewer, CaptionsAreTheProgramsOwn)
{
    // The ampersand in a button caption marks the letter used with Alt and is part of the text
    // that QPushButton returns.
    TPrtViewerFRM viewer;
    const std::vector<std::pair<QString, QString>> labels = { { u"RLabel3"_s, u"Ονομασία αρχείου"_s },
        { u"RLabel1"_s, u"Σελίδα"_s }, { u"RLabel2"_s, u"από"_s } };
    for (const auto &[name, caption] : labels)
        EXPECT_EQ(text(viewer, name), caption) << name.toStdString();
    const std::vector<std::pair<QString, QString>> buttons = { { u"RColorButton2"_s, u"&Αρχή"_s },
        { u"RColorButton3"_s, u"&Προηγούμενη"_s }, { u"RColorButton4"_s, u"&Επόμενη"_s },
        { u"RColorButton5"_s, u"&Τέλος"_s }, { u"RColorButton1"_s, u"&Κλείσιμο"_s } };
    for (const auto &[name, caption] : buttons)
        EXPECT_EQ(viewer.findChild<QPushButton *>(name)->text(), caption) << name.toStdString();
}

TEST_F(PrtViewer, AFailedLoadKeepsWhatIsShown)
{
    auto viewer = shownViewer("A\r\n\fB\r\n\fC");
    const QString shown = viewer->FileName();
    // Moving to page 2 first makes a reset visible: a failed load that went back to the first page
    // would show 1.
    viewer->NextPage();
    EXPECT_THROW(viewer->LoadPrintFile(m_dir.filePath(u"missing.prt"_s)), EZyrError);
    EXPECT_EQ(viewer->FileName(), shown);
    EXPECT_EQ(text(*viewer, u"StFileName"_s), shown);
    EXPECT_EQ(text(*viewer, u"StCPage"_s), u"2"_s);
    EXPECT_EQ(viewer->PrintFile().LineCount(), 3);
}

TEST_F(PrtViewer, PageButtonsAndPageKeysMoveThePage)
{
    auto viewer = shownViewer("1\r\n\f2\r\n\f3\r\n\f4\r\nend");
    // A push button has no use for the paging keys, so they pass from it to the window.
    QWidget *button = viewer->findChild<QPushButton *>(u"RColorButton2"_s);
    struct TStep {
        const char *what;
        std::function<void()> act;
        QString page;
    };
    // Each step starts on the page the one before left, so the order matters: 1, 2, 4, 3, 1 by the
    // buttons, then 2, 3, 2, 4, 1 by the keys. Ctrl and Shift make no difference to the paging
    // keys, and the space bar leaves the page alone.
    const std::vector<TStep> steps = {
        { "next button", [&] { viewer->findChild<QPushButton *>(u"RColorButton4"_s)->click(); }, u"2"_s },
        { "last button", [&] { viewer->findChild<QPushButton *>(u"RColorButton5"_s)->click(); }, u"4"_s },
        { "prior button", [&] { viewer->findChild<QPushButton *>(u"RColorButton3"_s)->click(); }, u"3"_s },
        { "first button", [&] { viewer->findChild<QPushButton *>(u"RColorButton2"_s)->click(); }, u"1"_s },
        // Keys that reach the window from a control that does not want them.
        { "page down", [&] { key(button, Qt::Key_PageDown); }, u"2"_s },
        { "ctrl page down", [&] { key(button, Qt::Key_PageDown, Qt::ControlModifier); }, u"3"_s },
        { "page up", [&] { key(viewer.get(), Qt::Key_PageUp); }, u"2"_s },
        { "end", [&] { key(button, Qt::Key_End); }, u"4"_s },
        { "home", [&] { key(button, Qt::Key_Home, Qt::ShiftModifier); }, u"1"_s },
        { "other keys", [&] { key(viewer.get(), Qt::Key_Space); }, u"1"_s },
    };
    for (const TStep &step : steps) {
        step.act();
        EXPECT_EQ(text(*viewer, u"StCPage"_s), step.page) << step.what;
    }
}

TEST_F(PrtViewer, AWiderPageLeavesTheHorizontalBarForLaterPages)
{
    // Just the middle page is wider than the box, so the bar can't be needed until that page has
    // been measured.
    auto viewer = shownViewer("short\r\n\f" + QByteArray(200, 'W') + "\r\n\fshort again");
    EXPECT_FALSE(viewer->HorzScrollBar()->isVisible());
    EXPECT_FALSE(viewer->VertScrollBar()->isVisible());
    viewer->NextPage();
    QApplication::processEvents();
    EXPECT_TRUE(viewer->HorzScrollBar()->isVisible());
    const int width = viewer->PageWidth();
    viewer->NextPage();
    // Ends on the first page, which had no bar before. The width found on page 2 still counts, so
    // the bar stays.
    viewer->FirstPage();
    QApplication::processEvents();
    EXPECT_EQ(viewer->PageWidth(), width);
    EXPECT_TRUE(viewer->HorzScrollBar()->isVisible());
    // The range runs one pixel past the difference: a page 1000 wide in a box 380 wide would give
    // 621.
    EXPECT_EQ(viewer->HorzScrollBar()->maximum(), width - viewer->PntBox()->width() + 1);
    // A new load starts the extents again.
    viewer->LoadPrintFile(writeFile(u"small.prt"_s, "short"));
    QApplication::processEvents();
    EXPECT_FALSE(viewer->HorzScrollBar()->isVisible());
    EXPECT_LT(viewer->PageWidth(), width);
}

TEST_F(PrtViewer, ScrollRequestsMoveByLinesAndPages)
{
    auto viewer = shownViewer(bigPage());
    QScrollBar *v = viewer->VertScrollBar();
    QScrollBar *h = viewer->HorzScrollBar();
    ASSERT_TRUE(v->isVisible());
    ASSERT_TRUE(h->isVisible());
    const int line = viewer->LineHeight();
    const int chr = viewer->CharWidth();
    struct TCase {
        const char *what;
        QScrollBar *bar;
        int from;
        QAbstractSlider::SliderAction action;
        int expected;
    };
    const std::vector<TCase> cases = {
        { "page down", v, 0, QAbstractSlider::SliderPageStepAdd, 15 * line },
        { "page down near the end", v, v->maximum() - 3, QAbstractSlider::SliderPageStepAdd, v->maximum() },
        { "page up", v, 20 * line, QAbstractSlider::SliderPageStepSub, 5 * line },
        { "page up near the top", v, 3, QAbstractSlider::SliderPageStepSub, 0 },
        { "line down", v, 7, QAbstractSlider::SliderSingleStepAdd, 7 + line },
        { "line up", v, 7 + line, QAbstractSlider::SliderSingleStepSub, 7 },
        { "bottom is ignored", v, 11, QAbstractSlider::SliderToMaximum, 11 },
        { "top is ignored", v, 11, QAbstractSlider::SliderToMinimum, 11 },
        { "column right", h, 0, QAbstractSlider::SliderSingleStepAdd, chr },
        { "page right", h, 0, QAbstractSlider::SliderPageStepAdd, std::min(15 * chr, h->maximum()) },
    };
    for (const TCase &c : cases) {
        // Sets the start for each case, so the cases don't depend on each other or on their order.
        c.bar->setValue(c.from);
        c.bar->triggerAction(c.action);
        EXPECT_EQ(c.bar->value(), c.expected) << c.what;
    }
}

TEST_F(PrtViewer, TheWheelScrollsByLines)
{
    auto viewer = shownViewer(bigPage());
    QScrollBar *v = viewer->VertScrollBar();
    QScrollBar *h = viewer->HorzScrollBar();
    QWidget *box = viewer->PntBox();
    // Taken from the application's setting, because the number of lines for one notch can differ
    // between systems.
    const int lines = QApplication::wheelScrollLines();
    // The pixel delta is left empty, so the angle alone decides the distance. Qt counts 120 for
    // one notch of a common wheel, and a negative y turns it down.
    const auto wheel = [box](QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(10, 10);
        QWheelEvent event(
            at, box->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
    };
    wheel(QPoint(0, -120)); // one notch down
    EXPECT_EQ(v->value(), lines * viewer->LineHeight());
    wheel(QPoint(0, -60));
    EXPECT_EQ(v->value(), lines * viewer->LineHeight()) << "half a notch waits";
    // The second half completes the notch: 60 and 60 make 120, so the kept remainder must not be
    // lost between events.
    wheel(QPoint(0, -60));
    EXPECT_EQ(v->value(), 2 * lines * viewer->LineHeight());
    // Two notches up in one event undo the two scrolled down so far.
    wheel(QPoint(0, 240));
    EXPECT_EQ(v->value(), 0);
    // The angle is still vertical; the modifier alone sends it to the other bar. The horizontal
    // range may be shorter than the step, hence the minimum.
    wheel(QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(h->value(), std::min(lines * viewer->CharWidth(), h->maximum())) << "Shift goes sideways";
    EXPECT_EQ(v->value(), 0);
}

TEST_F(PrtViewer, ArrowKeysScrollBeforeAnyControlTakesThem)
{
    auto viewer = shownViewer(bigPage());
    auto *rd437 = viewer->findChild<QRadioButton *>(u"Rd437"_s);
    // A focused radio button would use the arrows to move the choice within its group, so it is
    // the control most likely to take them away from scrolling.
    rd437->setFocus();
    key(rd437, Qt::Key_Down);
    key(rd437, Qt::Key_Down);
    key(rd437, Qt::Key_Right);
    EXPECT_EQ(viewer->VertScrollBar()->value(), 2 * viewer->LineHeight());
    EXPECT_EQ(viewer->HorzScrollBar()->value(), viewer->CharWidth());
    EXPECT_TRUE(rd437->isChecked()); // the radio group never saw the arrows
    key(viewer.get(), Qt::Key_Up);
    key(viewer.get(), Qt::Key_Left);
    // The second Left finds the bar at 0 already and must leave it there.
    key(viewer.get(), Qt::Key_Left);
    EXPECT_EQ(viewer->VertScrollBar()->value(), viewer->LineHeight());
    EXPECT_EQ(viewer->HorzScrollBar()->value(), 0);

    viewer->ToggleWholePage();
    // In the whole page view the arrow does not scroll, yet it must still not reach the radio
    // group.
    key(rd437, Qt::Key_Down);
    EXPECT_EQ(viewer->VertScrollBar()->value(), viewer->LineHeight());
    EXPECT_TRUE(rd437->isChecked());
}

TEST_F(PrtViewer, DraggingMovesThePageWithTheHand)
{
    auto viewer = shownViewer(bigPage());
    QWidget *box = viewer->PntBox();
    mouse(box, QEvent::MouseButtonPress, { 200, 150 });
    EXPECT_TRUE(viewer->Dragging());
    // The page follows the hand, so the bars move the opposite way: 200 to 160 scrolls right by
    // 40, and 150 to 120 scrolls down by 30.
    mouse(box, QEvent::MouseMove, { 160, 120 });
    EXPECT_EQ(viewer->HorzScrollBar()->value(), 40);
    EXPECT_EQ(viewer->VertScrollBar()->value(), 30);
    // Dragging right beyond the left edge stops at 0; the last point still moves.
    mouse(box, QEvent::MouseMove, { 260, 120 });
    EXPECT_EQ(viewer->HorzScrollBar()->value(), 0);
    // Measured from 260, not from where the bar reached its end: 260 to 250 gives 10. Vertically
    // 120 to 110 adds 10 to the 30 from before.
    mouse(box, QEvent::MouseMove, { 250, 110 });
    EXPECT_EQ(viewer->HorzScrollBar()->value(), 10);
    EXPECT_EQ(viewer->VertScrollBar()->value(), 40);
    mouse(box, QEvent::MouseButtonRelease, { 250, 110 });
    EXPECT_FALSE(viewer->Dragging());
    // This move still reports the left button as held, so it is the end of the drag, not the
    // button state, that keeps the page in place.
    mouse(box, QEvent::MouseMove, { 0, 0 });
    EXPECT_EQ(viewer->HorzScrollBar()->value(), 10);

    viewer->ToggleWholePage();
    // With the whole page in view there is nothing to drag, so a press starts no drag.
    mouse(box, QEvent::MouseButtonPress, { 100, 100 });
    EXPECT_FALSE(viewer->Dragging());
}

TEST_F(PrtViewer, ScrollingRepaintsOnlyTheUncoveredStrip)
{
    auto viewer = shownViewer(bigPage());
    QWidget *box = viewer->PntBox();
    // Collects the regions of the paint events and returns false, so the box still receives each
    // event and paints itself.
    struct TPaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } log;
    box->installEventFilter(&log);
    // Lets paints that are still waiting happen first; the region is then cleared, so what it
    // holds afterwards comes from the scroll alone.
    QApplication::processEvents();
    log.painted = QRegion();
    key(viewer.get(), Qt::Key_Down);
    QApplication::processEvents();
    // One line down moves the old pixels up and leaves a strip one line high at the bottom. One
    // column to the right leaves a strip one character wide at the right edge.
    EXPECT_EQ(log.painted.boundingRect(),
        QRect(0, box->height() - viewer->LineHeight(), box->width(), viewer->LineHeight()));
    log.painted = QRegion();
    key(viewer.get(), Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(log.painted.boundingRect(),
        QRect(box->width() - viewer->CharWidth(), 0, viewer->CharWidth(), box->height()));

    // A strip drawn on its own matches the same strip of a whole repaint at
    // that scroll position: runs outside the strip are skipped, not lost.
    viewer->HorzScrollBar()->setValue(37);
    viewer->VertScrollBar()->setValue(101);
    // QImage compares formats as well as pixels, so the grab is converted to the format the strips
    // are drawn in.
    const QImage whole = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::vector<QRect> strips = { { 0, box->height() - 13, box->width(), 13 },
        { box->width() - 7, 0, 7, box->height() }, { 50, 40, 90, 5 } };
    for (const QRect &strip : strips) {
        QImage part(box->size(), QImage::Format_RGB32);
        // Red stands out against the page: a pixel of the strip that is not painted stays red and
        // fails the comparison.
        part.fill(Qt::red);
        // The offset equals the corner of the strip, so the strip lands at the same coordinates as
        // in the whole image.
        box->render(&part, strip.topLeft(), QRegion(strip));
        EXPECT_EQ(part.copy(strip), whole.copy(strip)) << strip.x() << "," << strip.y();
    }
}

TEST_F(PrtViewer, WholePageViewScalesThePageIntoThePanel)
{
    auto viewer = shownViewer(bigPage(), { 500, 500 });
    QScrollBar *v = viewer->VertScrollBar();
    // A position other than 0, to show further down that the whole page view does not lose it.
    v->setValue(50);
    viewer->ToggleWholePage();
    QApplication::processEvents();
    EXPECT_TRUE(viewer->FitPage());
    EXPECT_FALSE(v->isVisible());
    EXPECT_FALSE(viewer->HorzScrollBar()->isVisible());
    EXPECT_EQ(viewer->PntBox()->cursor().shape(), Qt::ArrowCursor);
    const QSize panel = viewer->PnlPanel()->size();
    // Worked out from the extents after the page has been drawn, since drawing is what measures
    // it.
    const QRect expected = WholePageRect(panel, { viewer->PageWidth(), viewer->PageHeight() });
    EXPECT_EQ(viewer->PrtPanel()->geometry(), expected);
    // The panel keeps one pixel free on each side, hence the 2.
    EXPECT_LE(expected.height(), panel.height() - 2);
    EXPECT_EQ(viewer->PntBox()->size(), expected.size());
    // The scaled page has ink.
    const QImage shot = viewer->PntBox()->grab().toImage();
    bool ink = false;
    for (int y = 0; y < shot.height() && !ink; ++y)
        for (int x = 0; x < shot.width() && !ink; ++x)
            ink = qGray(shot.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);

    viewer->ToggleWholePage();
    QApplication::processEvents();
    EXPECT_FALSE(viewer->FitPage());
    EXPECT_TRUE(v->isVisible());
    // The bars were hidden in between, but the reader comes back to the same place.
    EXPECT_EQ(v->value(), 50);
    EXPECT_EQ(viewer->PrtPanel()->geometry(), QRect(1, 1, panel.width() - 2, panel.height() - 2));
    EXPECT_EQ(viewer->PntBox()->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(PrtViewer, WholePageFollowsALargerNextPage)
{
    // A short first page, then one many times wider and taller.
    QByteArray bytes = "A\r\n\f";
    for (int i = 0; i < 120; ++i)
        bytes += QByteArray(160, 'M') + "\r\n";
    auto viewer = shownViewer(bytes, { 500, 500 });
    viewer->ToggleWholePage();
    QApplication::processEvents();
    const QSize small(viewer->PageWidth(), viewer->PageHeight());
    EXPECT_EQ(viewer->PrtPanel()->size(), small); // smaller than the panel: its own size
    viewer->NextPage();
    QApplication::processEvents();
    const QSize large(viewer->PageWidth(), viewer->PageHeight());
    ASSERT_GT(large.width(), small.width());
    ASSERT_GT(large.height(), small.height());
    // The new page has raised the extents, so the rectangle must be worked out again while the
    // view stays on.
    EXPECT_EQ(viewer->PrtPanel()->geometry(), WholePageRect(viewer->PnlPanel()->size(), large));
    // Drawn whole: the last column of the scaled page has ink.
    const QImage shot = viewer->PntBox()->grab().toImage();
    bool ink = false;
    // Lines of 160 M reach the right edge, so the last quarter must have ink if the page is scaled
    // as a whole. Strokes scaled down this far blend with the white, so a lighter grey counts here
    // than in the test above.
    for (int x = shot.width() * 3 / 4; x < shot.width() && !ink; ++x)
        for (int y = 0; y < shot.height() && !ink; ++y)
            ink = qGray(shot.pixel(x, y)) < 200;
    EXPECT_TRUE(ink);
}

TEST_F(PrtViewer, WholePageWithoutLinesOrExtents)
{
    // No lines: the button does nothing.
    auto empty = shownViewer("");
    EXPECT_EQ(text(*empty, u"StCPage"_s), u"1"_s);
    EXPECT_EQ(text(*empty, u"StNPages"_s), u"1"_s);
    EXPECT_EQ(empty->PntBox()->cursor().shape(), Qt::ArrowCursor);
    empty->findChild<QPushButton *>(u"RColorButton7"_s)->click();
    EXPECT_FALSE(empty->FitPage());

    // Only empty lines: nothing is ever as wide as a pixel, so a white page
    // fills the panel.
    auto blank = shownViewer("\r\n\r\n");
    // Two empty lines are enough to enter the view, although the page width is 0 and there is no
    // rectangle to scale.
    blank->ToggleWholePage();
    QApplication::processEvents();
    EXPECT_TRUE(blank->FitPage());
    EXPECT_EQ(blank->PageWidth(), 0);
    const QSize panel = blank->PnlPanel()->size();
    EXPECT_EQ(blank->PrtPanel()->geometry(), QRect(1, 1, panel.width() - 2, panel.height() - 2));
    const QImage shot = blank->PntBox()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::white));
}

TEST_F(PrtViewer, CodePageChoiceRedrawsThePage)
{
    // Greek capitals in 737.
    auto viewer = shownViewer("\x80\x81\x82\x83\x84\x85\x86\r\n\xC9\xCD\xCD\xBB");
    // grab paints the box at once, so the images can be compared without processing events.
    const QImage in437 = viewer->PntBox()->grab().toImage();
    viewer->findChild<QRadioButton *>(u"Rd928"_s)->click();
    EXPECT_EQ(viewer->CodePage(), TPrintCodePage::cp928);
    const QImage in928 = viewer->PntBox()->grab().toImage();
    EXPECT_NE(in437, in928);
    viewer->SetCodePage(TPrintCodePage::cp437);
    // Going back must give the identical picture, so nothing of the other code page may remain.
    EXPECT_EQ(viewer->PntBox()->grab().toImage(), in437);
}

TEST_F(PrtViewer, ThemeColoursPaintBothBars)
{
    TPrtViewerFRM viewer;
    // The texts of both bars read at least 4.5:1 in every theme: the top
    // bar's in the window colour where it reaches that on the accent (only
    // the Green theme), else black or white.
    for (int theme = 1; theme <= ThemeCount; ++theme) {
        SCOPED_TRACE(theme);
        const TThemeColors c = themeColors(theme);
        viewer.SetThemeColors(c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);
        EXPECT_EQ(
            viewer.findChild<QWidget *>(u"RPanel1"_s)->palette().color(QPalette::Window), c.AccentColor);
        for (const QString &name : { u"RLabel3"_s, u"StFileName"_s, u"StCPage"_s, u"StNPages"_s }) {
            const QColor text = viewer.findChild<QLabel *>(name)->palette().color(QPalette::WindowText);
            EXPECT_GE(contrastRatio(text, c.AccentColor), MinimumTextContrast) << name.toStdString();
            // The window colour is demanded just where it is readable on the accent; elsewhere the
            // contrast check above is the whole rule.
            if (contrastRatio(c.WindowColor, c.AccentColor) >= MinimumTextContrast) {
                EXPECT_EQ(text, c.WindowColor) << name.toStdString();
            }
        }
        for (const QString &name : { u"RPanel2"_s, u"GrpRd"_s, u"Rd437"_s, u"Rd928"_s }) {
            const QPalette &palette = viewer.findChild<QWidget *>(name)->palette();
            // The group box and both radio buttons must carry the bar's colour too, or they would
            // stand out as patches on it.
            EXPECT_EQ(palette.color(QPalette::Window), c.ToolbarColor) << name.toStdString();
            EXPECT_GE(contrastRatio(palette.color(QPalette::WindowText), c.ToolbarColor), MinimumTextContrast)
                << name.toStdString();
            EXPECT_GE(contrastRatio(palette.color(QPalette::ButtonText), c.ToolbarColor), MinimumTextContrast)
                << name.toStdString();
        }
    }
    const QColor window(68, 147, 193), accent(0, 63, 125), toolbar(4, 102, 200), inactive(164, 96, 153);
    viewer.SetThemeColors(window, accent, toolbar, inactive);
    // Light blue on the dark accent was 3.1:1: white now.
    EXPECT_EQ(
        viewer.findChild<QLabel *>(u"RLabel3"_s)->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Reads one pixel near the top left corner and one near the bottom left, where the bars show
    // their plain background.
    const QImage shot = viewer.grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), accent);
    EXPECT_EQ(shot.pixelColor(2, shot.height() - 2), toolbar);

    // The sunken frames of the top bar's boxes stand out on every accent:
    // the shades they are drawn in are well apart from it.
    for (const QColor &a : { accent, QColor(0, 117, 117), QColor(165, 143, 78), QColor(145, 153, 185) }) {
        viewer.SetThemeColors(window, a, toolbar, inactive);
        for (const QString &name : { u"StFileName"_s, u"StCPage"_s, u"StNPages"_s }) {
            const QPalette &palette = viewer.findChild<QLabel *>(name)->palette();
            for (const QPalette::ColorRole role : { QPalette::Light, QPalette::Dark }) {
                const QColor shade = palette.color(role);
                // Lightness runs from 0 to 255. The first accent, 0, 63, 125, has about 62, so its
                // shades must be near 32 or below, or near 92 or above.
                EXPECT_GE(std::abs(shade.lightness() - a.lightness()), 30)
                    << name.toStdString() << " on " << a.name().toStdString() << ": "
                    << shade.name().toStdString();
            }
        }
    }
}

// The bottom bar gives every button and the stacked 437/928 choice the room
// its text needs, at the designed size and wider.
TEST_F(PrtViewer, BottomBarControlsGetTheRoomTheirTextsNeed)
{
    for (const QSize size : { QSize(688, 574), QSize(1200, 700) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // A null array, so no file is loaded: the layout must hold for an empty viewer as well.
        auto viewer = shownViewer(QByteArray(), size);
        const QWidget *bar = viewer->findChild<QWidget *>(u"RPanel2"_s);
        const QWidget *box = viewer->findChild<QWidget *>(u"GrpRd"_s);
        ASSERT_TRUE(bar && box);
        EXPECT_GE(bar->height(), 36);
        // A geometry is given in the coordinates of the parent, so it can be compared directly
        // with the parent's own rectangle.
        EXPECT_TRUE(bar->rect().contains(box->geometry()))
            << box->geometry().height() << " in " << bar->height();
        EXPECT_GE(box->height(), box->sizeHint().height());
        for (const char *name : { "Rd437", "Rd928" }) {
            const auto *radio = viewer->findChild<QRadioButton *>(QString::fromLatin1(name));
            ASSERT_TRUE(radio);
            EXPECT_TRUE(box->rect().contains(radio->geometry())) << name;
            EXPECT_GE(radio->width(), radio->sizeHint().width()) << name;
            // The two choices share the height of the bar, so the minimum hint is enough here,
            // while the width needs the full hint.
            EXPECT_GE(radio->height(), radio->minimumSizeHint().height()) << name;
        }
        for (const char *name : { "RColorButton2", "RColorButton3", "RColorButton4", "RColorButton5",
                 "RColorButton7", "RColorButton1" }) {
            const auto *button = viewer->findChild<QPushButton *>(QString::fromLatin1(name));
            ASSERT_TRUE(button);
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            // Measures the caption without the ampersand, which is not drawn as a character, and
            // asks for 8 pixels beyond the text.
            EXPECT_GE(
                button->width(), button->fontMetrics().horizontalAdvance(button->text().remove(u'&')) + 8)
                << name;
            EXPECT_TRUE(bar->rect().contains(button->geometry())) << name;
        }
    }
}

TEST_F(PrtViewer, CloseAsksTheOwnerOrFreesItself)
{
    auto owned = shownViewer("A");
    int asked = 0;
    QObject::connect(owned.get(), &TPrtViewerFRM::closeRequested, [&] { ++asked; });
    owned->findChild<QPushButton *>(u"RColorButton1"_s)->click();
    // deleteLater waits for the event loop. Sending the deferred deletes now would free a viewer
    // that had wrongly scheduled itself, although the unique_ptr still owns it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, 1);

    // release gives up ownership and nothing is connected to closeRequested, so the viewer has to
    // free itself. QPointer turns null when it does, which makes the check at the end possible
    // without touching freed memory.
    QPointer<TPrtViewerFRM> alone = shownViewer("A").release();
    alone->findChild<QPushButton *>(u"RColorButton1"_s)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alone.isNull());
}

} // namespace
