#include "app/cubetoolbutton.h"

#include "app/cubedocument.h"
#include "app/images.h"

#include <QFileInfo>
#include <QMenu>
#include <QRandomGenerator>
#include <QToolBar>

TCubeToolButton::TCubeToolButton(QToolBar *toolBar, TCubeDocument *document)
    : QToolButton(toolBar)
    , m_document(document)
    , m_toolBar(toolBar)
    , m_imageIndex(int(QRandomGenerator::global()->bounded(DocumentImageCount)))
{
    setIcon(toolbarImage(m_imageIndex));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setMinimumWidth(66);
    retitle();
    connect(document, &TCubeDocument::retitled, this, &TCubeToolButton::retitle);
    buildMenu();
    m_action = toolBar->addWidget(this);
    connect(document, &TCubeDocument::closed, this, &TCubeToolButton::leaveToolBar);
}

TCubeToolButton::~TCubeToolButton() = default;

void TCubeToolButton::retitle()
{
    if (!m_document)
        return;
    setToolTip(m_document->IsNew() ? m_document->Title() : m_document->FileName());
    setText(m_document->IsNew() ? m_document->Title() : QFileInfo(m_document->FileName()).completeBaseName());
}

void TCubeToolButton::buildMenu()
{
    m_menu = new QMenu(this);
    struct Item {
        QString caption;
        int command; // -1: separator
    };
    const Item items[] = {
        { tr("Διαμόρφωση διαστάσεων"), TCubeDocument::vcPivot },
        { tr("Διαμόρφωση αριθμιτικών"), TCubeDocument::vcGrid },
        { tr("Διαμόρφωση γραφικών"), TCubeDocument::vcChart },
        { QString(), -1 },
        { tr("Ρυθμίσεις εκτύπωσης"), TCubeDocument::vcPrintSettings },
        { tr("Εκτύπωση"), TCubeDocument::vcPrint },
        { QString(), -1 },
    };
    for (const Item &item : items) {
        if (item.command < 0) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.caption);
        action->setData(item.command);
        connect(action, &QAction::triggered, this, [this, command = item.command] {
            if (m_document)
                m_document->runCommand(command);
        });
    }
    // A new cube is saved from here; closing it asks first.
    QAction *saveAs = m_menu->addAction(tr("Αποθήκευση ως…"));
    saveAs->setData(int(TCubeDocument::vcSaveAs));
    connect(saveAs, &QAction::triggered, this, [this] {
        if (m_document)
            m_document->runCommand(TCubeDocument::vcSaveAs);
    });
    QAction *close = m_menu->addAction(tr("Κλείσιμο"));
    connect(close, &QAction::triggered, this, [this] {
        if (m_document && m_document->ConfirmClose())
            m_document->Close();
    });
    setMenu(m_menu);
}

int TCubeToolButton::toolBarIndex() const
{
    return m_toolBar ? int(m_toolBar->actions().indexOf(m_action)) : -1;
}

void TCubeToolButton::leaveToolBar()
{
    // The button may be handling its own menu's click: it leaves the
    // toolbar now and is freed on the next turn of the event loop.
    if (m_toolBar && m_action)
        m_toolBar->removeAction(m_action);
    if (m_action)
        m_action->deleteLater();
}
