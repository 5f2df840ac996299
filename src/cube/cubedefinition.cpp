/*
 * Moves a cube's definition between JSON and a TUniCube. On the way in, applyCubeDefinition
 * settles the columns first, then sets the cube's properties and fields from the keys present, and
 * only then checks the whole: unknown keys, fields against columns, formulas. Each nested object
 * gets its own TObjectReader carrying its path, so a problem names the place it was found. The
 * cube is changed as the keys are read, so after a throw it may hold part of the definition. On
 * the way out, cubeDefinitionJson and columnsJson write the same keys the reading side asks for.
 */
#include "cube/cubedefinition.h"

#include "cube/calcexpress.h"
#include "cube/jsonobjectreader.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/table/namelist.h"
#include "platform/table/packetio.h"
#include "platform/text/textcompare.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

QString fieldTypeNameOf(TFieldType type)
{
    return fieldTypeName(type);
}

TProblem blanksAtEnds(const QString &name)
{
    return problemOf(QStringLiteral("\"%1\" has blanks at its ends"),
        QT_TRANSLATE_NOOP("TErrorTexts", "το «%1» έχει κενά στις άκρες του"), { name });
}

// Reads the keys that dimensions and summaries share. Each setter runs only when its key is
// present, so an absent key leaves the field as Add created it. fieldBaseJson writes the same five
// keys; a new one belongs in both.
void applyFieldBase(TObjectReader &in, TCubeField &field)
{
    if (in.has("Active"))
        field.SetActive(in.boolean("Active"));
    if (in.has("CubeFieldName")) {
        const QString name = in.string("CubeFieldName");
        // The table trims its column names; a padded name here would name
        // another column than the one the cube's name lists show.
        if (name.trimmed() != name)
            in.fail(QStringLiteral("CubeFieldName"), blanksAtEnds(name));
        if (!fitsNameList(name))
            in.fail(QStringLiteral("CubeFieldName"), nameListProblem(name));
        field.SetCubeFieldName(name);
    }
    if (in.has("CubeFieldDisplay"))
        field.SetCubeFieldDisplay(in.string("CubeFieldDisplay"));
    if (in.has("CubeFieldSize"))
        field.SetCubeFieldSize(int(in.integer(
            "CubeFieldSize", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
    if (in.has("DataType"))
        field.SetDataType(in.identifier<TFieldType>("DataType", fieldTypeFromName, fieldTypeNameOf));
}

void applyDimension(TObjectReader &in, TDimensionField &d)
{
    applyFieldBase(in, d);
    if (in.has("SortBy"))
        d.SetSortBy(in.string("SortBy"));
    if (in.has("Show"))
        d.SetShow(in.boolean("Show"));
    if (in.has("OpenActive"))
        d.SetOpenActive(in.boolean("OpenActive"));
    if (in.has("SubTotal"))
        d.SetSubTotal(in.boolean("SubTotal"));
    if (in.has("OrderOption"))
        d.SetOrderOption(in.identifier<TOrderOption>("OrderOption", orderOptionFromName, orderOptionName));
    if (in.has("SavedFilters"))
        d.SavedFilters().SetTexts(in.texts("SavedFilters"));
    if (in.has("SavedValues"))
        d.SavedValues().SetTexts(in.texts("SavedValues"));
}

void applySummary(TObjectReader &in, TSummaryField &s)
{
    applyFieldBase(in, s);
    // The range is that of qint16, so the cast loses nothing: 40000 is refused here, where the
    // bare cast would turn it into -25536.
    if (in.has("Decimals"))
        s.SetDecimals(qint16(in.integer("Decimals", -32768, 32767)));
    if (in.has("Summary"))
        s.SetSummary(in.boolean("Summary"));
    if (in.has("SummaryType"))
        s.SetSummaryType(in.identifier<TSummaryType>("SummaryType", summaryTypeFromName, summaryTypeName));
    if (in.has("Expression"))
        s.SetExpression(in.string("Expression"));
}

// Replaces a whole collection: a present key clears the fields that were there, even when its
// array is empty, while an absent key leaves them alone. The array is read before Clear, so a
// value that is refused there leaves the old fields in place.
void applyFields(TObjectReader &in, const char *key, TCubeFields &fields, const QString &fileName)
{
    if (!in.has(key))
        return;
    const QJsonArray items = in.objects(key);
    fields.Clear();
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject object = items.at(i).toObject();
        // The path goes into the messages; the third dimension, for example, is reported under
        // Dimensions[2].
        TObjectReader item(object, QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i), fileName);
        TCubeField *field = fields.Add();
        // The collection decides which kind of field Add makes. Whatever is not a dimension is
        // taken for a summary without a check, so a third kind of field would need its own branch
        // here.
        if (auto *d = dynamic_cast<TDimensionField *>(field))
            applyDimension(item, *d);
        else
            applySummary(item, *static_cast<TSummaryField *>(field));
        // The reader is given no list of valid keys, so it can know them only from the calls made
        // on it. This must therefore stay after the item's last key has been asked for. Decimals
        // in a dimension is refused, since applyDimension does not ask for it.
        item.refuseUnknownKeys();
    }
}

} // namespace

