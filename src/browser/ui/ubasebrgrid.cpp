/*
 * Puts the grid's parts together and runs the commands of its menus: grouping, merging, filters,
 * column hiding, export and print preview. The view state (sorts, filters, hidden columns,
 * merging) lives behind the model; commands change it there, and the model's signals bring the
 * header, the footer and the open lines back in step. A reset of the model is bracketed by
 * saveExpanded and restoreExpanded, which share m_expanded and m_anyExpanded. SetReport comes
 * first: with no levels in the model, the export, print and expand commands return at once. Export
 * and preview read the view as it stands, with a progress dialog that can stop them.
 */
#include "browser/ui/ubasebrgrid.h"

#include "browser/model/browserexport.h"
#include "browser/model/browserfile.h"
#include "browser/ui/brgridheader.h"
#include "browser/ui/brgridmodel.h"
#include "browser/ui/brgridview.h"
#include "browser/ui/brgroupbox.h"
#include "browser/ui/saveasfrm.h"
#include "browserreport/browserreport.h"
#include "platform/base/error.h"
#include "platform/base/samefile.h"
#include "platform/widgets/desktopopen.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/theme.h"
#include "reportui/reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct TCommandItem {
    const char *caption; // Greek, UTF-8; translated where the menu is made
    int code;
};

// The order here is the order in the menu. A "-" becomes a separator with code 0, which falls to
// the default branch of PopupUpdate and ExecuteCommand.
const TCommandItem CommandTable[] = {
    { QT_TRANSLATE_NOOP("TUBaseBrGrid", "Ανάπτυξη όλων"), cmExpandAll },
    { QT_TRANSLATE_NOOP("TUBaseBrGrid", "Συρρίκνωση όλων"), cmCollapseAll },
    { "-", 0 },
    { QT_TRANSLATE_NOOP("TUBaseBrGrid", "Πλαίσιο ομαδοποίησης"), cmGroupingBox },
    { QT_TRANSLATE_NOOP("TUBaseBrGrid", "Συγχώνευση κελιών"), cmCellMerging },
    { "-", 0 },
    { QT_TRANSLATE_NOOP("TUBaseBrGrid", "Εκτύπωση"), cmPrint },
    { QT_TRANSLATE_NOOP("TUBaseBrGrid", "Export σε EXCEL"), cmExportExcel },
    { QT_TRANSLATE_NOOP("TUBaseBrGrid", "Export σε TEXT"), cmExportText },
};

// Distinct values offered by a column's filter drop-down, at most.
constexpr int DropDownValues = 500;
// Past this many shown rows at level 0, "Ανάπτυξη όλων" opens the groups
// but not every master row: millions of detail lines would be laid out.
constexpr int ExpandMastersLimit = 50000;

} // namespace

