#include "views/unipivot.h"

#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"
#include "platform/widgets/dialogs.h"
#include "views/cubefilterform.h"
#include "views/cubegrid.h"
#include "views/unipivotbutton.h"
#include "views/unipivotlayout.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

// ---- TDecisionDataLink

TDecisionDataLink::TDecisionDataLink(TUniPivot *bar)
    : QObject(bar)
    , m_bar(bar)
{
}

TDecisionDataLink::~TDecisionDataLink()
{
    detach();
}

void TDecisionDataLink::detach()
{
    for (const QMetaObject::Connection &c : std::as_const(m_links))
        QObject::disconnect(c);
    m_links.clear();
}

void TDecisionDataLink::SetDataSource(TUniCube *cube)
{
    if (cube == m_cube)
        return;
    detach();
    m_cube = cube;
    m_table = cube ? cube->DataSet() : nullptr;
    if (m_cube) {
        // The result table goes before the cube's QObject part; either way
        // the link lets go without touching the dying cube.
        const auto forget = [this] {
            detach();
            m_cube = nullptr;
            m_table = nullptr;
            updateState();
        };
        m_links << connect(m_table, &TMemTable::activeChanged, this, [this] { updateState(); });
        m_links << connect(m_table, &QObject::destroyed, this, forget);
        m_links << connect(m_cube, &QObject::destroyed, this, forget);
    }
    updateState();
}

void TDecisionDataLink::updateState()
{
    const bool active = m_table && m_table->active();
    if (active == m_active)
        return;
    m_active = active;
    m_bar->BuildButtons();
}

// ---- TUniPivot

TUniPivot::TUniPivot(QWidget *parent)
    : QWidget(parent)
    , m_link(new TDecisionDataLink(this))
    , m_buttonColor(QGuiApplication::palette().color(QPalette::Button))
    , m_color(QGuiApplication::palette().color(QPalette::Button))
{
    setMinimumHeight(unipivotlayout::MinimumBarHeight);
    setAutoFillBackground(true);
    SetColor(m_color);
}

TUniPivot::~TUniPivot()
{
    // The buttons go with the bar; the link must not rebuild them on the way.
    m_link->SetDataSource(nullptr);
}

TUniCube *TUniPivot::DecisionCube() const
{
    return m_link->DataSource();
}

void TUniPivot::SetDecisionCube(TUniCube *value)
{
    if (value != m_link->DataSource()) {
        m_link->SetDataSource(value);
        QObject::disconnect(m_builtLink);
        m_builtLink = {};
        if (TUniCube *cube = m_link->DataSource())
            m_builtLink = connect(cube, &TUniCube::built, this, &TUniPivot::updateButtonStates);
    }
}

void TUniPivot::updateButtonStates()
{
    followDimensionOrder();
    for (TPivotButton *button : std::as_const(m_buttons))
        button->updateState();
}

void TUniPivot::followDimensionOrder()
{
    // The dimension order window and a grid column drag move dimensions;
    // the buttons stand in the dimensions' order, each in the place the
    // button at that position had (which keeps a resize's layout).
    const auto position = [](const TPivotButton *b) { return b->Dimension() ? b->Dimension()->Index() : -1; };
    QList<TPivotButton *> ordered = m_buttons;
    std::stable_sort(ordered.begin(), ordered.end(),
        [&position](const TPivotButton *a, const TPivotButton *b) { return position(a) < position(b); });
    if (ordered == m_buttons)
        return;
    std::vector<QRect> places;
    for (const TPivotButton *button : std::as_const(m_buttons))
        places.push_back(button->geometry());
    m_buttons = ordered;
    for (int i = 0; i < ButtonCount(); ++i)
        m_buttons[i]->setGeometry(places[size_t(i)]);
    // Tab walks the buttons as they stand.
    for (int i = 1; i < ButtonCount(); ++i)
        QWidget::setTabOrder(m_buttons[i - 1], m_buttons[i]);
}

TCubeGrid *TUniPivot::DecisionGrid() const
{
    return m_grid;
}

void TUniPivot::SetDecisionGrid(TCubeGrid *value)
{
    m_grid = value;
}

void TUniPivot::SetButtonColor(const QColor &value)
{
    m_buttonColor = value;
    for (TPivotButton *button : std::as_const(m_buttons))
        button->SetColor(value);
}

