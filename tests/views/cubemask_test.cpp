/*
 * Checks the text filter used by the mask window, and the window itself. maskMatches tells whether
 * a text fits a wildcard mask, compareCodePoints orders two texts, and TCubeMaskTest joins a lower
 * bound, an upper bound and a mask into one answer. TCubeMask takes the same three from its edit
 * boxes, sets the check of each list item by them, and closes on Enter or Escape.
 */
#include "views/cubemask.h"
#include "views/cubemaskmatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace Qt::StringLiterals;

// Wildcards split the mask into pieces that must occur in order without overlapping, the first at
// the start and the last at the end unless a wildcard stands there. For a*b*c the text abcc
// passes, because the last piece is taken from the end, while abcx fails, because it does not end
// in c.
TEST(MaskMatching, WildcardsAnchorsAndPieces)
{
    struct Case {
        QString mask;
        QString text;
        bool matches;
    };
    const std::vector<Case> cases = {
        { u"ab*"_s, u"ab"_s, true }, { u"ab*"_s, u"abc"_s, true }, { u"ab*"_s, u"cab"_s, false },
        { u"*ab"_s, u"xab"_s, true },
        { u"*ab"_s, u"abxab"_s, true }, // the last piece is looked for at the end
        { u"*ab"_s, u"abx"_s, false }, { u"a*a"_s, u"aa"_s, true },
        { u"a*a"_s, u"a"_s, false }, // one a cannot be both pieces
        { u"a*a"_s, u"aba"_s, true }, { u"a*a"_s, u"ab"_s, false }, { u"*"_s, u""_s, true },
        { u"*"_s, u"anything"_s, true }, { u"%"_s, u""_s, true }, { u"%"_s, u"Αθήνα"_s, true },
        { u"**"_s, u""_s, true }, { u"* *"_s, u"x"_s, true }, // a blank piece is dropped
        { u"a b"_s, u"a b"_s, true }, { u"a b"_s, u"ab"_s, false }, { u"a b"_s, u"a  b"_s, false },
        { u"a b"_s, u"A b"_s, false }, { u" a"_s, u"a"_s, false }, // no wildcard: only the same text
        { u""_s, u"whatever"_s, true }, { u""_s, u""_s, true }, { u"%ab%"_s, u"xaby"_s, true },
        { u"%ab%"_s, u"ba"_s, false }, { u"%ab%"_s, u""_s, false }, // an empty text holds no piece
        { u"a*"_s, u""_s, false }, { u"a*b*c"_s, u"abc"_s, true }, { u"a*b*c"_s, u"aXbYc"_s, true },
        { u"a*b*c"_s, u"acb"_s, false }, { u"a*b*c"_s, u"abcc"_s, true }, { u"a*b*c"_s, u"abcx"_s, false },
        { u"a%b"_s, u"a-b"_s, true }, // both wildcards alike
        { u" a * b "_s, u"ab"_s, true }, // pieces trimmed, still anchored
        { u" a * b "_s, u"a-b"_s, true }, { u" a * b "_s, u" ab"_s, false },
        { u" a * b "_s, u"ab "_s, false }, { u"*Αθ*"_s, u"Αθήνα"_s, true },
        { u"*Αθ*"_s, u"αθήνα"_s, false }, // case-sensitive
        { u"\tΑ*"_s, u"Αθήνα"_s, true }, // control characters trimmed too
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskMatches(c.text, c.mask), c.matches)
            << "mask '" << c.mask.toStdString() << "' text '" << c.text.toStdString() << "'";
}

