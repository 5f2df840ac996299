#include "app/mainform.h"

#include "app/application.h"
#include "app/cubedocument.h"
#include "app/documentopeners.h"
#include "app/livecubelink.h"
#include "app/newcubeform.h"
#include "cube/livecubefile.h"
#include "cube/unicube.h"
#include "document/cubedocumentcore.h"
#include "platform/base/error.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/table/memtable.h"
#include "platform/widgets/dialogs.h"
#include "settings/livecubetrust.h"
#include "settings/settingsfile.h"

#include <QFileInfo>
#include <QPointer>

// The main window's documents: the dispatch, the open document and the
// first layout of its views.

// ---- Documents ----------------------------------------------------------

void TMainFRM::OpenDocument(const QString &FileName)
{
    const TDocumentOpeners::TOpener *opener = m_openers.find(FileName);
    if (!opener) {
        // The beep alone left users guessing what would open.
        TDialogs::current().beep();
        TDialogs::current().message(this, QMessageBox::Information, applicationTitle(),
            tr("Το αρχείο «%1» δεν ανοίγει εδώ. Ανοίγουν αρχεία κύβων (.qmx), ζωντανών κύβων (.qmc), "
               "αναφορών (.pbw), αποθηκευμένων εκτυπώσεων (.rps) και εκτυπώσεων (.prt).")
                .arg(QFileInfo(FileName).fileName()),
            QMessageBox::Ok);
        return;
    }
    // The previous document is gone before the new file is read; one with
    // unsaved work may ask first, and keep the window as it is.
    if (!confirmCloseDocument())
        return;
    CloseDocument();
    (*opener)(FileName, *this);
}

void TMainFRM::CloseDocument()
{
    if (m_document)
        m_document->Close();
}

bool TMainFRM::confirmCloseDocument()
{
    return !m_document || m_document->confirmClose();
}

void TMainFRM::NewCube()
{
    TNewCubeFRM form(this, m_newCubeSources);
    if (form.exec() != QDialog::Accepted)
        return;
    m_newCubeSources = rememberSource(m_newCubeSources, form.sourceText());
    if (!confirmCloseDocument())
        return;
    if (form.isLive()) {
        // The user wrote this query: it counts as allowed.
        const TLiveCubeFile file = liveCubeFileOf(*form.takeCube(), form.liveUrl(), form.liveQuery());
        try {
            allowLiveCube(settingsFilePath(), liveCubeConfirmationKey(file.url, file.query));
        } catch (const EZyrError &) {
        }
        CloseDocument();
        openLiveCube(file, QString(), tr("Νέος κύβος"), *this);
        return;
    }
    OpenNewCube(form.takeCube(), form.takeTable());
}

TCubeDocument *TMainFRM::OpenNewCube(std::unique_ptr<TUniCube> cube, std::unique_ptr<TMemTable> source)
{
    QPointer<TCubeDocument> document = addCubeDocument(
        std::make_unique<TCubeDocumentCore>(std::move(cube), std::move(source), tr("Νέος κύβος")), *this);
    try {
        document->CreateViews();
    } catch (...) {
        if (document)
            document->Close();
        throw;
    }
    return document;
}

void TMainFRM::setDocument(TDocument *document)
{
    if (m_document == document)
        return;
    CloseDocument();
    document->setParent(this);
    m_document = document;
    // A closing document may be inside its own button's menu: it goes on
    // the next turn of the event loop.
    connect(document, &TDocument::closed, this, [this, document] {
        if (m_document == document)
            m_document = nullptr;
        document->deleteLater();
    });
}

void TMainFRM::documentViewsBuilt(TDocument *document, TDockableFRM *top, const QList<TDockableFRM *> &left)
{
    const TDocumentButton *button = document->DocumentButton();
    const int documents = ThemeCubeDocuments(button ? button->toolBarIndex() : -1);
    if (documents == 1 && m_topDockPanel->dockClients().isEmpty() && m_leftDockPanel->dockClients().isEmpty())
        layOutViews(top, left);
}

void TMainFRM::layOutViews(TDockableFRM *top, const QList<TDockableFRM *> &left)
{
    if (!top || left.isEmpty() || left.contains(nullptr))
        return;
    TDockManager &manager = TDockManager::instance();
    // The panels open themselves as each window docks; the sizes set here
    // come after that and win.
    const int height = pivotPanelHeight(top);
    manager.dock(top, m_topDockPanel, alNone, nullptr);
    SetPanelSize(m_topDockPanel, height);
    top->show();
    for (TDockableFRM *view : left) {
        manager.dock(view, m_leftDockPanel, alNone, nullptr);
        // Each window is shown before the next docks beside it, so that the
        // next takes half of its laid-out width rather than half of nothing.
        if (view == left.first())
            SetPanelSize(m_leftDockPanel, ClientWidth() - 20);
        view->show();
    }
}

void TMainFRM::mnOpenClick()
{
    QString name = TDialogs::current().openFileName(this, openDialogTitle(), QString(), openDialogFilter());
    if (name.isEmpty())
        return;
    // The dialog's default extension: a bare name typed without one.
    if (!QFileInfo::exists(name) && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".qmx");
    if (!QFileInfo(name).isFile())
        return;
    name = QFileInfo(name).absoluteFilePath();
    // The chosen file heads the recent entries also when it fails to open
    // (the error still reaches the caller).
    try {
        OpenDocument(name);
    } catch (...) {
        AddRecentEntry(name);
        throw;
    }
    AddRecentEntry(name);
}
