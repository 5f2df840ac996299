#pragma once

#include "printview/model/printline.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class TPrintFile;

// The extents of what has been drawn: the widest line and the lowest page
// bottom, in pixels. They only grow until the next file is loaded.
struct TPageExtents {
    int PageWidth = 0;
    int PageHeight = 0;
};

// One text run placed on the page.
struct TPlacedRun {
    QString Text;
    TPrintAttributes Attributes;
    int X = 0;
    int Y = 0; // top of the run's text cell
    int Width = 0;
};

// Lays out and draws the lines of a print file. One piece of code for the
// viewer and for the PDF export, so both show a page alike.
//
// The page font is a monospace one with Greek and box-drawing glyphs, at 8
// points (6 condensed, 9 and 12 double width). LineHeight and CharWidth are
// those of the regular 8-point font whatever size a line uses. Each run is
// followed by a gap of 2 pixels.
class TPrintPageRenderer
{
public:
    // Fonts are measured for metricsDevice (the widget drawn on, or the page
    // written to); without one, for a 96-dpi image.
    explicit TPrintPageRenderer(const QPaintDevice *metricsDevice = nullptr);
    ~TPrintPageRenderer();

    static QString FontFamily();
    static QFont PrintFont(const TPrintAttributes &attributes);

    int LineHeight() const { return m_lineHeight; }
    int CharWidth() const { return m_charWidth; }

    // Places the runs of one line starting at y, grows extents.PageWidth, and
    // returns the y of the next line. runs may be null (measure only).
    int LayoutLine(QByteArrayView line, int y, TPrintAttributes &attributes, TPrintCodePage codePage,
        TPageExtents &extents, std::vector<TPlacedRun> *runs) const;
    // Lays out and draws one line in black; painter may be null (measure only).
    int DrawLine(QPainter *painter, QByteArrayView line, int y, TPrintAttributes &attributes,
        TPrintCodePage codePage, TPageExtents &extents) const;
    // Draws the page that starts at line pageStart from y = 0 with fresh
    // attributes, and grows both extents (the height by one spare line).
    void DrawPage(QPainter *painter, const TPrintFile &file, qsizetype pageStart, TPrintCodePage codePage,
        TPageExtents &extents) const;

private:
    struct TFontEntry {
        QFont Font;
        QFontMetrics Metrics;
    };
    const TFontEntry &fontFor(const TPrintAttributes &attributes) const;

    std::unique_ptr<QImage> m_ownDevice;
    const QPaintDevice *m_device = nullptr;
    mutable std::map<int, TFontEntry> m_fonts;
    int m_lineHeight = 0;
    int m_charWidth = 0;
};

// Where the whole-page view puts a page of pageSize inside a sunken panel of
// panelSize (one-pixel bevel): scaled down to fit inside the bevel, never
// enlarged, centred. An empty page size gives an empty rectangle.
QRect WholePageRect(QSize panelSize, QSize pageSize);

// The scale that fits pageSize into area without enlarging it (at most 1).
double FitScale(QSize area, QSize pageSize);
