#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tabulo::store::server {

// A record the server cannot hold as the file holds it.
struct RefusedValue {
    QString table; // "QKnam"
    qint64 record; // its row in the file
    QString why;   // "LNAME holds a NUL character"
};

// What a copy of a data directory onto a server did.
struct CopySummary {
    QString failure;                    // empty when the copy was made
    std::vector<RefusedValue> refused;  // none when the copy was made
    std::vector<std::pair<QString, qint64>> tables; // each table and its records, as copied
    bool ok() const { return failure.isEmpty() && refused.empty(); }
    // A few lines for the user: the tables and their records, or why
    // nothing was copied (every refused record named).
    QString text() const;
};

// Copies every table of the data directory into the database a connection
// string names, in one transaction: every table of the dictionary is made
// there (those the directory has no file for stay empty), with the files'
// records, row numbers and versions, then their keys. While it runs no other
// station can change the files (their write locks are held), so the copy is
// of one moment. Before the commit the server is compared with the files:
// the same count in every table, every record equal field by field, and
// every key reading the records in the same order. Nothing is written to the
// server when anything fails, when a table exists there already, or when a
// value cannot be held there (a NUL character, text that is not UTF-8): such
// records are listed by table and row. The files are only read.
CopySummary copyToServer(const QString &dataDirectory, const QString &connectionString);

} // namespace tabulo::store::server
