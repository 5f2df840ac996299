#pragma once

#include <QString>

class QFont;
class QWidget;
class TUniCube;
struct TCubePrintSettings;

// Prints a cube: lays its report out (TCubeReport) and shows the modal
// preview, from which the user prints or saves. The result table's views
// hear nothing while the preview is open; errors of the layout or the
// preview reach the caller after they are told again.
void BuildAndPreview(TUniCube &Cube, const QString &FileName, const QFont *Font, const QString &Title,
    int Orientation, bool ShowFileName, QWidget *parent = nullptr);
// The same with a document's settings.
void BuildAndPreview(
    TUniCube &Cube, const QString &FileName, const TCubePrintSettings &Settings, QWidget *parent = nullptr);
