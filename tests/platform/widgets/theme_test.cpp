/*
 * Compares the theme colours, the switching between themes, the choice of a readable text colour
 * and the painting of a widget's background with fixed expectations. kThemes holds the expected
 * colours and also supplies the backgrounds for the later tests. The current theme is shared by
 * the whole process, so the test that changes it starts from theme 1 and returns to it.
 */
#include "platform/widgets/theme.h"

#include <gtest/gtest.h>

#include <vector>

#include <QWidget>

namespace {

struct ThemeCase {
    int theme;
    QColor window, accent, toolbar, inactive;
};

// The theme table's values are $00BBGGRR: red is the low byte.
const ThemeCase kThemes[] = {
    { 1, QColor(211, 254, 230), QColor(0, 117, 117), QColor(0, 176, 176), QColor(154, 154, 78) },
    { 2, QColor(240, 239, 189), QColor(165, 143, 78), QColor(211, 200, 163), QColor(220, 175, 135) },
    { 3, QColor(68, 147, 193), QColor(0, 63, 125), QColor(4, 102, 200), QColor(164, 96, 153) },
    { 4, QColor(232, 232, 232), QColor(145, 153, 185), QColor(171, 190, 254), QColor(199, 199, 199) },
};

TEST(Theme, PaletteRowsConvertRedFromTheLowByte)
{
    for (const ThemeCase &c : kThemes) {
        SCOPED_TRACE(c.theme);
        const TThemeColors colors = themeColors(c.theme);
        EXPECT_EQ(colors.WindowColor, c.window);
        EXPECT_EQ(colors.AccentColor, c.accent);
        EXPECT_EQ(colors.ToolbarColor, c.toolbar);
        EXPECT_EQ(colors.InactiveAccentColor, c.inactive);
    }
    // Read from the low end, 04 is red 4, 66 is green 102 and C8 is blue 200, the toolbar colour
    // of theme 3.
    EXPECT_EQ(colorFromWin(0x00C86604u), QColor(4, 102, 200));
    EXPECT_EQ(colorFromWin(0x000000FFu), QColor(Qt::red));
}

TEST(Theme, CurrentThemeAnnouncesChangesAndRefusesNumbersOutOfRange)
{
    // Set before the connection is made, so the starting theme is known and this change is not
    // recorded.
    SetCurrentTheme(1);
    QList<int> announced;
    // The connection ends with this object. It is declared after the list that the lambda writes
    // to, so it is destroyed first and no signal can reach a list that is gone.
    QObject receiver;
    QObject::connect(&TThemeNotifier::instance(), &TThemeNotifier::themeChanged, &receiver,
        [&announced](int theme) { announced.append(theme); });
    struct Step {
        int set;
        int current;
        int announced; // -1: nothing announced
    };
    // Each step starts from the theme the previous one left. 5 comes after theme 2, so falling
    // back to 1 is a change and is announced; 255 falls back to 1 when 1 is already current, so
    // nothing is.
    const Step steps[] = {
        { 3, 3, 3 },
        { 3, 3, -1 }, // same theme: no repaint
        { 4, 4, 4 },
        { 0, 1, 1 }, // out of range falls back to 1
        { 2, 2, 2 },
        { 5, 1, 1 },
        { 255, 1, -1 },
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.set);
        announced.clear();
        SetCurrentTheme(s.set);
        EXPECT_EQ(CurrentTheme(), s.current);
        // As vectors: Qt's own comparison of two empty lists hands memcmp a
        // null pointer, which the undefined-behaviour checker stops at.
        EXPECT_EQ(std::vector<int>(announced.begin(), announced.end()),
            s.announced < 0 ? std::vector<int>() : std::vector<int> { s.announced });
        EXPECT_EQ(currentThemeColors().AccentColor, themeColors(s.current).AccentColor);
    }
    // Out of range asks for the first theme's colours, never past the table.
    EXPECT_EQ(themeColors(0).WindowColor, kThemes[0].window);
    EXPECT_EQ(themeColors(7).ToolbarColor, kThemes[0].toolbar);
    SetCurrentTheme(1);
}

TEST(Theme, TextColourKeepsTheWantedOneWhereItReads)
{
    const QColor btnFace(240, 240, 240);
    struct Case {
        const char *name;
        QColor background;
        QColor expected;
    };
    // The wanted light grey survives on the blue (4, 102, 200) but gives way to black on the teal
    // (0, 176, 176), so dark and light backgrounds are told apart by more than one channel.
    const Case cases[] = {
        { "dark blue toolbar keeps light text", kThemes[2].toolbar, btnFace },
        { "teal toolbar takes black", kThemes[0].toolbar, QColor(Qt::black) },
        { "light wheat toolbar takes black", kThemes[1].toolbar, QColor(Qt::black) },
        { "ice toolbar takes black", kThemes[3].toolbar, QColor(Qt::black) },
        { "black background keeps light text", QColor(Qt::black), btnFace },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readableTextColor(c.background, btnFace), c.expected);
    }
    // Dark text wanted on dark ground turns white.
    EXPECT_EQ(readableTextColor(QColor(0, 63, 125), QColor(20, 20, 20)), QColor(Qt::white));
}

TEST(Theme, PaintBackgroundFillsTheWindowRole)
{
    QWidget w;
    paintBackground(&w, kThemes[2].accent);
    // Qt fills a child widget with its Window colour only when this flag is set, so changing the
    // palette alone would not be enough.
    EXPECT_TRUE(w.autoFillBackground());
    EXPECT_EQ(w.palette().color(QPalette::Window), kThemes[2].accent);
}

} // namespace
