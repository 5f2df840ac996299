/*
 * Drives TMemTable the way a program with a current row does: open, move, edit, post, delete,
 * filter and close. The table starts inactive, createDataSet or setData opens it for browsing, and
 * edit, insert or append open a buffer that post stores and cancel drops. Most tests build a small
 * table, make a few calls and compare the cursor position, the state and the rows left. Later
 * tests cover field lookup, field objects whose columns are replaced, and how change signals are
 * held back.
 */
#include "table_fixture.h"

#include "platform/base/error.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

// Runs the action and returns the message of the EZyrError it throws. If nothing is thrown the
// result is a marker text, so a missing error shows up as a mismatch. An exception of another type
// is not caught here and fails the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EZyrError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Builds an open table with k counting from 1 and t holding ten times k as text: numbers(3) has k
// 1, 2, 3 and t "10", "20", "30". Both values tell which row is meant after deletes and moves.
std::unique_ptr<TMemTable> numbers(int count)
{
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({ i, QString::number(i * 10) });
    return makeTable({ { QStringLiteral("k"), ftInteger }, { QStringLiteral("t"), ftString, 10 } }, rows);
}

// Reads k at the cursor. During an edit or insert this is the value in the buffer.
int currentK(TMemTable &t)
{
    return t.fieldByName(QStringLiteral("k"))->asInteger();
}

TEST(MemTableLife, CreatingWithoutFieldsFails)
{
    TMemTable table;
    EXPECT_EQ(
        errorOf([&] { table.createDataSet(); }), QStringLiteral("No fields defined.  Cannot create dataset"));
    EXPECT_FALSE(table.active());
    table.addField(QStringLiteral("a"), ftInteger);
    // Clearing must bring back the state of a table that never had fields, with the same error.
    table.clearFields();
    EXPECT_EQ(
        errorOf([&] { table.createDataSet(); }), QStringLiteral("No fields defined.  Cannot create dataset"));
}

TEST(MemTableLife, FieldDefinitionErrors)
{
    TMemTable table;
    table.addField(QStringLiteral("Name"), ftString, 10);
    // Names are compared without regard to case, and the message shows the spelling just tried.
    EXPECT_EQ(errorOf([&] { table.addField(QStringLiteral("NAME"), ftInteger); }),
        QStringLiteral("Duplicate field name 'NAME'"));
    EXPECT_EQ(errorOf([&] { table.addField(QStringLiteral("pic"), ftBlob); }),
        QStringLiteral("Field 'pic': type ftBlob is not supported"));
    EXPECT_EQ(errorOf([&] { table.addField(QString(), ftInteger); }), QStringLiteral("A field needs a name"));
    table.createDataSet();
    EXPECT_EQ(errorOf([&] { table.addField(QStringLiteral("late"), ftInteger); }),
        QStringLiteral("Cannot perform this operation on an open dataset"));
    // None of the refused calls left a field behind.
    EXPECT_EQ(table.fieldCount(), 1);
}

