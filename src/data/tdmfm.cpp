/*
 * Implements the data module: one connection to the server and one to the till's local file, with
 * each call picking one through On or Current. Opening the local file checks that it exists, opens
 * it and upgrades its schema, turning every failure into a LocalDatabaseError. Bill numbers are
 * counted in the local file's QTBill under its write lock, and the server is consulted once per
 * kind and day for a floor. BuildInsert, RowInserter and CopyRows together copy rows between
 * tables by matching column names.
 */
#include "data/tdmfm.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QUuid>
#include <algorithm>
#include <vector>

#include "data/schema.h"

namespace quilmo {

LocalDatabaseError::LocalDatabaseError(Kind kind, const QString& reason)
    : Error(kind == Kind::Missing ? QStringLiteral("找不到本地数据库文件！")
                                  : QStringLiteral("不能与本地数据库连接！")),
      kind_(kind),
      reason_(reason) {}

// The object's address goes into both connection names, so each instance's names differ.
TDMFM::TDMFM(PosSession& session, const Clock& clock)
    : conServer(QStringLiteral("conServer_%1").arg(reinterpret_cast<quintptr>(this)),
                Engine::Server),
      conClient(QStringLiteral("conClient_%1").arg(reinterpret_cast<quintptr>(this)),
                Engine::Local),
      session_(session),
      clock_(clock) {}

void TDMFM::OpenLocalDatabase(const QString& path) {
  // Checked before OpenLocal, so a missing file leaves conClient untouched.
  if (!QFileInfo(path).isFile()) {
    throw LocalDatabaseError(LocalDatabaseError::Kind::Missing, path);
  }
  QString error;
  if (!conClient.OpenLocal(path, &error)) {
    throw LocalDatabaseError(LocalDatabaseError::Kind::Unusable, error);
  }
  try {
    UpgradeLocalSchema(conClient);
  } catch (const DbError& e) {
    // Upgrade failures surface as Unusable, carrying the driver's message as the reason.
    throw LocalDatabaseError(LocalDatabaseError::Kind::Unusable, e.message());
  }
}

QString TDMFM::TillId() {
  // The cached id is reused only while conClient is still open on the file it came from; another
  // file is read afresh.
  if (!till_id_.isEmpty() && till_id_file_ == conClient.databaseName()) return till_id_;
  // Files made before the till kept its name lack the table.
  conClient.Exec(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS QTTill (TillId VARCHAR(40) NOT NULL PRIMARY KEY)"));
  // Reading and inserting under one write lock keeps two programs on an empty table from each
  // storing a different id.
  Transaction tx(conClient, /*immediate=*/true);
  QVariant id = conClient.Scalar(QStringLiteral("SELECT TillId FROM QTTill LIMIT 1"));
  if (!id.isValid() || id.toString().isEmpty()) {
    // A brace-less UUID is 36 characters, within the column's 40.
    id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    conClient.Exec(QStringLiteral("INSERT INTO QTTill (TillId) VALUES (:TillId)"),
                   {{QStringLiteral(":TillId"), id}});
  }
  tx.Commit();
  till_id_ = id.toString();
  till_id_file_ = conClient.databaseName();
  return till_id_;
}

QDateTime TDMFM::ServerNow() {
  if (!session_.IsOnline) return clock_.Now();
  return conServer.Scalar(QStringLiteral("SELECT LOCALTIMESTAMP(0) AS ServerTime")).toDateTime();
}

qint64 TDMFM::ServerBillLine(const QString& bill_name, const QString& prefix, int digits) {
  // Only the two numbered tables, and only while the server can be asked.
  const QString table = bill_name == QLatin1StringView("SaleOrder") ? QStringLiteral("QTSaleOrder")
                        : bill_name == QLatin1StringView("OnOverOrder")
                            ? QStringLiteral("QTOnOverOrder")
                            : QString();
  // Returning 0 means "no floor": NextBillNo's max(line, 0 + 1) then changes nothing.
  if (table.isEmpty() || !session_.IsOnline || !conServer.isOpen()) return 0;
  try {
    return conServer
        .Scalar(QStringLiteral("SELECT quilmo_last_bill_line(:Table, :Prefix, :Digits)"),
                {{QStringLiteral(":Table"), table},
                 {QStringLiteral(":Prefix"), prefix},
                 {QStringLiteral(":Digits"), digits}})
        .toLongLong();
  } catch (const DbError&) {
    // Numbering goes on from the file; an upload that meets a number taken stores the sale
    // under a new one.
    return 0;
  }
}

QString TDMFM::NextBillNo(const QString& bill_name) {
  constexpr int kDigits = 5;
  const QDate today = clock_.Now().date();
  auto read = [&](QDate& bill_date, qint64& line, QString& prefix) {
    QSqlQuery q = conClient.Query(
        QStringLiteral("SELECT BillDate, BillLine, PreNo FROM QTBill WHERE BillName = :BillName"),
        {{QStringLiteral(":BillName"), bill_name}});
    // No QTBill row for the kind makes NextBillNo return an empty string, which is how an unknown
    // kind is refused.
    if (!q.next()) return false;
    bill_date = ToDateTime(q.value(0)).date();
    line = q.value(1).toLongLong();
    prefix = q.value(2).toString();
    return true;
  };
  auto day_prefix = [&](const QString& prefix, const QDate& day) {
    return prefix + session_.ShopCode + day.toString(QStringLiteral("yyyyMMdd"));
  };
  // The first number of a day (and every number of a file made anew) starts after the highest
  // one the server holds for this shop and day: a till whose file was made again must not
  // give its sales numbers of sales already uploaded. Asked before the file's write lock is
  // taken, so a slow server never holds up another program on the file.
  qint64 server_line = 0;
  {
    QDate bill_date;
    qint64 line = 0;
    QString prefix;
    if (!read(bill_date, line, prefix)) return {};
    // The server is asked only when the stored date is invalid or earlier than today, that is, for
    // a day's first number.
    if (!bill_date.isValid() || today > bill_date) {
      server_line = ServerBillLine(bill_name, day_prefix(prefix, today), kDigits);
    }
  }
  // The write lock is taken before the read, so two programs on one file never hand out
  // the same number.
  Transaction tx(conClient, /*immediate=*/true);
  QDate bill_date;
  qint64 line = 0;
  QString prefix;
  // Read again under the lock, since another program may have moved the line since the first read.
  if (!read(bill_date, line, prefix)) return {};
  if (!bill_date.isValid() || today > bill_date) {
    bill_date = today;
    line = 1;
  }
  line = std::max(line, server_line + 1);
  QString digits = QString::number(line);
  // Padded to five digits: 42 becomes "00042"; 123456 keeps all six.
  if (digits.size() < kDigits) digits = QString(kDigits - digits.size(), QLatin1Char('0')) + digits;
  const QString number = day_prefix(prefix, bill_date) + digits;

  // The stored line is the next one to hand out, hence line + 1.
  conClient.Exec(QStringLiteral("UPDATE QTBill SET BillDate = :BillDate, BillLine = :BillLine "
                                "WHERE BillName = :BillName"),
                 {{QStringLiteral(":BillDate"), bill_date.startOfDay()},
                  {QStringLiteral(":BillLine"), line + 1},
                  {QStringLiteral(":BillName"), bill_name}});
  tx.Commit();
  return number;
}

bool TDMFM::UseDatabase(Connection& connection, const QString& db_name) {
  // Only server connections can switch; the driver's error text is dropped and only the outcome
  // returned.
  if (connection.engine() != Engine::Server) return false;
  QString error;
  return connection.OpenServer(connection.serverAddress(), db_name, &error);
}

QString TDMFM::LookupValue(const QString& table, const QString& key_column,
                           const QString& key_value, bool on_server, const QString& result_column) {
  const QSqlRecord row =
      On(on_server).FirstRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :KeyValue")
                                 .arg(result_column, table, key_column),
                             {{QStringLiteral(":KeyValue"), key_value}});
  // Both "no row" and a null value give an empty string.
  return row.isEmpty() || row.isNull(0) ? QString() : row.value(0).toString();
}

QString NextNumberText(const Connection& connection, const QString& table, const QString& column) {
  const QVariant v = connection.Scalar(
      QStringLiteral("SELECT MAX(CAST(%1 AS INTEGER)) AS MField FROM %2").arg(column, table));
  // A null MAX (an empty table) gives "0001"; otherwise there is no padding, so a maximum of 41
  // gives "42".
  if (v.isNull() || v.toString().isEmpty()) return QStringLiteral("0001");
  return QString::number(v.toLongLong() + 1);
}

bool TDMFM::ServerAlive(Connection& connection) {
  try {
    // WHERE 1 <> 1 returns no rows; the call only tests that the connection can still run a
    // statement.
    connection.Query(QStringLiteral("SELECT UserNo FROM JBUser WHERE 1 <> 1"));
    return true;
  } catch (const DbError&) {
    return false;
  }
}

QString TDMFM::BuildInsert(const QString& table, const QSqlRecord& source, bool on_server) {
  // The row itself is never read; the query serves only to list the target's columns in their
  // order.
  QSqlQuery q = On(on_server).Query(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table));
  const QSqlRecord target = q.record();
  QStringList columns;
  QStringList values;
  for (int i = 0; i < target.count(); ++i) {
    const QString name = target.fieldName(i);
    if (source.indexOf(name) < 0) continue;
    columns << name;
    values << QLatin1Char(':') + name;
  }
  if (columns.isEmpty()) return {};
  return QStringLiteral("insert into %1(%2) values(%3)")
      .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

RowInserter::RowInserter(const Connection& target, const QString& insert_text,
                         const QSqlRecord& source)
    : target_(target), query_(target.db()) {
  if (!query_.prepare(insert_text)) throw DbError(DriverMessage(query_.lastError()));
  static const QRegularExpression kParam(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
  // Parameters are taken only after the last "values(" (or from the start when it is absent), so
  // their order matches the placeholders.
  const qsizetype values_at =
      insert_text.lastIndexOf(QStringLiteral("values("), -1, Qt::CaseInsensitive);
  for (auto it = kParam.globalMatch(insert_text, values_at < 0 ? 0 : values_at); it.hasNext();) {
    const int index = source.indexOf(it.next().captured(1));
    // A placeholder with no source field of that name fails here, before any row is written.
    if (index < 0) throw DbError(QStringLiteral("no source field for ") + insert_text);
    fields_.push_back(index);
  }
}

void RowInserter::Insert(const QSqlQuery& source) {
  for (size_t p = 0; p < fields_.size(); ++p) {
    // Bound by position: the p-th placeholder takes source field fields_[p].
    query_.bindValue(static_cast<int>(p), target_.ForBinding(source.value(fields_[p])));
  }
  if (!query_.exec()) throw DbError(DriverMessage(query_.lastError()));
}

int TDMFM::CopyRows(bool on_server, const QString& insert_text, QSqlQuery& source) {
  if (!source.isActive()) return 0;
  RowInserter inserter(On(on_server), insert_text, source.record());
  // A query that can seek, or has already moved, is rewound with first(); a fresh forward-only one
  // is stepped with next().
  if (!source.isForwardOnly() || source.at() != QSql::BeforeFirstRow) {
    if (!source.first()) return 0;
  } else if (!source.next()) {
    return 0;
  }
  int copied = 0;
  // The do-while inserts the row already reached before advancing; an Insert that throws leaves
  // the earlier rows inserted on the target.
  do {
    inserter.Insert(source);
    ++copied;
  } while (source.next());
  return copied;
}

}  // namespace quilmo
