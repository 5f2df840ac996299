#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

// Sets every check of a filter list at once from a lower bound, an upper
// bound and a wildcard mask. Enter takes the boxes, Escape and the close
// box leave the list as it was.
class TCubeMask : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize DesignClientSize { 418, 52 };

    explicit TCubeMask(QWidget *parent = nullptr);

    QWidget *panel_data() const { return m_panel; }
    QLineEdit *edFrom() const { return m_from; }
    QLineEdit *edTo() const { return m_to; }
    QLineEdit *edMask() const { return m_mask; }

    // Checks exactly the items that lie between From and To and match the
    // mask; earlier checks are not kept.
    void ApplyMask(QListWidget *List) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool previewKey(QKeyEvent *event);

    QWidget *m_panel;
    QLabel *m_fromLabel;
    QLabel *m_toLabel;
    QLabel *m_maskLabel;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QLineEdit *m_mask;
};
