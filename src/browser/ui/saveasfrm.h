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

    // The name the window starts with, e.g. the report's name: the type's
    // extension (from the filter in force) is put after it; characters a
    // file name cannot hold (slashes, backslashes, control characters) or that would
    // read as a mask ("*", "?") become "_". No name: the mask "*.ext".
    void SetDefaultName(const QString &name);
    // The type's extension from the file mask in force (".xlsx" for
    // "*.xlsx"), ".asc" when the mask names none.
    QString DefaultExtension() const;

    // The name edit's text without the blanks around it; the type's
    // extension appended when its file name has no "." at all; then, unless
    // it is an absolute path ("~/" counts as the home folder), the folder in
    // front, with a "/" between them. A relative path may name subfolders
    // and "..". The result is a clean absolute path.
    QString FileName() const;

    QComboBox *DriveComboBox1() const { return m_drives; }
    QTreeView *DirListBox() const { return m_dirs; }
    QListView *FileListBox1() const { return m_files; }
    QComboBox *FilterComboBox1() const { return m_filters; }
    QLineEdit *EdFName() const { return m_name; }
    QLabel *LabPath() const { return m_path; }
    QPushButton *RColorButton5() const { return m_ok; }
    QPushButton *RColorButton6() const { return m_cancel; }

    // OK, unless the name is empty, still holds a wildcard (a mask, not a
    // file), names a folder, or points into a folder that does not exist:
    // then the window says so and stays. The name edit keeps the name as it
    // was checked (trimmed), and FileName() uses that.
    void RColorButton5Click();
    void RColorButton6Click() { reject(); }

    // The file list shows the files of the folder that match the mask.
    void SetMask(const QString &mask);
    QString Mask() const { return m_mask; }

private:
    // The name as typed, without the blanks around it.
    QString typedName() const;
    // The name edit follows a change of the file type: a mask or a name
    // ending in the old type's extension takes the new one.
    void followExtension(const QString &oldExtension);
    // Opens the tree down to the shown folder, selects it and scrolls to it.
    void showDirectoryInTree();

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
