#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TIniFile;

// The recently opened files, newest first, as the file menu lists them and
// the settings file keeps them (section "LASTCHOICES", keys ITEM1, ITEM2, …
// with ITEM1 the newest). A file chosen again gets a second entry; opening
// an entry does not move it.
class TRecentFiles : public QObject
{
    Q_OBJECT
public:
    // Entries that a choice keeps: the entry past them goes.
    static constexpr int DefaultLimit = 5;

    explicit TRecentFiles(QObject *parent = nullptr);

    const QStringList &files() const { return m_files; }
    qsizetype count() const { return m_files.size(); }

    int limit() const { return m_limit; }
    // At least 1; the list is not cut now, only by the next add().
    void setLimit(int limit);

    // Puts fileName on top. When the list then holds more than the limit,
    // the entry just past the limit goes: one per call, so that a longer
    // list read from the settings loses one entry per choice.
    void add(const QString &fileName);
    // Out-of-range indexes are ignored.
    void remove(qsizetype index);
    void moveToFront(qsizetype index);
    void clear();

    // Replaces the list by the settings' entries in file order (every one,
    // also past the limit; empty values skipped).
    void load(const TIniFile &settings);
    // Writes the entries as ITEM1… (a name with a line break, which cannot
    // stand in the file, is left out); no entries: no section.
    void save(TIniFile &settings) const;

signals:
    void changed();

private:
    QStringList m_files;
    int m_limit = DefaultLimit;
};
