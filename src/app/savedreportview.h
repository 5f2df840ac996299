#pragma once

#include <QString>
#include <QWidget>

class QPdfDocument;
class QPdfView;

// A saved report (.rps, a PDF file) shown read-only: every page, one under
// the other, scrolled continuously; no tool area and no commands. It takes
// no colours from the theme.
class TSavedReportView : public QWidget
{
    Q_OBJECT
public:
    explicit TSavedReportView(QWidget *parent = nullptr);
    ~TSavedReportView() override;

    // Shows the file. A file that is not a readable PDF throws EZyrError
    // naming it, and the view stays empty.
    void Open(const QString &fileName);

    const QString &FileName() const { return m_fileName; }
    QPdfDocument *pdfDocument() const { return m_document; }
    QPdfView *pdfView() const { return m_view; }

    // The caption of the toolbar button that closes the report:
    // "Κλείσιμο <sales>" for .../sales.rps.
    static QString closeCaption(const QString &fileName);

private:
    QPdfDocument *m_document;
    QPdfView *m_view;
    QString m_fileName;
};
