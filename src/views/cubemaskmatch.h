#pragma once

#include <QString>
#include <QStringView>

#include <string>

// Texts of the value filters compare by Unicode code point, character by
// character, case-sensitive; a proper prefix is smaller. This orders Greek
// and Latin letters as the 1253 code page of the cube files does.
int compareCodePoints(QStringView a, QStringView b);

// Whether text matches a value mask: an empty mask matches everything, a
// mask without "*" or "%" only the identical text; otherwise both stand for
// any run of characters and the pieces between them (trimmed of blanks and
// control characters) must occur in order, the first at the start unless
// the mask starts with a wildcard, the last at the end unless it ends with
// one.
bool maskMatches(QStringView text, QStringView mask);

// The three boxes of the mask window, ready to test texts with: a text is
// taken when it lies between From and To (each when given) and matches the
// mask. From drops its wildcards; in To a wildcard stands for the highest
// character, so "C*" takes every text that begins with C.
class TCubeMaskTest
{
public:
    TCubeMaskTest(const QString &from, const QString &to, const QString &mask);

    bool Matches(const QString &text) const;

private:
    std::u32string m_from;
    std::u32string m_to;
    QString m_mask;
};
