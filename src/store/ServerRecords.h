#pragma once

#include "store/Record.h"
#include "store/StoreError.h"

namespace tabulo::store::server {

class Connection;
class ServerSchema;

// The records of one table on the database server, read and written under
// the rules a table file keeps: a change or removal names the version it
// read and fails with 89 when another station changed or removed the record
// since; a duplicated unique key is 40, naming the key as the file does; a
// record another station is changing (its transaction still open) is waited
// for as long as a file's lock, then the change ends in 32.
class ServerRecords final
{
public:
    ServerRecords(Connection &db, const ServerSchema &server);

    // Reads row `rid` into `record`, with its version; 35 when it is gone.
    StoreError read(qint64 rid, Record &record, qint64 &version);
    // Adds the record; `rid` is the row the server gave it.
    StoreError insert(const Record &record, qint64 &rid);
    // Writes the record over row `rid`, read at `version` (which it then
    // holds, one higher).
    StoreError change(const Record &record, qint64 rid, qint64 &version);
    StoreError remove(qint64 rid, qint64 version);
    // The highest value of a number field (the next record's number is one
    // more); 0 in an empty table.
    StoreError highest(int field, qint64 &value);

private:
    StoreError named(StoreError e) const;

    Connection &m_db;
    const ServerSchema &m_server;
};

} // namespace tabulo::store::server
