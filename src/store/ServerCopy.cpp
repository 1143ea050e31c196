// A data directory's table files copied onto a database server.
#include "store/ServerCopy.h"

#include "store/Dictionary.h"
#include "store/ServerConnection.h"
#include "store/ServerSchema.h"
#include "store/Table.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>

namespace tabulo::store::server {

namespace {

// How many records go to the server in one round of statements, and how
// many a comparison reads from it at a time.
constexpr size_t kRowsPerSending = 2000;
constexpr int kRowsPerFetch = 5000;
// The refused records listed at the most.
constexpr size_t kMostRefused = 1000;

bool isUtf8(const char *bytes, int size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens when its result becomes a string.
    const QString text = decoder.decode(QByteArrayView(bytes, size));
    return !decoder.hasError();
}

// One table of the directory: its file's layout and the server's.
struct CopiedTable {
    const TableDef *def = nullptr;
    std::unique_ptr<TableSchema> schema;
    std::unique_ptr<ServerSchema> server;
    sqlite3 *file = nullptr; // the table's file, read; none when the directory has no file for it
    QString path;
    std::string columns;    // "rid,ver,<stored columns>"
    std::map<std::string, QString> fieldOfColumn;
};

// The files of the directory, each on a connection of its own with its write
// lock held (taken in the order of the files' names, as every change over
// several tables takes them), so that what is copied and compared is one
// moment of every file: a change over several of them either committed
// before the first lock or waits for the copy to end.
class Snapshot final {
public:
    ~Snapshot() {
        for (sqlite3 *db : m_open) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    }

    QString open(CopiedTable &t, const QString &path) {
        sqlite3 *db = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close_v2(db);
            return QStringLiteral("%1 cannot be opened: %2").arg(path, why);
        }
        m_open.push_back(db);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, Table::defaultWaitMs());
        t.file = db;
        t.path = path;
        return {};
    }

