/*
 * Checks decoding and encoding of single-byte code pages against fixed expectations. Single bytes
 * are decoded from a table of cases, a Greek text goes out and back through two pages, and a
 * character the page lacks must be replaced and reported through the lossless flag.
 */
#include "platform/text/codepages.h"

#include <gtest/gtest.h>

namespace {

struct ByteCase {
    TCodePage page;
    unsigned char byte;
    char16_t expected;
};

// A few bytes of each page that matter: Greek capitals and small letters,
// the final sigma, box-drawing lines of the OEM page, and undefined bytes.
const ByteCase kByteCases[] = {
    { TCodePage::Cp1253, 0xC1, u'Α' },
    { TCodePage::Cp1253, 0xE1, u'α' },
    { TCodePage::Cp1253, 0xF2, u'ς' },
    { TCodePage::Cp1253, 0xA2, u'Ά' },
    { TCodePage::Cp1253, 0x80, u'€' },
    { TCodePage::Cp1253, 0xAA, 0xFFFD },
    { TCodePage::Cp737, 0x80, u'Α' },
    { TCodePage::Cp737, 0x98, u'α' },
    { TCodePage::Cp737, 0xAA, u'ς' },
    { TCodePage::Cp737, 0xC4, u'─' },
    { TCodePage::Cp737, 0xB3, u'│' },
    { TCodePage::Cp737, 0xC9, u'╔' },
    { TCodePage::Cp737, 0xDB, u'█' },
    { TCodePage::Iso8859_7, 0xC1, u'Α' },
    { TCodePage::Iso8859_7, 0xF2, u'ς' },
    { TCodePage::Iso8859_7, 0xB6, u'Ά' },
    { TCodePage::Iso8859_7, 0xD2, 0xFFFD },
};

TEST(CodePages, BytesDecodeToTheirCharacters)
{
    for (const auto &c : kByteCases) {
        // The table holds unsigned bytes so that values such as 0xC1 stay positive in the failure
        // message; the view needs plain char.
        const char byte = static_cast<char>(c.byte);
        EXPECT_EQ(decodeCodePage(c.page, QByteArrayView(&byte, 1)), QString(QChar(c.expected)))
            << "page " << int(c.page) << " byte " << int(c.byte);
    }
}

TEST(CodePages, GreekTextRoundTripsThroughEveryPage)
{
    const QString text = QStringLiteral("Σύνολο ΠΩΛΗΣΕΙΣ 2024");
    for (TCodePage page : { TCodePage::Cp1253, TCodePage::Iso8859_7 }) {
        // Starts as the opposite of the expected answer, so an encoder that leaves the flag
        // untouched fails the test.
        bool lossless = false;
        const QByteArray bytes = encodeCodePage(page, text, &lossless);
        EXPECT_TRUE(lossless);
        EXPECT_EQ(decodeCodePage(page, bytes), text);
    }
}

TEST(CodePages, UnencodableCharactersBecomeQuestionMarks)
{
    bool lossless = true;
    // The Chinese character is one UTF-16 unit and gives one question mark, so the length stays
    // three.
    EXPECT_EQ(encodeCodePage(TCodePage::Cp1253, u"a中b", &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
}

} // namespace
