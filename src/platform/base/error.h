#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one error type of the program. The core throws it (or a descendant)
// with a clear English message naming what is wrong; the shell catches it
// where a window must show a message and keep its previous state.
class EZyrError : public std::exception
{
public:
    explicit EZyrError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Bad arguments to a command-line command (exit code 2 rather than 1).
class EUsageError : public EZyrError
{
public:
    using EZyrError::EZyrError;
};
