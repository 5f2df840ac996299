/*
 * Lays out and paints one page of a print file. DrawPage starts with default attributes at y 0 and
 * hands both from line to line through DrawLine to LayoutLine, where a TLineInterpreter cuts the
 * line into runs that are placed left to right by cached font metrics. Measuring and painting
 * share this path: without a painter the same steps only update the extents. Two free functions at
 * the end fit a page into a given area.
 */
#include "printview/model/printpage.h"

#include "printview/model/printfile.h"

#include <QPainter>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRunGap = 2; // pixels after every run

// Coordinates stop growing here instead of overflowing: a page of some 165
// million lines, or a line of hundreds of millions of characters, would
// pass INT_MAX. Nothing that far out can be scrolled to anyway.
constexpr int kMaxCoordinate = std::numeric_limits<int>::max() / 2;

int advanced(int position, qint64 by)
{
    // The sum is formed in 64 bits, so it cannot wrap before the clamp limits it.
    return int(std::clamp<qint64>(qint64(position) + by, 0, kMaxCoordinate));
}
constexpr int kDotsPerMeter96 = 3780; // 96 dpi

int fontKey(const TPrintAttributes &attributes)
{
    // Multiplying the size by 4 leaves the two low bits for bold and italic, so no two attribute
    // sets share a key: 8 points bold gives 34, 8 points italic 33.
    return attributes.FontSize * 4 + (attributes.Bold ? 2 : 0) + (attributes.Italic ? 1 : 0);
}

} // namespace

TPrintPageRenderer::TPrintPageRenderer(const QPaintDevice *metricsDevice)
    : m_device(metricsDevice)
{
    // A device passed in is not owned and must outlive the renderer, because fontFor measures
    // against it later too. Without one, a one-pixel image with a fixed resolution makes the
    // metrics independent of the screen.
    if (!m_device) {
        m_ownDevice = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
        m_ownDevice->setDotsPerMeterX(kDotsPerMeter96);
        m_ownDevice->setDotsPerMeterY(kDotsPerMeter96);
        m_device = m_ownDevice.get();
    }
    // The device must be set before this first fontFor call, which already builds metrics from it.
    const QFontMetrics &regular = fontFor(TPrintAttributes {}).Metrics;
    // The character height plus the external leading, as a printer line.
    m_lineHeight = regular.height() + std::max(0, regular.leading());
    m_charWidth = regular.averageCharWidth();
}

TPrintPageRenderer::~TPrintPageRenderer() = default;

QString TPrintPageRenderer::FontFamily()
{
    return u"DejaVu Sans Mono"_s;
}

QFont TPrintPageRenderer::PrintFont(const TPrintAttributes &attributes)
{
    QFont font(FontFamily());
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    font.setPointSize(attributes.FontSize);
    font.setBold(attributes.Bold);
    font.setItalic(attributes.Italic);
    return font;
}

const TPrintPageRenderer::TFontEntry &TPrintPageRenderer::fontFor(const TPrintAttributes &attributes) const
{
    const int key = fontKey(attributes);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        const QFont font = PrintFont(attributes);
        it = m_fonts.emplace(key, TFontEntry { font, QFontMetrics(font, m_device) }).first;
    }
    return it->second;
}

// Returns the y of the following line. The interpreter changes attributes in place, so the lines
// of a page must pass through here in order, each with the set the previous one left. An empty
// line has no runs but still advances y.
int TPrintPageRenderer::LayoutLine(QByteArrayView line, int y, TPrintAttributes &attributes,
    TPrintCodePage codePage, TPageExtents &extents, std::vector<TPlacedRun> *runs) const
{
    int x = 0;
    TLineInterpreter interpreter(line, attributes);
    TLineItem item;
    while (interpreter.Next(item)) {
        switch (item.Kind) {
        case TLineItemKind::liRun: {
            QString text = DecodeRun(item.Bytes, codePage);
            const int width = fontFor(item.Attributes).Metrics.horizontalAdvance(text);
            if (runs)
                runs->push_back(TPlacedRun { std::move(text), item.Attributes, x, y, width });
            // The gap also follows the last run, so a single run 100 pixels wide makes the page at
            // least 102 wide.
            x = advanced(x, qint64(width) + kRunGap);
            extents.PageWidth = std::max(extents.PageWidth, x);
            break;
        }
        case TLineItemKind::liAttributes:
            break;
        // Integer division drops the half pixel: a line height of 15 gives a wide advance of 22.
        case TLineItemKind::liEndOfLine:
            // The advance stays that of the regular font whatever size was used.
            y = advanced(y, item.WideAdvance ? qint64(m_lineHeight) * 3 / 2 : m_lineHeight);
            break;
        }
    }
    return y;
}

