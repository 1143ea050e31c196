// The store's connection to a database server, against the tests' own
// throwaway cluster (tests/support/pg-cluster.sh).
#include "store/ServerConnection.h"
#include "store/ServerSchema.h"
#include "store/ServerTestSupport.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <limits>
#include <thread>

using namespace tabulo;
using store::StoreError;
using store::server::Connection;
using store::server::Result;
using Server = test::ServerSchemaTest;
namespace Code = store::Code;


TEST_F(Server, ValuesTravelAsBoundParametersWhateverTheyHold) {
    ASSERT_TRUE(m_db.execScript("CREATE TABLE t(n bigint, s text COLLATE \"C\")").ok());
    const std::vector<std::pair<qint64, std::string>> rows = {
        {std::numeric_limits<qint64>::max(), "O'Brien'); DROP TABLE t; --"},
        {-1, "Ääkkönen € 漢字"},
        {0, ""},
    };
    for (const auto &[n, s] : rows)
        ASSERT_TRUE(m_db.exec("INSERT INTO t VALUES($1,$2)", {n, s}).ok());
    Result read;
    ASSERT_TRUE(m_db.exec("SELECT n,s FROM t ORDER BY n DESC", {}, &read).ok());
    ASSERT_EQ(read.rows(), 3);
    EXPECT_EQ(read.int64(0, 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(read.text(0, 1), rows[0].second);
    EXPECT_EQ(read.text(1, 1), "");
    EXPECT_EQ(read.text(2, 1), rows[1].second);
}

TEST_F(Server, EachRefusalCarriesTheStoresCodeAndTheServersWords) {
    ASSERT_TRUE(m_db.execScript("CREATE TABLE t(n bigint CONSTRAINT t_n_key UNIQUE)").ok());
    ASSERT_TRUE(m_db.exec("INSERT INTO t VALUES($1)", {qint64(1)}).ok());
    struct Case {
        const char *what;
        const char *sql;
        std::vector<store::sql::Value> params;
        int code;
        const char *state;
    };
    const std::vector<Case> cases = {
        {"a duplicated unique key", "INSERT INTO t VALUES($1)", {qint64(1)}, Code::DuplicateKey, "23505"},
        {"a table that is not there", "SELECT * FROM missing", {}, Code::NoFile, "42P01"},
        {"a value of the wrong type", "SELECT $1::bigint", {std::string("abc")}, Code::Failure, "22P02"},
        {"a statement the server cannot read", "SELEC 1", {}, Code::Failure, "42601"},
    };
    for (const Case &c : cases) {
        const StoreError e = m_db.exec(c.sql, c.params);
        EXPECT_EQ(e.code, c.code) << c.what;
        EXPECT_EQ(m_db.lastState(), c.state) << c.what;
        EXPECT_FALSE(e.osText.isEmpty()) << c.what;
        EXPECT_TRUE(e.text.contains(e.osText)) << c.what;
    }
    const StoreError duplicate = m_db.exec("INSERT INTO t VALUES($1)", {qint64(1)});
    EXPECT_EQ(duplicate.key, QStringLiteral("t_n_key"));
    // A failed statement leaves the connection usable.
    EXPECT_TRUE(m_db.exec("SELECT 1").ok());
}

TEST_F(Server, AWaitForAnotherStationsLockEndsInTheLockCode) {
    ASSERT_TRUE(m_db.execScript("CREATE TABLE t(n bigint)").ok());
    Connection other;
    ASSERT_TRUE(connect(other).ok());
    ASSERT_TRUE(other.execScript("BEGIN; LOCK TABLE t IN EXCLUSIVE MODE").ok());
    ASSERT_TRUE(m_db.execScript("SET lock_timeout = '100ms'").ok());
    const StoreError e = m_db.exec("INSERT INTO t VALUES($1)", {qint64(1)});
    EXPECT_EQ(e.code, Code::Locked);
    EXPECT_EQ(m_db.lastState(), "55P03");
    ASSERT_TRUE(other.execScript("ROLLBACK").ok());
    EXPECT_TRUE(m_db.exec("INSERT INTO t VALUES($1)", {qint64(1)}).ok()) << "the lock is free again";
}

TEST_F(Server, ABulkWriteSendsEveryRowAndReportsTheFirstRefusal) {
    ASSERT_TRUE(m_db.execScript("CREATE TABLE t(n bigint UNIQUE, s text)").ok());
    std::vector<std::vector<store::sql::Value>> rows;
    for (qint64 n = 1; n <= 1000; ++n)
        rows.push_back({n, "row " + std::to_string(n)});
    ASSERT_TRUE(m_db.execScript("BEGIN").ok());
    ASSERT_TRUE(m_db.execMany("INSERT INTO t VALUES($1,$2)", rows).ok()) << store::lastError().text.toStdString();
    ASSERT_TRUE(m_db.execScript("COMMIT").ok());
    Result count;
    ASSERT_TRUE(m_db.exec("SELECT count(*), sum(n) FROM t", {}, &count).ok());
    EXPECT_EQ(count.int64(0, 0), 1000);
    EXPECT_EQ(count.int64(0, 1), 500500);

    // A duplicate in the middle of the second hundreds: the failure named,
    // nothing of the transaction kept, the connection usable afterwards.
    std::vector<std::vector<store::sql::Value>> again;
    for (qint64 n = 1001; n <= 1600; ++n)
        again.push_back({n == 1300 ? qint64(5) : n, std::string("later")});
    ASSERT_TRUE(m_db.execScript("BEGIN").ok());
    const StoreError e = m_db.execMany("INSERT INTO t VALUES($1,$2)", again);
    EXPECT_EQ(e.code, Code::DuplicateKey);
    EXPECT_EQ(m_db.lastState(), "23505");
    ASSERT_TRUE(m_db.execScript("ROLLBACK").ok());
    ASSERT_TRUE(m_db.exec("SELECT count(*) FROM t", {}, &count).ok());
    EXPECT_EQ(count.int64(0, 0), 1000);
}

TEST_F(Server, AChangeWaitsForAnotherWritersLockButNotForItsReaders) {
    ASSERT_TRUE(m_db.execScript("CREATE TABLE a(n bigint); CREATE TABLE b(n bigint)").ok());
    Connection second;
    Connection reader;
    ASSERT_TRUE(connect(second).ok());
    ASSERT_TRUE(connect(reader).ok());
    ASSERT_TRUE(m_db.begin({"a", "b"}, 5000).ok());
    ASSERT_TRUE(m_db.exec("INSERT INTO b VALUES($1)", {qint64(1)}).ok());
    // The second station's change on the last of the tables ends in the lock
    // code, holding nothing of the first.
    const StoreError e = second.begin({"a", "b"}, 150);
    EXPECT_EQ(e.code, Code::Locked);
    EXPECT_TRUE(e.text.contains(QStringLiteral("could not begin within 0.15 seconds"))) << e.text.toStdString();
    Result held;
    ASSERT_TRUE(reader.exec("SELECT count(*) FROM pg_locks WHERE relation IN ('a'::regclass,'b'::regclass) "
                            "AND mode='ShareRowExclusiveLock' AND granted",
                            {}, &held)
                    .ok());
    EXPECT_EQ(held.int64(0, 0), 2) << "only the first station's two locks";
    // A reader reads the state before the change meanwhile.
    Result count;
    ASSERT_TRUE(reader.exec("SELECT count(*) FROM b", {}, &count).ok());
    EXPECT_EQ(count.int64(0, 0), 0);
    ASSERT_TRUE(m_db.commit().ok());
    ASSERT_TRUE(second.begin({"a", "b"}, 150).ok());
    second.rollback();
}

TEST_F(Server, AFailedStatementInsideAChangeLeavesTheChangeGoing) {
    ASSERT_TRUE(m_db.execScript("CREATE TABLE t(n bigint UNIQUE)").ok());
    ASSERT_TRUE(m_db.begin({"t"}, 1000).ok());
    ASSERT_TRUE(m_db.exec("INSERT INTO t VALUES($1)", {qint64(1)}).ok());
    const StoreError duplicate =
        m_db.keepingTransaction([this] { return m_db.exec("INSERT INTO t VALUES($1)", {qint64(1)}); });
    EXPECT_EQ(duplicate.code, Code::DuplicateKey);
    EXPECT_EQ(m_db.lastState(), "23505");
    EXPECT_TRUE(m_db.keepingTransaction([this] { return m_db.exec("INSERT INTO t VALUES($1)", {qint64(2)}); }).ok());
    ASSERT_TRUE(m_db.commit().ok());
    Result rows;
    ASSERT_TRUE(m_db.exec("SELECT string_agg(n::text, ',' ORDER BY n) FROM t", {}, &rows).ok());
    EXPECT_EQ(rows.text(0, 0), "1,2");
}

TEST_F(Server, AServerThatGoesAwayMidSessionIsASystemError) {
    Result pid;
    ASSERT_TRUE(m_db.exec("SELECT pg_backend_pid()", {}, &pid).ok());
    Connection admin;
    ASSERT_TRUE(connect(admin).ok());
    ASSERT_TRUE(admin.exec("SELECT pg_terminate_backend($1::int)", {pid.int64(0, 0)}).ok());
    const StoreError e = m_db.exec("SELECT 1");
    EXPECT_EQ(e.code, Code::SystemError) << e.text.toStdString();
    EXPECT_FALSE(e.osText.isEmpty());
}

TEST(ServerConnection, AServerThatCannotBeReachedSaysWhichAndWhy) {
    Connection c;
    const QString where = QStringLiteral("host=/tmp/tabulo-no-such-server port=1 dbname=office user=anna");
    const StoreError e = c.open(where);
    EXPECT_EQ(e.code, Code::SystemError);
    EXPECT_TRUE(e.text.contains(where)) << e.text.toStdString();
    EXPECT_TRUE(e.text.contains(QStringLiteral("No such file or directory"))) << e.text.toStdString();
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.exec("SELECT 1").code, Code::SystemError) << "a closed connection refuses, never crashes";
}

TEST(ServerConnectionFile, PointsADataDirectoryAtAServerWithoutAPassword) {
    struct Case {
        const char *what;
        const char *content; // nullptr: no file
        bool present;
        const char *connection;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"no file: the table files", nullptr, false, "", false},
        {"a service name among comments", "# the office server\n\nservice=office\n", true, "service=office", false},
        {"host and database", "  host=db.lan dbname=tabulo user=anna sslmode=verify-full  \n", true,
         "host=db.lan dbname=tabulo user=anna sslmode=verify-full", false},
        {"a URI without a password", "postgresql://anna@db.lan:5432/tabulo\n", true,
         "postgresql://anna@db.lan:5432/tabulo", false},
        {"a password in the string", "host=db.lan password=secret\n", true, "", true},
        {"a password in a URI", "postgresql://anna:secret@db.lan/tabulo\n", true, "", true},
        {"two connection strings", "service=office\nservice=home\n", true, "", true},
        {"nothing but comments", "# nothing yet\n", true, "", true},
    };
    for (const Case &c : cases) {
        test::TempDataDir dir;
        if (c.content) {
            QFile f(dir.path() + QStringLiteral("/server.conf"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const store::server::ConnectionFile read = store::server::readConnectionFile(dir.path());
        EXPECT_EQ(read.present, c.present) << c.what;
        EXPECT_EQ(read.connectionString, QString::fromUtf8(c.connection)) << c.what;
        EXPECT_EQ(!read.problem.isEmpty(), c.refused) << c.what << ": " << read.problem.toStdString();
    }
}

namespace {

StoreError makeTable(Connection &db, const store::server::ServerSchema &server) {
    for (const std::string &sql : server.createStatements()) {
        if (StoreError e = db.execScript(sql))
            return e;
    }
    return db.exec(server.signatureSql(), {server.signature()});
}

} // namespace

TEST_F(Server, EveryDictionaryTableIsMadeWithEachKeyAsItsIndex) {
    for (const store::TableDef &def : store::Dictionary::instance().tables()) {
        const store::TableSchema file(def);
        const store::server::ServerSchema server(file);
        ASSERT_TRUE(makeTable(m_db, server).ok()) << def.name.toStdString() << ": "
                                                  << store::lastError().text.toStdString();
        for (const store::KeyDef &key : def.keys) {
            const std::string index = server.indexName(key);
            Result made;
            ASSERT_TRUE(m_db.exec("SELECT indexdef FROM pg_indexes WHERE schemaname=current_schema() AND indexname=$1",
                                  {index}, &made)
                            .ok());
            ASSERT_EQ(made.rows(), 1) << index;
            const std::string sql = made.text(0, 0);
            EXPECT_EQ(sql.find("UNIQUE") != std::string::npos, key.unique) << sql;
            EXPECT_EQ(sql.find(" WHERE ") != std::string::npos, !file.key(key).emptyCondition.empty()) << sql;
            // A key whose values repeat is ordered by the row identity last.
            EXPECT_EQ(sql.find(", rid)") != std::string::npos, !key.unique) << sql;
            EXPECT_EQ(server.keyOfIndex(index), &key);
        }
    }
}

TEST_F(Server, ARecordIsStoredWithItsKeyCopiesAndADuplicateNamesItsKey) {
    const store::TableDef &def = store::tableDef("QKnam");
    const store::TableSchema file(def);
    const store::server::ServerSchema server(file);
    ASSERT_TRUE(makeTable(m_db, server).ok()) << store::lastError().text.toStdString();
    store::Record person(def);
    person.setValue(QStringLiteral("NAM:CTRL_NBR"), 7);
    person.setValue(QStringLiteral("NAM:LNAME"), QStringLiteral("Ångström"));
    person.setValue(QStringLiteral("NAM:FNAME"), QStringLiteral("Émile"));
    Result rid;
    ASSERT_TRUE(m_db.exec(server.insertSql(), server.storedValues(person), &rid).ok())
        << store::lastError().text.toStdString();
    EXPECT_GT(rid.int64(0, 0), 0);
    // The folded copy the last-name key orders by is the one the file keeps.
    Result read;
    ASSERT_TRUE(m_db.exec("SELECT i_lname FROM qknam WHERE rid=$1", {rid.int64(0, 0)}, &read).ok());
    EXPECT_EQ(read.text(0, 0), store::TableSchema::fold(person.utf8(def.fieldIndex(QStringLiteral("LNAME")))));
    const StoreError twice = m_db.exec(server.insertSql(), server.storedValues(person));
    ASSERT_EQ(twice.code, Code::DuplicateKey);
    const store::KeyDef *key = server.keyOfIndex(twice.key.toStdString());
    ASSERT_NE(key, nullptr) << twice.key.toStdString();
    EXPECT_EQ(key->name, QStringLiteral("CTRL_KEY"));
}
