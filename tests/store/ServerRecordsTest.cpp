// A table's records on the tests' server, changed by two or more stations.
#include "store/ServerRecords.h"
#include "store/ServerSchema.h"
#include "store/ServerTestSupport.h"
#include "support/ChildProcess.h"

#include <QProcess>

#include <cstdio>
#include <set>
#include <thread>
#include <unistd.h>

using namespace tabulo;
using store::Record;
using store::StoreError;
using store::server::Connection;
using store::server::ServerRecords;
using store::server::ServerSchema;
using Server = test::ServerSchemaTest;
namespace Code = store::Code;

namespace {

// "server-hold <conninfo> <rid>": a station that changes a category on the
// server inside a transaction it never ends: it prints "holding" and waits
// to be killed.
const bool s_serverRecordsRoles = [] {
    test::registerChildRole("server-hold", [](int argc, char **argv) {
        if (argc < 2)
            return 10;
        Connection db;
        if (!db.open(QString::fromLocal8Bit(argv[0])).ok() || !db.exec("BEGIN").ok())
            return 11;
        const qint64 rid = std::atoll(argv[1]);
        if (!db.exec("UPDATE qkcat SET ver=ver+1 WHERE rid=$1", {rid}).ok())
            return 12;
        std::printf("holding\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    return true;
}();

// The categories table made on the server, and a category in it.
class ServerStations : public Server {
protected:
    void SetUp() override {
        Server::SetUp();
        if (IsSkipped())
            return;
        for (const std::string &sql : m_server.createStatements())
            ASSERT_TRUE(m_db.exec(sql).ok()) << sql;
        ASSERT_TRUE(m_records.insert(category(1, "Friends"), m_rid).ok());
    }
    Record category(qint64 number, const char *name) const {
        Record r(m_def);
        r.setInteger(m_number, number);
        r.setText(m_def.fieldIndex(QStringLiteral("CATEGORY")), QString::fromUtf8(name));
        return r;
    }

    const store::TableDef &m_def = store::tableDef("QKcat");
    const int m_number = m_def.fieldIndex(QStringLiteral("CTRL_NBR"));
    const store::TableSchema m_schema{m_def};
    const ServerSchema m_server{m_schema};
    ServerRecords m_records{m_db, m_server};
    qint64 m_rid = 0;
};

} // namespace

TEST_F(ServerStations, ARecordReadsBackAsWrittenAndADuplicatedKeyIsNamedAsTheFileNamesIt) {
    Record read(m_def);
    qint64 version = 0;
    ASSERT_TRUE(m_records.read(m_rid, read, version).ok());
    EXPECT_EQ(read.value(QStringLiteral("CATEGORY")).toString(), QStringLiteral("Friends"));
    EXPECT_EQ(version, 1);

    struct Case {
        const char *what;
        qint64 number;
        const char *name;
        const char *key;
    };
    for (const Case &c : {Case{"the same number", 1, "Family", "CTRL_KEY"},
                          Case{"the same name in other capitals", 2, "FRIENDS", "CAT_KEY"}}) {
        SCOPED_TRACE(c.what);
        qint64 rid = 0;
        const StoreError e = m_records.insert(category(c.number, c.name), rid);
        EXPECT_EQ(e.code, Code::DuplicateKey) << e.text.toStdString();
        EXPECT_EQ(e.key, m_def.key(QString::fromLatin1(c.key))->messageName);
        EXPECT_EQ(e.file, QStringLiteral("QKcat"));
    }
    EXPECT_EQ(m_records.read(m_rid + 100, read, version).code, Code::NotFound);
}

TEST_F(ServerStations, AChangeAfterAnotherStationsCommitIsAConflictAndOneDuringItsChangeWaitsThenEndsLocked) {
    Connection other;
    ASSERT_TRUE(connect(other).ok());
    ServerRecords theirs(other, m_server);
    Record mine(m_def), seen(m_def);
    qint64 myVersion = 0, theirVersion = 0;
    ASSERT_TRUE(m_records.read(m_rid, mine, myVersion).ok());
    ASSERT_TRUE(theirs.read(m_rid, seen, theirVersion).ok());

    // The other station changes the record and commits: what this station
    // read is stale, for a change and for a removal alike.
    ASSERT_TRUE(theirs.change(category(1, "Friends and neighbours"), m_rid, theirVersion).ok());
    EXPECT_EQ(theirVersion, 2);
    qint64 stale = myVersion;
    EXPECT_EQ(m_records.change(category(1, "Old friends"), m_rid, stale).code, Code::ChangedElsewhere);
    EXPECT_EQ(m_records.remove(m_rid, myVersion).code, Code::ChangedElsewhere);

    // The other station is in the middle of a change: this one waits its
    // wait out and ends in the lock code, and the record keeps their change.
    ASSERT_TRUE(m_records.read(m_rid, mine, myVersion).ok());
    ASSERT_TRUE(other.exec("BEGIN").ok());
    ASSERT_TRUE(theirs.change(category(1, "Neighbours"), m_rid, theirVersion).ok());
    ASSERT_TRUE(m_db.setWait(200).ok());
    const StoreError waited = m_records.change(category(1, "Mine"), m_rid, myVersion);
    EXPECT_EQ(waited.code, Code::Locked) << waited.text.toStdString();
    ASSERT_TRUE(other.commit().ok());
    ASSERT_TRUE(m_records.read(m_rid, mine, myVersion).ok());
    EXPECT_EQ(mine.value(QStringLiteral("CATEGORY")).toString(), QStringLiteral("Neighbours"));
}

TEST_F(ServerStations, TenStationsNumberingAtOnceNeverShareANumber) {
    constexpr int kStations = 10;
    constexpr int kEach = 20;
    std::vector<std::thread> stations;
    std::vector<int> failures(kStations, 0);
    for (int s = 0; s < kStations; ++s) {
        stations.emplace_back([&, s] {
            Connection db;
            if (!connect(db).ok()) {
                failures[static_cast<size_t>(s)] = -1;
                return;
            }
            ServerRecords records(db, m_server);
            for (int i = 0; i < kEach; ++i) {
                // The next number is one more than the highest; a number
                // another station took meanwhile is a duplicate, tried again.
                StoreError e;
                for (int attempt = 0; attempt < 1000; ++attempt) {
                    qint64 top = 0, rid = 0;
                    e = records.highest(m_number, top);
                    if (e.ok())
                        e = records.insert(category(top + 1, ("Station " + std::to_string(s) + " " + std::to_string(i)).c_str()), rid);
                    if (e.code != Code::DuplicateKey)
                        break;
                }
                if (!e.ok())
                    ++failures[static_cast<size_t>(s)];
            }
        });
    }
    for (std::thread &t : stations)
        t.join();
    for (int s = 0; s < kStations; ++s)
        EXPECT_EQ(failures[static_cast<size_t>(s)], 0) << "station " << s;
    store::server::Result numbers;
    ASSERT_TRUE(m_db.exec("SELECT f_ctrl_nbr FROM qkcat", {}, &numbers).ok());
    std::set<qint64> distinct;
    for (int r = 0; r < numbers.rows(); ++r)
        distinct.insert(numbers.int64(r, 0));
    EXPECT_EQ(numbers.rows(), 1 + kStations * kEach);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(1 + kStations * kEach));
}

TEST_F(ServerStations, AStationKilledInTheMiddleOfAChangeLeavesNoLockBehind) {
    QProcess holder;
    holder.start(test::selfPath(), {QStringLiteral("--child"), QStringLiteral("server-hold"), inSchema(),
                                    QString::number(m_rid)});
    ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("holding"));
    Record mine(m_def);
    qint64 version = 0;
    ASSERT_TRUE(m_records.read(m_rid, mine, version).ok());
    // While the station lives its change holds the record.
    ASSERT_TRUE(m_db.setWait(200).ok());
    qint64 held = version;
    EXPECT_EQ(m_records.change(category(1, "Mine"), m_rid, held).code, Code::Locked);

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(20000));
    // The server ends a killed station's transaction as soon as its
    // connection drops: the change goes through within the wait.
    ASSERT_TRUE(m_db.setWait(10000).ok());
    const StoreError after = m_records.change(category(1, "Mine"), m_rid, version);
    EXPECT_TRUE(after.ok()) << after.text.toStdString();
    EXPECT_EQ(version, 2);
}
