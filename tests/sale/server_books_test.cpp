// What the books hold when tills meet on the server: returns against one sale from two tills,
// an upload that finds another sale of the same number, a file made anew, a stock posting that
// refuses an offline sale, and the card's local copy after an online debit.
#include <QDir>
#include <QTemporaryDir>
#include <latch>
#include <thread>

#include "app/null_ui.h"
#include "data/schema.h"
#include "sale/returns.h"
#include "sale/saving_fixture.h"
#include "sale/upload_sales.h"

namespace quilmo {
namespace {

using namespace Qt::StringLiterals;

class ServerBooksTest : public test::SavingTest {
 protected:
  void SetUp() override {
    SavingTest::SetUp();
    if (HasFatalFailure()) return;
    session.IsOnline = true;
    address = {server().host, server().port, server().user, server().password};
  }

  // A sale of `quantity` pieces of G1 (100 each) stored on the server.
  void SoldOnServer(const QString& no, int quantity) {
    QStringList codes;
    for (int i = 0; i < quantity; ++i) codes << u"A001"_s;
    NewOrder(no, codes);
    ASSERT_TRUE(Save()) << ui.last().toStdString();
  }

  // A return of `quantity` pieces of G1 against a sale, paid back in cash, as the return
  // picker copies the sold line.
  static void ReturnOf(const QString& no, const QString& sold, double quantity, OrderHeader& header,
                       std::vector<OrderLine>& lines) {
    header = OrderHeader();
    header.OrderNo = no;
    header.StoreNo = u"S01"_s;
    header.ShopNo = u"P01"_s;
    header.OrderDate = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
    OrderLine line;
    line.OrderNo = no;
    line.SerialNo = 1;
    line.GoodsNo = u"G1"_s;
    // The colour and size of the sold line (the goods' own, as a scan gives them).
    line.ColorNo = u"001"_s;
    line.SizeNo = u"001"_s;
    line.Price = line.OrigPrice = Money(100);
    line.Quantity = -quantity;
    line.Amount = Money(100).Times(-quantity);
    line.Memo = ReturnMemo(sold);
    lines = {line};
    header.Amount = header.RealAmount = header.CashAmount = line.Amount;
  }

  double ReturnedOnServer(const QString& sold) {
    return dm.conServer
        .Scalar(u"SELECT COALESCE(SUM(Quantity), 0) FROM QTSaleOrderDetail WHERE Memo = :M"_s,
                {{u":M"_s, ReturnMemo(sold)}})
        .toDouble();
  }

