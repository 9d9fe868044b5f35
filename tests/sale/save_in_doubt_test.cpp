// A save whose answer the network lost after the server's commit: whether the cashier then
// finishes the sale offline or tries again online, and whether the order changed meanwhile,
// the server ends with one order, charged once, with every line of what was finally sold.
#include "sale/saving_fixture.h"
#include "sale/upload_sales.h"
#include "support/tcp_proxy.h"

namespace quilmo {
namespace {

using namespace Qt::StringLiterals;

class SaveInDoubtTest : public test::SavingTest {
 protected:
  void SetUp() override {
    SavingTest::SetUp();
    if (HasFatalFailure()) return;
    session.IsOnline = true;
    Card(u"SV"_s, u"储值卡"_s, 100);
    direct = {server().host, server().port, server().user, server().password};
    books_open = books.OpenServer(direct, databaseName(), &error);
  }
  void TearDown() override {
    books.Close();
    SavingTest::TearDown();
  }

  void Connect(int port) {
    ServerAddress address = direct;
    address.port = port;
    ASSERT_TRUE(dm.conServer.OpenServer(address, databaseName(), &error)) << error.toStdString();
  }
  QVariant OnServer(const QString& sql, const QString& no = {}) {
    return books.Scalar(sql, {{u":No"_s, no}, {u":C"_s, u"SV"_s}});
  }

  ServerAddress direct;
  Connection books{u"books"_s, Engine::Server};  // the back office's own look at the server
  bool books_open = false;
  QString error;
};
INSTANTIATE_TEST_SUITE_P(Online, SaveInDoubtTest, ::testing::Values(true));

TEST_P(SaveInDoubtTest, TheOrderLandsOnceWithEveryLineHoweverTheCashierFinishesIt) {
  ASSERT_TRUE(books_open) << error.toStdString();
  enum class Then { Identical, PaidAllCash, GoodsAdded };
  struct Case {
    const char* no;
    bool offline;  // the cashier finishes offline and the upload settles it; else OK again
    Then then;
  };
  const Case cases[] = {
      {"XS0120261210000001", true, Then::PaidAllCash},
      {"XS0120261210000002", true, Then::GoodsAdded},
      {"XS0120261210000003", true, Then::Identical},
      {"XS0120261210000004", false, Then::PaidAllCash},
      {"XS0120261210000005", false, Then::GoodsAdded},
      {"XS0120261210000006", false, Then::Identical},
  };
  test::TcpProxy proxy("127.0.0.1", direct.port);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no);
    const QString no = QString::fromLatin1(c.no);
    const Money card_before =
        Money::FromVariant(OnServer(u"SELECT Amount FROM QTCards WHERE CardsCode = :C"_s));
    const int count_before =
        OnServer(u"SELECT TotalSaleCount FROM QTCards WHERE CardsCode = :C"_s).toInt();
    const Money cash_before = Money::FromVariant(ShiftRow().value(u"SaleAmount"_s));

    // 1.00 from the card, the rest in cash; the answer is lost after the commit.
    session.IsOnline = true;
    Connect(proxy.port());
    NewOrder(no, {u"A001"_s}, u"SV"_s);
    header.CardAmount = Money(1);
    header.CashAmount = header.RealAmount - header.CardAmount;
    proxy.DropAnswerAfterCommit();
    EXPECT_FALSE(Save());
    EXPECT_TRUE(ui.last().contains(u"保存单据错误！原因："_s)) << ui.last().toStdString();
    EXPECT_EQ(OnServer(u"SELECT COUNT(*) FROM QTSaleOrder WHERE OrderNo = :No"_s, no).toInt(), 1)
        << "the first attempt must have landed for this test to mean anything";

    // The till has lost the server: it goes on offline, or is connected again.
    session.IsOnline = !c.offline;
    if (!c.offline) Connect(direct.port);
    if (c.then == Then::GoodsAdded) NewOrder(no, {u"A001"_s, u"A002"_s}, u"SV"_s);
    if (c.then != Then::Identical) {
      header.CardAmount = Money();
      header.CashAmount = header.RealAmount;
    }
    if (c.offline) {
      ASSERT_TRUE(Save()) << ui.last().toStdString();
      session.IsOnline = true;
      Connect(direct.port);
      const UploadCounts counts = UploadSales(dm, ui);
      EXPECT_EQ(counts.sales_failed, 0) << ui.texts().join(u"|"_s).toStdString();
      EXPECT_EQ(dm.conClient.Scalar(u"SELECT COUNT(*) FROM QTSaveInDoubt"_s).toInt(), 0);
      EXPECT_EQ(WaitingSales(dm), 0);
    } else {
      ASSERT_TRUE(Save()) << ui.last().toStdString();
    }

    EXPECT_EQ(OnServer(u"SELECT COUNT(*) FROM QTSaleOrder WHERE OrderNo = :No"_s, no).toInt(), 1);
    EXPECT_EQ(OnServer(u"SELECT COUNT(*) FROM QTSaleOrderDetail WHERE OrderNo = :No"_s, no).toInt(),
              static_cast<int>(lines.size()));
    EXPECT_EQ(Money::FromVariant(
                  OnServer(u"SELECT RealAmount FROM QTSaleOrder WHERE OrderNo = :No"_s, no)),
              header.RealAmount);
    EXPECT_EQ(Money::FromVariant(
                  OnServer(u"SELECT CardAmount FROM QTSaleOrder WHERE OrderNo = :No"_s, no)),
              header.CardAmount);
    // Charged once: the card lost what the final order took from it, and counts one sale.
    EXPECT_EQ(Money::FromVariant(OnServer(u"SELECT Amount FROM QTCards WHERE CardsCode = :C"_s)),
              card_before - header.CardAmount);
    EXPECT_EQ(OnServer(u"SELECT TotalSaleCount FROM QTCards WHERE CardsCode = :C"_s).toInt(),
              count_before + 1);
    // The drawer's cash of the sale counted once.
    EXPECT_EQ(Money::FromVariant(ShiftRow().value(u"SaleAmount"_s)),
              cash_before + header.CashAmount);
    EXPECT_EQ(dm.conClient.Scalar(u"SELECT COUNT(*) FROM QTShiftPending"_s).toInt(), 0);
  }
  EXPECT_EQ(proxy.dropped(), 6);
}

}  // namespace
}  // namespace quilmo
