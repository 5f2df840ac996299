#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QMenu;
class QToolBar;
class TDockableFRM;
class TDocument;

// A document's button on the main toolbar: it puts itself at the end of
// the toolbar, and leaves it when its document closes.
class TDocumentButton : public QToolButton
{
    Q_OBJECT
public:
    // Caption, tooltip and image as given, the caption beside the image; a
    // menu drops down at a click. The toolbar's place then owns the button.
    TDocumentButton(QToolBar *toolBar, const QString &caption, const QString &toolTip, const QIcon &icon,
        QMenu *menu = nullptr);
    ~TDocumentButton() override;

    // This button's place among the toolbar's items; -1 off the toolbar.
    int toolBarIndex() const;
    // Leaves the toolbar at once and is freed on the next turn of the event
    // loop: it may be handling its own click or menu.
    void leaveToolBar();

private:
    QPointer<QToolBar> m_toolBar;
    QPointer<QAction> m_place;
};

// One open document of any kind, as the main window sees it: its file, its
// title, its theme, its toolbar button with its menu, and its closing.
// Closing frees what it shows at once and says so (closed()); the object
// itself is freed later by its owner, since the close may come from inside
// its own button or menu.
class TDocument : public QObject
{
    Q_OBJECT
public:
    ~TDocument() override;

    // The file's absolute path; empty for a document that has no file yet.
    virtual QString FileName() const = 0;
    // What the document is called: by default the file's name without
    // folder and extension.
    virtual QString title() const;
    // Paints what the document shows with the current theme; Active picks
    // the accent of the active document where a kind has one.
    virtual void ApplyTheme(bool Active) = 0;

    // The document's button on the main toolbar and the menu it drops;
    // null for a document without one.
    TDocumentButton *DocumentButton() const { return m_button; }
    QMenu *documentMenu() const;
    // Gives the document its face on the toolbar; it leaves the toolbar
    // when the document closes.
    void setDocumentButton(TDocumentButton *button);

    // Closes the document, once: what it shows goes, its button leaves the
    // toolbar, then closed().
    void Close();
    bool isClosed() const { return m_closed; }

signals:
    void closed();

protected:
    explicit TDocument(QObject *parent = nullptr);
    // Frees what the document shows; runs once, from Close.
    virtual void closeContents() = 0;

private:
    QPointer<TDocumentButton> m_button;
    bool m_closed = false;
};

// What documents need from the window that shows them.
class TDocumentHost
{
public:
    virtual ~TDocumentHost() = default;

    // The toolbar that takes the documents' buttons.
    virtual QToolBar *documentToolBar() const = 0;
    // The window that documents' views float above and their dialogs
    // belong to.
    virtual QWidget *documentWindow() = 0;
    // The free client area, and the widget that fills it (null: none).
    virtual QWidget *clientArea() const = 0;
    virtual void setClientWidget(QWidget *widget) = 0;
    // Makes document the open one, closing any other first; the host owns
    // it from now on and forgets it when it closes.
    virtual void setDocument(TDocument *document) = 0;
    // After every build of a document whose views dock in the main window's
    // panels: the documents take the theme (this one active), and its views
    // are laid out the first time (pivot across the top, the others down
    // the left side) when both panels are empty.
    virtual void documentViewsBuilt(TDocument *document, TDockableFRM *top, const QList<TDockableFRM *> &left)
        = 0;
};

// The kinds of documents, one opener for each, found by the end of the
// file name. An opener makes its document and gives it to the host
// (setDocument) as soon as the document stands; the host has closed the
// previous document before the opener runs. An opener that cannot read the
// file either says so itself and leaves no document (the cube) or throws
// and leaves nothing behind.
class TDocumentOpeners
{
public:
    using TOpener = std::function<void(const QString &FileName, TDocumentHost &host)>;

    // extension with its dot (".qmx"); a later opener for the same
    // extension replaces the earlier one.
    void add(const QString &extension, TOpener opener);
    // The opener of the extension that ends fileName, compared without
    // regard to case; null when none does.
    const TOpener *find(const QString &fileName) const;
    // The extensions in the order they were added.
    QStringList extensions() const;

private:
    std::vector<std::pair<QString, TOpener>> m_openers;
};
