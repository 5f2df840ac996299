/*
 * Lets the user choose a folder and a file name, and leaves the writing to the caller, who reads
 * FileName() after the dialog is accepted. The state is the folder in m_directory, the mask in
 * m_mask and the text of the name field. SetDirectory() brings the tree, file list and place list
 * in line with the folder, while SetFilter() and the type list go through SetMask() and
 * followExtension(). The OK button checks the very path that FileName() builds.
 */
#include "browser/ui/saveasfrm.h"

#include "platform/widgets/dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>

using namespace Qt::StringLiterals;

TSaveAsFRM::TSaveAsFRM(QWidget *parent)
    : QDialog(parent)
    , m_drives(new QComboBox)
    , m_dirs(new QTreeView)
    , m_files(new QListView)
    , m_filters(new QComboBox)
    , m_name(new QLineEdit(u"*.asc"_s))
    , m_path(new QLabel)
    , m_ok(new QPushButton(tr("&ΟΚ")))
    , m_cancel(new QPushButton(tr("&Άκυρο")))
    , m_dirModel(new QFileSystemModel(this))
    , m_fileModel(new QFileSystemModel(this))
{
    setObjectName(u"SaveAsFRM"_s);
    // Sized for the lists to be usable; the designed 414 x 281 is too small
    // for today's fonts and paths.
    resize(560, 380);

    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirModel->setRootPath(QDir::rootPath());
    m_dirs->setModel(m_dirModel);
    // Only the name column stays; size, type and date would crowd the narrow tree.
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        m_dirs->hideColumn(c);
    m_dirs->header()->hide();
    m_fileModel->setFilter(QDir::Files);
    // Files that do not match the mask are hidden; by default the model would list them greyed
    // out.
    m_fileModel->setNameFilterDisables(false);
    m_files->setModel(m_fileModel);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The places: every mounted volume that can be read, the home folder first.
    m_drives->addItem(QDir::homePath(), QDir::homePath());
    // findData() keeps a volume mounted at the home folder from being listed twice.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && m_drives->findData(volume.rootPath()) < 0)
            m_drives->addItem(volume.rootPath(), volume.rootPath());

    auto *upper = new QWidget;
    upper->setObjectName(u"RPanel1"_s);
    auto *grid = new QGridLayout(upper);
    grid->addWidget(new QLabel(tr("Όνομα αρχείου:")), 0, 0);
    grid->addWidget(new QLabel(tr("Φάκελοι:")), 0, 1);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_path, 1, 1);
    grid->addWidget(m_files, 2, 0);
    grid->addWidget(m_dirs, 2, 1);
    grid->addWidget(new QLabel(tr("Τύπος αρχείων:")), 3, 0);
    grid->addWidget(new QLabel(tr("Μονάδες:")), 3, 1);
    grid->addWidget(m_filters, 4, 0);
    grid->addWidget(m_drives, 4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    auto *lower = new QWidget;
    lower->setObjectName(u"RPanel2"_s);
    lower->setFixedHeight(40);
    auto *buttons = new QHBoxLayout(lower);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    m_ok->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(upper, 1);
    layout->addWidget(lower);

    connect(m_ok, &QPushButton::clicked, this, &TSaveAsFRM::RColorButton5Click);
    connect(m_cancel, &QPushButton::clicked, this, &TSaveAsFRM::RColorButton6Click);
    // activated comes only from the user's choice. SetDirectory() sets the current place itself,
    // and with currentIndexChanged that would throw the user back from a subfolder to the root of
    // its place.
    connect(m_drives, &QComboBox::activated, this,
        [this](int i) { SetDirectory(m_drives->itemData(i).toString()); });
    connect(m_dirs, &QTreeView::clicked, this,
        [this](const QModelIndex &index) { SetDirectory(m_dirModel->filePath(index)); });
    connect(m_files, &QListView::clicked, this,
        [this](const QModelIndex &index) { m_name->setText(m_fileModel->fileName(index)); });
    connect(m_files, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        m_name->setText(m_fileModel->fileName(index));
        RColorButton5Click();
    });
    connect(m_filters, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The old extension has to be read before SetMask(), since DefaultExtension() works it out
        // from the current mask.
        const QString oldExtension = DefaultExtension();
        SetMask(m_filters->itemData(i).toString());
        followExtension(oldExtension);
    });
    // The folders load in the background: once the shown folder's parent
    // has been read, the shown folder is brought into view again.
    connect(m_dirModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // The added slash makes the match stop at whole folder names: "/srv/da" is no parent of
        // "/srv/data", but "/srv" is.
        const QString prefix = loaded.endsWith(u'/') ? loaded : loaded + u'/';
        if (!m_directory.isEmpty() && (m_directory == loaded || m_directory.startsWith(prefix)))
            showDirectoryInTree();
    });

    SetFilter(tr("Αρχεία ASCII|*.asc|Ολα τα αρχεία (*.*)|*.*"));
    SetDirectory(QDir::currentPath());
}

