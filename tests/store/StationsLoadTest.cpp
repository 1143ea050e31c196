#include "store/ChangeRules.h"
#include "store/MessageService.h"
#include "store/Store.h"
#include "store/TableTestSupport.h"
#include "support/ChildProcess.h"
#include "support/QStringPrinter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace tabulo;
using namespace tabulo::store;
using tabulo::test::TempDataDir;

namespace {

constexpr int kRecords = 100;
constexpr int kChangesPerStation = 10000;
// Every so many changes both stations change the same record, each having
// read it before the other writes, so the test never hopes for a collision.
constexpr int kCollideEvery = 20;
constexpr int kCollisions = kChangesPerStation / kCollideEvery;

QByteArray fifoPath(const QString &dir, int from, int to) {
    return QStringLiteral("%1/barrier-%2to%3").arg(dir).arg(from).arg(to).toLocal8Bit();
}

// Holds the two stations at the same point: neither passes wait() until
// both have reached it. Two named pipes, one each way; a station that has
// ended closes its ends, so the other sees the end of its pipe and stops
// rather than wait for ever.
class StationBarrier final {
public:
    StationBarrier(const QString &dir, int station) {
        const int other = 3 - station;
        // Both stations open the station 1 -> 2 pipe first, or each would
        // wait in open() for the other.
        if (station == 1) {
            m_out = ::open(fifoPath(dir, station, other).constData(), O_WRONLY);
            m_in = ::open(fifoPath(dir, other, station).constData(), O_RDONLY);
        } else {
            m_in = ::open(fifoPath(dir, other, station).constData(), O_RDONLY);
            m_out = ::open(fifoPath(dir, station, other).constData(), O_WRONLY);
        }
    }
    ~StationBarrier() {
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
    }
    StationBarrier(const StationBarrier &) = delete;
    StationBarrier &operator=(const StationBarrier &) = delete;

    bool ok() const { return m_in >= 0 && m_out >= 0; }

    bool wait() {
        char arrived = 'A';
        if (::write(m_out, &arrived, 1) != 1)
            return false;
        return ::read(m_in, &arrived, 1) == 1;
    }

private:
    int m_in = -1;
    int m_out = -1;
};

QString initial(int ctrl) {
    return QStringLiteral("init-%1").arg(ctrl);
}

// Answers every box with its default button and counts them.
class Answering final : public MessageService {
public:
    int show(const MessageBox &box) override {
        ++shown;
        return box.defaultButton;
    }
    [[noreturn]] void halt(const QString &) override { std::_Exit(70); }
    int shown = 0;
};

// "load-station <dir> <station> <changes>": changes random records of the
// hundred through the change routine, each read watched; every
// kCollideEvery-th change is of a record both stations have read before
// either saves. Prints one line per save: "L <ctrl> <value read> <value
// saved>" when it landed, "C <ctrl>" when it was refused as a conflict,
// "F <ctrl>" when it failed.
const bool s_stationsLoadRoles = [] {
    tabulo::test::registerChildRole("load-station", [](int argc, char **argv) {
        if (argc < 3)
            return 2;
        Answering answering;
        MessageService::setCurrent(&answering);
        Store::instance().setDirectory(QString::fromLocal8Bit(argv[0]));
        const int station = std::atoi(argv[1]);
        const int changes = std::atoi(argv[2]);
        // A station whose partner has gone hears it as a failed write.
        std::signal(SIGPIPE, SIG_IGN);
        StationBarrier barrier(QString::fromLocal8Bit(argv[0]), station);
        if (!barrier.ok()) {
            std::perror("barrier");
            return 3;
        }
        Table &nam = Store::instance().use(QStringLiteral("QKnam"));
        const KeyDef &key = *nam.def().key(QStringLiteral("CTRL_KEY"));
        QRandomGenerator random(static_cast<quint32>(station));
        for (int i = 0; i < changes; ++i) {
            const bool collide = i % kCollideEvery == 0;
            const int drawn = 1 + static_cast<int>(random.bounded(kRecords));
            const int ctrl = collide ? 1 + (i / kCollideEvery) % kRecords : drawn;
            nam.record().clear();
            nam.record().setValue(QStringLiteral("NAM:CTRL_NBR"), ctrl);
            const StoreError e = nam.fetch(key);
            if (e.code == 0)
                nam.watch();
            // Both stations come here on a collision round even when the
            // read failed, so the rounds stay paired.
            if (collide && !barrier.wait()) {
                std::fprintf(stderr, "station %d: the other station has gone\n", station);
                return 4;
            }
            if (e.code != 0) {
                std::fprintf(stderr, "read: %s (%d)\n", qPrintable(e.text), e.code);
                std::printf("F %d\n", ctrl);
                continue;
            }
            const QString read = nam.record().value(QStringLiteral("NAM:LNAME")).toString().trimmed();
            const QString value = QStringLiteral("s%1-%2").arg(station).arg(i);
            nam.record().setValue(QStringLiteral("NAM:LNAME"), value);
            const int result = changeRecord(nam, ConflictMessage::Short);
            if (result == ChangeResult::Done)
                std::printf("L %d %s %s\n", ctrl, qPrintable(read), qPrintable(value));
            else
                std::printf("%c %d\n", result == ChangeResult::ChangedElsewhere ? 'C' : 'F', ctrl);
            if (result == ChangeResult::Failed)
                std::fprintf(stderr, "save: %s (%d)\n", qPrintable(lastError().text), lastError().code);
        }
        std::fflush(stdout);
        Store::instance().release(QStringLiteral("QKnam"));
        return 0;
    });
    // "busy-loop <file>": keeps a core busy until the file exists, as
    // another program on a loaded station would.
    tabulo::test::registerChildRole("busy-loop", [](int argc, char **argv) {
        if (argc < 1)
            return 2;
        const QString stop = QString::fromLocal8Bit(argv[0]);
        volatile quint64 spin = 0;
        for (;;) {
            for (int i = 0; i < 10000000; ++i)
                spin = spin + static_cast<quint64>(i);
            if (QFileInfo::exists(stop))
                return 0;
        }
    });
    return true;
}();

} // namespace

