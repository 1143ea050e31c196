#pragma once

#include "store/Sqlite.h"
#include "store/TableSchema.h"

#include <string>
#include <vector>

namespace tabulo::store::keyset {

// Where a keyset read continues: from the start or end (None), at the
// first record not below some key values, or at a record (including it or
// after it).
enum class Anchor { None, ValuesInclusive, RowInclusive, RowExclusive };

// Table files and the database server speak nearly the same SQL: the
// server numbers its parameters ($1) and needs no collation named in a row
// value for its index to seek on every element.
enum class Dialect { File, Server };

// A page of a key's records (the table's columns, then the key's), in one
// direction after a position. Parameters go: the range's values (the first
// `rangeCount` components fixed), the position's values of the components
// after the range and the row id (for a row anchor), the filter's, and last
// the page's size. `key` nullptr reads in file order.
std::string pageSql(const TableSchema &schema, const KeyDef *key, size_t rangeCount, bool forward, Anchor anchor,
                    const std::string &filterSql, Dialect dialect, const std::string &table = "rec");

// " WHERE ..." of a read or count: the key's empty-entry condition (a key
// that leaves out empty entries is used only when the query leaves them out
// too), the range, the position and the filter.
std::string whereClause(const TableSchema &schema, const KeyDef *key, size_t rangeCount, const std::string &position,
                        const std::string &filterSql);

// The anchor a read in this direction compares with, given the range as
// the key's columns hold it. The SQL compares only the components after the
// range, so a position outside the range (a not-below value or a record of
// another range) is settled here: all of the range is left to read in one
// direction (None), none of it in the other (`nothing`).
Anchor effectiveAnchor(Anchor anchor, bool forward, const std::vector<sql::Value> &anchorValues,
                       const std::vector<sql::Value> &rangeKey, bool &nothing);

// The values a page binds before the filter's, in their order (the page's
// size goes last, after the filter's).
std::vector<sql::Value> positionParams(const std::vector<sql::Value> &rangeKey, Anchor anchor,
                                       const std::vector<sql::Value> &anchorValues, qint64 anchorRid);

// "?" placeholders numbered for the server ("$1", "$2" ...); the SQL this
// module makes holds no question mark elsewhere.
std::string numbered(const std::string &sql);

} // namespace tabulo::store::keyset
