// The settings file's reader (TIniFile, the INI text of ZYR.QDS). A file
// it reads is written back the same way every time after the first: what
// one save writes, the next load reads unchanged. Saving the window's own
// keys on top of a file read keeps every other section and key as read.
#include "fuzz_support.h"

#include "platform/base/error.h"
#include "platform/base/inifile.h"

namespace {

const QString kOrigin = QStringLiteral("ZYR.QDS");

// Every section's name and key/value pairs, in file order.
QList<QPair<QString, QList<TIniFile::TKeyValue>>> contentOf(const TIniFile &ini)
{
    QList<QPair<QString, QList<TIniFile::TKeyValue>>> content;
    for (const QString &section : ini.sections())
        content.append({ section, ini.sectionValues(section) });
    return content;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::init();
    TIniFile ini;
    try {
        ini = TIniFile::parse(fuzzsupport::bytesOf(data, size), kOrigin);
    } catch (const EZyrError &) {
        return 0;
    }
    // What the window reads.
    (void)ini.readInteger(QStringLiteral("GENERAL"), QStringLiteral("THEME"), 0);
    for (const QString &section : ini.sections()) {
        fuzzsupport::require(ini.hasSection(section), "a section read is not found by its name");
        for (const TIniFile::TKeyValue &entry : ini.sectionValues(section))
            fuzzsupport::require(ini.hasKey(section, entry.first), "a key read is not found by its name");
    }

    const QByteArray once = ini.toBytes();
    const TIniFile reread = TIniFile::parse(once, kOrigin);
    fuzzsupport::require(
        contentOf(reread) == contentOf(ini), "a settings file does not read back what it wrote");
    fuzzsupport::require(reread.toBytes() == once, "a settings file is not written the same way twice");

    // A save: the theme and the recent entries (each a line of its own),
    // the rest as it was.
    const QString general = QStringLiteral("GENERAL");
    const QString recent = QStringLiteral("LASTCHOICES");
    QList<TIniFile::TKeyValue> entries;
    for (const TIniFile::TKeyValue &entry : ini.sectionValues(recent))
        entries.append({ QStringLiteral("File%1").arg(entries.size() + 1), entry.second });
    TIniFile saved = ini;
    try {
        saved.writeString(general, QStringLiteral("THEME"), QStringLiteral("2"));
        saved.replaceSection(recent, entries);
    } catch (const EZyrError &) {
        return 0; // a value that cannot stand on one line
    }
    const TIniFile loaded = TIniFile::parse(saved.toBytes(), kOrigin);
    fuzzsupport::require(
        loaded.readInteger(general, QStringLiteral("THEME"), -1) == 2, "the theme saved is lost");
    fuzzsupport::require(loaded.sectionValues(recent) == entries, "the recent entries saved are lost");
    for (const auto &[section, values] : contentOf(ini)) {
        if (sameName(section, general) || sameName(section, recent))
            continue;
        fuzzsupport::require(loaded.sectionValues(section) == ini.sectionValues(section),
            "a save changed a section it does not write");
    }
    return 0;
}