// The filter is a row of label|mask pairs, and a last label without a mask is dropped. The first
// pair becomes current; with no pairs the mask is "*".
void TSaveAsFRM::SetFilter(const QString &filter)
{
    const QString oldExtension = DefaultExtension();
    m_filter = filter;
    const QStringList parts = filter.split(u'|');
    {
        // Clearing and filling the list change its current index, which would run the type list's
        // handler on a half-filled list.
        const QSignalBlocker block(m_filters);
        m_filters->clear();
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
            m_filters->addItem(parts[i], parts[i + 1]);
    }
    SetMask(m_filters->count() > 0 ? m_filters->itemData(0).toString() : u"*"_s);
    followExtension(oldExtension);
}

void TSaveAsFRM::SetMask(const QString &mask)
{
    m_mask = mask;
    // "*.*" means every file here, also those without a dot.
    m_fileModel->setNameFilters(mask == u"*.*"_s ? QStringList { u"*"_s } : mask.split(u';'));
}

// Gives the extension with its dot: "*.asc;*.txt" gives ".asc" and "*.tar.gz" gives ".tar.gz". A
// pattern that names no fixed extension, such as "*.*" or "*", falls back to ".asc".
QString TSaveAsFRM::DefaultExtension() const
{
    // The first pattern of the mask, when it is "*.ext".
    const QString first = m_mask.section(u';', 0, 0).trimmed();
    if (first.startsWith(u"*."_s) && first.size() > 2 && !first.mid(2).contains(u'*')
        && !first.mid(2).contains(u'?'))
        return first.mid(1);
    return u".asc"_s;
}

// Going from ".asc" to ".txt" turns "*.asc" into "*.txt" and "report.ASC" into "report.txt". A
// name with some other extension, such as "notes.csv", was the user's choice and stays.
void TSaveAsFRM::followExtension(const QString &oldExtension)
{
    const QString name = typedName();
    const QString extension = DefaultExtension();
    if (name.startsWith(u'*'))
        m_name->setText(u'*' + extension);
    else if (!oldExtension.isEmpty() && name.endsWith(oldExtension, Qt::CaseInsensitive))
        m_name->setText(name.left(name.size() - oldExtension.size()) + extension);
}

void TSaveAsFRM::SetDefaultName(const QString &name)
{
    // A report's name may hold characters a file name cannot (a folder
    // separator) or that the window takes for a mask.
    QString base;
    for (const QChar c : name.trimmed())
        base += c == u'/' || c == u'\\' || c == u'*' || c == u'?' || c.category() == QChar::Other_Control
            ? u'_'
            : c;
    // The extension is added even to a name with a dot, so "A/B 1.2" becomes "A_B 1.2.asc";
    // FileName() would take the ".2" for an extension and add none. A blank name becomes a mask,
    // which the OK button refuses until a name is typed.
    m_name->setText(base.isEmpty() ? u'*' + DefaultExtension() : base + DefaultExtension());
}