TEST(StationsLoad, EverySaveLandsOrIsReportedAndNoLandedSaveIsLost) {
    TempDataDir dir;
    {
        auto nam = test::freshTable(dir, "QKnam");
        ASSERT_EQ(nam->lock(5).code, 0);
        for (int ctrl = 1; ctrl <= kRecords; ++ctrl) {
            nam->record().clear();
            nam->record().setValue(QStringLiteral("NAM:CTRL_NBR"), ctrl);
            nam->record().setValue(QStringLiteral("NAM:LNAME"), initial(ctrl));
            ASSERT_EQ(nam->insert().code, 0);
        }
        ASSERT_EQ(nam->unlock().code, 0);
    }
    for (int s = 1; s <= 2; ++s)
        ASSERT_EQ(::mkfifo(fifoPath(dir.path(), s, 3 - s).constData(), 0600), 0) << std::strerror(errno);
    // Each station's output goes to a file: a pipe the test only reads at
    // the end would fill and hold that station, and the other with it at
    // the barrier.
    auto output = [&dir](int s, const char *kind) {
        return dir.file(QStringLiteral("station-%1.%2").arg(s).arg(QLatin1String(kind)));
    };
    auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A third program keeps the machine busy the whole time.
    QProcess busy;
    busy.start(test::selfPath(), {QStringLiteral("--child"), QStringLiteral("busy-loop"), dir.file(QStringLiteral("stop"))});
    QProcess stations[2];
    for (int s = 0; s < 2; ++s) {
        stations[s].setStandardOutputFile(output(s, "out"));
        stations[s].setStandardErrorFile(output(s, "err"));
        stations[s].start(test::selfPath(),
                          {QStringLiteral("--child"), QStringLiteral("load-station"), dir.path(),
                           QString::number(s + 1), QString::number(kChangesPerStation)});
    }
    // Per record: the value each landed save read -> the value it saved.
    std::map<int, std::multimap<QString, QString>> landed;
    int landedCount = 0;
    int conflicts = 0;
    int failures = 0;
    int lockFailures = 0;
    for (int s = 0; s < 2; ++s) {
        QProcess &p = stations[s];
        ASSERT_TRUE(p.waitForFinished(600000));
        const QByteArray errors = contents(output(s, "err"));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        ASSERT_EQ(p.exitCode(), 0) << errors.toStdString();
        int lines = 0;
        for (const QByteArray &line : contents(output(s, "out")).split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() < 2)
                continue;
            ++lines;
            const int ctrl = parts[1].toInt();
            if (parts[0] == "L" && parts.size() == 4) {
                landed[ctrl].emplace(QString::fromUtf8(parts[2]), QString::fromUtf8(parts[3]));
                ++landedCount;
            } else if (parts[0] == "C") {
                ++conflicts;
            } else {
                ++failures;
            }
        }
        EXPECT_EQ(lines, kChangesPerStation);
        lockFailures += static_cast<int>(errors.count("(32)\n"));
        std::fprintf(stderr, "%s", errors.constData());
    }
    QFile(dir.file(QStringLiteral("stop"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(busy.waitForFinished(60000));

    // Each record's landed saves form one chain from its first value to its
    // stored one: a save that landed over a value another landed save had
    // already replaced would be a lost update and break the chain.
    Table nam(tableDef("QKnam"), dir.path());
    ASSERT_EQ(nam.open().code, 0);
    int lost = 0;
    for (int ctrl = 1; ctrl <= kRecords; ++ctrl) {
        nam.record().clear();
        nam.record().setValue(QStringLiteral("NAM:CTRL_NBR"), ctrl);
        ASSERT_EQ(nam.fetch(*nam.def().key(QStringLiteral("CTRL_KEY"))).code, 0);
        const QString stored = nam.record().value(QStringLiteral("NAM:LNAME")).toString().trimmed();
        auto &saves = landed[ctrl];
        QString at = initial(ctrl);
        size_t followed = 0;
        while (saves.count(at) == 1) {
            at = saves.find(at)->second;
            ++followed;
        }
        lost += static_cast<int>(saves.size() - followed);
        EXPECT_EQ(stored, at) << ctrl;
    }
    std::printf("two stations, %d changes each, a busy program beside them: %d landed, %d conflicts reported, "
                "%d failed (%d on a lock), %d lost\n",
                kChangesPerStation, landedCount, conflicts, failures, lockFailures, lost);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(landedCount + conflicts + failures, 2 * kChangesPerStation);
    // Each collision round lands at most one of its two saves; the other
    // is reported as a conflict, or failed.
    EXPECT_GE(conflicts + failures, kCollisions);
    EXPECT_GT(conflicts, 0);
    // A station waits for the other's lock as long as it was told, however
    // busy the machine: no save and no read ends in "File Is Locked".
    EXPECT_EQ(lockFailures, 0);
    EXPECT_LT(failures, 2 * kChangesPerStation / 100);
}
