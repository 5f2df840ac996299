/*
 * Shows a report in a modal window and lets the user print or save it. The preview widget asks for
 * its pages through a signal, and the report paints them into the printer that belongs to the
 * window. Printing sets up a separate printer, and both save commands write the same PDF bytes,
 * differing only in title, filter and suffix. All these paths end in the report's own painting, so
 * they share one layout.
 */
#include "reportui/reportpreview.h"

#include "platform/base/error.h"
#include "platform/base/samefile.h"
#include "platform/base/savefile.h"
#include "platform/widgets/dialogs.h"
#include "report/report.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void TReportPreviewFRM::Preview(const TReport &report, QWidget *parent, const QStringList &inputs)
{
    TReportPreviewFRM window(report, parent);
    // Has to come before exec, which returns only when the window closes; saveAs checks the chosen
    // name against these files.
    window.SetInputFiles(inputs);
    window.exec();
}

TReportPreviewFRM::TReportPreviewFRM(const TReport &report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_preview(nullptr)
    , m_pageLabel(new QLabel(this))
{
    setWindowTitle(tr("Προεπισκόπηση εκτύπωσης - %1").arg(report.ReportTitle()));
    setModal(true);
    // Paint, unlike Print, does not set the page layout, so the preview's printer must be given it
    // here.
    m_printer->setPageLayout(report.PageLayout());
    m_printer->setDocName(report.ReportTitle());
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        // Paint expects a painter already active on the device. This one ends when the lambda
        // returns, which completes the pages.
        QPainter painter(printer);
        m_report.Paint(painter, *printer);
    });
    // The page count is not known until the widget has had the pages painted, so the label follows
    // this signal.
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &TReportPreviewFRM::updatePageLabel);

    auto *bar = new QToolBar(this);
    // Icons from the desktop theme where it has them; the text shows as the tip.
    auto add = [&](const QString &text, QStyle::StandardPixmap icon, auto slot, const QString &themed = {}) {
        QAction *a = bar->addAction(QIcon::fromTheme(themed, style()->standardIcon(icon)), text);
        // slot may be a member function or a lambda; with this as the receiver, either kind of
        // connection ends with the window.
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_print = add(
        tr("Εκτύπωση"), QStyle::SP_DialogYesButton, &TReportPreviewFRM::PrintReport, u"document-print"_s);
    m_savePdf = add(tr("Αποθήκευση PDF"), QStyle::SP_DialogSaveButton, &TReportPreviewFRM::SaveAsPdf);
    m_saveReport = add(tr("Αποθήκευση αναφοράς"), QStyle::SP_DriveFDIcon, &TReportPreviewFRM::SaveAsReport);
    bar->addSeparator();
    add(tr("Πρώτη σελίδα"), QStyle::SP_MediaSkipBackward, [this] { m_preview->setCurrentPage(1); });
    add(tr("Προηγούμενη σελίδα"), QStyle::SP_MediaSeekBackward,
        [this] { m_preview->setCurrentPage(CurrentPage() - 1); });
    bar->addWidget(m_pageLabel);
    add(tr("Επόμενη σελίδα"), QStyle::SP_MediaSeekForward,
        [this] { m_preview->setCurrentPage(CurrentPage() + 1); });
    add(tr("Τελευταία σελίδα"), QStyle::SP_MediaSkipForward,
        [this] { m_preview->setCurrentPage(PageCount()); });
    bar->addSeparator();
    add(tr("Μεγέθυνση"), QStyle::SP_ArrowUp, [this] { m_preview->zoomIn(); });
    add(tr("Σμίκρυνση"), QStyle::SP_ArrowDown, [this] { m_preview->zoomOut(); });
    add(tr("Προσαρμογή στο πλάτος"), QStyle::SP_TitleBarMaxButton, [this] { m_preview->fitToWidth(); });
    add(tr("Ολόκληρη σελίδα"), QStyle::SP_TitleBarNormalButton, [this] { m_preview->fitInView(); });
    bar->addSeparator();
    add(tr("Κλείσιμο"), QStyle::SP_DialogCloseButton, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);

    // Most of the screen, as a preview window is used.
    const QRect screen = (parent ? parent->screen() : QApplication::primaryScreen())->availableGeometry();
    // An available area of 1920 by 1080 gives a window of 1440 by 972.
    resize(screen.width() * 3 / 4, screen.height() * 9 / 10);
    m_preview->fitToWidth();
    m_preview->updatePreview();
}

// Defined here because the header only declares QPrinter, and unique_ptr needs the complete type
// to delete it.
TReportPreviewFRM::~TReportPreviewFRM() = default;

int TReportPreviewFRM::CurrentPage() const
{
    return m_preview->currentPage();
}

int TReportPreviewFRM::PageCount() const
{
    return m_preview->pageCount();
}

void TReportPreviewFRM::updatePageLabel()
{
    m_pageLabel->setText(u" %1 / %2 "_s.arg(CurrentPage()).arg(PageCount()));
}

void TReportPreviewFRM::PrintReport()
{
    // A printer of its own, so that choices made in the setup dialog do not reach the one the
    // preview paints on.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report.PageLayout());
    printer.setDocName(m_report.ReportTitle());
    // A false result ends the command with nothing printed and no message.
    if (!TDialogs::current().printSetup(this, &printer))
        return;
    try {
        m_report.Print(&printer);
    } catch (const EZyrError &) {
        // The one failure of printing: the printer or the file did not start.
        TDialogs::current().message(this, QMessageBox::Critical, QCoreApplication::applicationName(),
            tr("Η αναφορά «%1» δεν τυπώθηκε: ο εκτυπωτής ή το αρχείο δεν ξεκίνησε.")
                .arg(m_report.ReportTitle()));
    }
}

void TReportPreviewFRM::SaveAsPdf()
{
    saveAs(tr("Αποθήκευση PDF"), tr("Αρχεία PDF (*.pdf)"), u"pdf"_s);
}

void TReportPreviewFRM::SaveAsReport()
{
    saveAs(tr("Αποθήκευση αναφοράς"), tr("Αποθηκευμένες αναφορές (*.rps)"), u"rps"_s);
}

void TReportPreviewFRM::saveAs(const QString &title, const QString &filter, const QString &suffix)
{
    QString name = TDialogs::current().saveFileName(this, title, QString(), filter);
    if (name.isEmpty())
        return;
    // Only a name without a suffix gets one: "sales" becomes "sales.pdf" when saving as PDF, while
    // "sales.txt" stays as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += u'.' + suffix;
    // Tested after the suffix is added, since only then is this the name that will be written:
    // with "sales.rps" as an input, typing just "sales" must be caught too.
    if (isOneOfInputs(name, m_inputs)) {
        TDialogs::current().message(this, QMessageBox::Warning, title,
            tr("Το αρχείο '%1' είναι το ανοιχτό έγγραφο και δεν γράφεται από πάνω.").arg(name));
        return;
    }
    try {
        // The whole PDF is built in memory before the write starts, so an error while building it
        // does not touch the target file.
        writeFileAtomically(name, m_report.PdfDocument());
    } catch (const EZyrError &error) {
        TDialogs::current().message(
            this, QMessageBox::Critical, QCoreApplication::applicationName(), errorText(error));
    }
}
