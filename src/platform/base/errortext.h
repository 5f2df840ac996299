#pragma once

// The viewer's form of an error's message. The core's messages are English
// (zyr-tool prints them); an error thrown as ETranslated carries beside it a
// text of the catalogue context "TErrorTexts", Greek, marked where it is
// thrown with QT_TRANSLATE_NOOP("TErrorTexts", …), and the values of its
// %1…, which the viewer shows in its language. A server's or a file's own
// words are values, never translated.

#include "platform/base/error.h"

#include <QCoreApplication>
#include <QStringList>

#include <concepts>
#include <exception>
#include <initializer_list>
#include <utility>

struct TErrorText {
    const char *source = nullptr;
    QStringList arguments;
    // The text in the interface's language (its Greek source without a
    // catalogue), each %n replaced by the n-th value at once, so that a
    // value holding "%2" stays as it is.
    QString translated() const;
};

class TTranslatedError
{
public:
    virtual ~TTranslatedError();
    virtual const TErrorText &text() const = 0;
};

// An error of kind Base (EZyrError or one of its kinds) with its text.
template <class Base> class ETranslated : public Base, public TTranslatedError
{
public:
    ETranslated(QString message, TErrorText text)
        : Base(std::move(message))
        , m_text(std::move(text))
    {
    }
    const TErrorText &text() const override { return m_text; }

private:
    TErrorText m_text;
};

// What is wrong with a value, told back rather than thrown (nothing when
// message is empty): the English message and the viewer's text (without
// one the viewer shows the message). A reader puts it inside its own words
// (row, column) and throws it.
struct TProblem {
    QString message;
    TErrorText text;
    bool isEmpty() const { return message.isEmpty(); }
    // The text in the interface's language, else the message.
    QString translated() const;
    // This problem as the last value of an outer message and text, whose
    // first %n take the values given.
    TProblem within(const QString &outerMessage, const char *outerText, QStringList values) const;
};

// A value of a problem's %n: the same in both languages (a number, a name,
// a file's own words), or a phrase whose message goes into the message and
// whose text into the text.
struct TProblemValue {
    TProblemValue(const QString &same)
        : message(same)
        , text(same)
    {
    }
    template <std::integral N>
    TProblemValue(N number)
        : TProblemValue(QString::number(number))
    {
    }
    TProblemValue(const TProblem &phrase)
        : message(phrase.message)
        , text(phrase.translated())
    {
    }
    QString message;
    QString text;
};

// A problem whose English message and text (TErrorTexts) take the same
// values, each %n replaced at once in both.
TProblem problemOf(const QString &message, const char *text, std::initializer_list<TProblemValue> values);

[[noreturn]] void throwProblem(const TProblem &problem);

// The message of an error in the interface's language where its thrower
// gave a text, else its English message (what() for a foreign exception).
QString interfaceMessage(const std::exception &error);
