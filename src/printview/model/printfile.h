#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// A character-mode printout kept in a file: lines ended by CR, LF or CR LF,
// pages begun by a line whose first byte is a form feed. The bytes are kept
// as read (nothing is converted); lines are an index of starts into them, so
// memory stays near the file's size and a line is decoded only when drawn.
//
// The current page is PageStart (index of its first line), shown as PageNo
// of PageCount. The page moves keep the established behaviour of the viewer,
// quirks included: PageCount counts a leading form feed as a page of its
// own, and LastPage never takes the last line as the start of a page.
class TPrintFile
{
public:
    // Fills the lines and shows page 1. A file that cannot be read throws
    // EZyrError naming it; the previously loaded file is then kept whole.
    void LoadPrintFile(const QString &fileName);
    // The same from bytes already in memory. A zero byte is a control byte
    // like the others (printer sequences such as ESC C NUL n carry one): it
    // stays in its line, ends a text run and shows nothing.
    void LoadPrintBytes(const QByteArray &bytes);

    qsizetype LineCount() const { return qsizetype(m_lineStarts.size()) - 1; }
    bool IsEmpty() const { return LineCount() <= 0; }
    QByteArrayView Line(qsizetype index) const;
    bool IsPageStart(qsizetype index) const;
    // 1 plus the number of page-start lines among lines 0 to index.
    int PageNumberAt(qsizetype index) const;

    qsizetype PageStart() const { return m_pageStart; }
    int PageNo() const { return m_pageNo; }
    int PageCount() const { return m_pageCount; }
    // Index of the first line after the current page's last line.
    qsizetype PageEnd(qsizetype pageStart) const;

    // Moves that find no target page change nothing and report nothing.
    void FirstPage();
    void NextPage();
    void PriorPage();
    void LastPage();

    // After a page move, so the window shows the page.
    std::function<void(TPrintFile &sender)> OnShowPage;
    // After a load, so the window resets its view.
    std::function<void(TPrintFile &sender)> OnLoaded;

private:
    // Largest page-start line in [from, to], or -1.
    qsizetype lastPageStartIn(qsizetype from, qsizetype to) const;
    void show();

    QByteArray m_bytes;
    // Start of every line, plus one entry past the last line's end (its line
    // end included). Offsets fit 32 bits: larger files are refused.
    std::vector<quint32> m_lineStarts { 0 };
    std::vector<quint32> m_pageStarts; // indexes of the page-start lines
    qsizetype m_pageStart = 0;
    int m_pageNo = 0;
    int m_pageCount = 0;
};
