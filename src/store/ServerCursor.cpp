// Keyset reads of a table on the database server.
#include "store/ServerCursor.h"

#include "store/ServerConnection.h"
#include "store/ServerSchema.h"

#include <algorithm>

namespace tabulo::store::server {

using keyset::Anchor;

ServerCursor::ServerCursor(Connection &db, const ServerSchema &server, Record &buffer)
    : m_db(db)
    , m_server(server)
    , m_buffer(buffer) {}

void ServerCursor::setOrder(const KeyDef *key) {
    m_key = key;
    setRange(m_range);
}

void ServerCursor::setRange(std::vector<sql::Value> leading) {
    m_range = std::move(leading);
    m_rangeKey.clear();
    if (m_key) {
        const TableSchema &schema = m_server.fileSchema();
        const auto &columns = schema.key(*m_key).columns;
        for (size_t i = 0; i < m_range.size() && i < columns.size(); ++i) {
            const FieldDef &f = schema.def().fields[static_cast<size_t>(columns[i].field)];
            m_rangeKey.push_back(TableSchema::keyValue(f, m_range[i], columns[i].kind));
        }
    }
    reset(Anchor::None);
}

void ServerCursor::setReadAhead(int rows) {
    m_readAhead = std::max(1, rows);
}

void ServerCursor::reset(Anchor anchor) {
    m_anchor = anchor;
    m_atEnd = false;
    m_batch.clear();
    m_next = 0;
    m_anchorValues.clear();
    m_anchorRid = 0;
}

StoreError ServerCursor::toStart() {
    reset(Anchor::None);
    return {};
}

StoreError ServerCursor::toEnd() {
    reset(Anchor::None);
    m_atEnd = true;
    return {};
}

StoreError ServerCursor::toNotBelow(const Record &values) {
    reset(m_key ? Anchor::ValuesInclusive : Anchor::None);
    if (m_key) {
        for (const auto &column : m_server.fileSchema().key(*m_key).columns)
            m_anchorValues.push_back(TableSchema::keyValue(values, column));
    }
    return {};
}

StoreError ServerCursor::next() {
    return read(true);
}

StoreError ServerCursor::previous() {
    return read(false);
}

StoreError ServerCursor::count(qint64 &records) {
    records = 0;
    const std::string sql = keyset::numbered("SELECT count(*) FROM " + m_server.tableName() +
                                             keyset::whereClause(m_server.fileSchema(), m_key, m_rangeKey.size(), {}, {}));
    Result counted;
    if (StoreError e = m_db.exec(sql, m_rangeKey, &counted))
        return e;
    records = counted.int64(0, 0);
    return {};
}

StoreError ServerCursor::read(bool forward) {
    const TableSchema &schema = m_server.fileSchema();
    if (m_next >= m_batch.size() || m_batchForward != forward) {
        m_batch.clear();
        m_next = 0;
        if (m_atEnd && forward)
            return {Code::EndOfFile};
        m_atEnd = false;
        bool nothing = false;
        const Anchor anchor = keyset::effectiveAnchor(m_anchor, forward, m_anchorValues, m_rangeKey, nothing);
        m_batchForward = forward;
        if (nothing)
            return {Code::EndOfFile};
        const std::string sql = keyset::numbered(keyset::pageSql(schema, m_key, m_rangeKey.size(), forward, anchor, {},
                                                                 keyset::Dialect::Server, m_server.tableName()));
        std::vector<sql::Value> params = keyset::positionParams(m_rangeKey, anchor, m_anchorValues, m_anchorRid);
        params.emplace_back(static_cast<qint64>(m_readAhead));
        Result rows;
        if (StoreError e = m_db.exec(sql, params, &rows))
            return e;
        const int selected = schema.selectedColumnCount();
        const std::vector<TableSchema::KeyColumn> *keyColumns = m_key ? &schema.key(*m_key).columns : nullptr;
        for (int r = 0; r < rows.rows(); ++r) {
            Row row;
            row.rid = rows.int64(r, 0);
            for (int c = 0; c < selected; ++c)
                row.texts.push_back(rows.text(r, c));
            for (size_t k = 0; keyColumns && k < keyColumns->size(); ++k) {
                const TableSchema::KeyColumn &kc = (*keyColumns)[k];
                const bool text = kc.kind != TableSchema::Kind::Negated &&
                                  schema.def().fields[static_cast<size_t>(kc.field)].isText();
                const int column = selected + static_cast<int>(k);
                if (text)
                    row.keyValues.emplace_back(rows.text(r, column));
                else
                    row.keyValues.emplace_back(rows.int64(r, column));
            }
            m_batch.push_back(std::move(row));
        }
        if (m_batch.empty())
            return {Code::EndOfFile};
    }
    Row &row = m_batch[m_next++];
    m_anchor = Anchor::RowExclusive;
    m_anchorValues = std::move(row.keyValues);
    m_anchorRid = row.rid;
    m_server.fill(row.texts, m_buffer);
    return {};
}

} // namespace tabulo::store::server
