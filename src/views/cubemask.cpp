/*
 * Lays out a small modal window with three edit boxes and turns their texts into check marks on a
 * list. Enter and Escape reach previewKey() by two ways, the event filter on the boxes and the
 * window's own keyPressEvent(), and end the dialog. Accepting does not touch any list by itself:
 * ApplyMask() is a separate call that reads the boxes as they stand.
 */
#include "views/cubemask.h"

#include "views/cubemaskmatch.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

TCubeMask::TCubeMask(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Φίλτρα"));
    setModal(true);
    setFixedSize(DesignClientSize);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("panel_data"));
    m_panel->setGeometry(QRect(QPoint(0, 0), DesignClientSize));

    // Three boxes side by side, each under its label.
    constexpr int boxWidth = 121;
    // Boxes 121 wide at these positions leave 19 pixels between them, and the last one ends at 409
    // of the 418 in DesignClientSize.
    constexpr int lefts[3] = { 8, 148, 288 };
    auto makeBox = [this, lefts](int i, const QString &caption, const QString &name, QLabel **label) {
        *label = new QLabel(caption, m_panel);
        (*label)->setGeometry(lefts[i], 4, boxWidth, 16);
        auto *edit = new QLineEdit(m_panel);
        edit->setObjectName(name);
        edit->setGeometry(lefts[i], 22, boxWidth, 22);
        edit->installEventFilter(this);
        (*label)->setBuddy(edit);
        return edit;
    };
    m_from = makeBox(0, tr("Από"), QStringLiteral("edFrom"), &m_fromLabel);
    m_to = makeBox(1, tr("Έως"), QStringLiteral("edTo"), &m_toLabel);
    m_mask = makeBox(2, tr("Μάσκα"), QStringLiteral("edMask"), &m_maskLabel);
    m_fromLabel->setObjectName(QStringLiteral("RLabel1"));
    m_toLabel->setObjectName(QStringLiteral("RLabel2"));
    m_maskLabel->setObjectName(QStringLiteral("RLabel3"));
}

void TCubeMask::ApplyMask(QListWidget *List) const
{
    if (!List)
        return;
    // The boxes are read once for the whole list. With all three empty every item gets checked.
    const TCubeMaskTest test(m_from->text(), m_to->text(), m_mask->text());
    List->setUpdatesEnabled(false);
    for (int i = 0; i < List->count(); ++i) {
        QListWidgetItem *item = List->item(i);
        item->setCheckState(test.Matches(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    List->setUpdatesEnabled(true);
    List->viewport()->update();
}

bool TCubeMask::previewKey(QKeyEvent *event)
{
    // The Enter key of the number pad carries the keypad modifier, which must not count as a
    // modifier here. Enter with Shift or Ctrl is left to the normal handling.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

bool TCubeMask::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees Enter and Escape before the boxes do.
    if (event->type() == QEvent::KeyPress && previewKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TCubeMask::keyPressEvent(QKeyEvent *event)
{
    if (!previewKey(event))
        QDialog::keyPressEvent(event);
}

void TCubeMask::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Typing starts in the lower bound at each showing, whichever box had the focus before.
    m_from->setFocus();
}
