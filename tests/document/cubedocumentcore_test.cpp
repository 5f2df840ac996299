/*
 * Tests the core of a cube document, which either names a cube file and reads it on request or
 * takes over a cube already made in memory. fillCube gives both kinds the same small content, and
 * the fixture writes it to a temporary folder for the file tests. They follow a document from
 * construction through ReadCubeFile to release, including files that cannot be read.
 */
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "document/cubedocumentcore.h"
#include "platform/base/error.h"
#include "platform/table/memtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A cube of one dimension and one summary over three rows.
void fillCube(TUniCube &cube, TMemTable &source)
{
    // The table is only filled here and not attached to the cube; each caller passes the two on
    // together.
    source.addField(u"City"_s, ftString, 20);
    source.addField(u"Amount"_s, ftFloat);
    source.createDataSet();
    const int first = source.beginBulk(3);
    const QStringList cities = { u"Αθήνα"_s, u"Χανιά"_s, u"Αθήνα"_s };
    for (int r = 0; r < 3; ++r) {
        source.setString(0, first + r, cities[r]);
        source.setReal(1, first + r, 1.5 * (r + 1));
    }
    source.endBulk();
    auto *city = static_cast<TDimensionField *>(cube.Dimensions()->Add());
    city->SetCubeFieldName(u"City"_s);
    auto *amount = static_cast<TSummaryField *>(cube.Summaries()->Add());
    amount->SetCubeFieldName(u"Amount"_s);
}

// Each test gets its own fixture and so its own folder, which is deleted with its files when the
// test ends.
class CubeDocumentCore : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The cube and its table are gone on return, so whatever a test reads back comes from the file
    // alone.
    QString writeCube(const QString &name)
    {
        TUniCube cube;
        TMemTable source;
        fillCube(cube, source);
        const QString path = dir.filePath(name);
        WriteCubeFile(path, cube, &source);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(CubeDocumentCore, ReadsTheFileItNamesAndGoesByItsName)
{
    // Two dots in the name show that the title drops only the last suffix.
    const QString path = writeCube(u"πωλήσεις.v2.qmx"_s);
    // A relative name is kept as the absolute path.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TCubeDocumentCore core(u"πωλήσεις.v2.qmx"_s);
    // Restored before the name is checked, so the path must have been made absolute in the
    // constructor. The current directory is also shared by the whole process.
    QDir::setCurrent(saved);
    EXPECT_EQ(core.FileName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(core.title(), u"πωλήσεις.v2"_s);
    ASSERT_NE(core.Cube(), nullptr);
    EXPECT_EQ(core.Cube()->Dimensions()->Count(), 0) << "nothing is read before ReadCubeFile";

    core.ReadCubeFile();
    EXPECT_EQ(core.Cube()->Dimensions()->Count(), 1);
    EXPECT_EQ(core.Cube()->Summaries()->Count(), 1);
    EXPECT_EQ(core.Source()->recordCount(), 3);
    EXPECT_FALSE(core.printSettings().PrintFont.has_value());
    EXPECT_TRUE(core.printSettings().PrintTitle.isEmpty());
}

TEST_F(CubeDocumentCore, AFileThatIsNoCubeThrowsNamingIt)
{
    struct Case {
        const char *name;
        // QByteArray("") is empty but not null, so it creates a file of zero bytes, while
        // QByteArray() creates none.
        QByteArray bytes; // null: no file at all
    };
    const Case cases[] = {
        { "junk.qmx", "this is no cube at all" },
        { "empty.qmx", QByteArray("") },
        { "missing.qmx", QByteArray() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isNull()) {
            // Closed and flushed at the end of this block, before the core opens it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // Outside the try block: naming a bad or missing file must not throw, only reading it.
        TCubeDocumentCore core(path);
        try {
            core.ReadCubeFile();
            ADD_FAILURE() << "no error";
        } catch (const EZyrError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.name))) << e.what();
        }
    }
}

TEST_F(CubeDocumentCore, ACubeMadeInMemoryHasNoFileAndGoesByItsTitle)
{
    auto cube = std::make_unique<TUniCube>();
    auto source = std::make_unique<TMemTable>();
    fillCube(*cube, *source);
    // The unique_ptr is null after the move, so this pointer is kept to show that the core holds
    // the same cube and not a copy.
    TUniCube *made = cube.get();
    TCubeDocumentCore core(std::move(cube), std::move(source), u"Νέος κύβος"_s);
    EXPECT_TRUE(core.FileName().isEmpty());
    EXPECT_EQ(core.title(), u"Νέος κύβος"_s);
    EXPECT_EQ(core.Cube(), made);
    EXPECT_EQ(core.Source()->recordCount(), 3);
    // There is nothing to read: the cube stays as it was made.
    try {
        core.ReadCubeFile();
        ADD_FAILURE() << "no error";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().contains(u"Νέος κύβος"_s)) << e.what();
    }
    EXPECT_EQ(core.Cube()->Dimensions()->Count(), 1);
}

TEST_F(CubeDocumentCore, ReleaseFreesTheCubeAndForgetsThePrintSettings)
{
    TCubeDocumentCore core(writeCube(u"a.qmx"_s));
    core.ReadCubeFile();
    core.printSettings().PrintTitle = u"Τίτλος"_s;
    core.printSettings().PrintOrientation = 1;
    core.printSettings().PrintFileName = true;
    core.release();
    EXPECT_EQ(core.Cube(), nullptr);
    EXPECT_EQ(core.Source(), nullptr);
    EXPECT_TRUE(core.printSettings().PrintTitle.isEmpty());
    EXPECT_EQ(core.printSettings().PrintOrientation, 0);
    EXPECT_FALSE(core.printSettings().PrintFileName);
    // After release the document cannot be read again, although it still knows its file.
    EXPECT_THROW(core.ReadCubeFile(), EZyrError);
    EXPECT_FALSE(core.FileName().isEmpty()) << "the file is still named";
}

} // namespace
