/*
 * Checks how the bytes of one print line are split into text runs, attribute changes and an
 * end-of-line item, and how runs decode into Greek text. InterpretLine updates the attributes
 * passed to it, so what one line switches on is still in force for the next call with the same
 * object. describe turns the items into short strings, so that a whole line is compared with a
 * readable list.
 */
#include "printview/model/printline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// "R12bi:TEXT" a run at 12 points, bold and italic; "A6" an attribute
// change to 6 points, regular; "E1" / "E1.5" the end of the line.
std::string attributesCode(const TPrintAttributes &a)
{
    std::string code = std::to_string(a.FontSize);
    if (a.Bold)
        code += 'b';
    if (a.Italic)
        code += 'i';
    return code;
}

// Keeps the order of the items, so an attribute change reported after the text it applies to fails
// the comparison.
std::vector<std::string> describe(const std::vector<TLineItem> &items)
{
    std::vector<std::string> out;
    for (const TLineItem &item : items) {
        switch (item.Kind) {
        case TLineItemKind::liRun:
            out.push_back(
                "R" + attributesCode(item.Attributes) + ":" + item.Bytes.toByteArray().toStdString());
            break;
        case TLineItemKind::liAttributes:
            out.push_back("A" + attributesCode(item.Attributes));
            break;
        case TLineItemKind::liEndOfLine:
            out.push_back(item.WideAdvance ? "E1.5" : "E1");
            break;
        }
    }
    return out;
}

struct TLineCase {
    const char *name;
    QByteArray line;
    std::vector<std::string> items;
};

TEST(PrintLine, InterpretsRunsAndPrinterSequences)
{
    // Some literals are split because a \x escape takes in every hex digit that follows: \x1B
    // directly before E would be read as one number. Sizes start at 8 and double width multiplies
    // by 1.5, so 8 gives 12 and condensed 6 gives 9; asking twice stays at 12. The line ends with
    // E1.5 once double width was switched on in it, even if it was switched off again before the
    // end.
    const std::vector<TLineCase> cases = {
        { "plain text", "HELLO", { "R8:HELLO", "E1" } },
        { "empty line", "", { "E1" } },
        { "escape E is not a sequence",
            "ABC\x1B"
            "EXYZ",
            { "R8:ABC", "R8:EXYZ", "E1" } },
        { "double width title", "\x1BW1TITLE\x1BW0", { "A12b", "R12b:TITLE", "A8", "E1.5" } },
        { "condensed", "\x0FSMALL\x12NORMAL", { "A6", "R6:SMALL", "A8", "R8:NORMAL", "E1" } },
        { "condensed double width", "\x0F\x1BW1X\x1BW0Y", { "A6", "A9b", "R9b:X", "A6", "R6:Y", "E1.5" } },
        { "double width twice keeps the size", "\x1BW1\x1BW1X", { "A12b", "A12b", "R12b:X", "E1.5" } },
        { "tab only ends the run", "A\tB", { "R8:A", "R8:B", "E1" } },
        { "other controls only end the run", "A\bB\fC\x01", { "R8:A", "R8:B", "R8:C", "E1" } },
        { "leading form feed draws nothing", "\fPAGE", { "R8:PAGE", "E1" } },
        { "italic",
            "N\x1B"
            "4I\x1B"
            "5N",
            { "R8:N", "A8i", "R8i:I", "A8", "R8:N", "E1" } },
        { "bold", "\x1BGB\x1BHN", { "A8b", "R8b:B", "A8", "R8:N", "E1" } },
        { "reset is consumed", "\x1B@A", { "R8:A", "E1" } },
        { "page length takes one parameter",
            "\x1B"
            "CBHELLO",
            { "R8:HELLO", "E1" } },
        { "page length at the end",
            "A\x1B"
            "C",
            { "R8:A", "E1" } },
        { "escape at the end", "A\x1B", { "R8:A", "E1" } },
        { "W with a bad argument is text", "\x1BW2X", { "R8:W2X", "E1" } },
        { "W at the end is text", "\x1BW", { "R8:W", "E1" } },
        { "escape before a control", "\x1B\x0FX", { "A6", "R6:X", "E1" } },
        { "double width on with no text", "\x1BW1", { "A12b", "E1.5" } },
        { "high bytes are text", "\x7F\x80\xFF ", { "R8:\x7F\x80\xFF ", "E1" } },
    };
    for (const TLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        // New attributes for each case: one that ends with double width on would otherwise start
        // the next at 12 points bold.
        TPrintAttributes attributes;
        EXPECT_EQ(describe(InterpretLine(c.line, attributes)), c.items);
    }
}

TEST(PrintLine, AttributesCarryOverToTheNextLine)
{
    TPrintAttributes attributes;
    InterpretLine("\x0F\x1B"
                  "4start",
        attributes);
    EXPECT_EQ(describe(InterpretLine("more", attributes)), (std::vector<std::string> { "R6i:more", "E1" }));
    // The 1.5 advance belongs to the line that switched double width on.
    InterpretLine("\x1BW1", attributes);
    // Condensed 6 becomes 9, and the italic set two calls earlier is kept beside the bold.
    EXPECT_EQ(describe(InterpretLine("x", attributes)), (std::vector<std::string> { "R9bi:x", "E1" }));
}

struct TDecodeCase {
    const char *name;
    QByteArray bytes;
    TPrintCodePage codePage;
    QString text;
};

TEST(PrintLine, RunsDecodeInTheChosenCodePage)
{
    // The table decides the letter: byte E1 is ά under cp437 and α under cp928.
    const std::vector<TDecodeCase> cases = {
        { "737 Greek capitals", "\x80\x81\x82", TPrintCodePage::cp437, u"ΑΒΓ"_s },
        { "737 small letters with tonos", "\xE1\xE2", TPrintCodePage::cp437, u"άέ"_s },
        { "737 box drawing", "\xC9\xCD\xBB\xBA\xC4\xB3", TPrintCodePage::cp437, u"╔═╗║─│"_s },
        { "928 Greek capitals", "\xC1\xC2\xC3", TPrintCodePage::cp928, u"ΑΒΓ"_s },
        { "928 small letters", "\xE1\xDC", TPrintCodePage::cp928, u"αά"_s },
        { "ASCII alike", "Abc 1,5", TPrintCodePage::cp928, u"Abc 1,5"_s },
        { "737 capitals read as 928", "\x80\x81", TPrintCodePage::cp928, QString(QChar(0x80)) + QChar(0x81) },
    };
    for (const TDecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeRun(c.bytes, c.codePage), c.text);
    }
}

TEST(PrintLine, LineTextJoinsTheRunsAndDropsSequences)
{
    // The form feed and the four sequences vanish, while the space after W0 is text and stays
    // between the letters and the two frame bytes.
    EXPECT_EQ(LineText("\f\x1BW1\x80\x81\x1BW0 \x0F\xC4\xC4\x12!", TPrintCodePage::cp437), u"ΑΒ ──!"_s);
    // The tab leaves no space behind, and the E after the escape stays as text.
    EXPECT_EQ(LineText("A\tB\x1B"
                       "E",
                  TPrintCodePage::cp928),
        u"ABE"_s);
    EXPECT_EQ(LineText("", TPrintCodePage::cp928), QString());
}

} // namespace
