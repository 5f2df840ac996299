/*
 * Runs a modal, fixed-size window over four print settings that the caller owns. EditPrintSettings
 * copies them into the controls, runs the window, and copies them back only if it was accepted.
 * The print button also accepts, after raising a flag that tells EditPrintSettings to call the
 * print action. A font picked in the window waits in m_chosenFont until then, so cancelling loses
 * it and leaves the caller's font alone.
 */
#include "app/printpropform.h"

#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int EditLeft = 112;
constexpr int EditWidth = 244;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int BottomHeight = 37;

// The desktop's default font at a point size (the designed fonts are
// Windows faces that do not exist here).
QFont desktopFont(int points, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

} // namespace

void TPrintPropFRM::EditPrintSettings(std::optional<QFont> &PrintFont, QString &PrintTitle,
    int &PrintOrientation, bool &PrintFileName, const std::function<void()> &PrintAction, QWidget *parent)
{
    // Declared outside the block because the flag must outlive the window, which is destroyed at
    // the block's end.
    bool printRequested = false;
    {
        TPrintPropFRM window(parent);
        window.setSettings(PrintFont, PrintTitle, PrintOrientation, PrintFileName);
        if (window.exec() == QDialog::Accepted)
            window.storeSettings(PrintFont, PrintTitle, PrintOrientation, PrintFileName);
        // The flag is raised only by btnPrintClick, which also accepts, so a request to print
        // implies that the settings were stored just above.
        printRequested = window.PrintRequested();
    }
    // The window is gone before the document prints with the new settings.
    if (printRequested && PrintAction)
        PrintAction();
}

QString TPrintPropFRM::FontText(const std::optional<QFont> &font)
{
    const QString family = font ? font->family() : u"Arial"_s;
    // pointSize() is -1 for a font whose size was set in pixels; the size is then converted at 96
    // pixels to the inch. A 16 pixel font gives 16 * 72 / 96 = 12 points; 15 pixels give 11, as
    // the division drops the fraction.
    const int points = font ? (font->pointSize() > 0 ? font->pointSize() : font->pixelSize() * 72 / 96) : 6;
    return tr("%1  Μέγεθος: %2").arg(family).arg(points);
}