int TPrintPageRenderer::DrawLine(QPainter *painter, QByteArrayView line, int y, TPrintAttributes &attributes,
    TPrintCodePage codePage, TPageExtents &extents) const
{
    if (!painter)
        return LayoutLine(line, y, attributes, codePage, extents, nullptr);
    std::vector<TPlacedRun> runs;
    // The whole line is laid out before the clip is looked at, so the extents also count runs that
    // are not painted.
    const int next = LayoutLine(line, y, attributes, codePage, extents, &runs);
    // Scrolling repaints a thin strip: runs outside the clip are not drawn.
    const bool clipped = painter->hasClipping();
    const QRect clip = clipped ? painter->clipBoundingRect().toAlignedRect() : QRect();
    painter->setPen(Qt::black);
    for (const TPlacedRun &run : runs) {
        const TFontEntry &entry = fontFor(run.Attributes);
        const QRect cell(run.X, run.Y, run.Width, entry.Metrics.height());
        // The margin keeps runs whose glyphs reach a little past their cell.
        if (clipped && !clip.intersects(cell.adjusted(-4, -2, 4, 2)))
            continue;
        painter->setFont(entry.Font);
        // drawText takes the baseline, so the ascent is added to the top of the line.
        painter->drawText(QPoint(run.X, run.Y + entry.Metrics.ascent()), run.Text);
    }
    return next;
}

void TPrintPageRenderer::DrawPage(QPainter *painter, const TPrintFile &file, qsizetype pageStart,
    TPrintCodePage codePage, TPageExtents &extents) const
{
    TPrintAttributes attributes;
    int y = 0;
    const qsizetype end = file.PageEnd(pageStart);
    for (qsizetype i = pageStart; i < end; ++i)
        y = DrawLine(painter, file.Line(i), y, attributes, codePage, extents);
    // One spare line height is added below the last line. The extents only ever grow, so a caller
    // that wants the size of this page alone must pass in fresh ones.
    extents.PageHeight = std::max(extents.PageHeight, advanced(y, m_lineHeight));
}

QRect WholePageRect(QSize panelSize, QSize pageSize)
{
    const qint64 pageWidth = pageSize.width();
    const qint64 pageHeight = pageSize.height();
    if (pageWidth <= 0 || pageHeight <= 0)
        return {};
    // s = min(a/pageWidth, b/pageHeight), kept as fractions so that the
    // truncated sizes are exact.
    const qint64 a = std::clamp<qint64>(panelSize.width() - 2, 0, pageWidth);
    const qint64 b = std::clamp<qint64>(panelSize.height() - 2, 0, pageHeight);
    int width, height;
    // Cross-multiplied form of a/pageWidth <= b/pageHeight. For a 402 x 302 panel and an 800 x
    // 1000 page, a is 400 and b is 300; 400000 exceeds 240000, so height decides and the result is
    // 240 x 300 at (81, 1).
    if (a * pageHeight <= b * pageWidth) {
        width = int(a);
        height = int(pageHeight * a / pageWidth);
    } else {
        width = int(pageWidth * b / pageHeight);
        height = int(b);
    }
    return QRect((panelSize.width() - width) / 2, (panelSize.height() - height) / 2, width, height);
}

double FitScale(QSize area, QSize pageSize)
{
    if (pageSize.width() <= 0 || pageSize.height() <= 0)
        return 1.0;
    // The tighter side wins and 1.0 caps the scale: an 800 x 1000 page in a 400 x 300 area gives
    // 0.3.
    return std::min(
        { 1.0, double(area.width()) / pageSize.width(), double(area.height()) / pageSize.height() });
}
