#pragma once

#include "app/document.h"
#include "printview/ui/prtviewerfrm.h"

#include <QPointer>

class QWidget;

// An opened print file: its viewer, which fills the main window's client
// area and carries its own close button; no toolbar button.
class TPrintFileDocument : public TDocument
{
    Q_OBJECT
public:
    // Takes the viewer with its file loaded.
    explicit TPrintFileDocument(TPrtViewerFRM *viewer, QObject *parent = nullptr);
    ~TPrintFileDocument() override;

    // TDocument
    QString FileName() const override;
    // The viewer's bars in the current theme's colours.
    void ApplyTheme(bool Active) override;

    // Null once closed.
    TPrtViewerFRM *viewer() const { return m_viewer; }

protected:
    void closeContents() override;

private:
    QPointer<TPrtViewerFRM> m_viewer;
    QString m_fileName;
};

// The viewer for a print file, made as a child of parent and loaded; throws
// EZyrError for a file it cannot read, and nothing is left then.
TPrtViewerFRM *OpenPrintViewer(const QString &FileName, QWidget *parent);
