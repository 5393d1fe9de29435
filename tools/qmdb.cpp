// The database tool: creates a database from the shipped schema and seed
// scripts, on a new SQLite file or on an empty PostgreSQL database.
#include "Database.h"
#include "Error.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// Prints the command summary to stderr and returns 2, so bad arguments exit with a code distinct
// from the 1 used for failed work.
int usage()
{
    std::fprintf(stderr,
        "usage:\n"
        "  qmdb create-sqlite FILE [--if-missing]   new SQLite database file\n"
        "  qmdb create-pgsql CONNECTION             schema and seed on an empty PostgreSQL\n"
        "                                           database\n"
        "      CONNECTION: \"Provider=PostgreSQL;Data Source=HOST;Port=5432;"
        "Initial Catalog=DB;User ID=U;Password=P\"\n"
        "  --scripts DIR   folder of schema.*.sql, seed.sql and reports/\n"
        "                  (default: db/ beside this program)\n");
    return 2;
}

// Runs the schema and seed scripts from the scripts folder on an already connected database. On
// failure it prints the error text and returns false.
bool load(TDatabase &db, const QString &scripts)
{
    QString error;
    if (!Schema::CreateDatabase(db, scripts, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so index 0 is the command and index 1 its argument.
    QStringList args = app.arguments().mid(1);
    QString scripts = Schema::ScriptsFolder();
    // Removes the option and its value together. For example, "create-sqlite x.db --scripts d"
    // leaves [create-sqlite, x.db]. A trailing "--scripts" with no value stays in the list.
    const int scriptsAt = static_cast<int>(args.indexOf(QStringLiteral("--scripts")));
    if (scriptsAt >= 0 && scriptsAt + 1 < args.size()) {
        scripts = args.at(scriptsAt + 1);
        args.remove(scriptsAt, 2);
    }
    if (args.size() < 2)
        return usage();

    TDatabase db;
    if (args[0] == QLatin1String("create-sqlite")) {
        const QString file = QFileInfo(args[1]).absoluteFilePath();
        // An existing file is never touched; "--if-missing" anywhere in the arguments turns this
        // case into success.
        if (QFileInfo::exists(file)) {
            if (args.contains(QStringLiteral("--if-missing")))
                return 0;
            std::fprintf(stderr, "%s exists already; it is never overwritten\n", qPrintable(file));
            return 1;
        }
        QString error;
        if (!Schema::CreateSqliteFile(file, scripts, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("created %s\n", qPrintable(file));
        return 0;
    }
    if (args[0] == QLatin1String("create-pgsql")) {
        // A failed connection exits with 1 and prints nothing here.
        if (!db.Connect(args[1]))
            return 1;
        if (db.Engine() != SqlEngine::PostgreSQL) {
            std::fprintf(stderr, "the connection is not a PostgreSQL one\n");
            return 1;
        }
        // Any existing table stops the load, so scripts only ever run on an empty database.
        if (!Schema::TableNames(db).isEmpty()) {
            std::fprintf(stderr, "%s holds tables already; give an empty database\n",
                qPrintable(db.ConnectionValue(QStringLiteral("Initial Catalog"))));
            return 1;
        }
        if (!load(db, scripts))
            return 1;
        std::printf("created schema and seed data on %s\n", qPrintable(db.DataSource()));
        return 0;
    }
    // Reached by an unknown command.
    return usage();
}
