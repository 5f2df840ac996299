// The formula parser and evaluator. The input is UTF-8: up to the first
// zero byte the formula, after it the values of the variables a, b and c as
// 8-byte doubles.
#include "fuzz_support.h"

#include "cube/calcexpress.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    const qsizetype zero = bytes.indexOf('\0');
    const QString formula = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    std::vector<long double> values(3, 1.0L);
    for (size_t i = 0; zero >= 0 && i < values.size(); ++i) {
        const qsizetype at = zero + 1 + qsizetype(i) * 8;
        if (at + 8 > bytes.size())
            break;
        double value = 0;
        std::memcpy(&value, bytes.constData() + at, 8);
        values[i] = value;
    }

    TCalcExpress calc;
    calc.SetVariables({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    try {
        calc.SetFormula(formula);
    } catch (const ECalcSyntaxError &) {
        fuzzsupport::require(!calc.IsValid(), "a rejected formula stays valid");
        return 0;
    }
    fuzzsupport::require(calc.IsValid(), "an accepted formula is not valid");
    try {
        calc.Evaluate(values);
    } catch (const ECalcEvalError &) {
    }
    // Parsing the same text again gives the same verdict.
    TCalcExpress again;
    again.SetVariables(calc.Variables());
    again.SetFormula(calc.Formula());
    return 0;
}
