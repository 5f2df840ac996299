/*
 * Edits an in-memory list of file names, newest first, and copies it from and to one settings
 * section. An index or a clear() that would alter nothing returns before the signal, so listeners
 * are not woken for it.
 */
#include "settings/recentfiles.h"

#include "platform/base/inifile.h"

using namespace Qt::StringLiterals;

namespace {

const QString RecentSection = u"LASTCHOICES"_s;

} // namespace

TRecentFiles::TRecentFiles(QObject *parent)
    : QObject(parent)
{
}

void TRecentFiles::setLimit(int limit)
{
    m_limit = qMax(1, limit);
}

void TRecentFiles::add(const QString &fileName)
{
    m_files.prepend(fileName);
    if (m_files.size() > m_limit)
        m_files.removeAt(m_limit);
    emit changed();
}

void TRecentFiles::remove(qsizetype index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    emit changed();
}

void TRecentFiles::moveToFront(qsizetype index)
{
    // Index 0 is already in front, so it is refused together with the invalid ones.
    if (index <= 0 || index >= m_files.size())
        return;
    m_files.move(index, 0);
    emit changed();
}

void TRecentFiles::clear()
{
    if (m_files.isEmpty())
        return;
    m_files.clear();
    emit changed();
}

void TRecentFiles::load(const TIniFile &settings)
{
    m_files.clear();
    for (const TIniFile::TKeyValue &entry : settings.sectionValues(RecentSection))
        if (!entry.second.isEmpty())
            m_files.append(entry.second);
    emit changed();
}

void TRecentFiles::save(TIniFile &settings) const
{
    QList<TIniFile::TKeyValue> items;
    for (const QString &entry : m_files) {
        if (entry.contains(u'\n') || entry.contains(u'\r'))
            continue;
        // Numbered by the names kept so far, so a skipped one leaves no gap: three names with the
        // second skipped give ITEM1 and ITEM2.
        items.append({ u"ITEM%1"_s.arg(items.size() + 1), entry });
    }
    if (items.isEmpty())
        settings.eraseSection(RecentSection);
    else
        settings.replaceSection(RecentSection, items);
}
