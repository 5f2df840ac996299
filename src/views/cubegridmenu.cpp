// The cube grid's popup menu: built from the events assigned when the cube
// is bound, checked and refilled each time it opens.
#include "views/cubegrid.h"

#include "cube/unicube.h"
#include "platform/table/memtable.h"
#include "platform/widgets/dialogs.h"
#include "views/cuberesultmodel.h"

#include <QMenu>

namespace {

// Items of the summary and dimension submenus carry their field's name.
QString fieldKey(const QAction *item)
{
    return item->data().toString();
}

} // namespace

// Deleting the menu also deletes the actions and submenus it owns, so every pointer kept to one of
// them is cleared along with it. A new pointer to a menu item belongs in this list too.
void TCubeGrid::freePopupMenu()
{
    delete m_menu;
    m_menu = nullptr;
    m_totalsItem = nullptr;
    m_printItem = nullptr;
    m_exportItem = nullptr;
    m_drillItem = nullptr;
    m_summariesMenu = nullptr;
    m_dimensionsMenu = nullptr;
    m_viewsMenu = nullptr;
    m_deleteViewsMenu = nullptr;
}

// Items are made only for events assigned at this moment; one assigned later gets no item until
// the menu is built again. Pointers to items left out stay null, which UpdatePopupMenu() tests
// before it uses them.
void TCubeGrid::buildPopupMenu()
{
    freePopupMenu();
    m_menu = new QMenu(this);
    // A notify item calls its event as it is at the click, with the item as sender.
    const auto addCommand = [this](const QString &caption, TNotifyEvent TCubeGrid::*event) {
        // The event comes as a pointer to member, not as a copy: a handler replaced after the
        // build is the one that gets called, and one cleared since makes the click do nothing.
        QAction *item = m_menu->addAction(caption);
        connect(item, &QAction::triggered, this, [this, item, event] {
            if (const TNotifyEvent &handler = this->*event)
                handler(item);
        });
        return item;
    };
    if (OnChangeDimOrder)
        addCommand(tr("Αλλαγή σειράς διαστάσεων"), &TCubeGrid::OnChangeDimOrder);
    if (OnRefresh)
        addCommand(tr("Ανανέωση"), &TCubeGrid::OnRefresh);
    if (OnPrint || OnDoGraphics)
        m_menu->addSeparator();
    if (OnPrint)
        m_printItem = addCommand(tr("Εκτύπωση"), &TCubeGrid::OnPrint);
    if (OnDoGraphics)
        addCommand(tr("Γραφικά"), &TCubeGrid::OnDoGraphics);
    if (OnExport)
        m_exportItem = addCommand(tr("Εξαγωγή…"), &TCubeGrid::OnExport);
    if (OnDrill) {
        m_drillItem = m_menu->addAction(tr("Γραμμές προέλευσης"));
        // The row is read at the click; UpdatePopupMenu() enables the item by the same m_menuRow.
        connect(m_drillItem, &QAction::triggered, this, [this] { DrillRow(m_menuRow); });
    }
    m_menu->addSeparator();

    // The totals item and the two submenus below are made whatever events are assigned, so they
    // exist whenever m_menu does and UpdatePopupMenu() uses them without a null test.
    m_totalsItem = m_menu->addAction(tr("Σύνολα"));
    m_totalsItem->setCheckable(true);
    connect(m_totalsItem, &QAction::triggered, this, [this] {
        // The click flips the cube's own setting and does not read the item's check mark. If the
        // change fails, the next opening sets the mark from the cube again.
        if (TUniCube *cube = m_cube)
            runShowingErrors(window(), [cube] { cube->SetShowSummaries(!cube->ShowSummaries()); });
    });

    m_summariesMenu = m_menu->addMenu(tr("Αθροίσματα"));
    m_dimensionsMenu = m_menu->addMenu(tr("Αθροιζόμενες διαστάσεις"));
    // Without a cube both submenus stay empty.
    if (m_cube) {
        const TCubeFields &summaries = *m_cube->Summaries();
        for (int i = 0; i < summaries.Count(); ++i) {
            const TCubeField *field = summaries.GetCubeField(i);
            QAction *item = m_summariesMenu->addAction(field->CubeFieldDisplay());
            item->setCheckable(true);
            item->setData(field->CubeFieldName());
            // The field is looked up by name at the click instead of being held by pointer from
            // the build, so an item whose field has gone meanwhile does nothing.
            connect(item, &QAction::triggered, this, [this, item] {
                TUniCube *cube = m_cube;
                TSummaryField *summary = cube ? cube->FindSummary(fieldKey(item)) : nullptr;
                if (!summary)
                    return;
                // The switch and the rebuild share one guarded call: if SetActive() throws,
                // BuildCube() is not reached.
                runShowingErrors(window(), [cube, summary] {
                    summary->SetActive(!summary->Active());
                    cube->BuildCube();
                });
            });
        }
        const TCubeFields &dimensions = *m_cube->Dimensions();
        for (int i = 0; i < dimensions.Count(); ++i) {
            const TDimensionField *field = dimensions.Dimension(i);
            // Visibility is judged once, at the build. A dimension shown later has no item here
            // until the menu is built again.
            if (!field->Show())
                continue;
            QAction *item = m_dimensionsMenu->addAction(field->CubeFieldDisplay());
            item->setCheckable(true);
            item->setData(field->CubeFieldName());
            connect(item, &QAction::triggered, this, [this, item] {
                TUniCube *cube = m_cube;
                TDimensionField *dimension = cube ? cube->FindDimension(fieldKey(item)) : nullptr;
                if (!dimension)
                    return;
                runShowingErrors(window(), [cube, dimension] {
                    dimension->SetSubTotal(!dimension->SubTotal());
                    cube->BuildCube();
                });
            });
        }
    }

    if (OnSaveConfiguration) {
        m_menu->addSeparator();
        addCommand(tr("Καταχώρηση"), &TCubeGrid::OnSaveConfiguration);
    }
    // The two view submenus start empty; fillViewsMenu() fills them at each opening.
    if (OnChooseConfiguration)
        m_viewsMenu = m_menu->addMenu(tr("Προβολές"));
    if (OnDeleteConfiguration)
        m_deleteViewsMenu = m_menu->addMenu(tr("Διαγραφή προβολών"));
    connect(m_menu, &QMenu::aboutToShow, this, &TCubeGrid::UpdatePopupMenu);
}

