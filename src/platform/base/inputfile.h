#pragma once

#include <QByteArray>
#include <QString>

// A file opened for reading that is known to be a regular file. A device, a
// pipe or a folder is refused before a byte is read (a FIFO without a
// writer does not block the open), so that /dev/zero cannot fill the memory
// and a FIFO cannot hang a reader. Parts are read where the caller asks, so
// that a container's lengths can be checked against size() before the rest
// is read. Every failure throws EZyrError naming the file.
class TInputFile
{
public:
    explicit TInputFile(const QString &path);
    ~TInputFile();
    TInputFile(const TInputFile &) = delete;
    TInputFile &operator=(const TInputFile &) = delete;

    const QString &path() const { return m_path; }
    // The size when the file was opened.
    qint64 size() const { return m_size; }
    // The open descriptor, for a reader that streams (it stays this object's).
    int descriptor() const { return m_fd; }

    // Exactly count bytes from offset; a file that ends earlier (it shrank
    // while it was read) is an error naming the offset.
    QByteArray read(qint64 offset, qint64 count);
    // The same into out, which holds count bytes.
    void readInto(qint64 offset, char *out, qint64 count);
    // The whole file.
    QByteArray readAll() { return read(0, m_size); }

    // The whole of a regular file at path.
    static QByteArray readWhole(const QString &path);

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
};