TEST(MaskMatching, CodePointOrderPutsAPrefixFirstAndLatinBeforeGreek)
{
    struct Case {
        QString a;
        QString b;
        int sign;
    };
    const std::vector<Case> cases = {
        { u"a"_s, u"b"_s, -1 },
        { u"ab"_s, u"a"_s, 1 },
        { u""_s, u""_s, 0 },
        { u""_s, u"a"_s, -1 },
        { u"Z"_s, u"a"_s, -1 }, // capitals before small letters
        { u"z"_s, u"Α"_s, -1 }, // Latin before Greek
        { u"ά"_s, u"α"_s, -1 }, // as in code page 1253: 0xDC before 0xE1
        { u"Ω"_s, u"α"_s, -1 },
        { u"ω"_s, u"ώ"_s, -1 },
        { u"Αθήνα"_s, u"Αθήνα"_s, 0 },
        // A character beyond the 16-bit range is greater than every one
        // inside it, though its first half is a lower 16-bit unit.
        { QString::fromUcs4(U"\U0001F600"), u"\uFFFD"_s, 1 },
    };
    for (const Case &c : cases) {
        const int r = compareCodePoints(c.a, c.b);
        // Only the sign of the result has a meaning, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.toStdString() << " vs " << c.b.toStdString();
        // Swapping the arguments must turn the sign round, and equal texts must give 0 both ways;
        // bounds are of no use without such an order.
        const int back = compareCodePoints(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

// A text is taken when it lies within the bounds, both included, and fits the mask; an empty bound
// or mask sets no condition. A trailing wildcard widens the upper bound: C* lets in C, Ca and Cωω
// but not D, while a plain C already stops before Ca.
TEST(MaskMatching, BoundsAndMaskTogether)
{
    struct Case {
        const char *name;
        QString from, to, mask;
        QStringList taken;
    };
    // The values stand in code point order, so a case without a mask takes an unbroken run of
    // them. The small b comes after D and before the Greek text, which is why From b takes exactly
    // the last two.
    const QStringList values
        = { u""_s, u"A"_s, u"B"_s, u"Ba"_s, u"C"_s, u"Ca"_s, u"Cωω"_s, u"D"_s, u"b"_s, u"Αθήνα"_s };
    const std::vector<Case> cases = {
        { "From B to C*: up to every text that begins with C", u"B"_s, u"C*"_s, {},
            { u"B"_s, u"Ba"_s, u"C"_s, u"Ca"_s, u"Cωω"_s } },
        { "a wildcard in From is dropped", u"B%"_s, u"C*"_s, {},
            { u"B"_s, u"Ba"_s, u"C"_s, u"Ca"_s, u"Cωω"_s } },
        { "To without a wildcard: a longer text is greater", u"B"_s, u"C"_s, {},
            { u"B"_s, u"Ba"_s, u"C"_s } },
        { "From alone", u"b"_s, {}, {}, { u"b"_s, u"Αθήνα"_s } },
        { "To alone", {}, u"A"_s, {}, { u""_s, u"A"_s } },
        { "bounds and a mask", u"B"_s, u"D*"_s, u"*a"_s, { u"Ba"_s, u"Ca"_s } },
        { "all empty: everything", {}, {}, {}, values },
        { "From of wildcards only: no lower bound", u"*"_s, u"B"_s, {}, { u""_s, u"A"_s, u"B"_s } },
        { "Greek bounds", u"Α"_s, u"Ω*"_s, {}, { u"Αθήνα"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // For B, D* and *a the bounds leave B, Ba, C, Ca, Cωω and D, and the mask then keeps Ba
        // and Ca.
        const TCubeMaskTest test(c.from, c.to, c.mask);
        QStringList taken;
        for (const QString &v : values)
            if (test.Matches(v))
                taken << v;
        EXPECT_EQ(taken, c.taken);
    }
}

TEST(MaskWindow, SetsEveryCheckFromTheBoxesWithoutKeepingOldChecks)
{
    TCubeMask mask;
    EXPECT_EQ(mask.windowTitle(), u"Φίλτρα"_s);
    EXPECT_EQ(mask.size(), TCubeMask::DesignClientSize);
    EXPECT_EQ(mask.minimumSize(), mask.maximumSize()) << "a fixed border";

    // Three boxes side by side, each 121 wide, under their labels.
    const std::vector<std::pair<QLineEdit *, QString>> boxes
        = { { mask.edFrom(), u"Από"_s }, { mask.edTo(), u"Έως"_s }, { mask.edMask(), u"Μάσκα"_s } };
    // Starts left of the window, so the first box needs only a position of 0 or more, and each
    // later box must begin beyond the right edge of the one before.
    int lastRight = -1;
    for (const auto &[box, caption] : boxes) {
        EXPECT_EQ(box->width(), 121);
        EXPECT_GT(box->x(), lastRight);
        EXPECT_EQ(box->y(), mask.edFrom()->y());
        lastRight = box->geometry().right();
        bool labelled = false;
        // One and the same label must carry the caption, be the buddy of the box and stand above
        // it.
        for (const QLabel *label : mask.findChildren<QLabel *>())
            labelled |= label->text() == caption && label->buddy() == box && label->y() < box->y();
        EXPECT_TRUE(labelled) << caption.toStdString();
    }
    EXPECT_LE(lastRight, mask.width());

    QListWidget list;
    const QStringList texts = { u"A"_s, u"B"_s, u"Bb"_s, u"C"_s, u"Cx"_s, u"D"_s };
    for (const QString &t : texts) {
        // The list given as parent appends the item and owns it.
        auto *item = new QListWidgetItem(t, &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A and D start checked but lie outside B to C*, so they must lose their checks while the
        // four between them gain theirs.
        item->setCheckState(t == u"A"_s || t == u"D"_s ? Qt::Checked : Qt::Unchecked);
    }
    mask.edFrom()->setText(u"B"_s);
    mask.edTo()->setText(u"C*"_s);
    mask.ApplyMask(&list);
    QStringList checked;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked)
            checked << list.item(i)->text();
    EXPECT_EQ(checked, QStringList({ u"B"_s, u"Bb"_s, u"C"_s, u"Cx"_s }));
}

TEST(MaskWindow, EnterTakesTheBoxesEscapeLeavesThem)
{
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result; // -1: still open
    };
    const std::vector<Case> cases = {
        { "Enter", Qt::Key_Return, Qt::NoModifier, QDialog::Accepted },
        { "keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, QDialog::Accepted },
        { "Escape", Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected },
        { "a letter", Qt::Key_X, Qt::NoModifier, -1 },
    };
    for (const Case &c : cases) {
        for (int box = 0; box < 3; ++box) {
            SCOPED_TRACE(testing::Message() << c.name << " in box " << box);
            // Enter and Escape close the window, so each key and box gets a new one.
            TCubeMask mask;
            // Accepted is 1 and Rejected is 0, so -1 cannot be mistaken for the result of a closed
            // dialog.
            int finished = -1;
            QObject::connect(&mask, &QDialog::finished, [&](int r) { finished = r; });
            // open() returns at once, so the key can be sent from here; exec() would wait in its
            // own event loop.
            mask.open();
            QLineEdit *edit = box == 0 ? mask.edFrom() : box == 1 ? mask.edTo() : mask.edMask();
            QTest::keyClick(edit, c.key, c.modifiers);
            EXPECT_EQ(finished, c.result);
            EXPECT_EQ(mask.isVisible(), c.result == -1);
            if (c.result == -1) {
                EXPECT_EQ(edit->text(), u"x"_s) << "other keys reach the box";
            }
        }
    }
}

TEST(MaskWindow, FocusStartsInFrom)
{
    TCubeMask mask;
    mask.open();
    // Qt reports a focus widget only for the active window, so the focus is asked for after the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mask));
    EXPECT_EQ(QApplication::focusWidget(), mask.edFrom());
    mask.reject();
}
