#include "app/mainform.h"

#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"
#include "platform/widgets/theme.h"

#include <QMenu>
#include <QToolBar>

// The main window's colour themes.

namespace {

// clBtnFace, the designed colour of the toolbar's captions.
const QColor BtnFace(240, 240, 240);

} // namespace

// ---- Themes -------------------------------------------------------------

void TMainFRM::ApplyTheme()
{
    const TThemeColors c = currentThemeColors();
    paintBackground(centralWidget(), c.WindowColor);
    paintBackground(m_clientArea, c.WindowColor);

    // The toolbar: its colour, and captions in the designed light grey where
    // that reads on it, otherwise in black.
    const QColor text = readableTextColor(c.ToolbarColor, BtnFace);
    paintBackground(m_toolBar, c.ToolbarColor);
    // A button under the pointer or with its menu open stands out in a shade
    // of the toolbar's own colour, its caption readable there too (the
    // style's own light box left light captions unreadable).
    const QColor hover = text.lightness() > 128 ? c.ToolbarColor.darker(130) : c.ToolbarColor.lighter(130);
    const QColor hoverText = readableTextColor(hover, text);
    // A button that drops a menu shows no arrow: the click opens the menu.
    m_toolBar->setStyleSheet(
        QStringLiteral("QToolBar { background: %1; border: none; spacing: 2px; }"
                       "QToolBar QToolButton { color: %2; border: 1px solid transparent; padding: 2px; }"
                       "QToolBar QToolButton:hover, QToolBar QToolButton:pressed, QToolBar QToolButton:open"
                       " { background: %3; color: %4; border: 1px solid %4; border-radius: 2px; }"
                       "QToolBar QToolButton::menu-indicator { image: none; width: 0px; }")
            .arg(c.ToolbarColor.name(), text.name(), hover.name(), hoverText.name()));
    paintBackground(m_pnlToolbar, c.ToolbarColor);

    paintBackground(m_topDockPanel, c.AccentColor);
    paintBackground(m_leftDockPanel, c.AccentColor);
    paintBackground(m_vSplitter, c.WindowColor);
    paintBackground(m_hSplitter, c.WindowColor);

    // The open document, whatever its kind, as the active one.
    if (m_document)
        m_document->ApplyTheme(true);
}

void TMainFRM::mnGreenClick(QAction *item)
{
    SetCurrentTheme(item->data().toInt());
    ApplyTheme();
}

void TMainFRM::ppColorPopup()
{
    const QList<QAction *> items = m_ppColor->actions();
    for (QAction *item : items)
        item->setChecked(false);
    const int index = CurrentTheme() - 1;
    if (index >= 0 && index < items.size())
        items[index]->setChecked(true);
}

int TMainFRM::ThemeCubeDocuments(int Index)
{
    // One document at a time: it is the active one when Index is its
    // button's place.
    if (!m_document)
        return 0;
    const TDocumentButton *button = m_document->DocumentButton();
    m_document->ApplyTheme(button && button->toolBarIndex() == Index);
    return 1;
}
