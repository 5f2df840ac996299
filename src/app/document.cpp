/*
 * Implements what open documents share: a toolbar button, a close that runs once, and the choice
 * of an opener by file name. A document holds its button through a guarded pointer, and both
 * Close() and the destructor tell it to leave the toolbar. The button in turn keeps the action
 * that stands for its place, through which it is found, removed and freed.
 */
#include "app/document.h"

#include <QFileInfo>
#include <QMenu>
#include <QToolBar>

TDocumentButton::TDocumentButton(
    QToolBar *toolBar, const QString &caption, const QString &toolTip, const QIcon &icon, QMenu *menu)
    : QToolButton(toolBar)
    , m_toolBar(toolBar)
{
    setText(caption);
    setToolTip(toolTip);
    setIcon(icon);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (menu) {
        setMenu(menu);
        setPopupMode(QToolButton::InstantPopup);
    }
    m_place = toolBar->addWidget(this);
}

TDocumentButton::~TDocumentButton() = default;

int TDocumentButton::toolBarIndex() const
{
    return m_toolBar && m_place ? int(m_toolBar->actions().indexOf(m_place)) : -1;
}

void TDocumentButton::leaveToolBar()
{
    if (m_toolBar && m_place)
        m_toolBar->removeAction(m_place);
    // Freeing waits for the event loop, so the button is hidden now.
    hide();
    // The place owns the button; freeing it takes both.
    if (m_place)
        m_place->deleteLater();
    else
        deleteLater();
    // A repeated call, as when a document is freed right after Close(), finds no place left to
    // remove.
    m_place = nullptr;
}

TDocument::TDocument(QObject *parent)
    : QObject(parent)
{
}

TDocument::~TDocument()
{
    // A document freed without closing still takes its button along.
    if (m_button)
        m_button->leaveToolBar();
}

QString TDocument::title() const
{
    // Only the last extension goes: "sales.north.qmx" becomes "sales.north".
    return QFileInfo(FileName()).completeBaseName();
}

QMenu *TDocument::documentMenu() const
{
    return m_button ? m_button->menu() : nullptr;
}

void TDocument::setDocumentButton(TDocumentButton *button)
{
    m_button = button;
}

void TDocument::Close()
{
    if (m_closed)
        return;
    // Set before any work, so a Close() called again from closeContents() or a closed() handler
    // returns at once.
    m_closed = true;
    closeContents();
    if (m_button)
        m_button->leaveToolBar();
    emit closed();
}

void TDocumentOpeners::add(const QString &extension, TOpener opener)
{
    for (auto &entry : m_openers) {
        if (entry.first.compare(extension, Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps the extension's position in extensions().
            entry.second = std::move(opener);
            return;
        }
    }
    m_openers.emplace_back(extension, std::move(opener));
}

const TDocumentOpeners::TOpener *TDocumentOpeners::find(const QString &fileName) const
{
    // The longest extension that ends the name wins (".tar.gz" over ".gz").
    const TOpener *found = nullptr;
    // Starting from zero with a strict comparison means an empty extension, which ends every name,
    // is never chosen.
    qsizetype foundLength = 0;
    for (const auto &[extension, opener] : m_openers) {
        if (extension.size() > foundLength && fileName.endsWith(extension, Qt::CaseInsensitive)) {
            found = &opener;
            foundLength = extension.size();
        }
    }
    return found;
}

QStringList TDocumentOpeners::extensions() const
{
    QStringList list;
    for (const auto &entry : m_openers)
        list << entry.first;
    return list;
}