// Builds the widgets top to bottom and makes the connections once. The handlers ask the model for
// its view at each signal instead of keeping a reference, so they go on working after SetReport
// brings another report.
TUBaseBrGrid::TUBaseBrGrid(QWidget *parent)
    : QWidget(parent)
    , m_model(new TBrGridModel(this))
{
    setObjectName(u"BrCxPrt"_s);
    m_groupBox = new TBrGroupBox(m_model, this);
    // The view gets the address of m_styles, so new theme colours reach it without being passed
    // again; a repaint is enough. It is made before the footer, which takes it as an argument.
    m_view = new TBrGridView(m_model, &m_styles, this);
    m_footer = new TBrFooter(m_view, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    // Only the view has a stretch factor: extra height goes to the lines, and the group box,
    // footer and status line keep their own.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    m_footer->hide();
    // The status line: where the last export went.
    m_status = new QLabel(this);
    m_status->setObjectName(u"StatusLine"_s);
    m_status->setContentsMargins(6, 2, 6, 2);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    m_status->hide();

    TBrGridHeader *header = m_view->gridHeader();
    connect(header, &TBrGridHeader::sortRequested, this,
        [this](int column) { m_model->view().toggleSort(0, column); });
    connect(header, &TBrGridHeader::filterEdited, this, &TUBaseBrGrid::filterEdited);
    connect(header, &TBrGridHeader::menuRequested, this, &TUBaseBrGrid::showHeaderMenu);
    connect(header, &TBrGridHeader::dropDownRequested, this, &TUBaseBrGrid::showFilterDropDown);
    connect(m_model, &TBrGridModel::rebuilt, this, &TUBaseBrGrid::syncHeader);
    connect(m_view, &TBrGridView::detailFilterEdited, this, &TUBaseBrGrid::applyFilter);
    connect(m_view, &TBrGridView::detailDropDownRequested, this, &TUBaseBrGrid::showLevelFilterDropDown);
    // The lines are made anew by every sort and filter: what was open stays open.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &TUBaseBrGrid::saveExpanded);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TUBaseBrGrid::restoreExpanded);
    // Set by any opening, by the user or by expand() in code. It spares saveExpanded a walk over
    // all the lines when nothing is open.
    connect(m_view, &QTreeView::expanded, this, [this] { m_anyExpanded = true; });

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on a detail level's captions opens the column menu, any other place the
    // command menu. Level and column travel in one negative number: level 1, column 3 gives -1 -
    // 10000 - 3 = -10004, which showHeaderMenu takes apart again.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int column = m_view->captionColumnAt(pos);
        const QModelIndex index = m_view->indexAt(pos);
        if (column >= 0) {
            showHeaderMenu(
                -1 - m_model->lineAt(index).level * 10000 - column, m_view->viewport()->mapToGlobal(pos));
            return;
        }
        m_popup->popup(m_view->viewport()->mapToGlobal(pos));
    });
    BuildPopupMenu();
    applyStyles();
}

TUBaseBrGrid::~TUBaseBrGrid() = default;

// The model takes the report first, because the header's sections, the widths and the footer's
// visibility are all read from the model afterwards. The title is kept as the export's default
// name and the print's title. A report without levels hides both the group box and the footer.
void TUBaseBrGrid::SetReport(TBrowserReport *report, const QString &title)
{
    m_title = title;
    m_mergeCells = false;
    m_model->setReport(report);
    TBrGridHeader *header = m_view->gridHeader();
    header->setModel(m_model);
    if (m_model->levelCount() > 0) {
        // Widths come from level 0 alone, since the header belongs to it. A width under 8 is
        // raised to 8, so a column stored with 0 can still be seen and dragged.
        const QList<TBrowserColumn> &columns = m_model->view().level(0).Columns();
        for (qsizetype c = 0; c < columns.size(); ++c)
            header->resizeSection(int(c), std::max(8, columns[c].width()));
        header->setStretchLastSection(false);
        m_footer->setVisible(m_model->view().level(0).FooterVisible());
    } else {
        m_footer->hide();
    }
    m_groupBox->setVisible(m_model->levelCount() > 0);
    // Comes last, as it hides sections and places the filter editors over the widths set above.
    syncHeader();
}

int TUBaseBrGrid::LevelCount() const
{
    return m_model->levelCount();
}

// The pointer leads into the model's own state, not to a copy; a k below 0 or past the last level
// gives null.
const TBrLevelState *TUBaseBrGrid::LevelView(int k) const
{
    return k >= 0 && k < m_model->levelCount() ? &m_model->view().state(k) : nullptr;
}

TMemTable *TUBaseBrGrid::LevelDataSet(int k) const
{
    return k >= 0 && k < m_model->levelCount() ? &m_model->view().report()->Level(k).DataSet() : nullptr;
}

bool TUBaseBrGrid::GroupingBoxVisible() const
{
    // Asks isHidden() and not isVisible(): the latter is also false while a parent window is not
    // shown yet, which would tick the menu item wrongly.
    return m_model->levelCount() > 0 && !m_groupBox->isHidden();
}

// ---- Styles ------------------------------------------------------------

void TUBaseBrGrid::SetThemeColors(const QColor &windowColor, const QColor &accentColor,
    const QColor &toolbarColor, const QColor &inactiveAccentColor)
{
    setThemeStyles(m_styles, windowColor, accentColor, toolbarColor, inactiveAccentColor);
    applyStyles();
}