void TSaveAsFRM::SetDirectory(const QString &directory)
{
    // Cleaning takes off a trailing slash and resolves "..", which the plain text comparisons of
    // paths here and in the directoryLoaded handler depend on.
    m_directory = QDir::cleanPath(directory);
    m_path->setText(QDir::toNativeSeparators(m_directory));
    showDirectoryInTree();
    m_files->setRootIndex(m_fileModel->setRootPath(m_directory));
    // The place list shows the place the folder lies in (the longest match).
    int place = -1;
    qsizetype longest = -1;
    for (int i = 0; i < m_drives->count(); ++i) {
        const QString root = m_drives->itemData(i).toString();
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        // For "/home/x/docs" both "/" and "/home/x" match, and the longer root wins. When no place
        // matches, the list keeps its entry.
        if ((m_directory == root || m_directory.startsWith(prefix)) && root.size() > longest) {
            place = i;
            longest = root.size();
        }
    }
    if (place >= 0)
        m_drives->setCurrentIndex(place);
}

void TSaveAsFRM::showDirectoryInTree()
{
    // The tree opens down to the folder and selects it. Asking the model for
    // the folder's index reads the folders on the way to it; their other
    // entries load later, and each load brings the folder into view again.
    const QModelIndex index = m_dirModel->index(m_directory);
    if (!index.isValid())
        return;
    // Only the folders above are opened; the folder itself is selected but stays as it was.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        m_dirs->expand(up);
    m_dirs->setCurrentIndex(index);
    if (m_dirs->selectionModel())
        m_dirs->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    m_dirs->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString TSaveAsFRM::typedName() const
{
    return m_name->text().trimmed();
}

// In the folder "/srv/data", "sub/report" gives "/srv/data/sub/report.asc" and "../x.txt" gives
// "/srv/x.txt". Only the last part is searched for a dot, so "v1.0/report" still gets the
// extension. The home folder is put in for "~" first, as the result must then count as an absolute
// path.
QString TSaveAsFRM::FileName() const
{
    QString name = typedName();
    if (name == u"~"_s || name.startsWith(u"~/"_s))
        name = QDir::homePath() + name.mid(1);
    if (!QFileInfo(name).fileName().contains(u'.'))
        name += DefaultExtension();
    if (QDir::isAbsolutePath(name) || m_directory.isEmpty())
        return QDir::cleanPath(name);
    return QDir::cleanPath(m_directory + u'/' + name);
}

void TSaveAsFRM::RColorButton5Click()
{
    // Trimmed once: what is checked here is what FileName() uses.
    const QString name = typedName();
    m_name->setText(name);
    // A refusal leaves the dialog open with the name selected, so that typing replaces it.
    auto refuse = [this](const QString &text) {
        TDialogs::current().message(this, QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok);
        m_name->setFocus();
        m_name->selectAll();
    };
    // The typed text is checked before FileName() is used, because that would add the extension to
    // an empty last part and make "sub/" look like a file name.
    const QString nameOnly = name.section(u'/', -1);
    if (nameOnly.isEmpty() || nameOnly == u"."_s || nameOnly == u".."_s || name.contains(u'*')
        || name.contains(u'?')) {
        refuse(tr("Γράψτε το όνομα του αρχείου (χωρίς * και ?)."));
        return;
    }
    // From here on the full path counts, extension included: for "report" it is a folder called
    // "report.asc" that is refused, not one called "report".
    const QFileInfo target(FileName());
    if (!QFileInfo(target.absolutePath()).isDir()) {
        refuse(tr("Ο φάκελος «%1» δεν υπάρχει.").arg(QDir::toNativeSeparators(target.absolutePath())));
        return;
    }
    if (target.isDir()) {
        refuse(tr("Το «%1» είναι φάκελος.").arg(QDir::toNativeSeparators(target.filePath())));
        return;
    }
    accept();
}
