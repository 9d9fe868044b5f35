// Saving and uploading survive being killed at any moment: each sale ends up stored exactly
// once, whole, with its card and its shift in agreement. The work runs in a child process
// (this test binary, started again) that is killed with SIGKILL at a chosen save step or after
// a random delay, and restarted until it completes.
#include <QElapsedTimer>
#include <QThread>
#include <random>

#include "app/null_ui.h"
#include "sale/saving_fixture.h"
#include "sale/upload_sales.h"
#include "support/child_process.h"

namespace quilmo {
namespace {

using namespace Qt::StringLiterals;

constexpr int kLinesPerOrder = 3;

// The till of a child: the parent's databases, named in the environment.
struct ChildTill {
  PosSession session;
  NullUi ui;
  SystemClock clock;
  TDMFM dm{session, clock};

  bool Open() {
    const test::PgAddress pg = test::PgServer();
    QString error;
    if (!dm.conServer.OpenServer({pg.host, pg.port, pg.user, pg.password},
                                 qEnvironmentVariable("QUILMO_TEST_DB"), &error)) {
      return false;
    }
    try {
      dm.OpenLocalDatabase(qEnvironmentVariable("QUILMO_TEST_LOCAL"));
    } catch (const Error&) {
      return false;
    }
    session.IniFile = qEnvironmentVariable("QUILMO_TEST_INI");
    session.IsOnline = qEnvironmentVariable("QUILMO_TEST_ONLINE") == u"1"_s;
    session.PerJFAmount = 10;
    session.SPNotDiscount = true;
    session.VIPNotDiscount = true;
    session.CashierName = u"张三"_s;
    return true;
  }
};

// One order of three lines (100, 40 at a promotion price that earns no points, a gift worth 3
// points) on a card: 14 points less 3, 140 in cash.
void BuildOrder(const QString& order_no, const QString& shift_no, const QString& card,
                OrderHeader& header, std::vector<OrderLine>& lines) {
  header = OrderHeader();
  header.OrderNo = order_no;
  header.OrderDate = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
  header.StoreNo = u"S01"_s;
  header.OnOverOrderNo = shift_no;
  header.CardCode = card;
  header.Amount = header.RealAmount = header.CashAmount = 140;
  lines.clear();
  const struct {
    const char* goods;
    int amount;
    int flag;
  } rows[kLinesPerOrder] = {{"G1", 100, 0}, {"G2", 40, 1}, {"G3", 0, 11}};
  for (int i = 0; i < kLinesPerOrder; ++i) {
    OrderLine l;
    l.OrderNo = order_no;
    l.SerialNo = i + 1;
    l.GoodsNo = QString::fromLatin1(rows[i].goods);
    l.Quantity = 1;
    l.Price = l.Amount = rows[i].amount;
    l.PriceFlag = rows[i].flag;
    if (rows[i].flag == 11) {
      l.Memo = u"【礼品】"_s;
      l.OrigPrice = 3;
    }
    lines.push_back(l);
  }
}

int SaveChild() {
  ChildTill till;
  if (!till.Open()) return 3;
  OrderHeader header;
  std::vector<OrderLine> lines;
  BuildOrder(qEnvironmentVariable("QUILMO_TEST_ORDER"), qEnvironmentVariable("QUILMO_TEST_SHIFT"),
             u"VIP001"_s, header, lines);
  return SaveOrder(till.dm, till.ui, header, lines, true, test::KillAtStepFromEnvironment()) ==
                 SaveStatus::Saved
             ? 0
             : 4;
}
const test::ChildRegistrar save_child("save", &SaveChild);

int UploadChild() {
  ChildTill till;
  if (!till.Open()) return 3;
  const UploadCounts counts = UploadSales(till.dm, till.ui, test::KillAtStepFromEnvironment());
  return counts.sales_failed == 0 && counts.shifts_failed == 0 ? 0 : 4;
}
const test::ChildRegistrar upload_child("upload", &UploadChild);

class ReliabilityTest : public test::SavingTest {
 protected:
  void WaitForOtherSessionsToEnd() {
    if (!GetParam()) return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 &&
           dm.conServer
                   .Scalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND pid <> pg_backend_pid()"_s)
                   .toInt() > 0) {
      QThread::msleep(10);
    }
  }
  QProcessEnvironment Env() {
    QProcessEnvironment env;
    env.insert(u"QUILMO_TEST_DB"_s, databaseName());
    env.insert(u"QUILMO_TEST_LOCAL"_s, LocalPath());
    env.insert(u"QUILMO_TEST_INI"_s, session.IniFile);
    env.insert(u"QUILMO_TEST_ONLINE"_s, GetParam() ? u"1"_s : u"0"_s);
    env.insert(u"QUILMO_TEST_SHIFT"_s, session.OnOverOrderNo);
    return env;
  }
};
QUILMO_BOTH_MODES(ReliabilityTest);

TEST_P(ReliabilityTest, ASaveKilledAnywhereLeavesTheOrderWholeOrAbsentWithCardAndShiftAgreeing) {
  const bool online = GetParam();
  std::mt19937 random(20261210);
  int present = 0;
  // Every step of the save, then a few random moments.
  const int steps = 4;
  for (int run = 1; run <= steps + 6; ++run) {
    SCOPED_TRACE(run);
    const QString order_no = u"XS01202612109%1"_s.arg(run, 4, 10, QLatin1Char('0'));
    QProcessEnvironment env = Env();
    env.insert(u"QUILMO_TEST_ORDER"_s, order_no);
    int delay = -1;
    if (run <= steps) {
      env.insert(u"QUILMO_KILL_AT_STEP"_s, QString::number(run));
    } else {
      delay = std::uniform_int_distribution<int>(0, 400)(random);
    }
    const test::ChildEnd end = test::RunChild(u"save"_s, env, delay);
    if (run <= steps) {
      EXPECT_TRUE(end.killed);
    }
    // A restarted till finds its old server session gone: whatever it had sent is committed or
    // rolled back by then. The next checkout settles what was left.
    WaitForOtherSessionsToEnd();
    SettlePendingShiftAmounts(dm);
    const int headers = Count(u"QTSaleOrder"_s, order_no, online);
    const int stored_lines = Count(u"QTSaleOrderDetail"_s, order_no, online);
    ASSERT_LE(headers, 1);
    EXPECT_EQ(stored_lines, headers * kLinesPerOrder);
    present += headers;
    const QSqlRecord card = CardRow(u"VIP001"_s, online);
    EXPECT_EQ(card.value(u"TotalSaleCount"_s).toInt(), present);
    EXPECT_DOUBLE_EQ(D(card, "PointTotal"), present * 7.0);
    EXPECT_DOUBLE_EQ(D(ShiftRow(), "SaleAmount"), present * 140.0);
    EXPECT_DOUBLE_EQ(D(ShiftRow(), "OverAmount"), 500 + present * 140.0);
  }
  // The shift close drops what the server never received, and the shift still agrees.
  SettlePendingShiftAmounts(dm, /*final=*/true);
  EXPECT_EQ(dm.conClient.Scalar(u"SELECT COUNT(*) FROM QTShiftPending"_s).toInt(), 0);
  EXPECT_DOUBLE_EQ(D(ShiftRow(), "SaleAmount"), present * 140.0);
  EXPECT_GT(present, 0);
}

class UploadReliabilityTest : public ReliabilityTest {};
INSTANTIATE_TEST_SUITE_P(Online, UploadReliabilityTest, ::testing::Values(true));

TEST_P(UploadReliabilityTest, ThreeHundredOrdersGoUpExactlyOnceHoweverOftenTheUploadIsKilled) {
  constexpr int kOrders = 300;
  const QStringList cards = {u"VIP001"_s, u"VIP002"_s, u"VIP003"_s};
  Card(u"VIP002"_s, u"会员卡"_s, 0);
  Card(u"VIP003"_s, u"储值卡"_s, 10000);
  // The sales, saved offline into the local file.
  SaveRequest offline;
  offline.on_server = false;
  offline.add_to_shift = false;
  std::map<QString, int> per_card;
  for (int i = 0; i < kOrders; ++i) {
    const QString card = cards[i % cards.size()];
    OrderHeader h;
    std::vector<OrderLine> l;
    BuildOrder(u"XS0120261210%1"_s.arg(i, 5, 10, QLatin1Char('0')), session.OnOverOrderNo, card, h,
               l);
    if (card == u"VIP003"_s) {
      h.CardAmount = 40;
      h.CashAmount = 100;
    }
    StoreOrder(dm, h, l, offline);
    ++per_card[card];
  }
  dm.conClient.Exec(u"UPDATE QTOnOverOrder SET OverFlag = 1"_s);

  std::mt19937 random(7);
  QElapsedTimer time;
  time.start();
  int runs = 0;
  int kills = 0;
  int between = 0;
  for (;;) {
    ASSERT_LT(runs, 200) << "the upload never finished";
    ASSERT_LT(time.elapsed(), 240000) << "the upload never finished";
    ++runs;
    QProcessEnvironment env = Env();
    int delay = -1;
    // The first runs always die at a chosen step, so the upload is interrupted often enough
    // however fast the machine is; later runs alternate with kills at a random moment.
    if (runs <= 10 || runs % 2) {
      env.insert(u"QUILMO_KILL_AT_STEP"_s,
                 QString::number(std::uniform_int_distribution<int>(1, 40)(random)));
    } else {
      delay = std::uniform_int_distribution<int>(50, 400)(random);
    }
    const test::ChildEnd end = test::RunChild(u"upload"_s, env, delay);
    if (end.killed) {
      ++kills;
      // Killed after the server's commit and before the local delete: the next run must find
      // the order on the server and only delete it.
      if (!dm.conClient.Scalar(u"SELECT OrderNo FROM QTSaleOrder ORDER BY OrderNo"_s).isNull() &&
          !dm.LookupValue(u"QTSaleOrder"_s, u"OrderNo"_s,
                          dm.conClient.Scalar(u"SELECT OrderNo FROM QTSaleOrder ORDER BY OrderNo"_s)
                              .toString(),
                          true, u"OrderNo"_s)
               .isEmpty()) {
        ++between;
      }
      continue;
    }
    ASSERT_EQ(end.exit_code, 0);
    break;
  }
  RecordProperty("runs", runs);
  std::printf("upload runs: %d, killed: %d, killed between commit and delete: %d\n", runs, kills,
              between);
  EXPECT_GT(kills, 5);
  EXPECT_GT(between, 0);

  EXPECT_EQ(dm.conServer.Scalar(u"SELECT COUNT(*) FROM QTSaleOrder"_s).toInt(), kOrders);
  EXPECT_EQ(dm.conServer.Scalar(u"SELECT COUNT(*) FROM QTSaleOrderDetail"_s).toInt(),
            kOrders * kLinesPerOrder);
  EXPECT_EQ(dm.conServer
                .Scalar(u"SELECT COUNT(*) FROM QTSaleOrder o WHERE (SELECT COUNT(*) FROM "
                        "QTSaleOrderDetail d WHERE d.OrderNo = o.OrderNo) <> 3"_s)
                .toInt(),
            0);
  for (const QString& card : cards) {
    SCOPED_TRACE(card.toStdString());
    const QSqlRecord row = CardRow(card, true);
    const int n = per_card[card];
    EXPECT_EQ(row.value(u"TotalSaleCount"_s).toInt(), n);
    EXPECT_DOUBLE_EQ(D(row, "PointTotal"), n * 7.0);
    EXPECT_DOUBLE_EQ(D(row, "TotalSaleAmount"), n * 140.0);
  }
  EXPECT_DOUBLE_EQ(D(CardRow(u"VIP003"_s, true), "Amount"), 10000 - per_card[u"VIP003"_s] * 40.0);
  EXPECT_EQ(dm.conClient.Scalar(u"SELECT COUNT(*) FROM QTSaleOrder"_s).toInt(), 0);
  EXPECT_EQ(dm.conClient.Scalar(u"SELECT COUNT(*) FROM QTSaleOrderDetail"_s).toInt(), 0);
  EXPECT_EQ(dm.conClient.Scalar(u"SELECT COUNT(*) FROM QTOnOverOrder"_s).toInt(), 0);
  EXPECT_EQ(dm.conServer.Scalar(u"SELECT COUNT(*) FROM QTOnOverOrder"_s).toInt(), 1);
}

}  // namespace
}  // namespace quilmo
