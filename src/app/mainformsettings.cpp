#include "app/mainform.h"

#include "app/application.h"
#include "app/cubedocument.h"
#include "app/cubetoolbutton.h"
#include "app/graphcubeform.h"
#include "app/gridcubeform.h"
#include "app/images.h"
#include "app/language.h"
#include "app/pivotcubeform.h"
#include "app/savedreportview.h"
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
#include "settings/fileassociation.h"
#include "settings/settingsfile.h"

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
// The sources of the last new cubes: files and connections, never a password.
const QString NewCubeSection = QStringLiteral("NEWCUBESOURCES");
// Shortcuts go to Ctrl+9; entries further down have none.
constexpr int MaxRecentShortcut = 9;

} // namespace

// ---- Recent entries and settings ----------------------------------------

void TMainFRM::showRecentFiles()
{
    // Deleted later: the list may change from within an entry's own click.
    for (QAction *item : std::as_const(m_recentItems)) {
        m_ppMenu->removeAction(item);
        removeAction(item);
        item->deleteLater();
    }
    m_recentItems.clear();
    const QStringList &files = m_recent.files();
    if (files.isEmpty()) {
        delete m_recentSep;
        m_recentSep = nullptr;
        return;
    }
    if (!m_recentSep)
        m_recentSep = m_ppMenu->insertSeparator(m_mnSep);
    for (const QString &fileName : files) {
        auto *item = new QAction(m_ppMenu);
        // The path is the item's data; its caption shows "&" as it stands.
        item->setData(fileName);
        item->setText(QString(fileName).replace(u'&', QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, item] { OpenRecentClick(item); });
        m_ppMenu->insertAction(m_mnSep, item);
        // The window holds it too, so that its shortcut works with the menu shut.
        addAction(item);
        m_recentItems.append(item);
    }
    RenumberRecentShortcuts();
}

void TMainFRM::AddRecentEntry(const QString &FileName)
{
    // The sixth entry, the oldest one chosen here, goes; a longer list read
    // from the settings loses one entry per choice.
    m_recent.add(FileName);
}

void TMainFRM::RenumberRecentShortcuts()
{
    for (int i = 0; i < m_recentItems.size(); ++i)
        m_recentItems[i]->setShortcut(
            i < MaxRecentShortcut ? QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)) : QKeySequence());
}

QStringList TMainFRM::recentEntries() const
{
    return m_recent.files();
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
    connect(&m_recent, &TRecentFiles::changed, this, &TMainFRM::showRecentFiles, Qt::UniqueConnection);
    m_settingsPath = settingsFilePath();
    if (!QFileInfo::exists(m_settingsPath))
        return;
    TSettingsFile settings;
    try {
        // Damaged lines are skipped with a warning; what is read counts.
        settings = TSettingsFile::load(m_settingsPath);
    } catch (const EZyrError &error) {
        // The defaults, and the file stays as it is until a normal close.
        qWarning("%s", error.what());
        return;
    }
    m_languageSetting = readLanguageSetting(settings.ini());
    // A theme outside 1 to 4 falls back to 1.
    SetCurrentTheme(settings.ini().readInteger(GeneralSection, ThemeKey, 1));
    // Every entry in file order, also beyond five.
    m_recent.load(settings.ini());
    for (const TIniFile::TKeyValue &entry : settings.ini().sectionValues(NewCubeSection))
        if (!entry.second.isEmpty())
            m_newCubeSources << entry.second;
}

void TMainFRM::SaveSettings()
{
    if (m_settingsPath.isEmpty())
        m_settingsPath = settingsFilePath();
    // Read again, so that what another copy of the program or the user
    // wrote since stays; sections and keys we do not use are kept, and a
    // file not read whole is kept as a backup first. Its warning was given
    // at the start.
    TSettingsFile settings = TSettingsFile::load(m_settingsPath, false);
    settings.ini().writeString(GeneralSection, ThemeKey, QString::number(CurrentTheme()));
    writeLanguageSetting(settings.ini(), m_languageSetting);
    m_recent.save(settings.ini());
    QList<TIniFile::TKeyValue> sources;
    for (const QString &source : std::as_const(m_newCubeSources))
        if (!source.contains(u'\n') && !source.contains(u'\r'))
            sources.append({ QStringLiteral("ITEM%1").arg(sources.size() + 1), source });
    if (sources.isEmpty())
        settings.ini().eraseSection(NewCubeSection);
    else
        settings.ini().replaceSection(NewCubeSection, sources);
    settings.save();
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
