#pragma once

#include "printview/model/printfile.h"
#include "printview/model/printpage.h"

#include <QPoint>
#include <QWidget>

#include <memory>

class QAbstractScrollArea;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class TPrtPanel;

// The print file viewer: a bar with the file's path and the page counter,
// the page drawn on a white area that scrolls by its bars, the arrow keys or
// by dragging, a whole-page view that scales the page down to fit, and a bar
// with the code page choice, the page buttons and the close button. It is
// embedded in the main window's client area; it never prints.
class TPrtViewerFRM : public QWidget
{
    Q_OBJECT

public:
    explicit TPrtViewerFRM(QWidget *parent = nullptr);
    // Loads fileName at once; throws EZyrError when it cannot be read.
    explicit TPrtViewerFRM(const QString &fileName, QWidget *parent = nullptr);
    ~TPrtViewerFRM() override;

    // Shows page 1 of the file with whole-page view off and both scroll
    // positions at 0. Throws EZyrError when the file cannot be read; what was
    // shown before stays.
    void LoadPrintFile(const QString &fileName);
    QString FileName() const { return m_fileName; }
    const TPrintFile &PrintFile() const { return m_file; }

    void FirstPage() { m_file.FirstPage(); }
    void NextPage() { m_file.NextPage(); }
    void PriorPage() { m_file.PriorPage(); }
    void LastPage() { m_file.LastPage(); }

    // The colours of the current theme: the top bar takes accentColor with
    // windowColor text, the bottom bar toolbarColor. inactiveAccentColor is
    // not used here.
    void SetThemeColors(const QColor &windowColor, const QColor &accentColor, const QColor &toolbarColor,
        const QColor &inactiveAccentColor);

    TPrintCodePage CodePage() const;
    void SetCodePage(TPrintCodePage codePage); // as a click on "437" or "928"

    bool FitPage() const { return m_fitPage; }
    void SetFitPage(bool fitPage);
    // The whole-page button: nothing without lines, otherwise toggles.
    void ToggleWholePage();

    int LineHeight() const { return m_renderer->LineHeight(); }
    int CharWidth() const { return m_renderer->CharWidth(); }
    // The largest width and height drawn since the file was loaded.
    int PageWidth() const { return m_extents.PageWidth; }
    int PageHeight() const { return m_extents.PageHeight; }
    bool Dragging() const { return m_dragging; }

    QAbstractScrollArea *PrtPanel() const;
    QWidget *PntBox() const;
    QFrame *PnlPanel() const { return m_pnlPanel; }
    QScrollBar *HorzScrollBar() const;
    QScrollBar *VertScrollBar() const;

    void UpdatePageInfo();
    void UpdateCursor();
    void LayoutPagePanel();
    void UpdateScrollBars();

signals:
    // "&Κλείσιμο" was clicked. The owner frees the viewer (deleteLater); when
    // nobody listens the viewer frees itself.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TPrtPanel;

    void createControls();
    void showLoadedFile();
    bool arrowKey(int key);
    void scrollRequest(QScrollBar *bar, int step, int action);
    void RdClick();
    void RColorButton1Click();

    void PnlPanelResize() { LayoutPagePanel(); }
    void PrtPanelResize() { UpdateScrollBars(); }
    void PntBoxPaint(QPaintEvent *event);
    void PntBoxMouseDown(QMouseEvent *event);
    void PntBoxMouseMove(QMouseEvent *event);
    void PntBoxMouseUp(QMouseEvent *event);
    QImage drawFittedPage();

    TPrintFile m_file;
    QString m_fileName;
    TPageExtents m_extents;
    bool m_fitPage = false;
    bool m_dragging = false;
    QPoint m_lastPoint;
    bool m_inScrollBarUpdate = false;
    bool m_scrollBarsAgain = false;

    QFrame *m_rPanel1 = nullptr;
    QLabel *m_stFileName = nullptr;
    QLabel *m_stCPage = nullptr;
    QLabel *m_stNPages = nullptr;
    QFrame *m_pnlPanel = nullptr;
    TPrtPanel *m_prtPanel = nullptr;
    QFrame *m_rPanel2 = nullptr;
    QFrame *m_grpRd = nullptr;
    QRadioButton *m_rd437 = nullptr;
    QRadioButton *m_rd928 = nullptr;
    std::unique_ptr<TPrintPageRenderer> m_renderer;
};
