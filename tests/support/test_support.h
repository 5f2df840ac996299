#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Path of the zyr-tool binary built beside the tests (set by ctest).
QString toolPath();

// Root of the source tree (set by ctest), for the example files.
QString sourceDir();

// Qt's lupdate as the build found it ($LUPDATE wins), for the check that
// the translation catalogue is current.
QString lupdatePath();

// Output and exit code of one zyr-tool run.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ToolRun runTool(const QStringList &arguments, const QByteArray &input = {});

// The throwaway PostgreSQL server that ctest starts for the tests that need
// one (the "postgres" fixture, tests/source/postgres-server): the URL of a
// superuser that needs no password, and of a role that does, with its
// password. Empty when no server runs (the test then fails, it is not
// skipped).
struct PostgresServer {
    QString url;
    QString passwordUrl;
    QString password;
};
PostgresServer postgresServer();
// Another server of the test run by the name of its state folder beside
// the first one's (the shards of the "postgres_shards" fixture: "pgshard1",
// "pgshard2").
PostgresServer postgresServer(const QString &name);

} // namespace testsupport

// Sets environment variables for the life of the object, then puts back
// what was there (a variable that was unset is unset again).
class TScopedEnvironment
{
public:
    TScopedEnvironment() = default;
    TScopedEnvironment(const TScopedEnvironment &) = delete;
    TScopedEnvironment &operator=(const TScopedEnvironment &) = delete;
    ~TScopedEnvironment();
    void set(const char *name, const QString &value);
    void unset(const char *name);

private:
    struct Saved {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    void save(const char *name);
    QList<Saved> m_saved;
};
