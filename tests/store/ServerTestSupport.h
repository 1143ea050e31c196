#pragma once

#include "store/ServerConnection.h"
#include "store/Store.h"
#include "support/SampleData.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace tabulo::test {

using store::StoreError;
using store::server::Connection;

// The connection string of the tests' server, or empty with `why` set.
inline QString testServer(QString &why) {
    const char *state = std::getenv("TABULO_TEST_SERVER");
    if (!state) {
        why = QStringLiteral("TABULO_TEST_SERVER is not set (ctest sets it and starts the server)");
        return {};
    }
    QFile file(QString::fromLocal8Bit(state));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll()).trimmed();
    QFile skip(QString::fromLocal8Bit(state) + QStringLiteral(".skip"));
    why = skip.open(QIODevice::ReadOnly) ? QString::fromUtf8(skip.readAll()).trimmed()
                                         : QStringLiteral("the test server was not started");
    return {};
}

// A connection to the tests' server working in a schema of the test's own,
// dropped at the end.
class ServerSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        m_server = testServer(why);
        if (m_server.isEmpty())
            GTEST_SKIP() << "no test server: " << why.toStdString();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_schema = "t_" + std::string(info->name());
        for (char &c : m_schema)
            c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
        m_schema = m_schema.substr(0, 60);
        ASSERT_TRUE(connect(m_db).ok());
        ASSERT_TRUE(m_db.execScript("DROP SCHEMA IF EXISTS " + m_schema + " CASCADE; CREATE SCHEMA " + m_schema).ok());
        ASSERT_TRUE(m_db.execScript("SET search_path TO " + m_schema).ok());
    }
    void TearDown() override {
        if (m_db.isOpen())
            m_db.execScript("DROP SCHEMA IF EXISTS " + m_schema + " CASCADE");
    }
    // A second station's connection, in the same schema.
    StoreError connect(Connection &c) {
        StoreError e = c.open(m_server);
        if (e.ok() && !m_schema.empty())
            e = c.execScript("SET search_path TO " + m_schema);
        return e;
    }

    // The connection string that works in the test's schema.
    QString inSchema() const {
        return m_server + QStringLiteral(" options='-c search_path=%1'").arg(QString::fromStdString(m_schema));
    }

    QString m_server;
    std::string m_schema;
    Connection m_db;
};


// The sample records (people with phones, notes and links, categories,
// cities, dates) in the files of a data directory of the test's own, beside
// the test's schema on the server.
template <int Records>
class ServerWithSamples : public ServerSchemaTest {
protected:
    void SetUp() override {
        ServerSchemaTest::SetUp();
        if (IsSkipped())
            return;
        store::Store::instance().setDirectory(m_dir.path());
        fillSampleData(46000, Records);
        store::Store::instance().closeAll();
    }
    void TearDown() override {
        store::Store::instance().closeAll();
        ServerSchemaTest::TearDown();
    }

    TempDataDir m_dir;
};

} // namespace tabulo::test
