#pragma once

#include <QTranslator>

// Greek for the texts of Qt's standard dialogs that users meet in ZYR
// (message box buttons, the file, font and print dialogs). Debian's Qt 6.4
// ships no Greek catalogue, so the program carries these few itself; Qt's
// own catalogue wins where the system has one.
class TGreekQtTexts : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
        int n = -1) const override;
    bool isEmpty() const override { return false; }
};