TEST(MemTableLife, OpenEmptyCloseAndNull)
{
    TMemTable table;
    EXPECT_EQ(table.state(), dsInactive);
    table.addField(QStringLiteral("a"), ftInteger);
    table.createDataSet();
    EXPECT_TRUE(table.active());
    EXPECT_EQ(table.state(), dsBrowse);
    EXPECT_EQ(table.recordCount(), 0);
    // With no rows the cursor is at both ends at once. Record numbers start at 1, so 0 means no
    // current row.
    EXPECT_TRUE(table.eof());
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.recNo(), 0);
    // An empty table reads null values, not garbage.
    EXPECT_TRUE(table.field(0)->isNull());
    EXPECT_EQ(table.field(0)->asInteger(), 0);

    table.append();
    table.field(0)->setValue(5);
    table.post();
    table.close();
    EXPECT_FALSE(table.active());
    // A closed table still answers recordCount with 0 and data with an empty array, while reading
    // a field or moving the cursor is an error.
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(errorOf([&] { table.field(0)->asInteger(); }),
        QStringLiteral("Cannot perform this operation on a closed dataset"));
    EXPECT_EQ(
        errorOf([&] { table.first(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
    EXPECT_TRUE(table.data().isEmpty());

    // Closing drops the rows; creating again gives the same columns, empty.
    table.createDataSet();
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.fieldNames(), QStringList { QStringLiteral("a") });

    // Goes further than close, which keeps the columns: here the field definitions go too.
    table.setDataNull();
    EXPECT_FALSE(table.active());
    EXPECT_EQ(table.fieldCount(), 0);
    EXPECT_EQ(table.findField(QStringLiteral("a")), nullptr);
}

TEST(MemTableCursor, WalksForwardAndBack)
{
    auto t = numbers(3);
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->recNo(), 1);
    EXPECT_EQ(t->recordCount(), 3);
    t->next();
    t->next();
    EXPECT_EQ(currentK(*t), 3);
    EXPECT_FALSE(t->eof());
    // The cursor already stands on the last row, so this call just sets eof. A loop that runs
    // until eof therefore visits the last row before it stops.
    t->next();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(currentK(*t), 3); // stays on the last row
    // Goes from row 3 to row 2: eof was a flag on the last row, not a position after it.
    t->prior();
    EXPECT_EQ(currentK(*t), 2);
    t->prior();
    // The first of these two calls reaches row 1; the second can't move and sets bof.
    t->prior();
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(currentK(*t), 1);
    t->last();
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_EQ(currentK(*t), 3);
    // Jumping to a record clears both end flags, including the one a move to an end may have set.
    t->setRecNo(2);
    EXPECT_EQ(currentK(*t), 2);
    EXPECT_FALSE(t->eof());
    EXPECT_FALSE(t->bof());
}

TEST(MemTableCursor, DeleteKeepsTheCursorOnANeighbour)
{
    auto t = numbers(4);
    // The rows are k = 1, 2, 3, 4. Deleting the second leaves 1, 3, 4 with the cursor still at
    // record 2, now k = 3.
    t->setRecNo(2);
    t->deleteRecord();
    EXPECT_EQ(t->recordCount(), 3);
    EXPECT_EQ(currentK(*t), 3); // the next row took its place
    EXPECT_EQ(t->recNo(), 2);

    t->last();
    t->deleteRecord();
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(t->recNo(), 2); // on the new last row
    EXPECT_EQ(currentK(*t), 3);
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(
        columnTexts(*t, QStringLiteral("t")), (QStringList { QStringLiteral("10"), QStringLiteral("30") }));

    // Two rows are left, k = 1 and 3, with the cursor on the last. The first call falls back to k
    // = 1 and the second empties the table.
    t->deleteRecord();
    t->deleteRecord();
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(errorOf([&] { t->deleteRecord(); }),
        QStringLiteral("Cannot perform this operation on an empty dataset"));

    // Rows come back after deletes without stale values.
    t->append();
    t->fieldByName(QStringLiteral("k"))->setValue(9);
    t->post();
    EXPECT_EQ(columnTexts(*t, QStringLiteral("t")), (QStringList { QStringLiteral("<null>") }));
}

TEST(MemTableCursor, DeleteWhileIndexedAndWithNulls)
{
    // Null flags and values must shift together when a row goes.
    auto t = makeTable({ { QStringLiteral("k"), ftInteger }, { QStringLiteral("v"), ftFloat } },
        { { 1, null() }, { 2, 2.5 }, { 3, null() }, { 4, 4.5 } });
    // k is sorted downwards, so the order is 4, 3, 2, 1 and differs from the stored order. The
    // delete must find the physical row behind record 3.
    t->setIndex(QStringLiteral("ix"), QStringLiteral("k"), QStringLiteral("k"));
    t->setRecNo(3); // k = 2
    ASSERT_EQ(currentK(*t), 2);
    t->deleteRecord();
    EXPECT_EQ(columnTexts(*t, QStringLiteral("k")), strs({ "4", "3", "1" }));
    // The stored null flags were null, set, null, set, and without k = 2 they are null, null, set.
    // Had they not moved with the values, 4,5 would sit under a null flag.
    EXPECT_EQ(columnTexts(*t, QStringLiteral("v")), strs({ "4,5", "<null>", "<null>" }));
}

TEST(MemTableCursor, FilteredMovesSkipHiddenRows)
{
    auto t = numbers(6);
    // Of k = 1 to 6 this lets through 3, 4 and 6. Setting the text has no effect until setFiltered
    // turns it on.
    t->setFilter(QStringLiteral("k > 2 AND k <> 5"));
    EXPECT_EQ(t->recordCount(), 6); // not yet on
    t->setFiltered(true);
    EXPECT_EQ(t->recordCount(), 3);
    EXPECT_EQ(columnTexts(*t, QStringLiteral("k")), strs({ "3", "4", "6" }));
    t->last();
    EXPECT_EQ(currentK(*t), 6);
    t->prior();
    EXPECT_EQ(currentK(*t), 4);
    EXPECT_EQ(t->recNo(), 2);

    // A posted row the filter hides is kept but not visited.
    t->append();
    t->fieldByName(QStringLiteral("k"))->setValue(1);
    t->post();
    // The new row has k = 1 and is hidden at once, so three rows stay visible while seven are
    // stored.
    EXPECT_EQ(t->recordCount(), 3);
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 7);
    t->setFiltered(true);

    // The last visible row is k = 6, although the hidden new row is stored after it. Once it is
    // deleted the cursor goes back to k = 4, passing over the hidden 5.
    t->last();
    t->deleteRecord();
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(currentK(*t), 4);
    t->setFiltered(false);
    EXPECT_EQ(columnTexts(*t, QStringLiteral("k")), strs({ "1", "2", "3", "4", "5", "1" }));
}

