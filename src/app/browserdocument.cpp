/*
 * Ties one browser window to its toolbar button and deletes the window when the document closes or
 * is destroyed, whichever comes first. The window is held by a QPointer, which turns null with it,
 * so a second delete does nothing.
 */
#include "app/browserdocument.h"

#include "browser/ui/cxbrowserfrm.h"

#include <QMenu>
#include <QStyle>
#include <QToolBar>

TBrowserDocument::TBrowserDocument(std::unique_ptr<TCxBrowserFRM> window, QToolBar *toolBar, QObject *parent)
    : TDocument(parent)
    , m_window(window.release())
    , m_fileName(m_window->FileName())
{
    auto *button = new TDocumentButton(toolBar, title(), m_fileName,
        toolBar->style()->standardIcon(QStyle::SP_FileDialogDetailedView), m_window->buttonMenu());
    button->setAutoRaise(true);
    setDocumentButton(button);
    // Queued: "Κλείσιμο" comes from the button's own menu, which the window
    // owns.
    connect(m_window, &TCxBrowserFRM::closeRequested, this, &TDocument::Close, Qt::QueuedConnection);
}

TBrowserDocument::~TBrowserDocument()
{
    delete m_window.data();
}

QString TBrowserDocument::FileName() const
{
    // The copy taken at construction still answers once the window is gone.
    return m_fileName;
}

void TBrowserDocument::ApplyTheme(bool)
{
    if (m_window)
        m_window->ApplyTheme();
}

void TBrowserDocument::closeContents()
{
    delete m_window.data();
}
