// The records of a table on the database server, under the file's rules.
#include "store/ServerRecords.h"

#include "store/ServerConnection.h"
#include "store/ServerSchema.h"

namespace tabulo::store::server {

ServerRecords::ServerRecords(Connection &db, const ServerSchema &server)
    : m_db(db)
    , m_server(server) {}

StoreError ServerRecords::named(StoreError e) const {
    // The duplicated key by the name the file's message gives it.
    if (e.code == Code::DuplicateKey) {
        if (const KeyDef *key = m_server.keyOfIndex(e.key.toStdString()))
            e.key = key->messageName;
    }
    e.file = m_server.fileSchema().def().name;
    return e;
}

StoreError ServerRecords::read(qint64 rid, Record &record, qint64 &version) {
    Result row;
    const std::string sql =
        "SELECT " + m_server.fileSchema().selectList() + " FROM " + m_server.tableName() + " WHERE rid=$1";
    if (StoreError e = m_db.exec(sql, {rid}, &row))
        return named(e);
    if (row.rows() == 0)
        return named({Code::NotFound, QStringLiteral("the record is not there")});
    std::vector<std::string> selected;
    for (int c = 0; c < row.columns(); ++c)
        selected.push_back(row.text(0, c));
    m_server.fill(selected, record);
    version = row.int64(0, 1);
    return {};
}

StoreError ServerRecords::insert(const Record &record, qint64 &rid) {
    Result added;
    if (StoreError e = m_db.exec(m_server.insertSql(), m_server.storedValues(record), &added))
        return named(e);
    rid = added.int64(0, 0);
    return {};
}

StoreError ServerRecords::change(const Record &record, qint64 rid, qint64 &version) {
    std::vector<sql::Value> values = m_server.storedValues(record);
    values.emplace_back(rid);
    values.emplace_back(version);
    Result changed;
    if (StoreError e = m_db.exec(m_server.updateSql(), values, &changed))
        return named(e);
    // No row of that version: another station changed or removed it since.
    if (changed.rows() == 0)
        return named({Code::ChangedElsewhere, QStringLiteral("the record was changed by another station")});
    version = changed.int64(0, 0);
    return {};
}

StoreError ServerRecords::remove(qint64 rid, qint64 version) {
    Result removed;
    if (StoreError e = m_db.exec("DELETE FROM " + m_server.tableName() + " WHERE rid=$1 AND ver=$2 RETURNING rid",
                                 {rid, version}, &removed))
        return named(e);
    if (removed.rows() == 0)
        return named({Code::ChangedElsewhere, QStringLiteral("the record was changed by another station")});
    return {};
}

StoreError ServerRecords::highest(int field, qint64 &value) {
    const std::string column = TableSchema::fieldColumn(m_server.fileSchema().def().fields[static_cast<size_t>(field)]);
    Result top;
    if (StoreError e = m_db.exec("SELECT coalesce(max(" + column + "),0) FROM " + m_server.tableName(), {}, &top))
        return named(e);
    value = top.int64(0, 0);
    return {};
}

} // namespace tabulo::store::server
