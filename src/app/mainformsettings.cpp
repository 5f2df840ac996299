#include "app/mainform.h"

#include "app/application.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/fileassociation.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/images.h"
#include "app/pivotcubeform.h"
#include "app/savedreportview.h"
#include "app/settingsfile.h"
#include "browser/ui/cxbrowserfrm.h"
#include "platform/base/error.h"
#include "platform/base/inifile.h"
#include "platform/docking/dockable.h"
#include "platform/docking/dockmanager.h"
#include "platform/docking/dockpanel.h"
#include "platform/docking/splitterbar.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"
#include "printview/ui/prtviewerfrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// The main window's settings file and recent entries.

namespace {

// The settings file's sections and keys.
const QString GeneralSection = QStringLiteral("GENERAL");
const QString ThemeKey = QStringLiteral("THEME");
const QString RecentSection = QStringLiteral("LASTCHOICES");
// The sources of the last new cubes: files and connections, never a password.
const QString NewCubeSection = QStringLiteral("NEWCUBESOURCES");
// Entries chosen in the open dialog push out the oldest beyond this many.
constexpr int MaxChosenRecent = 5;
// Shortcuts go to Ctrl+9; entries further down have none.
constexpr int MaxRecentShortcut = 9;

} // namespace

// ---- Recent entries and settings ----------------------------------------

QAction *TMainFRM::makeRecentItem(const QString &fileName)
{
    auto *item = new QAction(m_ppMenu);
    // The path is the item's data; its caption shows "&" as it stands.
    item->setData(fileName);
    item->setText(QString(fileName).replace(u'&', QStringLiteral("&&")));
    connect(item, &QAction::triggered, this, [this, item] { OpenRecentClick(item); });
    // The window holds it too, so that its shortcut works with the menu shut.
    addAction(item);
    return item;
}

void TMainFRM::insertRecentItem(int index, QAction *item)
{
    if (m_recentItems.isEmpty())
        m_recentSep = m_ppMenu->insertSeparator(m_mnSep);
    QAction *before = index < m_recentItems.size() ? m_recentItems.at(index) : m_mnSep;
    m_ppMenu->insertAction(before, item);
    m_recentItems.insert(index, item);
}

void TMainFRM::AddRecentEntry(const QString &FileName)
{
    insertRecentItem(0, makeRecentItem(FileName));
    // The sixth entry, the oldest one chosen here, goes; a longer list read
    // from the settings loses one entry per choice.
    if (m_recentItems.size() > MaxChosenRecent)
        delete m_recentItems.takeAt(MaxChosenRecent);
    RenumberRecentShortcuts();
}

void TMainFRM::RenumberRecentShortcuts()
{
    for (int i = 0; i < m_recentItems.size(); ++i)
        m_recentItems[i]->setShortcut(
            i < MaxRecentShortcut ? QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)) : QKeySequence());
}

QStringList TMainFRM::recentEntries() const
{
    QStringList entries;
    for (const QAction *item : m_recentItems)
        entries.append(item->data().toString());
    return entries;
}

void TMainFRM::OpenRecentClick(QAction *Sender)
{
    // A file deleted since does nothing, and its entry stays.
    const QString fileName = Sender->data().toString();
    if (QFileInfo(fileName).isFile())
        runGuarded([&] { OpenDocument(fileName); }, this);
}

void TMainFRM::LoadSettings()
{
    m_settingsPath = settingsFilePath();
    if (!QFileInfo::exists(m_settingsPath))
        return;
    TIniFile settings;
    try {
        settings = TIniFile::load(m_settingsPath);
    } catch (const EZyrError &error) {
        // The defaults, and the file stays as it is until a normal close.
        qWarning("%s", error.what());
        return;
    }
    // A theme outside 1 to 4 falls back to 1.
    SetCurrentTheme(settings.readInteger(GeneralSection, ThemeKey, 1));
    // Every entry in file order, also beyond five; the keys stay in the
    // file until the whole section is written again at exit.
    for (const TIniFile::TKeyValue &entry : settings.sectionValues(RecentSection))
        if (!entry.second.isEmpty())
            insertRecentItem(int(m_recentItems.size()), makeRecentItem(entry.second));
    RenumberRecentShortcuts();
    for (const TIniFile::TKeyValue &entry : settings.sectionValues(NewCubeSection))
        if (!entry.second.isEmpty())
            m_newCubeSources << entry.second;
}

void TMainFRM::SaveSettings()
{
    if (m_settingsPath.isEmpty())
        m_settingsPath = settingsFilePath();
    // Other sections and keys of the file stay; one that cannot be read is
    // replaced now that the program closes normally.
    TIniFile settings;
    try {
        if (QFileInfo::exists(m_settingsPath))
            settings = TIniFile::load(m_settingsPath);
    } catch (const EZyrError &) {
        settings = TIniFile();
    }
    settings.writeString(GeneralSection, ThemeKey, QString::number(CurrentTheme()));
    QList<TIniFile::TKeyValue> items;
    for (const QString &entry : recentEntries()) {
        // A name with a line break cannot stand in the file.
        if (entry.contains(u'\n') || entry.contains(u'\r'))
            continue;
        items.append({ QStringLiteral("ITEM%1").arg(items.size() + 1), entry });
    }
    if (items.isEmpty())
        settings.eraseSection(RecentSection);
    else
        settings.replaceSection(RecentSection, items);
    QList<TIniFile::TKeyValue> sources;
    for (const QString &source : std::as_const(m_newCubeSources))
        if (!source.contains(u'\n') && !source.contains(u'\r'))
            sources.append({ QStringLiteral("ITEM%1").arg(sources.size() + 1), source });
    if (sources.isEmpty())
        settings.eraseSection(NewCubeSection);
    else
        settings.replaceSection(NewCubeSection, sources);
    settings.save(m_settingsPath);
}

void TMainFRM::closeEvent(QCloseEvent *event)
{
    if (!confirmCloseDocument()) {
        event->ignore();
        return;
    }
    runGuarded([this] { SaveSettings(); }, this);
    QMainWindow::closeEvent(event);
}
