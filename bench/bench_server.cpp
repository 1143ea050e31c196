// Reads and watched changes of the same people in a table file and on a
// database server (on the local socket), side by side: a page forward and
// backward from a random place in last-name order, a fetch by number and a
// watched change. The server is the one TABULO_BENCH_SERVER names (a libpq
// connection string), or a throwaway cluster started here with the tests'
// script. TABULO_BENCH_RECORDS sets the number of people (100,000).
#include "BenchSupport.h"

#include "store/ServerConnection.h"
#include "store/ServerCopy.h"
#include "store/ServerCursor.h"
#include "store/ServerRecords.h"
#include "store/ServerSchema.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

using namespace tabulo;
using store::server::Connection;

namespace {

constexpr int kPage = 30;

int records() {
    const char *n = std::getenv("TABULO_BENCH_RECORDS");
    return n ? std::max(1000, std::atoi(n)) : 100000;
}

QString lastName(int i) {
    static const char *const stems[] = {"Adams", "Baker", "Clark", "Davis", "Evans", "Fisher", "Garcia", "Harris"};
    return QString::fromLatin1(stems[i % 8]) + QString::number(i / 8 % 5000);
}

// The people's file, made once per size and kept between runs.
QString dataDir() {
    const QString dir = bench::cachedDataDir(QStringLiteral("server-%1").arg(records()));
    if (bench::startBuild(dir)) {
        store::Store::instance().setDirectory(dir);
        store::Table &nam = store::Store::instance().use(QStringLiteral("QKnam"));
        nam.lock(60);
        for (int i = 1; i <= records(); ++i)
            bench::addPerson(nam, i, lastName(i), QStringLiteral("Pat %1").arg(i % 97));
        nam.unlock();
        store::Store::instance().release(QStringLiteral("QKnam"));
        store::Store::instance().closeAll();
        bench::finishBuild(dir);
    }
    return dir;
}

// The server: the named one, or a cluster of the bench's own.
struct BenchServer {
    QString conninfo;
    QString state;
    std::unique_ptr<QTemporaryDir> folder;
    ~BenchServer() {
        if (!state.isEmpty())
            QProcess::execute(QStringLiteral(TABULO_SOURCE_DIR "/tests/support/pg-cluster.sh"),
                              {QStringLiteral("stop"), state});
    }
};

BenchServer &server() {
    static BenchServer s;
    static const bool started = [] {
        if (const char *named = std::getenv("TABULO_BENCH_SERVER")) {
            s.conninfo = QString::fromLocal8Bit(named);
            return true;
        }
        s.folder = std::make_unique<QTemporaryDir>();
        s.state = s.folder->filePath(QStringLiteral("server"));
        QProcess::execute(QStringLiteral(TABULO_SOURCE_DIR "/tests/support/pg-cluster.sh"),
                          {QStringLiteral("start"), s.state});
        QFile f(s.state);
        if (f.open(QIODevice::ReadOnly))
            s.conninfo = QString::fromUtf8(f.readAll()).trimmed();
        return true;
    }();
    (void)started;
    return s;
}

// Both engines over the same people.
struct Engines {
    std::unique_ptr<store::Table> file;
    const store::TableDef &def = store::tableDef("QKnam");
    store::TableSchema schema{def};
    store::server::ServerSchema serverSchema{schema};
    Connection db;
    store::Record buffer{def};
    bool ready = false;
    QString why;

