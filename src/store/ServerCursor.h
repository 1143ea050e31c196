#pragma once

#include "store/Keyset.h"
#include "store/Record.h"
#include "store/StoreError.h"

#include <vector>

namespace tabulo::store::server {

class Connection;
class ServerSchema;

// A read position in one table on the database server, as a file's cursor
// reads: in a key's order (or the row order), optionally within a range of
// leading key components, a page at a time by keyset (each page continues
// after the last record handed out, never by OFFSET), with the same SQL as
// the file's cursor. A read fills the record buffer.
class ServerCursor final
{
public:
    ServerCursor(Connection &db, const ServerSchema &server, Record &buffer);

    void setOrder(const KeyDef *key);
    void setRange(std::vector<sql::Value> leading);
    void setReadAhead(int rows);

    StoreError toStart();
    StoreError toEnd();
    // The first record not below the key values in `values`.
    StoreError toNotBelow(const Record &values);
    // Code 33 (end of file) past the last record in that direction.
    StoreError next();
    StoreError previous();
    // The records in the range (those a key leaves out not among them).
    StoreError count(qint64 &records);
    // The row of the record last read.
    qint64 rid() const { return m_anchorRid; }

private:
    struct Row {
        qint64 rid = 0;
        std::vector<std::string> texts; // the table's columns, as the server sends them
        std::vector<sql::Value> keyValues;
    };
    StoreError read(bool forward);
    void reset(keyset::Anchor anchor);

    Connection &m_db;
    const ServerSchema &m_server;
    Record &m_buffer;
    const KeyDef *m_key = nullptr;
    std::vector<sql::Value> m_range;
    std::vector<sql::Value> m_rangeKey;
    int m_readAhead = 16;
    keyset::Anchor m_anchor = keyset::Anchor::None;
    bool m_atEnd = false;
    std::vector<sql::Value> m_anchorValues;
    qint64 m_anchorRid = 0;
    std::vector<Row> m_batch;
    size_t m_next = 0;
    bool m_batchForward = true;
};

} // namespace tabulo::store::server
