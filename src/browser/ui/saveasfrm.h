#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;

// The file window of the exports: the places (mounted volumes) over the
// folder tree, the file list with its mask, the filter list, the name
// edit and the folder's path, and "&ΟΚ" / "&Άκυρο".
class TSaveAsFRM : public QDialog
{
    Q_OBJECT
public:
    explicit TSaveAsFRM(QWidget *parent = nullptr);

    // "Description|mask|Description|mask...", as the filter list shows it.
    void SetFilter(const QString &filter);
    QString Filter() const { return m_filter; }
    // The folder the tree shows; the file list and the path follow it.
    void SetDirectory(const QString &directory);
    QString Directory() const { return m_directory; }

    // The name edit's text; ".asc" appended when it has no "." at all; then
    // the folder put in front with a "/" between them when the folder is
    // not empty and does not end with one.
    QString FileName() const;

    QComboBox *DriveComboBox1() const { return m_drives; }
    QTreeView *DirListBox() const { return m_dirs; }
    QListView *FileListBox1() const { return m_files; }
    QComboBox *FilterComboBox1() const { return m_filters; }
    QLineEdit *EdFName() const { return m_name; }
    QLabel *LabPath() const { return m_path; }
    QPushButton *RColorButton5() const { return m_ok; }
    QPushButton *RColorButton6() const { return m_cancel; }

    // OK, unless the name still holds a wildcard: that is a mask, not a
    // file, and the window says so and stays.
    void RColorButton5Click();
    void RColorButton6Click() { reject(); }

    // The file list shows the files of the folder that match the mask.
    void SetMask(const QString &mask);
    QString Mask() const { return m_mask; }

private:
    QComboBox *m_drives;
    QTreeView *m_dirs;
    QListView *m_files;
    QComboBox *m_filters;
    QLineEdit *m_name;
    QLabel *m_path;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QFileSystemModel *m_dirModel;
    QFileSystemModel *m_fileModel;
    QString m_filter;
    QString m_directory;
    QString m_mask;
};
