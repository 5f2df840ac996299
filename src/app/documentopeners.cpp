#include "app/documentopeners.h"

#include "app/application.h"
#include "app/browserdocument.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/document.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/livecubelink.h"
#include "app/pivotcubeform.h"
#include "app/printfiledocument.h"
#include "app/savedreportdocument.h"
#include "app/savedreportview.h"
#include "browser/ui/cxbrowserfrm.h"
#include "document/cubedocumentcore.h"
#include "platform/widgets/dialogs.h"
#include "printview/ui/prtviewerfrm.h"
#include "settings/fileassociation.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>
#include <memory>

namespace {

// The desktop learns that we open cubes, unless some program already does.
// A home that cannot be written or a missing desktop tool costs the
// association only, never the cube that just opened.
void registerCubeType()
{
    try {
        if (GetOpenCommand(QStringLiteral(".QMX")).isEmpty())
            RegisterFileType(QStringLiteral("QMX"), QCoreApplication::applicationFilePath());
    } catch (const std::exception &) {
    }
}

} // namespace

TCubeDocument *addCubeDocument(std::unique_ptr<TCubeDocumentCore> core, TDocumentHost &host)
{
    auto *document = new TCubeDocument(std::move(core), host.documentWindow());
    document->setDocumentButton(new TCubeToolButton(host.documentToolBar(), document));
    // The open document from here on: its first build themes it and lays its
    // views out through the host.
    host.setDocument(document);
    QObject::connect(document, &TCubeDocument::built, document, [&host, document] {
        host.documentViewsBuilt(
            document, document->PivotWindow(), { document->GridWindow(), document->ChartWindow() });
    });
    return document;
}

void OpenCube(const QString &FileName, TDocumentHost &host)
{
    QPointer<TCubeDocument> document = addCubeDocument(std::make_unique<TCubeDocumentCore>(FileName), host);
    try {
        document->ReadCubeFile();
        document->CreateViews();
    } catch (...) {
        // Whatever went wrong, the user hears one thing and no document stays.
        TDialogs::current().message(host.documentWindow(), QMessageBox::Critical, applicationTitle(),
            QStringLiteral("This is not a recognizable Korvan Cube Format!"), QMessageBox::Ok);
        if (document)
            document->Close();
        return;
    }
    registerCubeType();
}

void OpenBrowserReport(const QString &FileName, TDocumentHost &host)
{
    // Open throws for a file it cannot read, and leaves no window then.
    std::unique_ptr<TCxBrowserFRM> window = TCxBrowserFRM::Open(FileName, host.clientArea());
    TCxBrowserFRM *shown = window.get();
    host.setDocument(new TBrowserDocument(std::move(window), host.documentToolBar()));
    host.setClientWidget(shown);
    shown->setFocus();
}

void OpenSavedReport(const QString &FileName, TDocumentHost &host)
{
    // A file that is not a readable PDF throws here: nothing is embedded and
    // no close button is made.
    auto view = std::make_unique<TSavedReportView>(host.clientArea());
    view->Open(FileName);
    TSavedReportView *shown = view.get();
    host.setDocument(new TSavedReportDocument(std::move(view), host.documentToolBar()));
    host.setClientWidget(shown);
}

void OpenPrintFile(const QString &FileName, TDocumentHost &host)
{
    // The viewer throws for a file it cannot read; nothing is embedded then.
    TPrtViewerFRM *viewer = OpenPrintViewer(FileName, host.clientArea());
    host.setDocument(new TPrintFileDocument(viewer));
    host.setClientWidget(viewer);
    viewer->setFocus();
}

void addStandardOpeners(TDocumentOpeners &openers)
{
    openers.add(QStringLiteral(".qmx"), OpenCube);
    openers.add(QStringLiteral(".pbw"), OpenBrowserReport);
    openers.add(QStringLiteral(".rps"), OpenSavedReport);
    openers.add(QStringLiteral(".prt"), OpenPrintFile);
    openers.add(QStringLiteral(".qmc"), OpenLiveCube);
}
