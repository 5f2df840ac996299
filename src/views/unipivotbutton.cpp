/*
 * Draws a pivot bar's dimension button with its small drop button, and turns mouse and key input
 * into calls on the bar. The on/off flags stay in the dimension: State() reads them afresh, and
 * updateState() carries the result into the drop button's glyph. A click goes through Click() to
 * the bar's ButtonClick, which writes the flags and calls updateState() back on its buttons; the
 * drop button goes through DropDown() to the bar's ShowFilter. A click can make the bar discard
 * its buttons, so handlers return right after it.
 */
#include "views/unipivotbutton.h"

#include "cube/cubefields.h"
#include "platform/widgets/theme.h"
#include "views/unipivot.h"
#include "views/unipivotglyphs.h"
#include "views/unipivotlayout.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextOption>

#include <algorithm>

using namespace unipivotlayout;

// ---- TDropPivotButton

TDropPivotButton::TDropPivotButton(TPivotButton *button)
    : QAbstractButton(button)
    , m_button(button)
    , m_glyph(PivotDisableGlyph)
{
    // Keyboard focus stays on the surrounding button, whose keyPressEvent offers Alt+Down instead.
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(DropButtonMinimum, DropButtonMinimum);
    setCursor(Qt::ArrowCursor);
    resize(DropButtonWidth, DropButtonHeight);
    connect(this, &QAbstractButton::clicked, this, [this] { m_button->DropDown(); });
}

void TDropPivotButton::SetGlyph(const QString &name)
{
    if (m_glyph == name)
        return;
    m_glyph = name;
    update();
}

QSize TDropPivotButton::sizeHint() const
{
    return { DropButtonWidth, DropButtonHeight };
}

QSize TDropPivotButton::minimumSizeHint() const
{
    return { DropButtonMinimum, DropButtonMinimum };
}

void TDropPivotButton::enterEvent(QEnterEvent *event)
{
    m_mouseInControl = true;
    // While the dimension is off the disabled glyph stays, pointer or not.
    if (m_button->State())
        SetGlyph(PivotEnterGlyph);
    update();
    QAbstractButton::enterEvent(event);
}

void TDropPivotButton::leaveEvent(QEvent *event)
{
    m_mouseInControl = false;
    if (m_button->State())
        SetGlyph(PivotArrowGlyph);
    update();
    QAbstractButton::leaveEvent(event);
}

void TDropPivotButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    const QPalette &pal = palette();
    const bool down = isDown();
    // A flat button shows an edge only under the pointer; away from it a
    // plain one-pixel frame marks it out on the button.
    if (m_mouseInControl || down) {
        // Pressing swaps the two edge colours, so the raised edge looks sunken.
        const QColor light = down ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
        const QColor dark = down ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
        painter.setPen(light);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(dark);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    } else {
        painter.setPen(pal.color(QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const QSize glyphSize(12, 12);
    const QPixmap glyph = glyphPixmap(m_glyph, glyphSize, devicePixelRatioF());
    const int offset = down ? 1 : 0;
    // At 18 by 26 the glyph sits at (3, 7), and at (4, 8) while pressed.
    const QPoint at(
        (r.width() - glyphSize.width()) / 2 + offset, (r.height() - glyphSize.height()) / 2 + offset);
    painter.drawPixmap(at, glyph);
}

// ---- TPivotButton

TPivotButton::TPivotButton(TUniPivot *bar)
    : QWidget(bar)
    , m_bar(bar)
    , m_drop(new TDropPivotButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    resize(NewButtonWidth, NewButtonHeight);
    // Qt holds back the resize event of a hidden widget until it is shown, so the drop button is
    // placed by hand here: 185 by 41 gives x 164, y 8, 18 by 26.
    m_drop->setGeometry(dropButtonRect(size()));
}

TPivotButton::~TPivotButton() = default;

bool TPivotButton::State() const
{
    // A button without a dimension counts as off.
    return m_dimension && m_dimension->Active() && m_dimension->OpenActive();
}

void TPivotButton::updateState()
{
    // The pointer may rest on the drop button while the state changes, with no enter or leave
    // event to follow, so the remembered hover flag picks the glyph.
    if (!State())
        m_drop->SetGlyph(PivotDisableGlyph);
    else
        m_drop->SetGlyph(m_drop->MouseInControl() ? PivotEnterGlyph : PivotArrowGlyph);
    update();
}

void TPivotButton::SetCaption(const QString &value)
{
    m_caption = value;
    update();
}

void TPivotButton::SetColor(const QColor &value)
{
    m_color = value;
    update();
}

void TPivotButton::SetupForDimension(TDimensionField *dimension)
{
    SetColor(m_bar->ButtonColor());
    m_dimension = dimension;
    updateState();
    const QString display = dimension ? dimension->CubeFieldDisplay() : QString();
    // Both values go in through one arg() call, so a percent sequence inside the display name is
    // not taken for a placeholder.
    setToolTip(QStringLiteral("%1 (Shift+Click %2)").arg(display, tr("Αλλαγή χωρίς υπολογισμό")));
    // The spacing depends on the width at this moment, so this runs before the bar lays the button
    // out. At 185 wide, 10 characters leave 167 - 60 = 107 pixels; half rounds to 54, less 6 is
    // 48, which gives 8 trailing spaces.
    SetCaption(spacedCaption(display, width(), m_drop->width()));
}

void TPivotButton::Click(Qt::KeyboardModifiers modifiers)
{
    m_bar->ButtonClick(this, modifiers);
}

void TPivotButton::DropDown()
{
    if (!State())
        return;
    m_bar->ShowFilter(this);
}

void TPivotButton::resizeEvent(QResizeEvent *event)
{
    // Anchored top, right and bottom, and centred again before painting.
    m_drop->setGeometry(dropButtonRect(size()));
    QWidget::resizeEvent(event);
}

void TPivotButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(event);
}

void TPivotButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool clicked
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before Click(), which may rebuild the bar; releasing another mouse button leaves a
    // left press pending.
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    if (clicked) {
        Click(event->modifiers());
        return; // the click may have rebuilt the bar
    }
    QWidget::mouseReleaseEvent(event);
}