// Carries m_styles over to the widgets that keep their own colours. A style whose colour is not
// valid is passed over for the grid's background and the status line, which then keep the palette
// they have.
void TUBaseBrGrid::applyStyles()
{
    // The content colour fills the grid where there are no rows.
    if (m_styles[bsContent].Color.isValid())
        paintBackground(m_view->viewport(), m_styles[bsContent].Color);
    if (m_styles[bsContent].Color.isValid()) {
        // Item views fill their empty area from the Base role, so the palette gets the content
        // colour there too.
        QPalette p = m_view->viewport()->palette();
        p.setColor(QPalette::Base, m_styles[bsContent].Color);
        m_view->viewport()->setPalette(p);
    }
    // The header keeps the desktop's look; its white captions become dark
    // where white would not read on that look.
    const QColor headerText = m_styles[bsHeader].TextColor.isValid()
        ? headerTextColor(m_view->gridHeader()->palette().button().color(), m_styles[bsHeader].TextColor)
        : QColor();
    m_view->gridHeader()->setCaptionColor(headerText);
    m_groupBox->setColors(m_styles[bsGroupBox].Color, m_styles[bsGroupBox].TextColor);
    if (m_styles[bsFooter].Color.isValid()) {
        paintBackground(m_status, m_styles[bsFooter].Color);
        QPalette p = m_status->palette();
        p.setColor(QPalette::WindowText, m_styles[bsFooter].TextColor);
        m_status->setPalette(p);
    }
    m_view->viewport()->update();
    m_footer->update();
}

// ---- Menu --------------------------------------------------------------

void TUBaseBrGrid::BuildPopupMenu()
{
    m_popup = new QMenu(this);
    // The lambda captures the action itself, and PopupCommand reads the code back from its data.
    // The menu lives as long as the grid, and so do its actions.
    for (const TCommandItem &entry : CommandTable) {
        const QString caption = tr(entry.caption);
        QAction *item = caption == u"-"_s ? m_popup->addSeparator() : m_popup->addAction(caption);
        item->setData(entry.code);
        connect(item, &QAction::triggered, this, [this, item] { PopupCommand(item); });
    }
    // States are worked out just before each showing, so no command has to keep the menu up to
    // date.
    connect(m_popup, &QMenu::aboutToShow, this, [this] { PopupUpdate(m_popup); });
}

void TUBaseBrGrid::PopupCommand(QAction *item)
{
    if (item)
        ExecuteCommand(item->data().toInt());
}

// Works on any menu that holds these actions, not only m_popup: showHeaderMenu calls it for its
// own. Items without a code read as 0 and are left alone.
void TUBaseBrGrid::PopupUpdate(QMenu *menu)
{
    const bool level0 = m_model->levelCount() > 0;
    for (QAction *item : menu->actions()) {
        switch (item->data().toInt()) {
        case cmExpandAll:
        case cmCollapseAll:
            item->setEnabled(level0 && m_model->view().isGrouped());
            break;
        case cmGroupingBox:
            item->setEnabled(level0);
            item->setCheckable(true);
            // The tick is taken from the grid's state, whatever the last click made of it.
            // setChecked sends toggled, not triggered, so ticking here does not run the command.
            item->setChecked(GroupingBoxVisible());
            break;
        case cmCellMerging:
            item->setEnabled(level0);
            item->setCheckable(true);
            item->setChecked(m_mergeCells);
            break;
        case cmPrint:
        case cmExportExcel:
        case cmExportText:
            item->setEnabled(level0);
            break;
        default:
            break;
        }
    }
}

// The one way in for the command codes. Unknown codes do nothing, and neither does any code while
// there is no level.
void TUBaseBrGrid::ExecuteCommand(int code)
{
    if (m_model->levelCount() == 0)
        return;
    switch (code) {
    case cmExpandAll:
        ExpandAll();
        break;
    case cmCollapseAll:
        CollapseAll();
        break;
    case cmGroupingBox:
        ToggleGroupingBox();
        break;
    case cmCellMerging:
        ToggleCellMerging();
        break;
    case cmPrint:
        PrintPreview();
        break;
    case cmExportExcel:
        ExportGrid(TBrExportKind::Spreadsheet);
        break;
    case cmExportText:
        ExportGrid(TBrExportKind::Text);
        break;
    default:
        break;
    }
}

