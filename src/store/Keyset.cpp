// The SQL of keyset reads, for table files and the database server alike.
#include "store/Keyset.h"

namespace tabulo::store::keyset {

std::string whereClause(const TableSchema &schema, const KeyDef *key, size_t rangeCount, const std::string &position,
                        const std::string &filterSql) {
    std::string terms;
    auto add = [&terms](const std::string &term) { terms += (terms.empty() ? " WHERE " : " AND ") + term; };
    if (key) {
        const TableSchema::KeySchema &ks = schema.key(*key);
        if (!ks.emptyCondition.empty())
            add(ks.emptyCondition);
        for (size_t i = 0; i < rangeCount; ++i)
            add(ks.columns[i].column + "=?");
    }
    if (!position.empty())
        add(position);
    if (!filterSql.empty())
        add("(" + filterSql + ")");
    return terms;
}

std::string pageSql(const TableSchema &schema, const KeyDef *key, size_t rangeCount, bool forward, Anchor anchor,
                    const std::string &filterSql, Dialect dialect, const std::string &table) {
    std::string sql = "SELECT " + schema.selectList();
    std::string position;
    std::string order;
    if (key) {
        const TableSchema::KeySchema &ks = schema.key(*key);
        for (const auto &c : ks.columns)
            sql += "," + c.column;
        // Only the components after the range and the row id take part in
        // the keyset comparison: with a fixed component inside the row value
        // the reader could seek on the range alone and would step through it
        // from its start to reach the position.
        std::vector<std::string> free;
        for (size_t i = rangeCount; i < ks.columns.size(); ++i) {
            free.push_back(ks.columns[i].column);
            order += ks.columns[i].column + (forward ? "," : " DESC,");
        }
        order += forward ? "rid" : "rid DESC";
        const bool byRow = anchor == Anchor::RowInclusive || anchor == Anchor::RowExclusive;
        if (byRow)
            free.emplace_back("rid");
        if (anchor != Anchor::None && !free.empty()) {
            std::string columns;
            std::string params;
            for (const std::string &c : free) {
                columns += (columns.empty() ? "" : ",") + c;
                params += params.empty() ? "?" : ",?";
            }
            if (free.size() > 1) {
                // SQLite seeks on a row value only as far as each element
                // has a collating sequence; the row id has none, so without
                // one named here the seek would stop before it and step
                // through every record with equal key values. Integers
                // compare the same under any collation.
                if (byRow && dialect == Dialect::File)
                    params += " COLLATE BINARY";
                columns = "(" + columns + ")";
                params = "(" + params + ")";
            }
            const bool inclusive = anchor != Anchor::RowExclusive;
            position = columns + (forward ? ">" : "<") + (inclusive ? "=" : "") + params;
        }
    } else {
        if (anchor == Anchor::RowInclusive)
            position = forward ? "rid>=?" : "rid<=?";
        else if (anchor == Anchor::RowExclusive)
            position = forward ? "rid>?" : "rid<?";
        order = forward ? "rid" : "rid DESC";
    }
    return sql + " FROM " + table + whereClause(schema, key, key ? rangeCount : 0, position, filterSql) + " ORDER BY " +
           order + " LIMIT ?";
}

Anchor effectiveAnchor(Anchor anchor, bool forward, const std::vector<sql::Value> &anchorValues,
                       const std::vector<sql::Value> &rangeKey, bool &nothing) {
    nothing = false;
    if (anchor == Anchor::None || rangeKey.empty())
        return anchor;
    // Key values compare as both engines compare them: integers before
    // text, text byte by byte.
    for (size_t i = 0; i < rangeKey.size() && i < anchorValues.size(); ++i) {
        if (anchorValues[i] == rangeKey[i])
            continue;
        const bool below = anchorValues[i] < rangeKey[i];
        if (below == forward)
            return Anchor::None;
        nothing = true;
        return anchor;
    }
    // A not-below position on a range that fixes the whole key: every
    // record of the range has those values.
    if (anchor == Anchor::ValuesInclusive && rangeKey.size() >= anchorValues.size())
        return Anchor::None;
    return anchor;
}

std::vector<sql::Value> positionParams(const std::vector<sql::Value> &rangeKey, Anchor anchor,
                                       const std::vector<sql::Value> &anchorValues, qint64 anchorRid) {
    std::vector<sql::Value> params(rangeKey);
    if (anchor != Anchor::None) {
        for (size_t i = rangeKey.size(); i < anchorValues.size(); ++i)
            params.push_back(anchorValues[i]);
        if (anchor != Anchor::ValuesInclusive)
            params.emplace_back(anchorRid);
    }
    return params;
}

std::string numbered(const std::string &sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tabulo::store::keyset