    Engines() {
        const QString dir = dataDir();
        file = std::make_unique<store::Table>(def, dir);
        if (!file->open().ok()) {
            why = QStringLiteral("the people's file cannot be opened");
            return;
        }
        if (server().conninfo.isEmpty()) {
            why = QStringLiteral("no database server could be started");
            return;
        }
        const std::string schemaName = "bench_" + std::to_string(records());
        const QString inSchema = server().conninfo + QStringLiteral(" options='-c search_path=%1'")
                                                         .arg(QString::fromStdString(schemaName));
        if (store::StoreError e = db.open(server().conninfo)) {
            why = e.text;
            return;
        }
        store::server::Result found;
        db.exec("SELECT count(*) FROM pg_namespace WHERE nspname=$1", {schemaName}, &found);
        if (found.int64(0, 0) == 0) {
            db.execScript("CREATE SCHEMA " + schemaName);
            const auto copied = store::server::copyToServer(dir, inSchema);
            if (!copied.ok()) {
                db.execScript("DROP SCHEMA " + schemaName + " CASCADE");
                why = copied.text();
                return;
            }
        }
        db.execScript("SET search_path TO " + schemaName);
        ready = true;
    }
};

Engines &engines() {
    static Engines e;
    return e;
}

bool skipWithout(benchmark::State &state) {
    if (!engines().ready) {
        state.SkipWithError(engines().why.toStdString().c_str());
        return true;
    }
    return false;
}

// A record buffer holding a random person's last name, to start a page at.
void randomStart(store::Record &r, std::mt19937 &random) {
    r.clear();
    r.setText(r.def().fieldIndex(QStringLiteral("LNAME")), lastName(static_cast<int>(random() % records()) + 1));
}

void BM_PageFile(benchmark::State &state) {
    if (skipWithout(state))
        return;
    Engines &e = engines();
    const store::KeyDef *key = e.def.key(QStringLiteral("LNAME_KEY"));
    const bool forward = state.range(0) != 0;
    std::mt19937 random(7);
    store::Record start(e.def);
    for (auto _ : state) {
        randomStart(start, random);
        store::Cursor c(*e.file);
        c.setOrder(key);
        c.setReadAhead(kPage);
        c.toNotBelow(start);
        for (int i = 0; i < kPage && (forward ? c.next() : c.previous()).ok(); ++i)
            benchmark::DoNotOptimize(e.file->currentRid());
    }
}
BENCHMARK(BM_PageFile)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_PageServer(benchmark::State &state) {
    if (skipWithout(state))
        return;
    Engines &e = engines();
    const store::KeyDef *key = e.def.key(QStringLiteral("LNAME_KEY"));
    const bool forward = state.range(0) != 0;
    std::mt19937 random(7);
    store::Record start(e.def);
    for (auto _ : state) {
        randomStart(start, random);
        store::server::ServerCursor c(e.db, e.serverSchema, e.buffer);
        c.setOrder(key);
        c.setReadAhead(kPage);
        c.toNotBelow(start);
        for (int i = 0; i < kPage && (forward ? c.next() : c.previous()).ok(); ++i)
            benchmark::DoNotOptimize(c.rid());
    }
}
BENCHMARK(BM_PageServer)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_FetchFile(benchmark::State &state) {
    if (skipWithout(state))
        return;
    Engines &e = engines();
    const store::KeyDef *key = e.def.key(QStringLiteral("CTRL_KEY"));
    std::mt19937 random(11);
    for (auto _ : state) {
        e.file->record().clear();
        e.file->record().setInteger(e.def.fieldIndex(QStringLiteral("CTRL_NBR")), static_cast<qint64>(random() % records()) + 1);
        if (!e.file->fetch(*key).ok())
            state.SkipWithError("a person is missing");
    }
}
BENCHMARK(BM_FetchFile)->Unit(benchmark::kMicrosecond);

void BM_FetchServer(benchmark::State &state) {
    if (skipWithout(state))
        return;
    Engines &e = engines();
    const store::KeyDef *key = e.def.key(QStringLiteral("CTRL_KEY"));
    std::mt19937 random(11);
    store::Record wanted(e.def);
    for (auto _ : state) {
        wanted.clear();
        wanted.setInteger(e.def.fieldIndex(QStringLiteral("CTRL_NBR")), static_cast<qint64>(random() % records()) + 1);
        store::server::ServerCursor c(e.db, e.serverSchema, e.buffer);
        c.setOrder(key);
        c.setReadAhead(1);
        c.toNotBelow(wanted);
        if (!c.next().ok())
            state.SkipWithError("a person is missing");
    }
}
BENCHMARK(BM_FetchServer)->Unit(benchmark::kMicrosecond);

void BM_WatchedChangeFile(benchmark::State &state) {
    if (skipWithout(state))
        return;
    Engines &e = engines();
    const store::KeyDef *key = e.def.key(QStringLiteral("CTRL_KEY"));
    const int city = e.def.fieldIndex(QStringLiteral("CITY"));
    std::mt19937 random(13);
    int n = 0;
    for (auto _ : state) {
        e.file->record().clear();
        e.file->record().setInteger(e.def.fieldIndex(QStringLiteral("CTRL_NBR")), static_cast<qint64>(random() % records()) + 1);
        e.file->fetch(*key);
        e.file->watch();
        e.file->record().setText(city, QStringLiteral("Columbus %1").arg(++n));
        if (!e.file->change().ok())
            state.SkipWithError("a change failed");
    }
}
BENCHMARK(BM_WatchedChangeFile)->Unit(benchmark::kMicrosecond);

void BM_WatchedChangeServer(benchmark::State &state) {
    if (skipWithout(state))
        return;
    Engines &e = engines();
    store::server::ServerRecords people(e.db, e.serverSchema);
    const int city = e.def.fieldIndex(QStringLiteral("CITY"));
    std::mt19937 random(13);
    int n = 0;
    for (auto _ : state) {
        const qint64 rid = static_cast<qint64>(random() % records()) + 1;
        qint64 version = 0;
        people.read(rid, e.buffer, version);
        e.buffer.setText(city, QStringLiteral("Columbus %1").arg(++n));
        if (!people.change(e.buffer, rid, version).ok())
            state.SkipWithError("a change failed");
    }
}
BENCHMARK(BM_WatchedChangeServer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