// ---- Commands ----------------------------------------------------------

void TUBaseBrGrid::ToggleGroupingBox()
{
    if (m_model->levelCount() > 0)
        m_groupBox->setVisible(m_groupBox->isHidden());
}

// Groups are opened at every depth; other lines with children only when level 0 shows at most
// 50000 rows. With 50001 rows the groups open and the master rows stay closed.
void TUBaseBrGrid::ExpandAll()
{
    if (m_model->levelCount() == 0)
        return;
    const bool masters = m_model->view().topRows().size() <= size_t(ExpandMastersLimit);
    // Depth first, so that every container is made once.
    std::function<void(const QModelIndex &)> expand = [&](const QModelIndex &parent) {
        const int n = m_model->rowCount(parent);
        for (int i = 0; i < n; ++i) {
            const QModelIndex index = m_model->index(i, 0, parent);
            const TBrLine line = m_model->lineAt(index);
            if (line.kind == TBrLineKind::Group || (masters && m_model->hasChildren(index))) {
                expand(index);
                m_view->expand(index);
            }
        }
    };
    // Painting is held back until the whole tree is open, otherwise each expand could bring a
    // repaint.
    m_view->setUpdatesEnabled(false);
    expand(QModelIndex());
    m_view->setUpdatesEnabled(true);
}

void TUBaseBrGrid::CollapseAll()
{
    m_view->collapseAll();
    // With the flag down, the next reset skips the walk and opens nothing again.
    m_anyExpanded = false;
}

// Switching on merges only the columns sorted at this moment, on every level; switching off clears
// the mark on all columns, sorted or not. The lines themselves stay as they are, so a repaint is
// enough and no reset is needed.
void TUBaseBrGrid::ToggleCellMerging()
{
    m_mergeCells = !m_mergeCells;
    for (int k = 0; k < m_model->levelCount(); ++k) {
        const qsizetype n = m_model->view().level(k).Columns().size();
        for (int c = 0; c < n; ++c) {
            if (!m_mergeCells)
                m_model->view().setColumnMerged(k, c, false);
            else if (m_model->view().isColumnSorted(k, c))
                m_model->view().setColumnMerged(k, c, true);
        }
    }
    m_view->viewport()->update();
}

// A dot counts only after the last slash, so a folder's dot is not taken for an extension.
// "/data/list.txt" becomes "/data/list.xlsx"; in "/data.old/list" the dot is at 5 and the slash at
// 9, so the result is "/data.old/list.xlsx". With neither, both are -1 and the extension is
// appended.
QString TUBaseBrGrid::ExportFileName(const QString &chosen, TBrExportKind kind)
{
    const QString extension = kind == TBrExportKind::Spreadsheet ? u".xlsx"_s : u".txt"_s;
    const qsizetype slash = chosen.lastIndexOf(u'/');
    const qsizetype dot = chosen.lastIndexOf(u'.');
    if (dot > slash)
        return chosen.left(dot) + extension;
    return chosen + extension;
}

