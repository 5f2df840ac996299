#include "app/mainform.h"

#include "app/application.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/images.h"
#include "app/pivotcubeform.h"
#include "app/savedreportview.h"
#include "browser/ui/cxbrowserfrm.h"
#include "platform/base/error.h"
#include "platform/base/inifile.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"
#include "printview/ui/prtviewerfrm.h"
#include "settings/fileassociation.h"
#include "settings/settingsfile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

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

    if (auto *browser = qobject_cast<TCxBrowserFRM *>(m_browserWindow.data()))
        browser->ApplyTheme();
    if (auto *viewer = qobject_cast<TPrtViewerFRM *>(m_printViewer.data()))
        viewer->SetThemeColors(c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);

    for (QAction *action : m_toolBar->actions())
        if (auto *button = qobject_cast<TCubeToolButton *>(m_toolBar->widgetForAction(action)))
            if (TCubeDocument *document = button->Document())
                document->ApplyViewTheme(true);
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
    int found = 0;
    const QList<QAction *> actions = m_toolBar->actions();
    for (int i = 0; i < actions.size(); ++i) {
        auto *button = qobject_cast<TCubeToolButton *>(m_toolBar->widgetForAction(actions[i]));
        if (button && button->Document()) {
            button->Document()->ApplyViewTheme(i == Index);
            ++found;
        }
    }
    return found;
}
