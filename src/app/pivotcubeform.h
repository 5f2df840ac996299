#pragma once

#include "platform/docking/dockable.h"

class TUniPivot;

// The pivot window of a cube document: the bar of dimension buttons,
// filling the window. The document links the bar to its cube and grid.
class TPivotCubeFRM : public TDockableFRM
{
    Q_OBJECT
public:
    static constexpr QSize DesignedSize { 598, 68 };

    explicit TPivotCubeFRM(QWidget *owner = nullptr);

    TUniPivot *UniPivot() const { return m_uniPivot; }

    // Buttons in the theme's window colour on the accent (or, for a
    // document that is not the active one, the inactive accent).
    void ApplyTheme(bool Active) override;

private:
    TUniPivot *m_uniPivot;
};
