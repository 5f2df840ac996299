#pragma once

#include "browser/model/browserfile.h"

#include <QWidget>

#include <memory>

class QMenu;
class TUBaseBrGrid;

// The browser report window: one report shown in the grid "BrCxPrt",
// which fills it. It owns the report and the menu its document's toolbar
// button drops (ButtonMenu): the grid's commands, "-" and "Κλείσιμο".
class TCxBrowserFRM : public QWidget
{
    Q_OBJECT
public:
    explicit TCxBrowserFRM(QWidget *parent = nullptr);
    ~TCxBrowserFRM() override;

    // Makes the window for a file, loaded and hidden, with its button menu.
    // Throws EZyrError when the file cannot be read; nothing is left behind
    // then.
    static std::unique_ptr<TCxBrowserFRM> Open(const QString &fileName, QWidget *parent);

    // Reads the file and shows it; the caption becomes the report's title.
    // Throws EZyrError (the signature message for a file that is not a
    // browser report); what was shown before stays then.
    void LoadBrowserFile(const QString &fileName);
    const TBrowserReport &Report() const { return m_report; }
    QString FileName() const { return m_fileName; }

    // Paints the window and the grid with the current theme.
    void ApplyTheme();

    TUBaseBrGrid *Grid() const { return m_grid; }
    QWidget *PnlBot() const { return m_pnlBot; }

    // The menu of the report's toolbar button (the window's own): the
    // grid's commands, "-" and "Κλείσιμο"; made anew by BuildButtonMenu.
    void BuildButtonMenu();
    QMenu *buttonMenu() const { return m_buttonMenu; }

    // Asks to be closed: the owner frees the window on the next turn of the
    // event loop (the request may come from the button's own menu); with
    // nobody listening the window frees itself that way.
    void BtnExitClick();

signals:
    void closeRequested();

private:
    TBrowserReport m_report;
    QString m_fileName;
    TUBaseBrGrid *m_grid;
    QWidget *m_pnlBot;
    QMenu *m_buttonMenu = nullptr;
};
