#pragma once

#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The print settings window of a cube document: title, font, orientation
// and whether the page header shows the file's path. OK ("Αποδοχή", or
// Enter) stores them, "Εκτύπωση" stores them and then prints, Cancel (or
// Esc) leaves everything as it was, a chosen font included.
class TPrintPropFRM : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize DesignedClientSize { 369, 182 };

    // The whole use of the window: the four settings are read and, on OK,
    // written back; PrintAction runs after the window has closed when the
    // user pressed "Εκτύπωση".
    static void EditPrintSettings(std::optional<QFont> &PrintFont, QString &PrintTitle, int &PrintOrientation,
        bool &PrintFileName, const std::function<void()> &PrintAction, QWidget *parent = nullptr);

    // The text edFont shows for a font; for none, the report's designed
    // "Arial" at 6 points.
    static QString FontText(const std::optional<QFont> &font);

    explicit TPrintPropFRM(QWidget *parent = nullptr);
    ~TPrintPropFRM() override;

    QLineEdit *edTitle() const { return m_edTitle; }
    QLineEdit *edFont() const { return m_edFont; }
    QToolButton *SpeedButton1() const { return m_fontButton; }
    QComboBox *cbOrient() const { return m_cbOrient; }
    QCheckBox *chFile() const { return m_chFile; }
    QPushButton *btnPrint() const { return m_btnPrint; }
    QPushButton *btnOK() const { return m_btnOK; }
    QPushButton *btnCancel() const { return m_btnCancel; }
    QWidget *pnlBottom() const { return m_pnlBottom; }

    const std::optional<QFont> &ChosenFont() const { return m_chosenFont; }
    bool PrintRequested() const { return m_printRequested; }

    // Before the window is shown: the settings to edit.
    void setSettings(const std::optional<QFont> &font, const QString &title, int orientation, bool fileName);
    // After it closed with OK: the settings as edited, written back.
    void storeSettings(std::optional<QFont> &font, QString &title, int &orientation, bool &fileName) const;

    // The font dialog (opened with its designed font): a confirmed font
    // becomes ChosenFont and shows in edFont.
    void SpeedButton1Click();
    void btnPrintClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyTheme();

    QLineEdit *m_edTitle;
    QLineEdit *m_edFont;
    QToolButton *m_fontButton;
    QComboBox *m_cbOrient;
    QCheckBox *m_chFile;
    QWidget *m_pnlBottom;
    QPushButton *m_btnPrint;
    QPushButton *m_btnOK;
    QPushButton *m_btnCancel;
    std::optional<QFont> m_chosenFont;
    bool m_printRequested = false;
};
