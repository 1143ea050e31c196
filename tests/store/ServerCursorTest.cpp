// The server's keyset reads against the file's, over the same records.
#include "store/ServerCopy.h"
#include "store/ServerCursor.h"
#include "store/ServerSchema.h"
#include "store/ServerTestSupport.h"
#include "store/Store.h"
#include "support/SampleData.h"
#include "support/TempDataDir.h"

using namespace tabulo;
using store::Cursor;
using store::KeyDef;
using store::Record;
using store::server::ServerCursor;
using store::server::ServerSchema;
using Server = test::ServerSchemaTest;

namespace {

constexpr int kPage = 7; // small pages: every walk crosses many of them

// The sample records in files and, copied, on the server.
class ServerReads : public test::ServerWithSamples<90> {
protected:
    void SetUp() override {
        ServerWithSamples::SetUp();
        if (IsSkipped())
            return;
        const auto copied = store::server::copyToServer(m_dir.path(), inSchema());
        ASSERT_TRUE(copied.ok()) << copied.text().toStdString();
    }

    // The rows a walk visits, from the start or the end (or a record's key
    // values), forward or backward, at most `most` of them.
    struct Walk {
        const KeyDef *key = nullptr;
        std::vector<store::sql::Value> range;
        const Record *notBelow = nullptr;
        bool forward = true;
        size_t most = 100000;
    };
    std::vector<qint64> fileWalk(store::Table &t, const Walk &w) {
        Cursor c(t);
        c.setOrder(w.key);
        c.setRange(w.range);
        c.setReadAhead(kPage);
        EXPECT_TRUE((w.notBelow ? c.toNotBelow(*w.notBelow) : w.forward ? c.toStart() : c.toEnd()).ok());
        std::vector<qint64> rids;
        while (rids.size() < w.most && (w.forward ? c.next() : c.previous()).ok())
            rids.push_back(t.currentRid());
        return rids;
    }
    std::vector<qint64> serverWalk(const ServerSchema &s, Record &buffer, const Walk &w) {
        ServerCursor c(m_db, s, buffer);
        c.setOrder(w.key);
        c.setRange(w.range);
        c.setReadAhead(kPage);
        EXPECT_TRUE((w.notBelow ? c.toNotBelow(*w.notBelow) : w.forward ? c.toStart() : c.toEnd()).ok());
        std::vector<qint64> rids;
        store::StoreError e;
        while (rids.size() < w.most && (e = w.forward ? c.next() : c.previous()).ok())
            rids.push_back(c.rid());
        EXPECT_TRUE(e.ok() || e.code == store::Code::EndOfFile) << e.text.toStdString();
        return rids;
    }
};

// A field's stored value, as a range binds it.
store::sql::Value rangeValue(const Record &r, int field) {
    if (r.def().fields[static_cast<size_t>(field)].isText())
        return r.utf8(field);
    return r.integer(field);
}

} // namespace

TEST_F(ServerReads, EveryKeyReadsTheSameRecordsInTheSameOrderBothWaysWithinRangesAndFromAPosition) {
    for (const char *name : {"QKnam", "QKjnc", "QKfon", "QKmem", "QKcat", "QKzip", "QKdat"}) {
        const store::TableDef &def = store::tableDef(name);
        store::Table file(def, m_dir.path());
        ASSERT_TRUE(file.open().ok()) << name;
        const store::TableSchema schema(def);
        const ServerSchema server(schema);
        Record buffer(def);
        std::vector<const KeyDef *> keys{nullptr};
        for (const KeyDef &k : def.keys)
            keys.push_back(&k);
        for (const KeyDef *key : keys) {
            SCOPED_TRACE(std::string(name) + " " + (key ? key->name.toStdString() : "file order"));
            Walk forward{key};
            const std::vector<qint64> all = fileWalk(file, forward);
            ASSERT_FALSE(all.empty());
            EXPECT_EQ(serverWalk(server, buffer, forward), all);
            Walk backward{key};
            backward.forward = false;
            EXPECT_EQ(serverWalk(server, buffer, backward), fileWalk(file, backward));

            // The middle record: its first component as a range, and its
            // key values as a position, read both ways from there.
            const qint64 middle = all[all.size() / 2];
            ServerCursor find(m_db, server, buffer);
            find.setOrder(key);
            while (find.next().ok() && find.rid() != middle) {
            }
            ASSERT_EQ(find.rid(), middle);
            const Record at = buffer;
            if (key && key->components.size() > 1) {
                for (const bool ahead : {true, false}) {
                    Walk ranged{key, {rangeValue(at, key->components[0].field)}};
                    ranged.forward = ahead;
                    const std::vector<qint64> inRange = fileWalk(file, ranged);
                    EXPECT_FALSE(inRange.empty());
                    EXPECT_EQ(serverWalk(server, buffer, ranged), inRange);
                    // Counted as many as read, on both.
                    qint64 fileCount = -1, serverCount = -1;
                    Cursor fc(file);
                    fc.setOrder(key);
                    fc.setRange(ranged.range);
                    ASSERT_TRUE(fc.count(fileCount).ok());
                    ServerCursor sc(m_db, server, buffer);
                    sc.setOrder(key);
                    sc.setRange(ranged.range);
                    ASSERT_TRUE(sc.count(serverCount).ok());
                    EXPECT_EQ(serverCount, static_cast<qint64>(inRange.size()));
                    EXPECT_EQ(fileCount, serverCount);
                }
            }
            for (const bool ahead : {true, false}) {
                Walk from{key};
                from.notBelow = &at;
                from.forward = ahead;
                from.most = 20;
                EXPECT_EQ(serverWalk(server, buffer, from), fileWalk(file, from));
            }
        }
    }
}

TEST_F(ServerReads, ARecordReadFromTheServerHoldsWhatTheFileHolds) {
    const store::TableDef &def = store::tableDef("QKnam");
    store::Table file(def, m_dir.path());
    ASSERT_TRUE(file.open().ok());
    const store::TableSchema schema(def);
    const ServerSchema server(schema);
    Record buffer(def);
    ServerCursor c(m_db, server, buffer);
    Cursor f(file);
    int records = 0;
    while (c.next().ok()) {
        ASSERT_TRUE(f.next().ok());
        ASSERT_EQ(c.rid(), file.currentRid());
        for (size_t i = 0; i < def.fields.size(); ++i)
            EXPECT_EQ(buffer.value(static_cast<int>(i)), file.record().value(static_cast<int>(i))) << def.fields[i].name.toStdString();
        EXPECT_EQ(buffer.memoUtf8(), file.record().memoUtf8());
        ++records;
    }
    EXPECT_EQ(records, file.records());
    EXPECT_GT(records, 0);
}