TEST(MemTableCursor, EditCancelPostAndRequiredFields)
{
    // The fourth value in a field definition marks it as required; k is and t is not.
    auto t = makeTable({ { QStringLiteral("k"), ftInteger, 0, true }, { QStringLiteral("t"), ftString, 5 } },
        { { 1, QStringLiteral("a") } });
    EXPECT_EQ(
        errorOf([&] { t->field(0)->setValue(2); }), QStringLiteral("Dataset not in edit or insert mode"));

    t->edit();
    EXPECT_EQ(t->state(), dsEdit);
    t->field(1)->setValue(QStringLiteral("b"));
    EXPECT_EQ(t->field(1)->asString(), QStringLiteral("b")); // the buffer is what the field shows
    // Throws the buffer away, and the field shows the stored value again.
    t->cancel();
    EXPECT_EQ(t->state(), dsBrowse);
    EXPECT_EQ(t->field(1)->asString(), QStringLiteral("a"));

    t->append();
    t->field(1)->setValue(QStringLiteral("c"));
    // A refused post keeps the buffer and the insert state, so the missing value can be filled in
    // and post called again, as below.
    EXPECT_EQ(errorOf([&] { t->post(); }), QStringLiteral("Field 'k' must have a value"));
    EXPECT_EQ(t->state(), dsInsert); // the row is still being entered
    t->field(0)->setValue(2);
    t->post();
    EXPECT_EQ(t->recordCount(), 2);

    // Moving away posts a changed row and drops an untouched new one.
    t->first();
    t->edit();
    t->field(1)->setValue(QStringLiteral("z"));
    t->next();
    EXPECT_EQ(t->state(), dsBrowse);
    t->append();
    // Nothing was typed into the appended row, so leaving it drops it without complaint, though
    // the required k is empty.
    t->first();
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(columnTexts(*t, QStringLiteral("t")), strs({ "z", "c" }));

    // Edit on an empty table starts a new row.
    auto e = makeTable({ { QStringLiteral("k"), ftInteger } });
    e->edit();
    EXPECT_EQ(e->state(), dsInsert);
    e->field(0)->setValue(7);
    e->post();
    EXPECT_EQ(e->recordCount(), 1);
}

TEST(MemTableCursor, InsertWithoutIndexGoesBeforeTheCurrentRow)
{
    auto t = numbers(3);
    t->setRecNo(2);
    // The new row takes the place of record 2 and pushes the old one down: 1, 2, 3 becomes 1, 99,
    // 2, 3.
    t->insert();
    t->fieldByName(QStringLiteral("k"))->setValue(99);
    t->post();
    EXPECT_EQ(t->recNo(), 2);
    EXPECT_EQ(currentK(*t), 99);
    EXPECT_EQ(columnTexts(*t, QStringLiteral("k")), strs({ "1", "99", "2", "3" }));
    // Append always goes to the end.
    t->first();
    t->append();
    t->fieldByName(QStringLiteral("k"))->setValue(100);
    t->post();
    // Three rows, the inserted one and this one make 5. The cursor stood on the first row, which
    // append ignores, and it ends up on the new row.
    EXPECT_EQ(t->recNo(), 5);
}

