/*
 * Tests the print settings window in two ways: built directly, to check its captions and how
 * settings appear in it, and through EditPrintSettings, to check what is stored when it closes.
 * The second way runs modally, so a helper queues the user's actions on a timer before opening the
 * window and returns how often printing was asked for. Font dialogs are answered by
 * TScriptedDialogs, which has to exist before the font button is clicked.
 */
#include "app/printpropform.h"
#include "platform/widgets/dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The document's four settings, as EditPrintSettings reads and writes them.
struct Settings {
    // Empty means that no font is set; it gets a value only when a chosen font is accepted.
    std::optional<QFont> font;
    QString title = u"Παλιός"_s;
    int orientation = 0;
    bool fileName = false;
};

QFont chosenFont()
{
    QFont font(u"DejaVu Serif"_s);
    font.setPointSize(11);
    return font;
}

// Runs EditPrintSettings and, once the window is up, does what the user
// does in it.
int edit(Settings &s, const std::function<void(TPrintPropFRM &)> &user)
{
    // Counts the calls of the print callback, so that a second print would be noticed as well as a
    // missing one.
    int prints = 0;
    // The timer is queued before the modal call because that call does not return until the window
    // closes. It fires inside the window's own event loop, and the user function has to close the
    // window or the test would hang.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TPrintPropFRM *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        user(*window);
    });
    // The locals captured by reference stay valid, since both callbacks run before this function
    // returns.
    TPrintPropFRM::EditPrintSettings(s.font, s.title, s.orientation, s.fileName, [&] {
        // The settings are stored before the document prints.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ++prints;
    });
    return prints;
}

TEST(PrintPropFRM, DesignedWindowShowsTheDocumentsSettings)
{
    TPrintPropFRM window;
    EXPECT_EQ(window.windowTitle(), u"Ρυθμίσεις εκτύπωσης"_s);
    EXPECT_EQ(window.size(), TPrintPropFRM::DesignedClientSize);
    EXPECT_EQ(window.btnPrint()->text(), u"Εκτύπωση"_s);
    EXPECT_EQ(window.btnOK()->text(), u"Αποδοχή"_s);
    EXPECT_EQ(window.btnCancel()->text(), u"Ακύρωση"_s);
    EXPECT_EQ(window.chFile()->text(), u"Εκτύπωση αρχείου"_s);
    ASSERT_EQ(window.cbOrient()->count(), 2);
    EXPECT_EQ(window.cbOrient()->itemText(0), u"Κάθετα"_s);
    EXPECT_EQ(window.cbOrient()->itemText(1), u"Οριζόντια"_s);
    EXPECT_TRUE(window.edFont()->isReadOnly());
    // Nothing has been set yet, so this is the font text the window starts with.
    EXPECT_EQ(window.edFont()->text(), u"Arial  Μέγεθος: 6"_s);

    // Orientation 1 is the second entry of the list, the landscape one, as the index check below
    // confirms.
    window.setSettings(chosenFont(), u"Τίτλος"_s, 1, true);
    EXPECT_EQ(window.edTitle()->text(), u"Τίτλος"_s);
    EXPECT_EQ(window.cbOrient()->currentIndex(), 1);
    EXPECT_TRUE(window.chFile()->isChecked());
    EXPECT_EQ(window.edFont()->text(), u"DejaVu Serif  Μέγεθος: 11"_s);
}

TEST(PrintPropFRM, OkAndPrintStoreTheSettingsCancelKeepsThem)
{
    // Takes the place of the real font dialog, which would otherwise wait for a user.
    TScriptedDialogs dialogs;
    struct Case {
        const char *name;
        std::function<void(TPrintPropFRM &)> close;
        bool stored;
        bool printed;
    };
    // Each case differs only in how the window is closed. Enter counts as OK, storing without
    // printing, and Esc counts as Cancel; both keys are sent to the title field, where the user
    // would be typing.
    const std::vector<Case> cases = {
        { "Αποδοχή", [](TPrintPropFRM &w) { w.btnOK()->click(); }, true, false },
        { "Εκτύπωση", [](TPrintPropFRM &w) { w.btnPrint()->click(); }, true, true },
        { "Enter", [](TPrintPropFRM &w) { QTest::keyClick(w.edTitle(), Qt::Key_Return); }, true, false },
        { "Ακύρωση", [](TPrintPropFRM &w) { w.btnCancel()->click(); }, false, false },
        { "Esc", [](TPrintPropFRM &w) { QTest::keyClick(w.edTitle(), Qt::Key_Escape); }, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        dialogs.fonts = { chosenFont() };
        // All four settings are changed in every round, so a cancelled round shows that none of
        // them leaks out and a stored round that none is forgotten.
        const int prints = edit(s, [&](TPrintPropFRM &w) {
            EXPECT_EQ(w.edTitle()->text(), u"Παλιός"_s);
            w.edTitle()->setText(u"Νέος"_s);
            w.cbOrient()->setCurrentIndex(1);
            w.chFile()->setChecked(true);
            w.SpeedButton1()->click();
            EXPECT_EQ(w.edFont()->text(), u"DejaVu Serif  Μέγεθος: 11"_s);
            c.close(w);
        });
        EXPECT_EQ(prints, c.printed ? 1 : 0);
        EXPECT_EQ(s.title, c.stored ? u"Νέος"_s : u"Παλιός"_s);
        EXPECT_EQ(s.orientation, c.stored ? 1 : 0);
        EXPECT_EQ(s.fileName, c.stored);
        // Cancel discards the chosen font too.
        EXPECT_EQ(s.font.has_value(), c.stored);
        // The font is empty after a cancelled round, so it may be read only when it was stored.
        if (c.stored) {
            EXPECT_EQ(s.font->family(), u"DejaVu Serif"_s);
        }
    }
}

TEST(PrintPropFRM, ACancelledFontDialogKeepsTheDocumentsFont)
{
    TScriptedDialogs dialogs; // no font: the dialog is cancelled
    Settings s;
    s.font = chosenFont();
    edit(s, [&](TPrintPropFRM &w) {
        EXPECT_EQ(w.edFont()->text(), u"DejaVu Serif  Μέγεθος: 11"_s);
        w.SpeedButton1()->click();
        // An empty ChosenFont means that no new font was picked, and OK must then leave the
        // document's own font in place instead of clearing it.
        EXPECT_FALSE(w.ChosenFont().has_value());
        w.btnOK()->click();
    });
    // Shows that the button really opened the dialog; without this the test would also pass if the
    // click did nothing.
    EXPECT_EQ(dialogs.fontDialogs, 1);
    ASSERT_TRUE(s.font.has_value());
    EXPECT_EQ(s.font->pointSize(), 11);
}

} // namespace
