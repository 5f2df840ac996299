#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class TDimensionField;
class TPivotButton;
class TUniPivot;

// The small flat button at the right end of a pivot button: it opens the
// dimension's value filter, and its glyph tells whether the dimension is on.
class TDropPivotButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TDropPivotButton(TPivotButton *button);

    TPivotButton *PivotButton() const { return m_button; }
    // The resource name of the glyph shown now.
    const QString &Glyph() const { return m_glyph; }
    void SetGlyph(const QString &name);
    bool MouseInControl() const { return m_mouseInControl; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TPivotButton *m_button;
    QString m_glyph;
    bool m_mouseInControl = false;
};

// One dimension of the bar: a panel with a single-line border whose click
// switches the dimension on or off.
class TPivotButton : public QWidget
{
    Q_OBJECT
public:
    explicit TPivotButton(TUniPivot *bar);
    ~TPivotButton() override;

    TUniPivot *PivotBar() const { return m_bar; }
    TDimensionField *Dimension() const { return m_dimension; }
    TDropPivotButton *DropButton() const { return m_drop; }

    // On: the dimension takes part in the cross-tab (Active and opened).
    // The dimension owns the flags; the button only shows them.
    bool State() const;
    // Shows the dimension's state again: the drop glyph and the face.
    void updateState();

    // With the padding spaces of the caption spacing.
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &value);

    const QColor &Color() const { return m_color; }
    void SetColor(const QColor &value);

    bool UseTheme() const { return m_useTheme; }
    void SetUseTheme(bool value) { m_useTheme = value; }

    // Colour, dimension, state, caption with its spacing, and hint.
    void SetupForDimension(TDimensionField *dimension);

    // A click anywhere but on the drop button; Shift in modifiers only
    // changes the switches.
    void Click(Qt::KeyboardModifiers modifiers);
    // The drop button's click, or Alt+Down: the filter window when on.
    void DropDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TUniPivot *m_bar;
    TDimensionField *m_dimension = nullptr;
    TDropPivotButton *m_drop;
    QString m_caption;
    QColor m_color;
    bool m_useTheme = false;
    bool m_pressed = false;
};
