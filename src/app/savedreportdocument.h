#pragma once

#include "app/document.h"
#include "app/savedreportview.h"

#include <QPointer>

#include <memory>

class QToolBar;

// An opened saved report: its view, which fills the main window's client
// area, and a toolbar button "Κλείσιμο <name>" that closes it.
class TSavedReportDocument : public TDocument
{
    Q_OBJECT
public:
    // Takes the view with its file shown; its button goes to the end of
    // toolBar.
    TSavedReportDocument(
        std::unique_ptr<TSavedReportView> view, QToolBar *toolBar, QObject *parent = nullptr);
    ~TSavedReportDocument() override;

    // TDocument
    QString FileName() const override;
    // A saved report takes no colours from the theme.
    void ApplyTheme(bool) override { }

    // Null once closed.
    TSavedReportView *view() const { return m_view; }

protected:
    void closeContents() override;

private:
    QPointer<TSavedReportView> m_view;
    QString m_fileName;
};