// Reads the columns in the order given and stops at the first problem. The checks on a name run
// from the general to the particular, and the name is recorded only once it has passed them, so
// the duplicate check compares accepted names.
QList<TFieldDef> readColumnDefinitions(TObjectReader &in, const QString &fileName)
{
    if (!in.has("Columns"))
        in.fail(QStringLiteral("Columns"),
            { QStringLiteral("missing: the definition must describe the data's columns"),
                { QT_TRANSLATE_NOOP(
                      "TErrorTexts", "λείπει: ο ορισμός πρέπει να περιγράφει τις στήλες των δεδομένων"),
                    {} } });
    const QJsonArray items = in.objects("Columns");
    if (items.isEmpty())
        in.fail(QStringLiteral("Columns"),
            { QStringLiteral("there must be at least one column"),
                { QT_TRANSLATE_NOOP("TErrorTexts", "χρειάζεται τουλάχιστον μία στήλη"), {} } });
    // The limits on the number of columns and on the length of a name are the packet reader's own,
    // so a change there moves these checks too.
    if (items.size() > TPacketReader::maxColumns)
        in.fail(QStringLiteral("Columns"),
            problemOf(QStringLiteral("%1 columns; a cube holds at most %2"),
                QT_TRANSLATE_NOOP("TErrorTexts", "%1 στήλες· ένας κύβος έχει το πολύ %2"),
                { items.size(), TPacketReader::maxColumns }));
    QList<TFieldDef> columns;
    QSet<QString> names;
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject object = items.at(i).toObject();
        TObjectReader column(object, QStringLiteral("Columns[%1]").arg(i), fileName);
        TFieldDef def;
        if (!column.has("name") || !column.has("type"))
            column.fail(QString(),
                { QStringLiteral("a column needs \"name\" and \"type\""),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "μια στήλη χρειάζεται «name» και «type»"), {} } });
        def.name = column.string("name");
        // Comes before the check for blanks at the ends, which a name of blanks alone would fail
        // as well, with a less fitting message.
        if (def.name.trimmed().isEmpty())
            column.fail(QStringLiteral("name"),
                { QStringLiteral("a column name cannot be empty or blank"),
                    { QT_TRANSLATE_NOOP("TErrorTexts", "το όνομα μιας στήλης δεν μπορεί να είναι κενό"),
                        {} } });
        if (def.name.trimmed() != def.name)
            column.fail(QStringLiteral("name"), blanksAtEnds(def.name));
        if (!fitsNameList(def.name))
            column.fail(QStringLiteral("name"), nameListProblem(def.name));
        // The limit counts UTF-8 bytes, not characters: a name of 40 Greek letters takes 80 bytes.
        if (def.name.toUtf8().size() > TPacketReader::maxNameBytes)
            column.fail(QStringLiteral("name"),
                problemOf(QStringLiteral("a name of %1 bytes is too long (%2 at most)"),
                    QT_TRANSLATE_NOOP("TErrorTexts", "ένα όνομα %1 byte είναι πολύ μεγάλο (το πολύ %2)"),
                    { def.name.toUtf8().size(), TPacketReader::maxNameBytes }));
        // Compared by key, so Total and TOTAL count as the same name. checkFieldColumns looks
        // columns up by the same key, and two alike could not be told apart there.
        if (names.contains(fieldNameKey(def.name)))
            column.fail(QStringLiteral("name"),
                problemOf(QStringLiteral("\"%1\" names another column too"),
                    QT_TRANSLATE_NOOP("TErrorTexts", "το «%1» ονομάζει και άλλη στήλη"), { def.name }));
        names.insert(fieldNameKey(def.name));
        def.dataType = column.identifier<TFieldType>("type", fieldTypeFromName, fieldTypeNameOf);
        // A type's name can be a known identifier and still stand for a type the table does not
        // hold, hence a second check after the lookup.
        if (!isSupportedFieldType(def.dataType))
            column.fail(QStringLiteral("type"),
                problemOf(QStringLiteral("%1 columns cannot be held by the table"),
                    QT_TRANSLATE_NOOP("TErrorTexts", "ο πίνακας δεν δέχεται στήλες τύπου %1"),
                    { fieldTypeName(def.dataType) }));
        if (column.has("size"))
            def.size = int(column.integer("size", 0, std::numeric_limits<qint32>::max()));
        column.refuseUnknownKeys();
        columns << def;
    }
    return columns;
}

