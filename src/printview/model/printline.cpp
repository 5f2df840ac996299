#include "printview/model/printline.h"

#include "platform/text/codepages.h"

QString DecodeRun(QByteArrayView bytes, TPrintCodePage codePage)
{
    return decodeCodePage(codePage == TPrintCodePage::cp437 ? TCodePage::Cp737 : TCodePage::Iso8859_7, bytes);
}

TLineInterpreter::TLineInterpreter(QByteArrayView line, TPrintAttributes &attributes)
    : m_line(line)
    , m_attributes(attributes)
{
}

bool TLineInterpreter::deliverPending(TLineItem &item)
{
    item = TLineItem { TLineItemKind::liRun, m_line.sliced(m_runStart, m_pos - m_runStart), m_attributes,
        false };
    m_runStart = -1;
    return true;
}

bool TLineInterpreter::Next(TLineItem &item)
{
    if (m_done)
        return false;
    const qsizetype length = m_line.size();
    while (m_pos < length) {
        const auto c = static_cast<unsigned char>(m_line[m_pos]);
        if (c >= 0x20) {
            if (m_runStart < 0)
                m_runStart = m_pos;
            ++m_pos;
            continue;
        }
        // A control byte ends the pending run; the control itself is taken on
        // the next call, so that the run keeps the attributes it was printed in.
        if (m_runStart >= 0)
            return deliverPending(item);

        bool changed = true;
        switch (c) {
        case 0x0F: // condensed on
            m_attributes.FontSize = 6;
            break;
        case 0x12: // condensed off
            m_attributes.FontSize = 8;
            break;
        case 0x1B:
            switch (byteAt(m_pos + 1)) {
            case '4':
                m_attributes.Italic = true;
                m_pos += 1;
                break;
            case '5':
                m_attributes.Italic = false;
                m_pos += 1;
                break;
            case '@':
                changed = false;
                m_pos += 1;
                break;
            case 'C': // page length: the escape, "C" and one parameter byte
                changed = false;
                m_pos += 2;
                break;
            case 'G':
                m_attributes.Bold = true;
                m_pos += 1;
                break;
            case 'H':
                m_attributes.Bold = false;
                m_pos += 1;
                break;
            case 'W':
                if (byteAt(m_pos + 2) == '0') {
                    if (m_attributes.FontSize == 9)
                        m_attributes.FontSize = 6;
                    else if (m_attributes.FontSize == 12)
                        m_attributes.FontSize = 8;
                    m_attributes.Bold = false;
                    m_pos += 2;
                } else if (byteAt(m_pos + 2) == '1') {
                    if (m_attributes.FontSize == 6)
                        m_attributes.FontSize = 9;
                    else if (m_attributes.FontSize == 8)
                        m_attributes.FontSize = 12;
                    m_attributes.Bold = true;
                    m_wide = true;
                    m_pos += 2;
                } else {
                    // Only the escape is consumed; "W" is read as text.
                    changed = false;
                }
                break;
            default:
                // Unknown sequence: only the escape is consumed.
                changed = false;
                break;
            }
            break;
        default: // tab, backspace, CR, LF, form feed, ...: only ends the run
            changed = false;
            break;
        }
        ++m_pos;
        if (changed) {
            item = TLineItem { TLineItemKind::liAttributes, {}, m_attributes, false };
            return true;
        }
    }
    if (m_runStart >= 0)
        return deliverPending(item);
    m_done = true;
    item = TLineItem { TLineItemKind::liEndOfLine, {}, m_attributes, m_wide };
    return true;
}

std::vector<TLineItem> InterpretLine(QByteArrayView line, TPrintAttributes &attributes)
{
    std::vector<TLineItem> items;
    TLineInterpreter interpreter(line, attributes);
    TLineItem item;
    while (interpreter.Next(item))
        items.push_back(item);
    return items;
}

QString LineText(QByteArrayView line, TPrintCodePage codePage)
{
    // Attributes do not change the text, so a fresh set per line is enough.
    TPrintAttributes attributes;
    TLineInterpreter interpreter(line, attributes);
    QString text;
    TLineItem item;
    while (interpreter.Next(item))
        if (item.Kind == TLineItemKind::liRun)
            text += DecodeRun(item.Bytes, codePage);
    return text;
}
