#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Asks before a live cube runs its query for the first time: the query runs
// with the user's own credentials, so the user sees the connection and the
// query (read-only) and allows it or not. "Άκυρο" is the default button.
class TLiveCubeConfirmFRM : public QDialog
{
    Q_OBJECT
public:
    TLiveCubeConfirmFRM(QWidget *parent, const QString &fileName, const QString &url, const QString &query);

    QLineEdit *urlEdit() const { return m_url; }
    QPlainTextEdit *queryEdit() const { return m_query; }
    QPushButton *runButton() const { return m_run; }

    // Shows the window; true when the user allowed the query. Tests replace it.
    static std::function<bool(
        QWidget *parent, const QString &fileName, const QString &url, const QString &query)>
        ask;

private:
    QLineEdit *m_url = nullptr;
    QPlainTextEdit *m_query = nullptr;
    QPushButton *m_run = nullptr;
};