namespace {

// The build's own checks, made here so that make-cube never writes a cube
// that cannot be built: every field names a column, no column serves two
// fields, and at least one field is defined.
void checkFieldColumns(const TUniCube &cube, const QList<TFieldDef> &columns, const QString &fileName)
{
    QSet<QString> known;
    for (const TFieldDef &def : columns)
        known.insert(fieldNameKey(def.name));
    // Shared by both calls of check, so a column used once as a dimension and once as a summary is
    // caught too. If Dimensions[0] and Summaries[1] both name City, the error is placed at
    // Summaries[1].CubeFieldName and names Dimensions[0] as the other user. Active is not looked
    // at: an inactive field also needs a column of its own.
    QHash<QString, QString> usedBy; // column name key -> the field that uses it
    const auto check = [&](const TCubeFields &fields, const char *key) {
        for (int i = 0; i < fields.Count(); ++i) {
            const QString &name = fields.GetCubeField(i)->CubeFieldName();
            const QString where = QStringLiteral("%1[%2].CubeFieldName").arg(QLatin1String(key)).arg(i);
            const QString folded = fieldNameKey(name);
            if (!known.contains(folded))
                throwProblem(problemOf(QStringLiteral("%1: %2: \"%3\" names no column of Columns"),
                    QT_TRANSLATE_NOOP("TErrorTexts", "%1: %2: το «%3» δεν ονομάζει καμία στήλη των Columns"),
                    { fileName, where, name }));
            if (usedBy.contains(folded))
                throwProblem(problemOf(
                    QStringLiteral(
                        "%1: %2: the column \"%3\" is used by %4 too; a column makes one field only"),
                    QT_TRANSLATE_NOOP("TErrorTexts",
                        "%1: %2: τη στήλη «%3» τη χρησιμοποιεί και το %4· μια στήλη δίνει ένα μόνο πεδίο"),
                    { fileName, where, name, usedBy.value(folded) }));
            usedBy.insert(folded, QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i));
        }
    };
    check(*cube.Dimensions(), "Dimensions");
    check(*cube.Summaries(), "Summaries");
    // Each field checked above either threw or left an entry, so an empty map means that both
    // collections are empty.
    if (usedBy.isEmpty())
        throw ETranslated<EZyrError>(
            QStringLiteral("%1: Dimensions, Summaries: no field is defined; a cube needs at least one")
                .arg(fileName),
            { QT_TRANSLATE_NOOP("TErrorTexts",
                  "%1: Dimensions, Summaries: δεν ορίζεται κανένα πεδίο· ένας κύβος χρειάζεται τουλάχιστον "
                  "ένα"),
                { fileName } });
}

QJsonObject fieldBaseJson(const TCubeField &f)
{
    QJsonObject o;
    o.insert(QStringLiteral("Active"), f.Active());
    o.insert(QStringLiteral("CubeFieldName"), f.CubeFieldName());
    o.insert(QStringLiteral("CubeFieldDisplay"), f.CubeFieldDisplay());
    o.insert(QStringLiteral("CubeFieldSize"), f.CubeFieldSize());
    o.insert(QStringLiteral("DataType"), fieldTypeName(f.DataType()));
    return o;
}

} // namespace

