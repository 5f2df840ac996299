/*
 * Builds a modal question that shows a live cube's connection and query, both read-only, and
 * reports whether the user agreed. Callers go through the replaceable function ask, which runs the
 * window and turns its result into a bool. The run button accepts; the cancel button, Escape and
 * closing the window count as a refusal.
 */
#include "app/livecubeconfirmform.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

std::function<bool(QWidget *, const QString &, const QString &, const QString &)> TLiveCubeConfirmFRM::ask
    = [](QWidget *parent, const QString &fileName, const QString &url, const QString &query) {
          // exec returns only when the window has closed, so the window can live on the stack.
          TLiveCubeConfirmFRM window(parent, fileName, url, query);
          return window.exec() == QDialog::Accepted;
      };

TLiveCubeConfirmFRM::TLiveCubeConfirmFRM(
    QWidget *parent, const QString &fileName, const QString &url, const QString &query)
    : QDialog(parent)
{
    setWindowTitle(tr("Ζωντανός κύβος"));
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    head->addWidget(icon);
    auto *text = new QLabel(
        tr("Ο ζωντανός κύβος «%1» στέλνει το παρακάτω ερώτημα στη βάση δεδομένων με τα δικά σας "
           "στοιχεία σύνδεσης. Συνεχίστε μόνο αν εμπιστεύεστε την προέλευση του αρχείου.\n\n"
           "Η απάντησή σας θυμάται αυτή τη σύνδεση και αυτό το ερώτημα: αν αλλάξει κάτι, θα ερωτηθείτε ξανά.")
            .arg(QFileInfo(fileName).fileName()),
        this);
    text->setWordWrap(true);
    head->addWidget(text, 1);
    layout->addLayout(head);

    auto *form = new QFormLayout;
    m_url = new QLineEdit(url, this);
    m_url->setReadOnly(true);
    // Setting the text leaves the cursor at its end; moving it to 0 shows the start of a long
    // connection.
    m_url->setCursorPosition(0);
    form->addRow(tr("Σύνδεση:"), m_url);
    // A plain text edit shows the query literally, so markup in it is not interpreted.
    m_query = new QPlainTextEdit(query, this);
    m_query->setReadOnly(true);
    m_query->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_query->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    form->addRow(tr("Ερώτημα:"), m_query);
    layout->addLayout(form, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_run = new QPushButton(tr("Εκτέλεση του ερωτήματος"), this);
    auto *cancel = new QPushButton(tr("Άκυρο"), this);
    // Enter does not run a query nobody read.
    m_run->setAutoDefault(false);
    // Even with the focus on the run button Enter presses this one, because that button is not
    // auto-default.
    cancel->setDefault(true);
    buttons->addWidget(m_run);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_run, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Space presses the focused button, so it cancels too.
    cancel->setFocus();
    resize(560, 380);
}
