#pragma once

#include <QString>

// A file written under a temporary name in the target's folder and renamed
// over the target only when complete, for writers that stream (or that a
// library writes by name) rather than hand over one block of bytes. Until
// commit() the target is untouched; destroying an uncommitted file removes
// the temporary.
class TAtomicFile
{
public:
    // Creates the empty temporary; throws EZyrError naming the target.
    explicit TAtomicFile(const QString &target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile &) = delete;
    TAtomicFile &operator=(const TAtomicFile &) = delete;

    const QString &target() const { return m_target; }
    const QString &tempPath() const { return m_temp; }

    // Appends to the temporary; throws on a short write.
    void write(const char *data, qsizetype size);
    // Lets another writer take the temporary by name: our handle closes.
    void release();

    // Syncs the temporary to disk, renames it over the target and syncs the
    // folder. Throws EZyrError naming the target; the temporary is then gone.
    void commit();

private:
    [[noreturn]] void fail(const QString &what, int error);
    void discard();

    QString m_target;
    QString m_temp;
    int m_fd = -1;
    bool m_done = false;
};
