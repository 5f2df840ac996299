/*
 * Fills a dockable window's client area with one bar of pivot buttons and colours it. The
 * constructor gives the buttons the application palette's colour, which holds until the first
 * ApplyTheme call replaces it.
 */
#include "app/pivotcubeform.h"

#include "platform/widgets/theme.h"
#include "views/unipivot.h"

#include <QApplication>
#include <QVBoxLayout>

TPivotCubeFRM::TPivotCubeFRM(QWidget *owner)
    : TDockableFRM(owner, DesignedSize)
    , m_uniPivot(new TUniPivot(clientArea()))
{
    m_uniPivot->setObjectName(QStringLiteral("UniPivot"));
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_uniPivot);
    // Filling the window: the buttons stand side by side.
    m_uniPivot->SetAlign(alClient);
    m_uniPivot->setMinimumHeight(28);
    m_uniPivot->SetUseTheme(false);
    m_uniPivot->SetButtonColor(QApplication::palette().color(QPalette::Button));
}

void TPivotCubeFRM::ApplyTheme(bool Active)
{
    const TThemeColors colors = currentThemeColors();
    m_uniPivot->SetButtonColor(colors.WindowColor);
    // Only the bar behind the buttons depends on Active; the buttons look the same in both states.
    m_uniPivot->SetColor(Active ? colors.AccentColor : colors.InactiveAccentColor);
}