void TUniPivot::SetColor(const QColor &value)
{
    m_color = value;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, value);
    setPalette(pal);
}

void TUniPivot::SetAlign(TAlign value)
{
    if (value == m_align)
        return;
    m_align = value;
    LayoutButtons();
}

void TUniPivot::clearButtons()
{
    // A button may be in the middle of its own click (a failed build closes
    // the result table): it goes when that event is over.
    for (TPivotButton *button : std::as_const(m_buttons)) {
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
}

void TUniPivot::BuildButtons()
{
    clearButtons();
    TUniCube *cube = m_link->DataSource();
    TMemTable *table = m_link->DataSet();
    if (m_link->Active() && cube && table) {
        QStringList missing;
        const QStringList names = cube->PivotFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            const TMemField *field = table->findField(name);
            if (!field) {
                missing << name;
                continue;
            }
            TDimensionField *dimension = cube->FindDimension(field->fieldName());
            if (!dimension)
                continue;
            auto *button = new TPivotButton(this);
            button->SetUseTheme(m_useTheme);
            button->SetupForDimension(dimension);
            m_buttons << button;
            button->show();
        }
        // A shown dimension without a column cannot have a button; say so
        // once the build is over instead of failing in the middle of it.
        for (const QString &name : std::as_const(missing))
            reportLater(u"Field '%1' not found"_s.arg(name));
    }
    LayoutButtons();
}

void TUniPivot::LayoutButtons()
{
    const std::vector<QRect> rects = unipivotlayout::firstLayout(ButtonCount(), size(), isVertical());
    for (int i = 0; i < ButtonCount(); ++i) {
        const QRect &r = rects[size_t(i)];
        m_buttons[i]->setGeometry(r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height()));
    }
}

void TUniPivot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_buttons.isEmpty())
        return;
    std::vector<QRect> rects;
    rects.reserve(size_t(m_buttons.size()));
    for (const TPivotButton *button : std::as_const(m_buttons))
        rects.push_back(button->geometry());
    unipivotlayout::resizeLayout(rects, event->size(), isVertical());
    for (int i = 0; i < ButtonCount(); ++i) {
        const QRect &r = rects[size_t(i)];
        m_buttons[i]->setGeometry(r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height()));
    }
}

void TUniPivot::ButtonClick(TPivotButton *button, Qt::KeyboardModifiers modifiers)
{
    if (!button || !m_buttons.contains(button))
        return;
    // Every button's state goes into its dimension, the clicked one flipped.
    // The states are read before any is written.
    std::vector<std::pair<TDimensionField *, bool>> states;
    for (TPivotButton *b : std::as_const(m_buttons))
        if (b->Dimension())
            states.emplace_back(b->Dimension(), b == button ? !b->State() : b->State());
    for (const auto &[dimension, on] : states)
        dimension->SetActive(on);
    TUniCube *cube = DecisionCube();
    TDimensionField *dimension = button->Dimension();
    if (cube && dimension && !dimension->OpenActive()) {
        // Its values were never collected: the next build collects them all.
        cube->SetBuildMode(bmFull);
        dimension->SetOpenActive(true);
    }
    updateButtonStates();
    if (!modifiers.testFlag(Qt::ShiftModifier))
        BuildCube();
}

void TUniPivot::ShowFilter(TPivotButton *button)
{
    if (!button || !button->State())
        return;
    TDimensionField *dimension = button->Dimension();
    if (OnListValues && dimension && dimension->SavedValues().Count() == 0) {
        QPointer<TPivotButton> alive(button);
        if (!runShowingErrors(window(), [&] { OnListValues(dimension); }) || !alive)
            return;
    }
    TCubeFiltersFRM::ShowFilterWindow(button);
}

void TUniPivot::BuildCube()
{
    TUniCube *cube = DecisionCube();
    if (!cube)
        return;
    runShowingErrors(window(), [cube] { cube->BuildCube(); });
}

void TUniPivot::report(const QString &message)
{
    TDialogs::current().message(
        window(), QMessageBox::Critical, QCoreApplication::applicationName(), message);
}

void TUniPivot::reportLater(const QString &message)
{
    QTimer::singleShot(0, this, [this, message] { report(message); });
}
