#pragma once

#include "platform/docking/dockzone.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class TCubeGrid;
class TDimensionField;
class TMemTable;
class TPivotButton;
class TUniCube;
class TUniPivot;

// Where a control stands in its parent, as the pivot window sets it: the
// class library's alignment values, which the docking layer names already
// (one enumeration, so that a pivot window can include both).
using TAlign = TDockAlign;

// Watches the open state of the cube's result table for the bar: whenever
// the table opens or closes (as far as its change events tell), the bar
// makes its buttons anew.
class TDecisionDataLink : public QObject
{
    Q_OBJECT
public:
    explicit TDecisionDataLink(TUniPivot *bar);
    ~TDecisionDataLink() override;

    TUniCube *DataSource() const { return m_cube; }
    void SetDataSource(TUniCube *cube);
    // The result table, while the cube lives.
    TMemTable *DataSet() const { return m_table; }
    // The result table is open.
    bool Active() const { return m_active; }

private:
    void updateState();
    void detach();

    TUniPivot *m_bar;
    TUniCube *m_cube = nullptr;
    TMemTable *m_table = nullptr;
    bool m_active = false;
    QList<QMetaObject::Connection> m_links;
};

// The bar of dimension buttons over a cube. A click switches a dimension
// and rebuilds; Shift+Click only switches, so that several changes cost one
// build. After every build the buttons show their dimensions' states again.
class TUniPivot : public QWidget
{
    Q_OBJECT
public:
    explicit TUniPivot(QWidget *parent = nullptr);
    ~TUniPivot() override;

    TUniCube *DecisionCube() const;
    // Links the cube: the buttons follow its result table and its builds.
    void SetDecisionCube(TUniCube *value);

    // The grid beside the bar. The grid lays out its own columns from the
    // cube; the bar only remembers it (and forgets it when it goes). Kept
    // under its established name: the cube document still sets it, but no
    // code of the program reads it any more, only tests do.
    TCubeGrid *DecisionGrid() const;
    void SetDecisionGrid(TCubeGrid *value);

    const QColor &ButtonColor() const { return m_buttonColor; }
    // Recolours every button.
    void SetButtonColor(const QColor &value);

    // The bar's own colour, behind the buttons.
    const QColor &Color() const { return m_color; }
    void SetColor(const QColor &value);

    // Copied into new buttons; no other effect.
    bool UseTheme() const { return m_useTheme; }
    void SetUseTheme(bool value) { m_useTheme = value; }

    // Left or right: the buttons stand one under the other.
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign value);
    bool isVertical() const { return m_align == alLeft || m_align == alRight; }

    int ButtonCount() const { return int(m_buttons.size()); }
    TPivotButton *Button(int index) const { return m_buttons.value(index); }
    const QList<TPivotButton *> &Buttons() const { return m_buttons; }

    // Frees the buttons and, while the result table is open, makes one per
    // dimension that is Active and Show, then lays them out.
    void BuildButtons();
    // The layout right after the buttons were made.
    void LayoutButtons();

    // The click on a button: flips its dimension, copies every button's
    // state into its dimension's Active, opens a never-opened dimension,
    // builds unless Shift.
    void ButtonClick(TPivotButton *button, Qt::KeyboardModifiers modifiers);

    // The value filter window of a button (the button is on). A dimension
    // without values listed yet asks OnListValues first, when set; its
    // failure is shown and no window opens.
    void ShowFilter(TPivotButton *button);
    // Lists a dimension's values into its SavedValues where no build did (a
    // live cube asks its server); throws on failure.
    std::function<void(TDimensionField *dimension)> OnListValues;
    // The cube's BuildCube; a failure is shown in a message box.
    void BuildCube();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TDecisionDataLink;
    void clearButtons();
    void updateButtonStates();
    void followDimensionOrder();
    void report(const QString &message);
    // Reports an error after the current event, so that no message box runs
    // inside a build.
    void reportLater(const QString &message);

    TDecisionDataLink *m_link;
    QMetaObject::Connection m_builtLink;
    QPointer<TCubeGrid> m_grid;
    QList<TPivotButton *> m_buttons;
    QColor m_buttonColor;
    QColor m_color;
    bool m_useTheme = false;
    TAlign m_align = alNone;
};
