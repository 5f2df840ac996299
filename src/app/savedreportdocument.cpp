/*
 * Owns a saved report's view and the toolbar button that closes it. Closing deletes the view,
 * while the file name is held separately and outlives it.
 */
#include "app/savedreportdocument.h"

#include "app/images.h"
#include "app/savedreportview.h"

// The view must not be null. m_fileName is read through m_view, so m_view has to stay declared
// before it.
TSavedReportDocument::TSavedReportDocument(
    std::unique_ptr<TSavedReportView> view, QToolBar *toolBar, QObject *parent)
    : TDocument(parent)
    , m_view(view.release())
    , m_fileName(m_view->FileName())
{
    auto *button = new TDocumentButton(
        toolBar, TSavedReportView::closeCaption(m_fileName), m_fileName, toolbarImage(CloseReportImage));
    button->setMinimumWidth(66);
    button->setAutoRaise(true);
    setDocumentButton(button);
    // The button leaves the toolbar at once and is freed once its own click
    // has returned.
    connect(button, &QToolButton::clicked, this, &TDocument::Close);
}

TSavedReportDocument::~TSavedReportDocument()
{
    // Null, and so harmless, when closeContents has already deleted the view.
    delete m_view.data();
}

QString TSavedReportDocument::FileName() const
{
    return m_fileName;
}

void TSavedReportDocument::closeContents()
{
    delete m_view.data();
}
