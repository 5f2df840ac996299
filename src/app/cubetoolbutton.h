#pragma once

#include "app/document.h"

#include <QPointer>

class QToolBar;
class TCubeDocument;

// A cube document's face on the main toolbar: caption the document's title,
// hint the full path, a random document image, and the drop-down menu of
// the document's commands.
class TCubeToolButton : public TDocumentButton
{
    Q_OBJECT
public:
    TCubeToolButton(QToolBar *toolBar, TCubeDocument *document);
    ~TCubeToolButton() override;

    int ImageIndex() const { return m_imageIndex; }

private:
    QMenu *buildMenu(TCubeDocument *document);

    int m_imageIndex;
};