QList<TFieldDef> applyCubeDefinition(const QJsonObject &definition, TUniCube &cube, const QString &fileName,
    const std::function<QList<TFieldDef>()> &sourceColumns, bool *givenColumns)
{
    TObjectReader in(definition, QString(), fileName);
    // With neither Columns nor a sourceColumns function this is true as well, which sends the
    // definition to readColumnDefinitions to be refused there for the missing key.
    const bool given = in.has("Columns") || !sourceColumns;
    if (givenColumns)
        *givenColumns = given;
    // The columns are settled before the first change to the cube, so a failure here leaves the
    // cube as it was.
    const QList<TFieldDef> columns = given ? readColumnDefinitions(in, fileName) : sourceColumns();
    if (in.has("Tag"))
        cube.SetTag(
            int(in.integer("Tag", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
    applyFields(in, "Dimensions", *cube.Dimensions(), fileName);
    applyFields(in, "Summaries", *cube.Summaries(), fileName);
    if (in.has("ShowSummaries"))
        cube.SetShowSummaries(in.boolean("ShowSummaries"));
    if (in.has("TotalString"))
        cube.SetTotalString(in.string("TotalString"));
    if (in.has("FinalTotalString"))
        cube.SetFinalTotalString(in.string("FinalTotalString"));
    // Stays after the last top-level key has been asked for, for the same reason as in
    // applyFields. Columns was asked for at the start and so passes even when sourceColumns is
    // absent.
    in.refuseUnknownKeys();
    checkFieldColumns(cube, columns, fileName);
    checkFormulas(cube, fileName);
    return columns;
}

// Parses each formula with a calculator of its own and never evaluates it, so a formula that fails
// only on certain values, such as a division by zero, passes. Summaries without an expression are
// skipped; inactive ones are checked like the others.
void checkFormulas(const TUniCube &cube, const QString &fileName)
{
    const TCubeFields &summaries = *cube.Summaries();
    for (int i = 0; i < summaries.Count(); ++i) {
        const QString &expression = summaries.Summary(i)->Expression();
        if (expression.isEmpty())
            continue;
        try {
            TCalcExpress calc;
            calc.SetFormula(expression);
        } catch (const ECalcSyntaxError &e) {
            // The syntax error does not know which summary it came from, so it is thrown anew with
            // the file and the index in front, as in Summaries[1].Expression for the second
            // summary.
            throw EZyrError(
                QStringLiteral("%1: Summaries[%2].Expression: %3").arg(fileName).arg(i).arg(e.message()));
        }
    }
}

// Writes each property whether or not it differs from its default, so applying the result to
// another cube leaves none of these properties at that cube's own value. Columns is not among
// them: a caller that wants a definition complete in itself adds the array from columnsJson, or
// else applyCubeDefinition needs sourceColumns.
QJsonObject cubeDefinitionJson(const TUniCube &cube)
{
    QJsonObject o;
    o.insert(QStringLiteral("Tag"), cube.Tag());
    o.insert(QStringLiteral("ShowSummaries"), cube.ShowSummaries());
    o.insert(QStringLiteral("TotalString"), cube.TotalString());
    o.insert(QStringLiteral("FinalTotalString"), cube.FinalTotalString());
    QJsonArray dimensions;
    for (int i = 0; i < cube.Dimensions()->Count(); ++i) {
        const TDimensionField *d = cube.Dimensions()->Dimension(i);
        QJsonObject item = fieldBaseJson(*d);
        item.insert(QStringLiteral("SortBy"), d->SortBy());
        item.insert(QStringLiteral("Show"), d->Show());
        item.insert(QStringLiteral("OpenActive"), d->OpenActive());
        item.insert(QStringLiteral("SubTotal"), d->SubTotal());
        // Enumerations go out by name, since applyDimension and applySummary look them up by name
        // and not by number.
        item.insert(QStringLiteral("OrderOption"), orderOptionName(d->OrderOption()));
        item.insert(QStringLiteral("SavedFilters"), QJsonArray::fromStringList(d->SavedFilters().Texts()));
        item.insert(QStringLiteral("SavedValues"), QJsonArray::fromStringList(d->SavedValues().Texts()));
        dimensions.append(item);
    }
    o.insert(QStringLiteral("Dimensions"), dimensions);
    QJsonArray summaries;
    for (int i = 0; i < cube.Summaries()->Count(); ++i) {
        const TSummaryField *s = cube.Summaries()->Summary(i);
        QJsonObject item = fieldBaseJson(*s);
        item.insert(QStringLiteral("Decimals"), s->Decimals());
        item.insert(QStringLiteral("Summary"), s->Summary());
        item.insert(QStringLiteral("SummaryType"), summaryTypeName(s->SummaryType()));
        item.insert(QStringLiteral("Expression"), s->Expression());
        summaries.append(item);
    }
    o.insert(QStringLiteral("Summaries"), summaries);
    return o;
}

// The counterpart of readColumnDefinitions. The order of the list is kept, and the names are
// written as they stand, without the checks made on reading.
QJsonArray columnsJson(const QList<TFieldDef> &columns)
{
    QJsonArray array;
    for (const TFieldDef &def : columns) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), def.name);
        o.insert(QStringLiteral("type"), fieldTypeName(def.dataType));
        if (def.size != 0)
            o.insert(QStringLiteral("size"), def.size);
        array.append(o);
    }
    return array;
}
