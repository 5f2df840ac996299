#pragma once

#include "app/document.h"
#include "browser/ui/cxbrowserfrm.h"

#include <QPointer>

#include <memory>

class QToolBar;

// An opened browser report: its window, which fills the main window's
// client area, and its toolbar button, which drops the window's menu (the
// grid's commands and "Κλείσιμο").
class TBrowserDocument : public TDocument
{
    Q_OBJECT
public:
    // Takes the loaded window; its button goes to the end of toolBar.
    TBrowserDocument(std::unique_ptr<TCxBrowserFRM> window, QToolBar *toolBar, QObject *parent = nullptr);
    ~TBrowserDocument() override;

    // TDocument
    QString FileName() const override;
    void ApplyTheme(bool Active) override;

    // Null once closed.
    TCxBrowserFRM *window() const { return m_window; }

protected:
    void closeContents() override;

private:
    QPointer<TCxBrowserFRM> m_window;
    QString m_fileName;
};
