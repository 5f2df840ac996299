/*
 * Ties a print viewer's lifetime to a document: the viewer's close request closes the document,
 * and closing or destroying the document deletes the viewer. The file name is kept separately, so
 * it can still be asked for once the viewer is gone.
 */
#include "app/printfiledocument.h"

#include "platform/widgets/theme.h"
#include "printview/ui/prtviewerfrm.h"

#include <memory>

TPrintFileDocument::TPrintFileDocument(TPrtViewerFRM *viewer, QObject *parent)
    : TDocument(parent)
    , m_viewer(viewer)
    , m_fileName(viewer->FileName())
{
    ApplyTheme(true);
    // Queued: the viewer's own button asks, so it must not be freed inside
    // its click.
    connect(m_viewer, &TPrtViewerFRM::closeRequested, this, &TDocument::Close, Qt::QueuedConnection);
}

TPrintFileDocument::~TPrintFileDocument()
{
    // The QPointer is null if closeContents already ran or the viewer died elsewhere, and deleting
    // null does nothing.
    delete m_viewer.data();
}

QString TPrintFileDocument::FileName() const
{
    return m_fileName;
}

void TPrintFileDocument::ApplyTheme(bool)
{
    if (!m_viewer)
        return;
    const TThemeColors c = currentThemeColors();
    m_viewer->SetThemeColors(c.WindowColor, c.AccentColor, c.ToolbarColor, c.InactiveAccentColor);
}

void TPrintFileDocument::closeContents()
{
    delete m_viewer.data();
}

TPrtViewerFRM *OpenPrintViewer(const QString &FileName, QWidget *parent)
{
    return std::make_unique<TPrtViewerFRM>(FileName, parent).release();
}