    // Takes every file's write lock, then checks each file's layout and pages.
    static QString begin(std::vector<CopiedTable *> tables) {
        std::sort(tables.begin(), tables.end(), [](const CopiedTable *a, const CopiedTable *b) { return a->path < b->path; });
        for (const CopiedTable *t : tables) {
            const QString name = t->def->name;
            if (sqlite3_exec(t->file, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                return QStringLiteral("%1 could not be locked within %2 seconds (another station is changing it): %3")
                    .arg(name)
                    .arg(Table::defaultWaitMs() / 1000)
                    .arg(QString::fromUtf8(sqlite3_errmsg(t->file)));
            sql::Statement layout(t->file, "SELECT value FROM meta WHERE name='layout'");
            if (!layout.valid() || layout.step() != SQLITE_ROW || layout.text(0) != t->schema->signature())
                return QStringLiteral("%1: the record layout differs from the declared one; open the data directory "
                                      "with the program once, then copy it")
                    .arg(name);
            sql::Statement check(t->file, "PRAGMA quick_check(1)");
            if (!check.valid() || check.step() != SQLITE_ROW || check.text(0) != "ok")
                return QStringLiteral("%1: the file is damaged (%2); check and repair it with the program first")
                    .arg(name, QString::fromStdString(check.valid() ? check.text(0) : sqlite3_errmsg(t->file)));
        }
        return {};
    }

private:
    std::vector<sqlite3 *> m_open;
};

// A server read in slices, through a cursor of the transaction.
class ServerRows final {
public:
    ServerRows(Connection &db, std::string sql) : m_db(db), m_sql(std::move(sql)) {}
    ~ServerRows() {
        if (m_open)
            m_db.exec("CLOSE copy_check");
    }
    // The next row (`row` indexes into `rows()`); false at the end or on a
    // failure (then `failure` is set).
    bool next(int &row, StoreError &failure) {
        if (!m_open) {
            failure = m_db.exec("DECLARE copy_check NO SCROLL CURSOR FOR " + m_sql);
            if (failure)
                return false;
            m_open = true;
        }
        if (++m_row >= m_rows.rows()) {
            failure = m_db.exec("FETCH " + std::to_string(kRowsPerFetch) + " FROM copy_check", {}, &m_rows);
            m_row = 0;
            if (failure || m_rows.rows() == 0)
                return false;
        }
        row = m_row;
        return true;
    }
    const Result &rows() const { return m_rows; }

private:
    Connection &m_db;
    std::string m_sql;
    Result m_rows;
    int m_row = 0;
    bool m_open = false;
};

class Copy final {
public:
    Copy(const QString &directory, CopySummary &summary) : m_directory(directory), m_summary(summary) {}

    bool run(const QString &connectionString) {
        if (readConnectionFile(m_directory).present)
            return fail(QStringLiteral("The data directory %1 is on a database server already (%2).")
                            .arg(m_directory, QString::fromLatin1(kConnectionFileName)));
        for (const TableDef &def : Dictionary::instance().tables()) {
            CopiedTable t;
            t.def = &def;
            t.schema = std::make_unique<TableSchema>(def);
            t.server = std::make_unique<ServerSchema>(*t.schema);
            t.columns = "rid,ver";
            for (const auto &[column, type] : t.schema->columns())
                t.columns += "," + column;
            for (const FieldDef &f : def.fields)
                t.fieldOfColumn[TableSchema::fieldColumn(f)] = f.name;
            const QString path = QDir(m_directory).filePath(Table::fileNameFor(def));
            if (QFile::exists(path)) {
                if (QString why = m_files.open(t, path); !why.isEmpty())
                    return fail(why);
            }
            m_tables.push_back(std::move(t));
        }
        std::vector<CopiedTable *> withFiles;
        for (CopiedTable &t : m_tables) {
            if (t.file)
                withFiles.push_back(&t);
        }
        if (QString why = Snapshot::begin(withFiles); !why.isEmpty())
            return fail(why);
        if (StoreError e = m_db.open(connectionString))
            return fail(e.text);
        if (StoreError e = m_db.exec("BEGIN"))
            return fail(e.text);
        const bool copied = makeTables() && copyRecords() && finishTables() && compare();
        if (!copied) {
            m_db.rollback();
            m_summary.tables.clear();
            return false;
        }
        if (StoreError e = m_db.commit())
            return fail(e.text);
        return true;
    }

private:
    bool fail(const QString &why) {
        m_summary.failure = why;
        return false;
    }
    bool failed(const StoreError &e, const CopiedTable &t) {
        return fail(t.def->name + QStringLiteral(": ") + e.text);
    }

    bool makeTables() {
        for (const CopiedTable &t : m_tables) {
            for (const std::string &name : {t.server->tableName(), t.server->tableName() + "_meta"}) {
                Result found;
                if (StoreError e = m_db.exec("SELECT to_regclass($1) IS NOT NULL", {name}, &found))
                    return failed(e, t);
                if (found.text(0, 0) == "t")
                    return fail(QStringLiteral("The database holds a table %1 already: a data directory is copied "
                                               "into an empty database (or schema).")
                                    .arg(QString::fromStdString(name)));
            }
            const std::vector<std::string> create = t.server->createStatements();
            for (size_t i = 0; i < 2; ++i) {
                if (StoreError e = m_db.exec(create[i]))
                    return failed(e, t);
            }
        }
        return true;
    }

    // The value of a stored column as the server will take it; false (the
    // record listed) when the server cannot hold it.
    bool serverValue(const CopiedTable &t, sqlite3_stmt *row, int column, const std::string &name, bool text,
                     qint64 rid, sql::Value &out) {
        const int type = sqlite3_column_type(row, column);
        const auto refuse = [&](const QString &why) {
            if (m_summary.refused.size() < kMostRefused) {
                const auto f = t.fieldOfColumn.find(name);
                const QString field = f != t.fieldOfColumn.end() ? f->second : QString::fromStdString(name);
                m_summary.refused.push_back({t.def->name, rid, field + QLatin1Char(' ') + why});
            }
            return false;
        };
        if (type == SQLITE_NULL) {
            out = text ? sql::Value(std::string()) : sql::Value(qint64(0));
            return true;
        }
        if (!text) {
            if (type != SQLITE_INTEGER)
                return refuse(QStringLiteral("holds \"%1\" where a whole number belongs")
                                  .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)))));
            out = sqlite3_column_int64(row, column);
            return true;
        }
        const char *bytes = static_cast<const char *>(sqlite3_column_blob(row, column));
        const int size = sqlite3_column_bytes(row, column);
        if (size > 0 && std::memchr(bytes, 0, static_cast<size_t>(size)))
            return refuse(QStringLiteral("holds a NUL character"));
        if (!isUtf8(bytes, size))
            return refuse(QStringLiteral("holds text that is not UTF-8"));
        out = std::string(bytes ? bytes : "", static_cast<size_t>(size));
        return true;
    }

    bool copyRecords() {
        for (CopiedTable &t : m_tables) {
            if (!t.file)
                continue;
            const auto &columns = t.schema->columns();
            std::string params;
            for (size_t i = 1; i <= columns.size() + 2; ++i) {
                params += i > 1 ? ",$" : "$";
                params += std::to_string(i);
            }
            const std::string insert =
                "INSERT INTO " + t.server->tableName() + "(" + t.columns + ") VALUES(" + params + ")";
            sql::Statement read(t.file, "SELECT " + t.columns + " FROM rec ORDER BY rid");
            std::vector<std::vector<sql::Value>> rows;
            qint64 records = 0;
            int rc = SQLITE_ROW;
            while (read.valid() && (rc = read.step()) == SQLITE_ROW) {
                const qint64 rid = read.int64(0);
                std::vector<sql::Value> values{rid, read.int64(1)};
                bool whole = true;
                for (size_t c = 0; c < columns.size(); ++c) {
                    sql::Value v;
                    whole = serverValue(t, read.get(), static_cast<int>(c) + 2, columns[c].first,
                                        columns[c].second == "TEXT", rid, v) &&
                            whole;
                    values.push_back(std::move(v));
                }
                ++records;
                // Once a record is refused nothing more is sent, but every
                // file is still read to list all the records refused.
                if (!whole || !m_summary.refused.empty())
                    continue;
                rows.push_back(std::move(values));
                if (rows.size() == kRowsPerSending) {
                    if (StoreError e = m_db.execMany(insert, rows))
                        return failed(e, t);
                    rows.clear();
                }
            }
            if (!read.valid() || rc != SQLITE_DONE)
                return fail(t.def->name + QStringLiteral(": the file cannot be read: ") +
                            QString::fromUtf8(sqlite3_errmsg(t.file)));
            if (!rows.empty() && m_summary.refused.empty()) {
                if (StoreError e = m_db.execMany(insert, rows))
                    return failed(e, t);
            }
            m_summary.tables.emplace_back(t.def->name, records);
        }
        if (!m_summary.refused.empty())
            return fail(QStringLiteral("Nothing was copied: the server cannot hold what %1 of the records hold. "
                                       "Change them with the program, then copy again.")
                            .arg(m_summary.refused.size() < kMostRefused ? QString::number(m_summary.refused.size())
                                                                          : QStringLiteral("%1 or more").arg(kMostRefused)));
        return true;
    }

    // New rows are numbered after the copied ones; the layout's fingerprint,
    // the keys and the planner's statistics follow the records.
    bool finishTables() {
        for (const CopiedTable &t : m_tables) {
            const std::string &name = t.server->tableName();
            StoreError e = m_db.exec("SELECT setval(pg_get_serial_sequence($1,'rid'),coalesce(max(rid),0)+1,false) FROM " +
                                         name,
                                     {name});
            if (!e)
                e = m_db.exec(t.server->signatureSql(), {t.server->signature()});
            const std::vector<std::string> create = t.server->createStatements();
            for (size_t i = 2; i < create.size() && !e; ++i)
                e = m_db.exec(create[i]);
            if (!e)
                e = m_db.exec("ANALYZE " + name);
            if (e)
                return failed(e, t);
        }
        return true;
    }

    // The server against the files: counts, every record, every key's order.
    bool compare() {
        for (const CopiedTable &t : m_tables) {
            if (!t.file)
                continue;
            const std::string &name = t.server->tableName();
            if (!sameRows(t, "SELECT " + t.columns + " FROM rec ORDER BY rid",
                          "SELECT " + t.columns + " FROM " + name + " ORDER BY rid", QStringLiteral("the records")))
                return false;
            for (const TableSchema::KeySchema &k : t.schema->keys()) {
                const std::string where = k.emptyCondition.empty() ? std::string() : " WHERE " + k.emptyCondition;
                if (!sameRows(t, "SELECT rid FROM rec" + where + " ORDER BY " + k.orderAsc,
                              "SELECT rid FROM " + name + where + " ORDER BY " + k.orderAsc,
                              QStringLiteral("the order of the key %1").arg(k.key->name)))
                    return false;
            }
        }
        return true;
    }

    // Both reads give the same rows, column by column.
    bool sameRows(const CopiedTable &t, const std::string &fileSql, const std::string &serverSql, const QString &what) {
        sql::Statement file(t.file, fileSql);
        ServerRows server(m_db, serverSql);
        const auto differ = [&](qint64 rid) {
            return fail(QStringLiteral("%1: the server differs from the file in %2 (row %3); nothing was copied")
                            .arg(t.def->name, what)
                            .arg(rid));
        };
        StoreError e;
        int row = 0;
        while (true) {
            const int rc = file.valid() ? file.step() : file.prepareCode();
            const bool more = server.next(row, e);
            if (e)
                return failed(e, t);
            if (rc != SQLITE_ROW || !more) {
                if (rc == SQLITE_DONE && !more)
                    return true;
                return differ(rc == SQLITE_ROW ? file.int64(0) : 0);
            }
            const Result &r = server.rows();
            for (int c = 0; c < r.columns(); ++c) {
                const bool text = sqlite3_column_type(file.get(), c) == SQLITE_TEXT;
                if (text ? file.text(c) != r.text(row, c) : file.int64(c) != r.int64(row, c))
                    return differ(file.int64(0));
            }
        }
    }

    QString m_directory;
    CopySummary &m_summary;
    Snapshot m_files;
    Connection m_db;
    std::vector<CopiedTable> m_tables;
};

} // namespace

QString CopySummary::text() const {
    QString out;
    if (!failure.isEmpty())
        out += failure + QLatin1Char('\n');
    for (const RefusedValue &r : refused)
        out += QStringLiteral("  %1 row %2: %3\n").arg(r.table).arg(r.record).arg(r.why);
    if (ok()) {
        for (const auto &[table, records] : tables)
            out += QStringLiteral("%1: %2 records\n").arg(table).arg(records);
    }
    return out;
}

CopySummary copyToServer(const QString &dataDirectory, const QString &connectionString) {
    CopySummary summary;
    Copy(dataDirectory, summary).run(connectionString);
    return summary;
}

} // namespace tabulo::store::server