// The three buttons are children of m_pnlBottom, so the panel must be initialised before them;
// members are initialised in the order the class declares them, not in the order of this list.
TPrintPropFRM::TPrintPropFRM(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_edTitle(new QLineEdit(this))
    , m_edFont(new QLineEdit(this))
    , m_fontButton(new QToolButton(this))
    , m_cbOrient(new QComboBox(this))
    , m_chFile(new QCheckBox(tr("Εκτύπωση αρχείου"), this))
    , m_pnlBottom(new QWidget(this))
    , m_btnPrint(new QPushButton(tr("Εκτύπωση"), m_pnlBottom))
    , m_btnOK(new QPushButton(tr("Αποδοχή"), m_pnlBottom))
    , m_btnCancel(new QPushButton(tr("Ακύρωση"), m_pnlBottom))
{
    setWindowTitle(tr("Ρυθμίσεις εκτύπωσης"));
    setModal(true);
    // Set before the controls are measured: the check box below is placed by its sizeHint, which
    // depends on the font it inherits from the window.
    setFont(desktopFont(8));
    setFixedSize(DesignedClientSize);
    const int w = DesignedClientSize.width();
    const int h = DesignedClientSize.height();

    // Captions right-justified beside their controls.
    const struct {
        QString text;
        int top;
    } captions[] = { { tr("Τίτλος"), 14 }, { tr("Γραμματοσειρά"), 48 }, { tr("Προσανατολισμός"), 84 } };
    for (const auto &c : captions) {
        auto *label = new QLabel(c.text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(4, c.top, EditLeft - 10, 22);
    }
    m_edTitle->setGeometry(EditLeft, 14, EditWidth, 22);
    // The 25 pixels taken off the width leave room for the font button: the field ends at 112 +
    // 219 = 331 and the button starts at 112 + 244 - 23 = 333.
    m_edFont->setGeometry(EditLeft, 47, EditWidth - 25, 24);
    // The field only displays FontText's result. Being read-only and out of the focus chain, it
    // can change only through the font button or setSettings.
    m_edFont->setReadOnly(true);
    m_edFont->setFont(desktopFont(10, true));
    m_edFont->setFocusPolicy(Qt::NoFocus);
    m_fontButton->setGeometry(EditLeft + EditWidth - 23, 48, 23, 22);
    m_fontButton->setAutoRaise(true);
    m_fontButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_fontButton->setToolTip(tr("Γραμματοσειρά"));
    m_cbOrient->setGeometry(EditLeft, 84, EditWidth, 22);
    // The order matters: the index is stored as the orientation, 0 for the first entry and 1 for
    // the second.
    m_cbOrient->addItems({ tr("Κάθετα"), tr("Οριζόντια") });
    m_cbOrient->setCurrentIndex(0);
    // The text to the left of the box.
    m_chFile->setLayoutDirection(Qt::RightToLeft);
    // The width cancels out, so the right edge stays at 112 - 4 + 20 = 128 however long the
    // caption is. The box thus keeps its place at the left edge of the fields, and a longer
    // translation grows to the left.
    m_chFile->setGeometry(
        EditLeft - 4 - m_chFile->sizeHint().width() + 20, 116, m_chFile->sizeHint().width(), 22);

    m_pnlBottom->setGeometry(0, h - BottomHeight, w, BottomHeight);
    m_btnPrint->setGeometry(8, 6, ButtonWidth, ButtonHeight);
    // Counted from the right edge: accept starts at 369 - 150 - 16 = 203 and cancel at 369 - 75 -
    // 8 = 286, which leaves 8 pixels between them and 8 after the last.
    m_btnOK->setGeometry(w - 2 * ButtonWidth - 16, 6, ButtonWidth, ButtonHeight);
    m_btnCancel->setGeometry(w - ButtonWidth - 8, 6, ButtonWidth, ButtonHeight);
    // Enter and Esc are the window's (see keyPressEvent), not a default button's.
    for (QPushButton *b : { m_btnPrint, m_btnOK, m_btnCancel }) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // click one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(m_fontButton, &QToolButton::clicked, this, &TPrintPropFRM::SpeedButton1Click);
    connect(m_btnPrint, &QPushButton::clicked, this, &TPrintPropFRM::btnPrintClick);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_edFont->setText(FontText(std::nullopt));
    applyTheme();
}

TPrintPropFRM::~TPrintPropFRM() = default;

void TPrintPropFRM::applyTheme()
{
    const TThemeColors colors = currentThemeColors();
    paintBackground(this, colors.WindowColor);
    paintBackground(m_pnlBottom, colors.AccentColor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, readableTextColor(colors.WindowColor, Qt::black));
    setPalette(palette);
    QPalette check = m_chFile->palette();
    check.setColor(QPalette::WindowText, readableTextColor(colors.WindowColor, Qt::black));
    m_chFile->setPalette(check);
}

void TPrintPropFRM::setSettings(
    const std::optional<QFont> &font, const QString &title, int orientation, bool fileName)
{
    m_edTitle->setText(title);
    // An orientation other than 1 shows as the first entry, so a value such as 2 comes back as 0
    // when the window is accepted.
    m_cbOrient->setCurrentIndex(orientation == 1 ? 1 : 0);
    m_chFile->setChecked(fileName);
    // Only the text is set. m_chosenFont stays empty, which is how storeSettings tells a font
    // picked here from the one that came in.
    m_edFont->setText(FontText(font));
}

void TPrintPropFRM::storeSettings(
    std::optional<QFont> &font, QString &title, int &orientation, bool &fileName) const
{
    title = m_edTitle->text();
    // Without a pick the caller's font is untouched, so an absent font stays absent and does not
    // turn into the Arial that FontText shows for it.
    if (m_chosenFont)
        font = *m_chosenFont;
    orientation = m_cbOrient->currentIndex();
    fileName = m_chFile->isChecked();
}

void TPrintPropFRM::SpeedButton1Click()
{
    // The dialog opens with its own designed font, not the document's.
    QFont font = desktopFont(8);
    // A cancelled dialog returns here, and an earlier pick stays in force.
    if (!TDialogs::current().chooseFont(this, &font, tr("Γραμματοσειρά")))
        return;
    m_chosenFont = font;
    m_edFont->setText(FontText(m_chosenFont));
}

void TPrintPropFRM::btnPrintClick()
{
    // Set before the window closes, as EditPrintSettings reads it once exec() has returned.
    m_printRequested = true;
    accept();
}

void TPrintPropFRM::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        QDialog::keyPressEvent(event);
        break;
    }
}