void TCubeGrid::UpdatePopupMenu()
{
    if (!m_menu)
        return;
    if (m_exportItem)
        m_exportItem->setEnabled(m_model->table() && m_model->table()->active());
    // tableRow() gives -1 for a row outside the table or a table that is closed, so drilling is
    // offered only on a real row.
    if (m_drillItem)
        m_drillItem->setEnabled(m_model->tableRow(m_menuRow) >= 0);
    if (TUniCube *cube = m_cube) {
        m_totalsItem->setChecked(cube->ShowSummaries());
        // An item whose field is gone keeps its check mark.
        for (QAction *item : m_summariesMenu->actions())
            if (const TSummaryField *summary = cube->FindSummary(fieldKey(item)))
                item->setChecked(summary->Active());
        for (QAction *item : m_dimensionsMenu->actions())
            if (const TDimensionField *dimension = cube->FindDimension(fieldKey(item)))
                item->setChecked(dimension->SubTotal());
    }
    // The event is tested again because it may have been cleared since the submenu was made.
    if (m_viewsMenu && OnChooseConfiguration)
        fillViewsMenu(m_viewsMenu, OnChooseConfiguration);
    if (m_deleteViewsMenu && OnDeleteConfiguration)
        fillViewsMenu(m_deleteViewsMenu, OnDeleteConfiguration);
}

// The event fills in the three variables handed to it: the field that identifies a view, the field
// that describes it, and the handler for a click. If it throws or leaves a field null, the submenu
// ends up empty and hidden.
void TCubeGrid::fillViewsMenu(QMenu *menu, const TLoadConfiguration &event)
{
    menu->clear();
    TMemField *masterField = nullptr;
    TMemField *descrField = nullptr;
    TNotifyEvent onChoose;
    runShowingErrors(window(), [&] { event(masterField, descrField, onChoose); });
    // One item per saved view; the two fields must be of one open table.
    TMemTable *table = masterField ? masterField->dataSet() : nullptr;
    if (table && table->active() && descrField && descrField->dataSet() == table) {
        runShowingErrors(window(), [&] {
            // The loop moves the table's own cursor and leaves it at the end, since both fields
            // are read at the current record.
            for (table->first(); !table->eof(); table->next()) {
                QAction *item = menu->addAction(descrField->asString());
                item->setData(masterField->asInteger());
                // onChoose is a local variable, so each item keeps a copy. The handler receives
                // the item as sender and can tell the view by the integer in its data.
                connect(item, &QAction::triggered, this, [item, onChoose] {
                    if (onChoose)
                        onChoose(item);
                });
            }
        });
    }
    // A submenu is shown in its parent through its menu action, so hiding that removes the whole
    // entry when there is nothing to choose.
    menu->menuAction()->setVisible(!menu->actions().isEmpty());
}