TEST(MemTableFields, LookupByNameAndList)
{
    auto t = makeTable({ { QStringLiteral("Code"), ftInteger }, { QStringLiteral("Περιοχή"), ftString, 10 },
        { QStringLiteral("x"), ftFloat } });
    ASSERT_NE(t->findField(QStringLiteral("code")), nullptr);
    EXPECT_EQ(t->findField(QStringLiteral("code"))->fieldName(), QStringLiteral("Code"));
    // Ignoring case works beyond plain Latin letters, accented Greek capitals included.
    EXPECT_EQ(t->findField(QStringLiteral("ΠΕΡΙΟΧΉ")), t->field(1));
    // findField reports an unknown name with a null pointer, while fieldByName throws.
    EXPECT_EQ(t->findField(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(
        errorOf([&] { t->fieldByName(QStringLiteral("nope")); }), QStringLiteral("Field 'nope' not found"));

    // The list follows the order of the text, not of the columns, and the semicolon at the end
    // doesn't add an empty name.
    const QList<TMemField *> list = t->fieldList(QStringLiteral("x;Code;"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], t->field(2));
    EXPECT_EQ(list[1], t->field(0));
    EXPECT_EQ(
        errorOf([&] { t->fieldList(QStringLiteral("x;gone")); }), QStringLiteral("Field 'gone' not found"));

    EXPECT_EQ(t->field(1)->dataType(), ftString);
    EXPECT_EQ(t->field(1)->size(), 10);
    EXPECT_EQ(t->field(1)->fieldKind(), fkData);
    EXPECT_EQ(t->field(2)->index(), 2);
    // Three fields have indexes 0 to 2. An index past the end throws instead of giving a null
    // pointer.
    EXPECT_THROW(t->field(3), EZyrError);
}

TEST(MemTableFields, FieldsOfReplacedColumnsFailCleanly)
{
    auto t = makeTable({ { QStringLiteral("a"), ftInteger } }, { { 1 } });
    // Kept on purpose across setData: the field object must outlive its column, so that old
    // pointers give an error message and not a crash.
    TMemField *old = t->fieldByName(QStringLiteral("a"));
    auto other = makeTable({ { QStringLiteral("b"), ftString, 3 } }, { { QStringLiteral("x") } });
    t->setData(other->data());
    EXPECT_TRUE(old->detached());
    EXPECT_EQ(errorOf([&] { old->asString(); }), QStringLiteral("Field 'a' is no longer part of its table"));
    EXPECT_EQ(t->fieldByName(QStringLiteral("b"))->asString(), QStringLiteral("x"));

    // A refused packet leaves the fields as they were.
    TMemField *b = t->field(0);
    // The packet has to be checked before anything is replaced, otherwise a bad one would cost the
    // table its present rows and fields.
    EXPECT_THROW(t->setData(QByteArray("junk")), EZyrError);
    EXPECT_FALSE(b->detached());
    EXPECT_EQ(b->asString(), QStringLiteral("x"));
    t->setDataNull();
    EXPECT_TRUE(b->detached());
}

TEST(MemTableViews, NotificationsFollowTheDisableCounter)
{
    auto t = numbers(2);
    std::vector<bool> active;
    int data = 0;
    QObject::connect(t.get(), &TMemTable::activeChanged, [&](bool on) { active.push_back(on); });
    QObject::connect(t.get(), &TMemTable::dataSetChanged, [&] { ++data; });

    // Closed and reopened inside: the open state did not change, views only reread.
    t->disableControls();
    // A second, nested disable: two enables are needed before a signal goes out.
    t->disableControls();
    const QByteArray packet = t->data();
    t->close();
    t->setData(packet);
    t->append();
    t->field(0)->setValue(3);
    t->post();
    t->enableControls();
    EXPECT_EQ(int(active.size()), 0);
    EXPECT_EQ(data, 0); // still one disable pending
    // The counter reaches zero here. The table was open before and is open now, so the close, load
    // and post in between come out as one dataSetChanged and no activeChanged.
    t->enableControls();
    EXPECT_EQ(int(active.size()), 0);
    EXPECT_EQ(data, 1);

    // Closed inside and left closed: one active change.
    t->disableControls();
    t->close();
    t->enableControls();
    ASSERT_EQ(int(active.size()), 1);
    EXPECT_FALSE(active[0]);

    // An extra enable does not underflow the counter.
    t->enableControls();
    EXPECT_FALSE(t->controlsDisabled());

    // Without disabling, each change is sent at once.
    data = 0;
    active.clear();
    // The table was left closed above, so loading the packet also opens it, and the open state is
    // announced with true.
    t->setData(packet);
    EXPECT_EQ(active, std::vector<bool> { true });
    // At least one, because how many data signals a load sends is not fixed.
    EXPECT_GE(data, 1);
}

} // namespace
