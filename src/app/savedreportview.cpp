/*
 * Shows a PDF in a scrolling multi-page view fitted to the width. Open detaches the old document,
 * loads the new one, and attaches it only when it has pages to show; a failure leaves an empty
 * view and an empty file name.
 */
#include "app/savedreportview.h"

#include "platform/base/error.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString loadError(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return TSavedReportView::tr("το αρχείο δεν ανοίγει");
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return TSavedReportView::tr("το έγγραφο είναι κλειδωμένο");
    default:
        return TSavedReportView::tr("δεν είναι αναγνώσιμο έγγραφο PDF");
    }
}

} // namespace

TSavedReportView::TSavedReportView(QWidget *parent)
    : QWidget(parent)
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

TSavedReportView::~TSavedReportView()
{
    // Both objects are children of this widget, and QObject deletes children in order of creation,
    // the document first. Detaching keeps the view from holding a document that is already gone.
    m_view->setDocument(nullptr);
}

void TSavedReportView::Open(const QString &fileName)
{
    m_view->setDocument(nullptr);
    m_fileName.clear();
    const QPdfDocument::Error error = m_document->load(fileName);
    // A file can load without error and still have no pages; that counts as a failure with its own
    // reason.
    if (error != QPdfDocument::Error::None || m_document->pageCount() < 1) {
        const QString why = error != QPdfDocument::Error::None ? loadError(error) : tr("δεν έχει σελίδες");
        m_document->close();
        throw EZyrError(tr("Η αποθηκευμένη αναφορά «%1» δεν εμφανίζεται: %2.").arg(fileName, why));
    }
    m_fileName = fileName;
    m_view->setDocument(m_document);
}

QString TSavedReportView::closeCaption(const QString &fileName)
{
    // Only the last suffix is dropped: "sales.2.rps" gives "sales.2".
    return tr("Κλείσιμο") + u" <"_s + QFileInfo(fileName).completeBaseName() + u">"_s;
}
