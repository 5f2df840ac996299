/*
 * Builds the toolbar button of a cube document and its drop-down menu. The constructor passes the
 * title and path to the base class, which places the button on the toolbar, then picks an image
 * and attaches the menu. Each menu action calls back into the document through a guarded pointer,
 * so the button holds no claim on the document's lifetime.
 */
#include "app/cubetoolbutton.h"

#include "app/cubedocument.h"
#include "app/images.h"

#include <QMenu>
#include <QRandomGenerator>
#include <QToolBar>

TCubeToolButton::TCubeToolButton(QToolBar *toolBar, TCubeDocument *document)
    : TDocumentButton(toolBar, document->title(), document->FileName(), QIcon())
    , m_imageIndex(int(QRandomGenerator::global()->bounded(DocumentImageCount)))
{
    setIcon(toolbarImage(m_imageIndex));
    setMinimumWidth(66);
    setMenu(buildMenu(document));
    setPopupMode(QToolButton::InstantPopup);
}

TCubeToolButton::~TCubeToolButton() = default;

QMenu *TCubeToolButton::buildMenu(TCubeDocument *document)
{
    auto *menu = new QMenu(this);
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
        { tr("Εξαγωγή…"), TCubeDocument::vcExport },
        { QString(), -1 },
    };
    // The handlers capture this pointer by value; it turns null when the document is freed, and a
    // late trigger then does nothing.
    QPointer<TCubeDocument> target = document;
    for (const Item &item : items) {
        if (item.command < 0) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.caption);
        action->setData(item.command);
        // The command number is copied into the handler because items is gone once this method
        // returns.
        QObject::connect(action, &QAction::triggered, menu, [target, command = item.command] {
            if (target)
                target->runCommand(command);
        });
    }
    // A new cube is saved from here; closing it asks first.
    QAction *saveAs = menu->addAction(tr("Αποθήκευση ως…"));
    saveAs->setData(int(TCubeDocument::vcSaveAs));
    QObject::connect(saveAs, &QAction::triggered, menu, [target] {
        if (target)
            target->runCommand(TCubeDocument::vcSaveAs);
    });
    QAction *close = menu->addAction(tr("Κλείσιμο"));
    QObject::connect(close, &QAction::triggered, menu, [target] {
        // When confirmClose() returns false the document stays open and keeps its button.
        if (target && target->confirmClose())
            target->Close();
    });
    return menu;
}
