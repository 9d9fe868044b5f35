#include "sale/order_saving.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <map>

#include "base/input_rules.h"
#include "sale/pricing.h"

namespace quilmo {
namespace {

const QString kGiftMemo = QStringLiteral("【礼品】");

void Step(const SaveStepHook& hook, std::string_view step) {
  if (hook) hook(step);
}

// A stored column as a JSON value the server's json_populate_record reads back exactly:
// money as its decimal text, dates without a zone, null as null.
template <class T>
QJsonObject RowJson(const T& row) {
  QJsonObject object;
  for (const FieldDef<T>& f : T::Fields()) {
    if (!f.stored) continue;
    const QString name = QString::fromLatin1(f.name).toLower();
    std::visit(
        [&](auto member) {
          const auto& value = row.*member;
          using V = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<V, QString>) {
            // The order travels as JSON, where a NUL would become "\u0000", which the
            // server's json refuses: the text goes without control characters.
            object.insert(
                name, value.isNull() ? QJsonValue() : QJsonValue(WithoutControlChars(value, true)));
          } else if constexpr (std::is_same_v<V, QDateTime>) {
            object.insert(
                name, value.isValid()
                          ? QJsonValue(value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
                          : QJsonValue());
          } else if constexpr (std::is_same_v<V, Money>) {
            object.insert(name, value.ToString(Money::kDecimals));
          } else {
            object.insert(name, value);
          }
        },
        f.member);
  }
  return object;
}

QString Json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString Json(const QJsonArray& array) {
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Pieces sold at the goods' own promotion price, per goods: they count against the
// promotion's limit once the sale is stored.
std::map<QString, double> PromotionQuantities(const std::vector<OrderLine>& lines) {
  std::map<QString, double> sold;
  for (const OrderLine& line : lines) {
    if (line.PriceFlag == kGoodsPromotion && !line.GoodsNo.isEmpty()) {
      sold[line.GoodsNo] += line.Quantity;
    }
  }
  return sold;
}

void StoreLocally(TDMFM& dm, const OrderHeader& header, const std::vector<OrderLine>& lines,
                  const SaveRequest& request, double points, const SaveStepHook& hook) {
  const Connection& local = dm.conClient;
  static const QString kHeaderInsert = InsertStatement<OrderHeader>(QStringLiteral("QTSaleOrder"));
  static const QString kLineInsert =
      InsertStatement<OrderLine>(QStringLiteral("QTSaleOrderDetail"));
  Transaction tx(local, /*immediate=*/true);
  local.ExecKept(kHeaderInsert, ToParams(header));
  Step(hook, "local-header");
  for (const OrderLine& line : lines) local.ExecKept(kLineInsert, ToParams(line));
  Step(hook, "local-lines");
  if (!header.CardCode.isEmpty() && !UpdateCardAfterSale(local, header, points)) {
    throw SaveError(BalanceShortText());
  }
  for (const auto& [goods_no, quantity] : PromotionQuantities(lines)) {
    local.ExecKept(
        QStringLiteral("UPDATE JBGoods SET FinishSaleQty = COALESCE(FinishSaleQty, 0) "
                       "+ :Quantity WHERE GoodsNo = :GoodsNo AND SalesType IN (2, 3)"),
        {{QStringLiteral(":Quantity"), quantity}, {QStringLiteral(":GoodsNo"), goods_no}});
  }
  if (request.add_to_shift) {
    AddToShiftAmount(local, header.OnOverOrderNo, QStringLiteral("SaleAmount"), true,
                     header.CashAmount);
    // An earlier attempt at this order on the server that ended in doubt (the server was lost
    // on the way) must not add its cash too: this save has. Whether that attempt landed is
    // still unknown: the upload tells the server which attempt to undo if it did.
    const QVariantMap key{{QStringLiteral(":OrderNo"), header.OrderNo}};
    local.ExecKept(QStringLiteral("INSERT OR REPLACE INTO QTSaveInDoubt (OrderNo, Fingerprint) "
                                  "SELECT OrderNo, Fingerprint FROM QTShiftPending "
                                  "WHERE OrderNo = :OrderNo AND COALESCE(Fingerprint, '') <> ''"),
                   key);
    local.ExecKept(QStringLiteral("DELETE FROM QTShiftPending WHERE OrderNo = :OrderNo"), key);
  }
  Step(hook, "local-before-commit");
  tx.Commit();
  Step(hook, "local-committed");
}

void ApplyShiftAmount(TDMFM& dm, const QString& order_no, const QString& shift_no, Money amount) {
  const Connection& local = dm.conClient;
  Transaction tx(local, /*immediate=*/true);
  // Only while the pending row is there: whoever removes it has added the cash.
  const int pending =
      local.Exec(QStringLiteral("DELETE FROM QTShiftPending WHERE OrderNo = :OrderNo"),
                 {{QStringLiteral(":OrderNo"), order_no}});
  if (pending > 0) AddToShiftAmount(local, shift_no, QStringLiteral("SaleAmount"), true, amount);
  tx.Commit();
}

// The attempt at an order whose fate is in doubt: its fingerprint (empty when there is none)
// and the cash it would bring the shift.
struct DoubtfulAttempt {
  bool exists = false;  // a pending row (an attempt from before fingerprints has none)
  QString fingerprint;
  QVariant amount;
};

DoubtfulAttempt AttemptInDoubt(const Connection& local, const QString& order_no) {
  const QSqlRecord row = local.FirstRow(
      QStringLiteral("SELECT Fingerprint, Amount FROM QTShiftPending WHERE OrderNo = :OrderNo"),
      {{QStringLiteral(":OrderNo"), order_no}});
  if (row.isEmpty()) return {};
  return {true, row.value(0).toString(), row.value(1)};
}

SaveResult StoreOnServer(TDMFM& dm, const OrderHeader& header, const std::vector<OrderLine>& lines,
                         const SaveRequest& request, double points, const SaveStepHook& hook) {
  const PosSession& session = dm.session();
  const Connection& local = dm.conClient;
  QString replaces = request.replaces;
  DoubtfulAttempt doubt;
  if (request.add_to_shift) {
    // A pending row of an earlier attempt at this order, which ended in doubt (the server was
    // lost on the way, or the till's own part failed after the commit), is the same cash: this
    // attempt settles it, and replaces that attempt on the server if it landed.
    doubt = AttemptInDoubt(local, header.OrderNo);
    if (replaces.isEmpty()) replaces = doubt.fingerprint;
    local.ExecKept(QStringLiteral("INSERT OR REPLACE INTO QTShiftPending (OrderNo, ShiftNo, "
                                  "Amount, Fingerprint) VALUES (:OrderNo, :ShiftNo, :Amount, "
                                  ":Fingerprint)"),
                   {{QStringLiteral(":OrderNo"), header.OrderNo},
                    {QStringLiteral(":ShiftNo"), header.OnOverOrderNo},
                    {QStringLiteral(":Amount"), QVariant::fromValue(header.CashAmount)},
                    {QStringLiteral(":Fingerprint"), header.Fingerprint}});
    Step(hook, "pending-written");
  }
  auto drop_pending = [&] {
    if (!request.add_to_shift) return;
    // The attempt refused is not the one in doubt: that one stays in doubt, with its cash.
    if (doubt.fingerprint.isEmpty()) {
      local.ExecKept(QStringLiteral("DELETE FROM QTShiftPending WHERE OrderNo = :OrderNo"),
                     {{QStringLiteral(":OrderNo"), header.OrderNo}});
    } else {
      local.ExecKept(QStringLiteral("UPDATE QTShiftPending SET Fingerprint = :Fingerprint, "
                                    "Amount = :Amount WHERE OrderNo = :OrderNo"),
                     {{QStringLiteral(":OrderNo"), header.OrderNo},
                      {QStringLiteral(":Fingerprint"), doubt.fingerprint},
                      {QStringLiteral(":Amount"), doubt.amount}});
    }
  };

  QJsonArray line_rows;
  for (const OrderLine& line : lines) line_rows.append(RowJson(line));
  QSqlRecord answer;
  try {
    Step(hook, "server-sending");
    answer = dm.conServer.FirstRow(
        QStringLiteral("SELECT Result, GoodsName, Detail, CardAmount, CardPoints FROM "
                       "quilmo_save_order(:Header, :Lines, :Points, :CheckMan, :PostStock, "
                       ":OnlyNew, :Uploaded, :Replaces, :RenumberedFrom)"),
        {{QStringLiteral(":Header"), Json(RowJson(header))},
         {QStringLiteral(":Lines"), Json(line_rows)},
         {QStringLiteral(":Points"), points},
         {QStringLiteral(":CheckMan"), session.CashierName},
         {QStringLiteral(":PostStock"), session.XSTotal},
         {QStringLiteral(":OnlyNew"), request.only_new},
         {QStringLiteral(":Uploaded"), request.uploaded},
         {QStringLiteral(":Replaces"), replaces.isEmpty() ? QVariant() : QVariant(replaces)},
         {QStringLiteral(":RenumberedFrom"),
          request.renumbered_from.isEmpty() ? QVariant() : QVariant(request.renumbered_from)}});
  } catch (const DbError& e) {
    // A statement the server refused has rolled back. When the server is gone instead, the
    // commit may or may not have happened: the pending row stays, in doubt, for the settling
    // and for the next attempt.
    if (dm.ServerAlive(dm.conServer)) drop_pending();
    throw SaveError(e.message());
  }
  Step(hook, "server-committed");
  const int result = answer.value(0).toInt();
  switch (result) {
    case 1:
      drop_pending();
      CheckDaySaleTotal(answer.value(1).toString());
      break;
    case 3:
      drop_pending();
      throw SaveError(BalanceShortText());
    case 4:
      drop_pending();
      if (!request.add_to_shift) return {SaveOutcome::NumberTaken, {}};
      throw SaveError(QStringLiteral("单据号[") + header.OrderNo + QStringLiteral("]已存在！"));
    case 5:
      drop_pending();
      throw SaveError(answer.value(2).toString());
    default:
      break;
  }
  if (result == 2 && request.add_to_shift && !doubt.exists) {
    // No attempt of this till was in doubt: the order was saved and settled before, and a
    // second save of it is refused, never counted twice.
    drop_pending();
    throw SaveError(QStringLiteral("单据号[") + header.OrderNo + QStringLiteral("]已存在！"));
  }
  // Stored now, or by an earlier attempt of this very order whose answer was lost: its cash
  // is still pending and is added now, once, with the card's copy following the server.
  try {
    // A program working on the server alone (the admin tool, a load test) keeps no copy.
    if (!header.CardCode.isEmpty() && !answer.isNull(3) && local.isOpen()) {
      FollowServerCard(local, header.CardCode, Money::FromVariant(answer.value(3)),
                       answer.value(4).toDouble());
    }
    if (request.add_to_shift) {
      ApplyShiftAmount(dm, header.OrderNo, header.OnOverOrderNo, header.CashAmount);
      Step(hook, "shift-applied");
    }
  } catch (const DbError& e) {
    throw ServerSavedError(QStringLiteral("单据[") + header.OrderNo +
                           QStringLiteral("]已保存到服务器，但本机记录失败：") + e.message() +
                           QStringLiteral("\r\n请再按确定完成。"));
  }
  if (result == 2) return {SaveOutcome::AlreadyStored, {}};
  if (result == 6) return {SaveOutcome::StoredUnposted, answer.value(1).toString()};
  return {SaveOutcome::Saved, {}};
}

}  // namespace

QString OrderFingerprint(const OrderHeader& h, const std::vector<OrderLine>& lines) {
  // Units separated by control characters no stored text holds (they are stripped on the way
  // in), so no two different orders write the same text.
  QString text;
  const QChar field(0x1f);
  const QChar record(0x1e);
  auto add = [&](const QString& value) { text += value + field; };
  auto money = [&](Money value) { add(value.ToString(Money::kDecimals)); };
  add(h.StoreNo);
  add(h.ShopNo);
  add(h.CashierNo);
  add(h.EmployeeNo);
  add(h.OnOverOrderNo);
  add(h.OrderDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  add(h.CardCode);
  add(QString::number(h.Discount, 'f', 4));
  for (Money m : {h.Amount, h.RealAmount, h.AdjustAmount, h.CashAmount, h.CardAmount,
                  h.BankCardAmount, h.Card1Amount, h.BackAmount}) {
    money(m);
  }
  add(h.BankCardNo);
  add(h.Memo);
  std::vector<const OrderLine*> sorted;
  for (const OrderLine& line : lines) sorted.push_back(&line);
  std::stable_sort(sorted.begin(), sorted.end(), [](const OrderLine* a, const OrderLine* b) {
    return a->SerialNo < b->SerialNo;
  });
  for (const OrderLine* line : sorted) {
    text += record;
    add(QString::number(line->SerialNo));
    add(line->GoodsNo);
    add(line->ColorNo);
    add(line->SizeNo);
    add(QString::number(line->Quantity, 'f', 4));
    money(line->OrigPrice);
    money(line->Price);
    add(QString::number(line->Discount, 'f', 4));
    money(line->Amount);
    add(line->Memo);
    add(QString::number(line->PriceFlag));
    add(line->CXOrderNo);
  }
  return QString::fromLatin1(
      QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void FollowServerCard(const Connection& local, const QString& cards_code, Money server_balance,
                      std::optional<double> server_points) {
  QString sql = QStringLiteral(
      "UPDATE QTCards SET Amount = ROUND(:Balance - (SELECT COALESCE(SUM(CardAmount), 0) FROM "
      "QTSaleOrder WHERE CardCode = :CardsCode), 4)");
  QVariantMap params{{QStringLiteral(":Balance"), QVariant::fromValue(server_balance)},
                     {QStringLiteral(":CardsCode"), cards_code}};
  if (server_points) {
    sql += QStringLiteral(", PointTotal = ROUND(:Points, 2)");
    params.insert(QStringLiteral(":Points"), *server_points);
  }
  local.ExecKept(sql + QStringLiteral(" WHERE CardsCode = :CardsCode"), params);
}

QString OrderMismatch(const OrderHeader& h, const std::vector<OrderLine>& lines) {
  Money sum;
  for (const OrderLine& line : lines) sum += line.Amount;
  if (sum != h.Amount) {
    return QStringLiteral("单据金额%1与商品金额合计%2不符！")
        .arg(h.Amount.ShortText(), sum.ShortText());
  }
  if (h.RealAmount != h.Amount - h.AdjustAmount) {
    return QStringLiteral("实收金额%1不等于单据金额%2减抹零%3！")
        .arg(h.RealAmount.ShortText(), h.Amount.ShortText(), h.AdjustAmount.ShortText());
  }
  // Rounding off takes the amount towards zero at most down to zero: 150 off a 100 sale would
  // pay the customer 50 out of the drawer.
  if ((h.Amount > 0 && h.RealAmount < 0) || (h.Amount < 0 && h.RealAmount > 0)) {
    return QStringLiteral("抹零金额%1超出单据金额%2！")
        .arg(h.AdjustAmount.ShortText(), h.Amount.ShortText());
  }
  const Money parts = h.CashAmount + h.CardAmount + h.BankCardAmount + h.Card1Amount;
  if (parts != h.RealAmount) {
    return QStringLiteral("现金、储值卡、银行卡与现金卷合计%1不等于实收金额%2！")
        .arg(parts.ShortText(), h.RealAmount.ShortText());
  }
  const bool is_return = h.RealAmount < 0;
  const std::pair<Money, const char*> named[] = {{h.CashAmount, "现金"},
                                                 {h.CardAmount, "储值卡"},
                                                 {h.BankCardAmount, "银行卡"},
                                                 {h.Card1Amount, "现金卷"}};
  for (const auto& [part, name] : named) {
    if (is_return ? part > 0 : part < 0) {
      return QStringLiteral("%1金额%2%3！")
          .arg(QString::fromUtf8(name), part.ShortText(),
               is_return ? QStringLiteral("在退货单中不能大于零") : QStringLiteral("不能小于零"));
    }
  }
  if (h.BackAmount < 0) {
    return QStringLiteral("找零金额%1不能小于零！").arg(h.BackAmount.ShortText());
  }
  return {};
}

double RoundPoints(double points) {
  return Money::FromDouble(points).Rounded(kPointDecimals).ToDouble();
}

std::optional<QString> PointsRefusal(double points, const QString& field) {
  if (!std::isfinite(points) || std::fabs(points) > kMostPoints) {
    return field + QStringLiteral("必须是不超过") + QString::number(kMostPoints, 'f', 2) +
           QStringLiteral("的数！");
  }
  return std::nullopt;
}

bool IsPointsGift(const OrderLine& line) {
  return line.Memo == kGiftMemo && line.PriceFlag == kGiftPrice && line.CXOrderNo.isEmpty();
}

bool EarnsNoPoints(const OrderLine& line, const PosSession& options) {
  return (line.PriceFlag == kGoodsPromotion && options.SPNotDiscount) ||
         (line.PriceFlag == kMemberPrice && options.VIPNotDiscount) ||
         (line.CXFlag > 0 && options.SPNotDiscount);
}

double GiftAmount(const OrderHeader& header, const std::vector<OrderLine>& lines) {
  if (header.CardCode.isEmpty()) return 0;
  double points = 0;
  for (const OrderLine& line : lines) {
    if (IsPointsGift(line)) {
      points += line.Quantity * line.OrigPrice.ToDouble();
    }
  }
  return points;
}

double OrderPoints(const OrderHeader& header, const std::vector<OrderLine>& lines,
                   const PosSession& options) {
  Money no_points;
  for (const OrderLine& line : lines) {
    if (EarnsNoPoints(line, options)) no_points += line.Amount;
  }
  // What earns no points lies between nothing and the amount paid (a return's amounts are
  // negative, and so is its bound).
  const Money paid = header.RealAmount;
  no_points =
      paid >= Money() ? std::clamp(no_points, Money(), paid) : std::clamp(no_points, paid, Money());
  const double per = options.PerJFAmount == 0 ? 1 : options.PerJFAmount;
  const Money earning = paid - no_points;
  const double points = earning.IsZero() ? 0 : earning.ToDouble() / per;
  return RoundPoints(RoundPoints(points) - GiftAmount(header, lines));
}

bool UpdateCardAfterSale(const Connection& local, const OrderHeader& header, double points) {
  // Only a stored-value card pays a part of the order; any other card's CardAmount is 0. The
  // local file keeps REAL: rounded to the ten-thousandth, a payment of exactly the balance the
  // cashier sees is never refused.
  const int changed = local.ExecKept(
      QStringLiteral("UPDATE QTCards SET "
                     "TotalSaleAmount = COALESCE(TotalSaleAmount, 0) + :TotalSaleAmount, "
                     "TotalSaleCount = COALESCE(TotalSaleCount, 0) + 1, "
                     "PointTotal = ROUND(COALESCE(PointTotal, 0) + :PointTotal, 2), "
                     "Amount = ROUND(COALESCE(Amount, 0) - :Amount, 4) "
                     "WHERE CardsCode = :CardsCode "
                     "AND (:Amount <= 0 OR ROUND(COALESCE(Amount, 0), 4) >= :Amount)"),
      {{QStringLiteral(":TotalSaleAmount"), QVariant::fromValue(header.RealAmount)},
       {QStringLiteral(":PointTotal"), points},
       {QStringLiteral(":Amount"), QVariant::fromValue(header.CardAmount)},
       {QStringLiteral(":CardsCode"), header.CardCode}});
  return changed > 0 || header.CardAmount <= 0;
}

void CheckDaySaleTotal(const QString& vetoed_goods_name) {
  if (vetoed_goods_name.isEmpty()) return;
  throw SaveError(QStringLiteral("商品\"") + vetoed_goods_name +
                  QStringLiteral("\" 的出库数量可能使库存变为负数！\r\n\r\n"
                                 "如果允许负库存，请在帐套参数中设置。"));
}

void AddToShiftAmount(const Connection& local, const QString& shift_no, const QString& column,
                      bool adds_to_balance, Money amount) {
  // The column is one of the program's own names, never typed by anybody.
  const Money signed_amount = adds_to_balance ? amount : -amount;
  local.ExecKept(QStringLiteral("UPDATE QTOnOverOrder SET %1 = COALESCE(%1, 0) + :Amount, "
                                "OverAmount = COALESCE(OverAmount, 0) + :Signed "
                                "WHERE OrderNo = :OrderNo")
                     .arg(column),
                 {{QStringLiteral(":Amount"), QVariant::fromValue(amount)},
                  {QStringLiteral(":Signed"), QVariant::fromValue(signed_amount)},
                  {QStringLiteral(":OrderNo"), shift_no}});
}

SaveResult StoreOrder(TDMFM& dm, const OrderHeader& header, const std::vector<OrderLine>& lines,
                      const SaveRequest& request, const SaveStepHook& hook) {
  if (!request.uploaded) {
    const QString mismatch = OrderMismatch(header, lines);
    if (!mismatch.isEmpty()) throw SaveError(mismatch);
  }
  // An order saved before orders had a fingerprint gets one from what it holds.
  OrderHeader stored = header;
  if (stored.Fingerprint.isEmpty()) stored.Fingerprint = OrderFingerprint(header, lines);
  const double points = header.CardCode.isEmpty() ? 0 : OrderPoints(header, lines, dm.session());
  try {
    if (request.on_server) return StoreOnServer(dm, stored, lines, request, points, hook);
    StoreLocally(dm, stored, lines, request, points, hook);
    return {SaveOutcome::Saved, {}};
  } catch (const SaveError&) {
    throw;
  } catch (const DbError& e) {
    throw SaveError(e.message());
  }
}

SaveStatus SaveOrder(TDMFM& dm, Ui& ui, const OrderHeader& header,
                     const std::vector<OrderLine>& lines, bool add_to_shift,
                     const SaveStepHook& hook) {
  SaveRequest request;
  request.on_server = dm.session().IsOnline;
  request.add_to_shift = add_to_shift;
  // A second try of an order whose first try reached the server is not stored twice.
  request.only_new = request.on_server;
  // Every attempt is a new fingerprint (the time it was paid is part of it): a lost attempt is
  // told from this one and replaced by it.
  OrderHeader attempt = header;
  attempt.Fingerprint = OrderFingerprint(header, lines);
  try {
    StoreOrder(dm, attempt, lines, request, hook);
    return SaveStatus::Saved;
  } catch (const ServerSavedError& e) {
    ui.MessageBox(QString(), e.message(), MsgIcon::Warning, MsgButtons::Ok);
    return SaveStatus::ServerOnly;
  } catch (const Error& e) {
    ui.MessageBox(QString(), QStringLiteral("保存单据错误！原因：") + e.message(), MsgIcon::Error,
                  MsgButtons::Ok);
    return SaveStatus::Failed;
  }
}

double CardPointsAfterSale(TDMFM& dm, const OrderHeader& header,
                           const std::vector<OrderLine>& lines, double before) {
  if (header.CardCode.isEmpty()) return before;
  try {
    const QSqlRecord row = dm.Current().FirstRow(
        QStringLiteral("SELECT PointTotal FROM QTCards WHERE CardsCode = :CardsCode"),
        {{QStringLiteral(":CardsCode"), header.CardCode}});
    if (!row.isEmpty()) return RoundPoints(row.value(0).toDouble());
  } catch (const DbError&) {
    // The order is stored; the receipt shows the figure worked out here instead.
  }
  return RoundPoints(before + OrderPoints(header, lines, dm.session()));
}

int SettlePendingShiftAmounts(TDMFM& dm, bool final, const QString& keep) {
  if (!dm.session().IsOnline || !dm.conServer.isOpen()) return 0;
  int settled = 0;
  try {
    const QList<QSqlRecord> pending = dm.conClient.Rows(
        QStringLiteral("SELECT OrderNo, ShiftNo, Amount, Fingerprint FROM QTShiftPending "
                       "ORDER BY OrderNo"));
    for (const QSqlRecord& row : pending) {
      const QString order_no = row.value(0).toString();
      if (order_no == keep) continue;
      const QString attempt = row.value(3).toString();
      const QVariant held =
          dm.conServer
              .FirstRow(QStringLiteral("SELECT quilmo_order_fingerprint(:OrderNo)"),
                        {{QStringLiteral(":OrderNo"), order_no}})
              .value(0);
      // The cash is owed when the server holds this attempt (or an order from before orders
      // had a fingerprint); another order of the number is not this till's cash.
      const QString held_fingerprint = held.toString();
      const bool stored = !held.isNull() && (attempt.isEmpty() || held_fingerprint.isEmpty() ||
                                             held_fingerprint == attempt);
      if (stored) {
        ApplyShiftAmount(dm, order_no, row.value(1).toString(), Money::FromVariant(row.value(2)));
        ++settled;
      } else if (final) {
        dm.conClient.Exec(QStringLiteral("DELETE FROM QTShiftPending WHERE OrderNo = :OrderNo"),
                          {{QStringLiteral(":OrderNo"), order_no}});
        ++settled;
      }
    }
  } catch (const DbError&) {
    // The server cannot be asked now; the rows wait for the next time.
  }
  return settled;
}

bool ReadStoredOrder(const Connection& local, const QString& order_no, OrderHeader& header,
                     std::vector<OrderLine>& lines) {
  const QVariantMap key{{QStringLiteral(":OrderNo"), order_no}};
  const QSqlRecord row =
      local.FirstRow(QStringLiteral("SELECT * FROM QTSaleOrder WHERE OrderNo = :OrderNo"), key);
  if (row.isEmpty()) return false;
  header = OrderHeader();
  RowReader<OrderHeader>(row).Read(row, header);
  lines = ReadRows<OrderLine>(local.Rows(
      QStringLiteral("SELECT * FROM QTSaleOrderDetail WHERE OrderNo = :OrderNo ORDER BY SerialNo"),
      key));
  return true;
}

std::vector<OrderLine> LinesOf(const OrderLines& lines) {
  return std::vector<OrderLine>(lines.begin(), lines.end());
}

}  // namespace quilmo