  ServerAddress address;
};
INSTANTIATE_TEST_SUITE_P(Online, ServerBooksTest, ::testing::Values(true));

// The server's own check, whatever the till worked out: what is left of the sale is what was
// sold less every return stored against it, and a return that passes it leaves nothing behind.
TEST_P(ServerBooksTest, TheServerRefusesAReturnBeyondWhatIsLeftOfItsSale) {
  SoldOnServer(u"XS0120261210000001"_s, 2);
  struct Case {
    const char* no;
    QString sold;
    double quantity;
    QString refusal;  // empty: stored
  };
  const Case cases[] = {
      {"XS0120261210000011", u"XS0120261210000001"_s, 3,
       u"销售单[XS0120261210000001]的商品[商品A001]只剩2件可退！"_s},
      {"XS0120261210000012", u"XS0120261210000001"_s, 1, {}},
      {"XS0120261210000013", u"XS0120261210000001"_s, 2,
       u"销售单[XS0120261210000001]的商品[商品A001]只剩1件可退！"_s},
      {"XS0120261210000014", u"XS0120261210000001"_s, 1, {}},
      {"XS0120261210000015", u"XS0120261210000001"_s, 0.5,
       u"销售单[XS0120261210000001]的商品[商品A001]只剩0件可退！"_s},
      {"XS0120261210000016", u"XS0120261210009999"_s, 1,
       u"原销售单[XS0120261210009999]不在服务器上，不能退货！"_s},
  };
  SaveRequest request;
  request.on_server = true;
  request.add_to_shift = false;
  for (const Case& c : cases) {
    OrderHeader h;
    std::vector<OrderLine> l;
    ReturnOf(QString::fromLatin1(c.no), c.sold, c.quantity, h, l);
    if (c.refusal.isEmpty()) {
      EXPECT_NO_THROW(StoreOrder(dm, h, l, request)) << c.no;
    } else {
      try {
        StoreOrder(dm, h, l, request);
        ADD_FAILURE() << c.no << " was stored";
      } catch (const SaveError& e) {
        EXPECT_EQ(e.message(), c.refusal) << c.no;
      }
      EXPECT_EQ(Count(u"QTSaleOrder"_s, h.OrderNo, true), 0) << c.no;
      EXPECT_EQ(Count(u"QTSaleOrderDetail"_s, h.OrderNo, true), 0) << c.no;
    }
  }
  EXPECT_DOUBLE_EQ(ReturnedOnServer(u"XS0120261210000001"_s), -2);
}

// Two tills, each with its own connection and its own local file, return the whole sold line
// at the same moment, 30 times over, once online and once through the upload of returns made
// offline: never more comes back than was sold. The refused offline return stays in its till's
// file, and the back office finds it in QTReturnRefusal.
TEST_P(ServerBooksTest, TwoTillsReturningOneSoldLineAtOnceNeverReturnMoreThanWasSold) {
  constexpr int kRuns = 30;
  for (int run = 0; run < kRuns; ++run) {
    const QString sold = u"XS01202612100%1"_s.arg(run + 1, 4, 10, QLatin1Char('0'));
    SoldOnServer(sold, 2);
  }
  for (const bool through_upload : {false, true}) {
    for (int run = 0; run < kRuns; ++run) {
      const QString sold = u"XS01202612100%1"_s.arg(run + 1, 4, 10, QLatin1Char('0'));
      // The online pass returns against the first sale of each pair of runs only once: the
      // upload pass uses its own sales so both passes start from a whole sale.
      if (through_upload && run == 0) {
        for (int r = 0; r < kRuns; ++r) {
          SoldOnServer(u"XS01202612101%1"_s.arg(r + 1, 4, 10, QLatin1Char('0')), 2);
        }
      }
      const QString target =
          through_upload ? u"XS01202612101%1"_s.arg(run + 1, 4, 10, QLatin1Char('0')) : sold;
      std::latch start(2);
      std::string errors[2];
      bool stored[2] = {false, false};
      int left_local[2] = {0, 0};
      std::thread tills[2];
      for (int t = 0; t < 2; ++t) {
        tills[t] = std::thread([&, t] {
          PosSession s;
          s.IsOnline = true;
          s.StoreNo = u"S01"_s;
          TDMFM till(s, clock);
          QTemporaryDir dir;
          QString error;
          bool open = till.conServer.OpenServer(address, databaseName(), &error);
          const QString path = dir.filePath(u"till.db"_s);
          {
            Connection maker(u"maker%1_%2"_s.arg(t).arg(run), Engine::Local);
            open = open && maker.OpenLocal(path, &error);
            if (open) CreateLocalSchema(maker);
          }
          if (open) till.OpenLocalDatabase(path);
          OrderHeader h;
          std::vector<OrderLine> l;
          ReturnOf(
              u"XT%1%2%3"_s.arg(t).arg(through_upload ? 1 : 0).arg(run, 4, 10, QLatin1Char('0')),
              target, 2, h, l);
          SaveRequest request;
          request.on_server = !through_upload;
          request.add_to_shift = false;
          if (through_upload) StoreOrder(till, h, l, request);
          start.arrive_and_wait();
          if (!open) {
            errors[t] = error.toStdString();
            return;
          }
          try {
            if (through_upload) {
              NullUi quiet;
              const UploadCounts counts = UploadSales(till, quiet);
              stored[t] = counts.sales_uploaded == 1;
              left_local[t] = WaitingSales(till);
            } else {
              StoreOrder(till, h, l, request);
              stored[t] = true;
            }
          } catch (const SaveError& e) {
            if (!e.message().contains(u"可退"_s)) errors[t] = e.what();
          } catch (const std::exception& e) {
            errors[t] = e.what();
          }
          till.conServer.Close();
          till.conClient.Close();
        });
      }
      for (std::thread& t : tills) t.join();
      EXPECT_EQ(errors[0] + errors[1], "") << run;
      EXPECT_EQ(int(stored[0]) + int(stored[1]), 1) << run << (through_upload ? " upload" : "");
      EXPECT_DOUBLE_EQ(ReturnedOnServer(target), -2) << run;
      if (through_upload) {
        EXPECT_EQ(left_local[0] + left_local[1], 1) << run;
        EXPECT_EQ(dm.conServer
                      .Scalar(u"SELECT COUNT(*) FROM QTReturnRefusal WHERE SoldOrderNo = :S"_s,
                              {{u":S"_s, target}})
                      .toInt(),
                  1)
            << run;
      }
    }
  }
}

// A till whose file was made anew: online it numbers the day after what the server holds for
// its shop; offline it numbers from 00001 again, and the upload keeps every sale, storing the
// one whose number another sale holds under that number with "-1", and tells the cashier.
TEST_P(ServerBooksTest, AFileMadeAnewNeverLosesItsSalesToNumbersTheServerHolds) {
  SoldOnServer(u"XS012026121000001"_s, 1);
  SoldOnServer(u"XS012026121000002"_s, 2);
  // Online, the new file's first number of the day follows the server's.
  EXPECT_EQ(dm.NextBillNo(u"SaleOrder"_s), u"XS012026121000003"_s);

  // Offline, a file made anew again starts at 00001: same number, another sale (and a second
  // sale exactly like the server's first one but for its time).
  dm.conClient.Exec(u"UPDATE QTBill SET BillDate = NULL, BillLine = 0"_s);
  session.IsOnline = false;
  const QString first = dm.NextBillNo(u"SaleOrder"_s);
  EXPECT_EQ(first, u"XS012026121000001"_s);
  NewOrder(first, {u"A002"_s});
  ASSERT_TRUE(Save());
  const QString second = dm.NextBillNo(u"SaleOrder"_s);
  clock.Set(clock.Now().addSecs(600));
  NewOrder(second, {u"A001"_s, u"A001"_s});
  ASSERT_TRUE(Save());
  // A return made offline against the first of them follows it to its new number.
  OrderHeader h;
  std::vector<OrderLine> l;
  ReturnOf(u"XS012026121000003"_s, second, 1, h, l);
  SaveRequest offline;
  offline.add_to_shift = false;
  StoreOrder(dm, h, l, offline);

  session.IsOnline = true;
  ui.clear();
  const UploadCounts counts = UploadSales(dm, ui);
  EXPECT_EQ(counts.sales_uploaded, 3);
  EXPECT_EQ(counts.sales_renumbered, 2);
  EXPECT_EQ(WaitingSales(dm), 0);
  EXPECT_EQ(ui.last(),
            u"提示！|上传了 3 笔销售\r\n"
            "销售单[XS012026121000001]与服务器上的单号重复，已改为[XS012026121000001-1]上传\r\n"
            "销售单[XS012026121000002]与服务器上的单号重复，已改为[XS012026121000002-1]上传"_s)
      << ui.texts().join(u"|"_s).toStdString();
  for (const char* no : {"XS012026121000001", "XS012026121000002", "XS012026121000001-1",
                         "XS012026121000002-1", "XS012026121000003"}) {
    EXPECT_EQ(Count(u"QTSaleOrder"_s, QString::fromLatin1(no), true), 1) << no;
  }
  EXPECT_EQ(dm.conServer
                .Scalar(u"SELECT OrigOrderNo FROM QTOrderRenumber WHERE OrderNo = :No"_s,
                        {{u":No"_s, u"XS012026121000002-1"_s}})
                .toString(),
            u"XS012026121000002"_s);
  EXPECT_DOUBLE_EQ(ReturnedOnServer(u"XS012026121000002-1"_s), -1);
  EXPECT_DOUBLE_EQ(ReturnedOnServer(u"XS012026121000002"_s), 0);
}

// An offline sale the stock posting refuses at the upload still reaches the back office: it is
// stored unposted and listed for the back office, with one line in the upload's count, and the
// next upload has nothing left to say about it.
TEST_P(ServerBooksTest, AnOfflineSaleTheStockPostingRefusesIsStoredForTheBackOffice) {
  session.XSTotal = true;
  session.IsOnline = false;
  NewOrder(u"XS0120261210000001"_s, {u"A001"_s});
  ASSERT_TRUE(Save());
  session.IsOnline = true;
  ui.clear();
  const UploadCounts counts = UploadSales(dm, ui);
  EXPECT_EQ(counts.sales_uploaded, 1);
  EXPECT_EQ(counts.sales_unposted, 1);
  EXPECT_EQ(ui.texts(),
            QStringList{u"上传了 1 笔销售\r\n销售单[XS0120261210000001]的商品\"商品A001\""
                        "库存不足，未能过账，已交后台处理"_s});
  EXPECT_EQ(Count(u"QTSaleOrder"_s, u"XS0120261210000001"_s, true), 1);
  EXPECT_EQ(Count(u"QTStockRefusal"_s, u"XS0120261210000001"_s, true), 1);
  EXPECT_EQ(dm.conServer.Scalar(u"SELECT TotalFlag FROM QTSaleOrder"_s).toInt(), 0);
  EXPECT_EQ(WaitingSales(dm), 0);
  ui.clear();
  UploadSales(dm, ui);
  EXPECT_EQ(ui.texts(), QStringList{u"上传了 0 笔销售"_s});
}

// After an online debit the till's copy of the card holds the server's balance (another till
// spent from it meanwhile), less what this till's sales waiting for the upload took; offline
// the card then spends no more than that.
TEST_P(ServerBooksTest, TheCardsLocalCopyFollowsTheServerAfterAnOnlineDebit) {
  Card(u"SV"_s, u"储值卡"_s, 100);
  // Offline this till paid 20 from the card; the sale waits for the upload.
  session.IsOnline = false;
  NewOrder(u"XS0120261210000001"_s, {u"A002"_s}, u"SV"_s);
  header.CardAmount = Money(20);
  header.CashAmount = header.RealAmount - header.CardAmount;
  ASSERT_TRUE(Save());
  // Another till spends 50 on the server.
  dm.conServer.Exec(u"UPDATE QTCards SET Amount = Amount - 50 WHERE CardsCode = 'SV'"_s);
  // Online this till pays 10: the server holds 40 now, and 20 of it is promised already.
  session.IsOnline = true;
  NewOrder(u"XS0120261210000002"_s, {u"A002"_s}, u"SV"_s);
  header.CardAmount = Money(10);
  header.CashAmount = header.RealAmount - header.CardAmount;
  ASSERT_TRUE(Save()) << ui.last().toStdString();
  EXPECT_EQ(Money::FromVariant(CardRow(u"SV"_s, false).value(u"Amount"_s)), Money(20));
  // Offline again, 25 is more than the card has left.
  session.IsOnline = false;
  NewOrder(u"XS0120261210000003"_s, {u"A002"_s}, u"SV"_s);
  header.CardAmount = Money(25);
  header.CashAmount = header.RealAmount - header.CardAmount;
  EXPECT_FALSE(Save());
  EXPECT_EQ(ui.last(), u"|保存单据错误！原因：卡内余额不够！"_s) << ui.last().toStdString();
}

}  // namespace
}  // namespace quilmo
