// A data directory copied onto the tests' throwaway server.
#include "store/ServerCopy.h"
#include "store/ServerTestSupport.h"
#include "store/Store.h"
#include "support/SampleData.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <sqlite3.h>

using namespace tabulo;
using store::server::CopySummary;
using store::server::Result;
using Server = test::ServerSchemaTest;

namespace {

class ServerCopy : public test::ServerWithSamples<40> {
protected:
    // Changes one stored value of a file behind the store's back.
    void storeRaw(const char *table, const std::string &sql, const QByteArray &value) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(m_dir.file(store::Table::fileNameFor(store::tableDef(table)))), &db),
                  SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_bind_text(st, 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    qint64 fileCount(const char *table) {
        store::Table t(store::tableDef(table), m_dir.path());
        EXPECT_TRUE(t.open().ok());
        return t.records();
    }
    bool serverHasTables() {
        Result r;
        EXPECT_TRUE(m_db.exec("SELECT count(*) FROM pg_tables WHERE schemaname=$1", {m_schema}, &r).ok());
        return r.int64(0, 0) > 0;
    }
};

} // namespace

TEST_F(ServerCopy, EveryTableArrivesWholeAndNewRecordsAreNumberedAfterTheCopiedOnes) {
    const CopySummary copied = store::server::copyToServer(m_dir.path(), inSchema());
    ASSERT_TRUE(copied.ok()) << copied.text().toStdString();
    // Every table of the dictionary is there, with the files' counts.
    const auto nam = std::find_if(copied.tables.begin(), copied.tables.end(),
                                  [](const auto &t) { return t.first == QStringLiteral("QKnam"); });
    ASSERT_NE(nam, copied.tables.end());
    EXPECT_EQ(nam->second, fileCount("QKnam"));
    for (const char *table : {"QKnam", "QKfon", "QKmem", "QKjnc", "QKcat", "QKzip", "QKdat", "QKset"}) {
        Result r;
        ASSERT_TRUE(m_db.exec("SELECT count(*) FROM " + QString::fromLatin1(table).toLower().toStdString(), {}, &r).ok());
        EXPECT_EQ(r.int64(0, 0), fileCount(table)) << table;
        EXPECT_GT(r.int64(0, 0), 0) << table;
    }
    Result r;
    ASSERT_TRUE(m_db.exec("SELECT count(*) FROM pg_tables WHERE schemaname=$1 AND tablename NOT LIKE '%\\_meta'",
                          {m_schema}, &r)
                    .ok());
    EXPECT_EQ(r.int64(0, 0), static_cast<qint64>(store::Dictionary::instance().tables().size()));
    // The server's own numbering goes on after the highest row copied.
    Result highest, added;
    ASSERT_TRUE(m_db.exec("SELECT max(rid) FROM qknam", {}, &highest).ok());
    ASSERT_TRUE(m_db.exec("INSERT INTO qknam(f_lname) VALUES('Zed') RETURNING rid", {}, &added).ok());
    EXPECT_EQ(added.int64(0, 0), highest.int64(0, 0) + 1);
    // The files are only read: they stay, and no connection file is written.
    EXPECT_TRUE(QFile::exists(m_dir.file(store::Table::fileNameFor(store::tableDef("QKnam")))));
    EXPECT_FALSE(QFile::exists(m_dir.file(QString::fromLatin1(store::server::kConnectionFileName))));
}

TEST_F(ServerCopy, NothingIsCopiedWhenTheServerCannotHoldAValueOrTheDatabaseIsNotEmpty) {
    struct Case {
        const char *what;
        QByteArray value; // stored into the first person's last name; empty: none
        bool copyFirst;   // a copy made before
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"a NUL character", QByteArray("Ad\0ams", 6), false, "LNAME holds a NUL character"},
        {"bytes that are not UTF-8", QByteArray("Ad\xff\xfe" "ams"), false, "LNAME holds text that is not UTF-8"},
        {"a database holding the tables", {}, true, "holds a table qk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_db.execScript("DROP SCHEMA " + m_schema + " CASCADE; CREATE SCHEMA " + m_schema).ok());
        if (!c.value.isEmpty())
            storeRaw("QKnam", "UPDATE rec SET f_lname=?1 WHERE rid=(SELECT min(rid) FROM rec)", c.value);
        if (c.copyFirst) {
            ASSERT_TRUE(store::server::copyToServer(m_dir.path(), inSchema()).ok());
        }
        Result before;
        ASSERT_TRUE(m_db.exec("SELECT count(*) FROM pg_tables WHERE schemaname=$1", {m_schema}, &before).ok());

        const CopySummary copied = store::server::copyToServer(m_dir.path(), inSchema());
        EXPECT_FALSE(copied.ok());
        EXPECT_TRUE(copied.text().contains(QString::fromLatin1(c.expected))) << copied.text().toStdString();
        if (!c.value.isEmpty()) {
            ASSERT_EQ(copied.refused.size(), 1u);
            EXPECT_EQ(copied.refused[0].table, QStringLiteral("QKnam"));
            EXPECT_EQ(copied.refused[0].record, 1);
        }
        // The server is as it was: nothing made, nothing added.
        Result after;
        ASSERT_TRUE(m_db.exec("SELECT count(*) FROM pg_tables WHERE schemaname=$1", {m_schema}, &after).ok());
        EXPECT_EQ(after.int64(0, 0), before.int64(0, 0));
        storeRaw("QKnam", "UPDATE rec SET f_lname=?1 WHERE rid=(SELECT min(rid) FROM rec)", "Adams");
    }
}

TEST_F(ServerCopy, ADirectoryOnAServerAlreadyOrAServerThatCannotBeReachedIsRefused) {
    const CopySummary unreachable =
        store::server::copyToServer(m_dir.path(), QStringLiteral("host=/nonexistent-socket-dir port=1 dbname=x"));
    EXPECT_FALSE(unreachable.ok());
    EXPECT_TRUE(unreachable.failure.contains(QStringLiteral("nonexistent-socket-dir"))) << unreachable.failure.toStdString();
    EXPECT_FALSE(serverHasTables());

    QFile conf(m_dir.file(QString::fromLatin1(store::server::kConnectionFileName)));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(m_server.toUtf8());
    conf.close();
    const CopySummary again = store::server::copyToServer(m_dir.path(), inSchema());
    EXPECT_TRUE(again.failure.contains(QStringLiteral("on a database server already"))) << again.failure.toStdString();
    EXPECT_FALSE(serverHasTables());
}