// Asks for a name, checks it, writes, then opens the result. A refusal at the file window or at
// the overwrite question returns before the writer is made, so the file on disk is untouched.
void TUBaseBrGrid::ExportGrid(TBrExportKind kind)
{
    if (m_model->levelCount() == 0)
        return;
    TSaveAsFRM saveAs(window());
    const bool sheet = kind == TBrExportKind::Spreadsheet;
    saveAs.setWindowTitle(sheet ? tr("Export σε EXCEL") : tr("Export σε TEXT"));
    // The filter goes in before the name, because SetDefaultName takes the extension from the
    // filter in force.
    saveAs.SetFilter(sheet ? tr("Αρχεία XLSX|*.xlsx") : tr("Αρχεία TXT|*.txt"));
    saveAs.SetDefaultName(m_title);
    const bool ok = OnRunSaveAs ? OnRunSaveAs(saveAs) : saveAs.exec() == QDialog::Accepted;
    if (!ok)
        return;
    const QString fileName = ExportFileName(saveAs.FileName(), kind);
    // Checked on the final name, after the extension is put right: a name that looked different in
    // the window may become the open document's only then.
    if (isOneOfInputs(fileName, { m_documentFile })) {
        TDialogs::current().message(this, QMessageBox::Warning, saveAs.windowTitle(),
            tr("Το αρχείο '%1' είναι το ανοιχτό έγγραφο και δεν γράφεται από πάνω.").arg(fileName));
        return;
    }
    if (QFileInfo::exists(fileName)) {
        const auto answer = TDialogs::current().message(this, QMessageBox::Question, saveAs.windowTitle(),
            tr("Το αρχείο '%1' υπάρχει ήδη\nΝα επικαλυφθεί;").arg(fileName),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    QProgressDialog progress(
        tr("Εξαγωγή στο %1...").arg(QFileInfo(fileName).fileName()), tr("&Άκυρο"), 0, 1000, this);
    progress.setWindowTitle(saveAs.windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // Without these two the dialog would reset and hide itself on reaching 1000, while finish() is
    // still to run.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    bool done = false;
    {
        // The writer lives in a block of its own, so it is destroyed before the file is handed to
        // another program, and also before the return of a stopped export.
        std::unique_ptr<TExportWriter> writer
            = openExportWriter(sheet ? TExportFormat::Xlsx : TExportFormat::Text, fileName);
        done = exportBrowserView(m_model->view(), *writer, [&progress](qint64 at, qint64 total) {
            // Progress is in thousandths: 250 of 2000 gives 125. The product is made in 64 bits
            // before the cast. For a modal dialog setValue also handles pending events, which is
            // how a press on the cancel button reaches wasCanceled().
            progress.setValue(total > 0 ? int(at * 1000 / total) : 0);
            return !progress.wasCanceled();
        });
        if (done) {
            progress.setLabelText(tr("Ολοκλήρωση του %1...").arg(QFileInfo(fileName).fileName()));
            // From here on the export can't be stopped: the button goes before finish() starts.
            progress.setCancelButton(nullptr);
            progress.setValue(1000);
            writer->finish(); // an unfinished writer leaves no file
        }
    }
    progress.close();
    if (!done)
        return;
    const QString shown = QDir::toNativeSeparators(fileName);
    SetStatusText(tr("Η εξαγωγή γράφτηκε στο «%1».").arg(shown));
    // Only a graphical program of the desktop opens it: a generic opener may
    // fall back to a text-mode program, which would take over the console.
    if (OnOpenFile)
        OnOpenFile(fileName);
    else if (!openWithDesktopProgram(fileName))
        TDialogs::current().message(this, QMessageBox::Information, saveAs.windowTitle(),
            tr("Η εξαγωγή γράφτηκε στο «%1».\nΗ επιφάνεια εργασίας δεν έχει πρόγραμμα γραφικών για να το "
               "ανοίξει.")
                .arg(shown),
            QMessageBox::Ok);
}

QString TUBaseBrGrid::StatusText() const
{
    return m_status->text();
}

// The text is also the tool tip, so a long path cut off by the window's width can still be read.
void TUBaseBrGrid::SetStatusText(const QString &text)
{
    m_status->setText(text);
    m_status->setToolTip(text);
    m_status->setVisible(!text.isEmpty());
}

// Two phases share one progress dialog: making the report from the view, then painting its pages.
// A stop in the first ends the command without a preview.
void TUBaseBrGrid::PrintPreview()
{
    if (m_model->levelCount() == 0)
        return;
    // The whole grid, every group and detail expanded; a big one shows its
    // progress and can be stopped.
    QProgressDialog progress(tr("Προετοιμασία εκτύπωσης..."), tr("&Άκυρο"), 0, 1000, this);
    progress.setWindowTitle(tr("Εκτύπωση"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TBrGridReport report(m_model->view(), m_title, [&progress](qint64 at, qint64 total) {
        // Held at total, so a count running past it stays at 1000: 1200 of 1000 still gives 1000.
        progress.setValue(total > 0 ? int(std::min<qint64>(at, total) * 1000 / total) : 0);
        return !progress.wasCanceled();
    });
    // Restored before the test for a stop; a return ahead of it would leave the wait cursor on the
    // whole application.
    QApplication::restoreOverrideCursor();
    if (report.Cancelled())
        return;
    // The preview paints every page when it opens: that too shows its
    // progress, and a stop there shows the pages made so far.
    const int pages = report.Report().PageCount();
    progress.setLabelText(tr("Σελίδες εκτύπωσης..."));
    // Starts the dialog over for the second phase, whose steps are pages and no longer
    // thousandths.
    progress.reset();
    progress.setRange(0, pages);
    report.Report().OnPageDone = [&progress](int page) {
        progress.setValue(page);
        return !progress.wasCanceled();
    };
    if (OnPreview)
        OnPreview(report);
    else
        TReportPreviewFRM::Preview(report.Report(), this, { m_documentFile });
    // The callback holds a reference to the local progress dialog, so it is taken off once the
    // preview is over.
    report.Report().OnPageDone = nullptr;
    progress.close();
}

// ---- Header ------------------------------------------------------------

void TUBaseBrGrid::syncHeader()
{
    if (m_model->levelCount() == 0)
        return;
    TBrGridHeader *header = m_view->gridHeader();
    const TBrLevelState &s = m_model->view().state(0);
    header->setSortIndicator(s.sortColumn, s.sortOrder);
    header->setFilterTexts(s.filters);
    for (size_t c = 0; c < s.hidden.size(); ++c)
        header->setSectionHidden(int(c), s.hidden[c]);
    header->placeEditors();
    m_footer->update();
}

// A text the view does not accept marks the column's editor and hands it the error; an accepted
// one clears the mark.
void TUBaseBrGrid::filterEdited(int column, const QString &text)
{
    const bool ok = m_model->view().setFilterText(0, column, text);
    m_view->gridHeader()->setFilterInvalid(
        column, !ok, ok ? QString() : m_model->view().state(0).filterError);
}

// A header's menu: hide the column, or show one that is hidden. The
// column number is -1 - level * 10000 - column for a detail level's captions.
void TUBaseBrGrid::showHeaderMenu(int column, const QPoint &globalPos)
{
    int level = 0;
    if (column < -1) {
        // Undoes the packing: -10004 gives code 10003, so level 1 and column 3. The scheme holds
        // for column numbers below 10000.
        const int code = -1 - column;
        level = code / 10000;
        column = code % 10000;
    }
    if (level >= m_model->levelCount())
        return;
    QMenu menu(this);
    const QList<TBrowserColumn> &columns = m_model->view().level(level).Columns();
    const TBrLevelState &s = m_model->view().state(level);
    int shown = 0;
    for (bool h : s.hidden)
        shown += h ? 0 : 1;
    if (column >= 0 && column < columns.size()) {
        QAction *hide = menu.addAction(tr("Απόκρυψη της στήλης «%1»").arg(columns[column].caption()));
        // The last shown column can't be hidden, here or in the list below: a level without
        // columns would leave no caption to bring them back from.
        hide->setEnabled(shown > 1);
        connect(hide, &QAction::triggered, this, [this, level, column] {
            m_model->setColumnHidden(level, column, true);
            syncHeader();
        });
        menu.addSeparator();
    }
    QMenu *columnsMenu = menu.addMenu(tr("Στήλες"));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        QAction *item = columnsMenu->addAction(columns[c].caption());
        item->setCheckable(true);
        item->setChecked(!s.hidden[size_t(c)]);
        item->setEnabled(s.hidden[size_t(c)] || shown > 1);
        // Connected after setChecked, so setting the first tick does not count as a change by the
        // user.
        connect(item, &QAction::toggled, this, [this, level, c](bool on) {
            m_model->setColumnHidden(level, int(c), !on);
            syncHeader();
        });
    }
    if (level == 0) {
        menu.addSeparator();
        // The actions are shared with m_popup, not copied, and outlive this local menu. m_popup's
        // aboutToShow does not fire for it, hence the direct call of PopupUpdate.
        menu.addActions(m_popup->actions());
        PopupUpdate(&menu);
    }
    menu.exec(globalPos);
}

void TUBaseBrGrid::showFilterDropDown(int column, const QPoint &globalPos)
{
    showLevelFilterDropDown(0, column, globalPos);
}

// Offers at most 500 values; when there are more, a disabled "..." ends the list. Out-of-range
// levels and columns are ignored.
void TUBaseBrGrid::showLevelFilterDropDown(int level, int column, const QPoint &globalPos)
{
    if (level < 0 || level >= m_model->levelCount() || column < 0
        || column >= m_model->view().level(level).Columns().size())
        return;
    // What the other columns' filters leave: another value can be picked
    // straight away.
    bool more = false;
    const QStringList values = m_model->view().filterValues(level, column, DropDownValues, &more);
    QMenu menu(this);
    QAction *all = menu.addAction(tr("(Όλα)"));
    // An empty text takes the column's filter off.
    connect(all, &QAction::triggered, this, [this, level, column] { applyFilter(level, column, QString()); });
    menu.addSeparator();
    for (const QString &value : values) {
        QAction *item = menu.addAction(value);
        item->setCheckable(true);
        // Ticked only when the filter text equals the value exactly.
        item->setChecked(m_model->view().state(level).filters.value(column) == value);
        connect(item, &QAction::triggered, this,
            [this, level, column, value] { applyFilter(level, column, value); });
    }
    if (more)
        menu.addAction(tr("..."))->setEnabled(false);
    if (OnFilterDropDown)
        OnFilterDropDown(menu);
    else
        menu.exec(globalPos);
}

// Level 0 has its editor in the header, so the text is put there and filterEdited shows any error
// in place. For a detail level an error comes up as a message.
void TUBaseBrGrid::applyFilter(int level, int column, const QString &text)
{
    if (level == 0) {
        m_view->gridHeader()->filterEdit(column)->setText(text);
        filterEdited(column, text);
    } else if (!m_model->view().setFilterText(level, column, text)) {
        TDialogs::current().message(this, QMessageBox::Warning, tr("Φίλτρα"),
            m_model->view().state(level).filterError, QMessageBox::Ok);
    }
}

// What a line is, whatever its place: a group by its texts from the top,
// a data line by its level and row.
QString TUBaseBrGrid::lineKey(const QModelIndex &index) const
{
    const TBrLine line = m_model->lineAt(index);
    if (line.kind == TBrLineKind::Group) {
        QString key;
        // Climbs from the group to the top, putting each text in front: "Athens" under "Greece"
        // gives "Greece\nAthens\n", so equal names under different parents stay apart. A data line
        // at level 1, row 42 gives "1:42".
        for (QModelIndex i = index; i.isValid(); i = i.parent())
            key.prepend(m_model->view().groupText(m_model->lineAt(i).group) + u'\n');
        return key;
    }
    if (line.kind == TBrLineKind::Data)
        return u"%1:%2"_s.arg(line.level).arg(line.row);
    return {};
}

// Runs while the old lines still exist, as the keys are read from them. It goes down only into
// open lines, so a line left open under a closed parent is not remembered.
void TUBaseBrGrid::saveExpanded()
{
    m_expanded.clear();
    // Nothing was opened since the last reset: no walk over every line.
    if (!m_anyExpanded)
        return;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int n = m_model->rowCount(parent);
        for (int i = 0; i < n; ++i) {
            const QModelIndex index = m_model->index(i, 0, parent);
            if (m_view->isExpanded(index)) {
                m_expanded.insert(lineKey(index));
                walk(index);
            }
        }
    };
    if (m_model->levelCount() > 0)
        walk(QModelIndex());
}

void TUBaseBrGrid::restoreExpanded()
{
    // Lowered before anything is opened: each expand below raises it again through the signal, so
    // it ends up true only if some line was really reopened.
    m_anyExpanded = false;
    if (m_expanded.isEmpty())
        return;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int n = m_model->rowCount(parent);
        for (int i = 0; i < n && !m_expanded.isEmpty(); ++i) {
            const QModelIndex index = m_model->index(i, 0, parent);
            // Each key is taken out as it is found, so the walk ends early once none are left. A
            // parent is opened before its children are searched; lines that the new filter dropped
            // are simply not found.
            if (m_model->hasChildren(index) && m_expanded.remove(lineKey(index))) {
                m_view->expand(index);
                walk(index);
            }
        }
    };
    walk(QModelIndex());
    // Keys without a match are thrown away, so they can't open lines after a later reset.
    m_expanded.clear();
}
