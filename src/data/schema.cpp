/*
 * Loads SQL scripts built in as Qt resources under ":/schema/" and runs them to build a server
 * account database or a till's local file, or to bring an older local file up to date.
 * CreateLocalSchema rewrites the shared script's NUMERIC(18,4) columns as DOUBLE PRECISION and
 * runs all four local scripts inside one Transaction, committed only after the last.
 * UpgradeLocalSchema reads each listed table's columns and adds a column only where the table
 * exists and lacks it.
 */
#include "data/schema.h"

#include <QFile>
#include <QSqlQuery>

namespace quilmo {

QString SchemaText(const QString& file) {
  QFile f(QStringLiteral(":/schema/") + file);
  // Only the resource path is tried; a missing script ends in DbError naming the file.
  if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("missing schema file ") + file);
  return QString::fromUtf8(f.readAll());
}

// Unlike the local schema, no Transaction wraps these two scripts here.
void CreateAccountSchema(const Connection& server) {
  server.RunScript(SchemaText(QStringLiteral("common.sql")));
  server.RunScript(SchemaText(QStringLiteral("server.sql")));
}

void CreateLocalSchema(const Connection& local) {
  Transaction tx(local);
  // The local file keeps money as REAL; the program makes it exact again as it reads it.
  local.RunScript(
      SchemaText(QStringLiteral("common.sql"))
          .replace(QStringLiteral("NUMERIC(18,4)"), QStringLiteral("DOUBLE PRECISION")));
  local.RunScript(SchemaText(QStringLiteral("local.sql")));
  local.RunScript(SchemaText(QStringLiteral("local_search.sql")));
  local.RunScript(SchemaText(QStringLiteral("local_receipts.sql")));
  tx.Commit();
}

void UpgradeLocalSchema(const Connection& local) {
  struct Added {
    const char* table;
    const char* column;
    const char* type;
  };
  static constexpr Added kColumns[] = {
      {"QTSaleOrder", "Fingerprint", "VARCHAR(40)"},
      {"QTHalSaleOrder", "Fingerprint", "VARCHAR(40)"},
      {"QTShiftPending", "Fingerprint", "VARCHAR(40)"},
  };
  // The immediate transaction takes the write lock before the column checks, so the checks and the
  // ALTERs see the same file.
  Transaction tx(local, /*immediate=*/true);
  for (const Added& added : kColumns) {
    const QString table = QLatin1StringView(added.table);
    QSqlQuery q = local.Query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    bool present = false;
    bool table_exists = false;
    while (q.next()) {
      table_exists = true;
      present = present || q.value(1).toString().compare(QLatin1StringView(added.column),
                                                         Qt::CaseInsensitive) == 0;
    }
    // The query is released before the ALTER runs on the same connection.
    q.finish();
    // A table that gave no rows is left absent rather than made with this one column.
    if (table_exists && !present) {
      local.Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                     .arg(table, QLatin1StringView(added.column), QLatin1StringView(added.type)));
    }
  }
  // IF NOT EXISTS lets this run again on every open without failing.
  local.Exec(
      QStringLiteral("CREATE TABLE IF NOT EXISTS QTSaveInDoubt (OrderNo VARCHAR(30) NOT NULL "
                     "PRIMARY KEY, Fingerprint VARCHAR(40))"));
  tx.Commit();
}

}  // namespace quilmo
