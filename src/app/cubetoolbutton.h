#pragma once

#include <QPointer>
#include <QToolButton>

class QMenu;
class QToolBar;
class TCubeDocument;

// A cube document's face on the main toolbar: caption the file name without
// folder and extension, hint the full path, a random document image, and
// the drop-down menu of the document's commands. It leaves the toolbar when
// its document closes.
class TCubeToolButton : public QToolButton
{
    Q_OBJECT
public:
    // Puts the button at the end of toolBar; the toolbar's action then owns
    // the button.
    TCubeToolButton(QToolBar *toolBar, TCubeDocument *document);
    ~TCubeToolButton() override;

    TCubeDocument *Document() const { return m_document; }
    int ImageIndex() const { return m_imageIndex; }
    QMenu *DocumentMenu() const { return m_menu; }
    // This button's place among the toolbar's buttons.
    int toolBarIndex() const;

private:
    void buildMenu();
    void leaveToolBar();
    // Caption and hint from the document's title and file.
    void retitle();

    QPointer<TCubeDocument> m_document;
    QPointer<QToolBar> m_toolBar;
    QPointer<QAction> m_action; // the button's place on the toolbar
    QMenu *m_menu = nullptr;
    int m_imageIndex = 0;
};
