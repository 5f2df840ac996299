#pragma once

#include <QDialog>

#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class TReport;

// The modal preview of a report: its pages as laid out (orientation
// included), page moves and zoom, and the commands to print, to save as PDF
// and to save as a saved report (.rps, which is a PDF). The report must
// outlive the window.
class TReportPreviewFRM : public QDialog
{
    Q_OBJECT
public:
    // The whole use of the window: shown modally over parent.
    // inputs: the files the report was made from (the open document), which
    // the save commands refuse to write over.
    static void Preview(const TReport &report, QWidget *parent = nullptr, const QStringList &inputs = {});

    explicit TReportPreviewFRM(const TReport &report, QWidget *parent = nullptr);
    ~TReportPreviewFRM() override;

    QPrintPreviewWidget *PreviewWidget() const { return m_preview; }
    QAction *PrintAction() const { return m_print; }
    QAction *SavePdfAction() const { return m_savePdf; }
    QAction *SaveReportAction() const { return m_saveReport; }
    void SetInputFiles(const QStringList &inputs) { m_inputs = inputs; }
    int CurrentPage() const;
    int PageCount() const;

    // The commands. Errors are shown in a message box; the window stays.
    void PrintReport();
    void SaveAsPdf();
    void SaveAsReport();

private:
    // Asks for a file name (the suffix added when none is given) and writes
    // the report's PDF there atomically.
    void saveAs(const QString &title, const QString &filter, const QString &suffix);
    void updatePageLabel();

    const TReport &m_report;
    QStringList m_inputs;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview;
    QLabel *m_pageLabel;
    QAction *m_print;
    QAction *m_savePdf;
    QAction *m_saveReport;
};