void TPivotButton::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter arrives with the keypad modifier set, which would fail the modifier test
    // below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier) {
        DropDown();
        return;
    }
    // Space or Enter is the click of the keyboard, Shift with it the
    // Shift+Click.
    const bool press
        = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Auto-repeat is left out, or holding the key would flip the dimension again and again.
    if (press && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        Click(modifiers);
        return; // the click may have rebuilt the bar
    }
    QWidget::keyPressEvent(event);
}

void TPivotButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    const QColor face = m_color.isValid() ? m_color : palette().color(QPalette::Button);
    painter.fillRect(r, face);
    // Single-line border, no bevel.
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));

    // The caption is centred with its padding spaces, which keep the text
    // clear of the drop button. Where the font is wider than the spacing
    // allows for, the text would run under the drop button: then it is
    // centred left of it and cut short with an ellipsis.
    painter.setPen(readableTextColor(face, palette().color(QPalette::ButtonText)));
    painter.setFont(font());
    const QRect text = r.adjusted(1, 1, -1, -1);
    const QFontMetrics metrics(font());
    const QString trimmed = m_caption.trimmed();
    const int leading = int(m_caption.indexOf(trimmed));
    const int full = metrics.horizontalAdvance(m_caption);
    // Works out where the visible text lands when the padded caption is centred. With 6-pixel
    // characters, 10 letters and 8 trailing spaces take 108 of 183 pixels: the text runs from 38
    // to 98, well short of the limit at 162.
    const int start = text.left() + (text.width() - full) / 2;
    const int textLeft = start + metrics.horizontalAdvance(m_caption.left(leading));
    const int textRight = textLeft + metrics.horizontalAdvance(trimmed);
    const int room = m_drop->geometry().left() - 2;
    painter.setClipRect(text);
    if (textLeft >= text.left() && textRight <= room) {
        QTextOption option(Qt::AlignCenter);
        option.setWrapMode(QTextOption::NoWrap);
        // Without this flag the trailing padding would not count in the centring, and the text
        // would miss the position measured above.
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        painter.drawText(QRectF(text), m_caption, option);
    } else {
        // The padding is dropped here, and a button too narrow for text gets a zero width, not a
        // negative one.
        const QRect area(text.left() + 2, text.top(), std::max(0, room - text.left() - 2), text.height());
        painter.drawText(area, Qt::AlignCenter, metrics.elidedText(trimmed, Qt::ElideRight, area.width()));
    }
    painter.setClipping(false);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Ends two pixels short of the drop button: with its left edge at 164, the frame covers x
        // 3 to 161.
        focus.rect = QRect(r.left() + 3, r.top() + 3, m_drop->geometry().left() - 5, r.height() - 6);
        focus.backgroundColor = m_color;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
