/*
 * Answers Qt's requests for dialog texts in Greek from a table of two levels: translate finds the
 * table of the context, then the Greek for the source text in it. The table is built once, on the
 * first request, and is only read afterwards. A text missing at either level gives a null string,
 * which tells Qt to go on to its other translators and at last to show the source text.
 */
#include "app/greekqttexts.h"

#include <QHash>

namespace {

using TextTable = QHash<QByteArray, QString>;

// Context, then source text; accelerators ("&") placed on letters of the
// Greek word.
const QHash<QByteArray, TextTable> &texts()
{
    // The keys must equal Qt's source texts byte for byte, with their "&" and spaces: "Open" under
    // QPlatformTheme and "&Open" under QFileDialog are separate entries. A key that differs in one
    // character is not found, and this translator then leaves that text alone without an error.
    static const QHash<QByteArray, TextTable> table = {
        { "QPlatformTheme",
            {
                { "OK", QStringLiteral("Εντάξει") },
                { "Save", QStringLiteral("Αποθήκευση") },
                { "Save All", QStringLiteral("Αποθήκευση όλων") },
                { "Open", QStringLiteral("Άνοιγμα") },
                { "&Yes", QStringLiteral("&Ναι") },
                { "Yes to &All", QStringLiteral("Ναι σε ό&λα") },
                { "&No", QStringLiteral("Ό&χι") },
                { "N&o to All", QStringLiteral("Όχι σε όλ&α") },
                { "Abort", QStringLiteral("Ματαίωση") },
                { "Retry", QStringLiteral("Επανάληψη") },
                { "Ignore", QStringLiteral("Παράβλεψη") },
                { "Close", QStringLiteral("Κλείσιμο") },
                { "Cancel", QStringLiteral("Άκυρο") },
                { "Discard", QStringLiteral("Απόρριψη") },
                { "Help", QStringLiteral("Βοήθεια") },
                { "Apply", QStringLiteral("Εφαρμογή") },
                { "Reset", QStringLiteral("Επαναφορά") },
                { "Restore Defaults", QStringLiteral("Επαναφορά προεπιλογών") },
            } },
        { "QFileDialog",
            {
                { "Look in:", QStringLiteral("Αναζήτηση σε:") },
                { "File &name:", QStringLiteral("Όν&ομα αρχείου:") },
                { "Files of type:", QStringLiteral("Αρχεία τύπου:") },
                { "&Open", QStringLiteral("Ά&νοιγμα") },
                { "&Save", QStringLiteral("&Αποθήκευση") },
                { "&Choose", QStringLiteral("&Επιλογή") },
                { "Back", QStringLiteral("Πίσω") },
                { "Forward", QStringLiteral("Εμπρός") },
                { "Parent Directory", QStringLiteral("Γονικός φάκελος") },
                { "Create New Folder", QStringLiteral("Νέος φάκελος") },
                { "List View", QStringLiteral("Λίστα") },
                { "Detail View", QStringLiteral("Λεπτομέρειες") },
                { "All Files (*)", QStringLiteral("Όλα τα αρχεία (*)") },
            } },
        { "QFontDialog",
            {
                { "Select Font", QStringLiteral("Επιλογή γραμματοσειράς") },
                { "&Font", QStringLiteral("&Γραμματοσειρά") },
                { "Font st&yle", QStringLiteral("Στ&υλ") },
                { "&Size", QStringLiteral("&Μέγεθος") },
                { "Effects", QStringLiteral("Εφέ") },
                { "Stri&keout", QStringLiteral("Δια&γράμμιση") },
                { "&Underline", QStringLiteral("&Υπογράμμιση") },
                { "Sample", QStringLiteral("Δείγμα") },
                { "Wr&iting System", QStringLiteral("Σύστημα γ&ραφής") },
            } },
        { "QPrintDialog",
            {
                { "Print", QStringLiteral("Εκτύπωση") },
                { "&Print", QStringLiteral("&Εκτύπωση") },
                { "Print to File ...", QStringLiteral("Εκτύπωση σε αρχείο…") },
            } },
    };
    return table;
}

} // namespace

// The disambiguation and the plural count are ignored, so a source text has one Greek form per
// context. For example, QFileDialog with "&Save" gives "&Αποθήκευση", while QFileDialog with
// "Save" finds nothing.
QString TGreekQtTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    const auto contextTexts = texts().constFind(QByteArray(context));
    if (contextTexts == texts().cend())
        return QString();
    // value gives a default QString for an unknown source text, so this miss looks to Qt like a
    // missing context.
    return contextTexts->value(QByteArray(sourceText));
}
