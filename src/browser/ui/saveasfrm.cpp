#include "browser/ui/saveasfrm.h"

#include "platform/widgets/dialogs.h"

#include <QComboBox>
#include <QDir>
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
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        m_dirs->hideColumn(c);
    m_dirs->header()->hide();
    m_fileModel->setFilter(QDir::Files);
    m_fileModel->setNameFilterDisables(false);
    m_files->setModel(m_fileModel);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The places: every mounted volume that can be read, the home folder first.
    m_drives->addItem(QDir::homePath(), QDir::homePath());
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
    connect(m_filters, &QComboBox::currentIndexChanged, this,
        [this](int i) { SetMask(m_filters->itemData(i).toString()); });

    SetFilter(tr("Αρχεία ASCII|*.asc|Ολα τα αρχεία (*.*)|*.*"));
    SetDirectory(QDir::currentPath());
}

void TSaveAsFRM::SetFilter(const QString &filter)
{
    m_filter = filter;
    const QStringList parts = filter.split(u'|');
    const QSignalBlocker block(m_filters);
    m_filters->clear();
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        m_filters->addItem(parts[i], parts[i + 1]);
    SetMask(m_filters->count() > 0 ? m_filters->itemData(0).toString() : u"*"_s);
}

void TSaveAsFRM::SetMask(const QString &mask)
{
    m_mask = mask;
    // "*.*" means every file here, also those without a dot.
    m_fileModel->setNameFilters(mask == u"*.*"_s ? QStringList { u"*"_s } : mask.split(u';'));
}

void TSaveAsFRM::SetDirectory(const QString &directory)
{
    m_directory = QDir::cleanPath(directory);
    m_path->setText(QDir::toNativeSeparators(m_directory));
    const QModelIndex index = m_dirModel->index(m_directory);
    m_dirs->setCurrentIndex(index);
    m_dirs->scrollTo(index);
    m_files->setRootIndex(m_fileModel->setRootPath(m_directory));
}

QString TSaveAsFRM::FileName() const
{
    QString name = m_name->text();
    if (!name.contains(u'.'))
        name += u".asc"_s;
    if (m_directory.isEmpty())
        return name;
    return m_directory.endsWith(u'/') ? m_directory + name : m_directory + u'/' + name;
}

void TSaveAsFRM::RColorButton5Click()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || name.contains(u'*') || name.contains(u'?')) {
        TDialogs::current().message(this, QMessageBox::Warning, windowTitle(),
            tr("Γράψτε το όνομα του αρχείου (χωρίς * και ?)."), QMessageBox::Ok);
        m_name->setFocus();
        m_name->selectAll();
        return;
    }
    accept();
}
