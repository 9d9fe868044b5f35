/*
 * Tests the till's main window. A table test checks how MainKeyCommand maps a key and its
 * modifiers to a command. The fixture then builds the window over the data fixture, registers
 * handlers that only record their command in `opened`, and shows the window active. The tests
 * drive it with key presses and button clicks. They read back the boxes and questions the ui
 * double recorded, the session fields, the client database and the programEnds signal. Several
 * tests also start the background download on `app.download` and wait, with the event loop
 * running, for `session.DownloadRunning` to fall.
 */
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "app/screens/frm_main.h"
#include "frame/frm_message_box.h"
#include "support/data_fixture.h"
#include "support/qt_printers.h"
#include "support/screen_helpers.h"

namespace quilmo {
namespace {

using test::Press;
using test::ShowActive;

// Function keys map to their command whatever modifiers are held, so F6 with Ctrl+Shift is still
// QTSale and F9 with Alt is still Exit. Ctrl+K matches only with Ctrl alone, and Ctrl+Alt+Shift+C
// only with exactly those three; adding Meta or dropping Shift gives no command.
TEST(MainKeyTableTest, FunctionKeysIgnoreModifiersAndTheCombinationsNeedExactlyTheirs) {
  const auto ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    // nullopt means the key and modifiers are expected to map to no command at all.
    std::optional<MainCommand> command;
  };
  for (const Case& c : {
           Case{Qt::Key_F2, {}, MainCommand::OnClass},
           Case{Qt::Key_F6, ctrl | shift, MainCommand::QTSale},
           Case{Qt::Key_F9, alt, MainCommand::Exit},
           Case{Qt::Key_F12, ctrl | alt | shift, MainCommand::SPGoods},
           Case{Qt::Key_K, ctrl, MainCommand::CKList},
           Case{Qt::Key_K, ctrl | Qt::KeypadModifier, MainCommand::CKList},
           Case{Qt::Key_K, ctrl | shift, std::nullopt},
           Case{Qt::Key_K, {}, std::nullopt},
           Case{Qt::Key_C, ctrl | alt | shift, MainCommand::ClearData},
           Case{Qt::Key_C, ctrl | alt, std::nullopt},
           Case{Qt::Key_C, ctrl | alt | shift | Qt::MetaModifier, std::nullopt},
           Case{Qt::Key_F1, {}, std::nullopt},
       }) {
    // The key code and the modifier bits are printed so that a failing row can be told apart from
    // the others.
    EXPECT_EQ(MainKeyCommand(c.key, c.mods), c.command) << c.key << " " << c.mods.toInt();
  }
}

class MainWindowTest : public test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // If the base setup failed fatally, nothing below would have data to work on, so the window is
    // not built.
    if (HasFatalFailure()) return;
    // Starts with no shift open. In the exit test, 1 brings the plain question and 0 the warning
    // about an open shift; the key test relies on 1 to see F6 refused.
    session.OverFlag = 1;
    // The screens behind these keys come from other parts of the till; here each one only
    // says that it was asked for.
    for (MainCommand c : {MainCommand::OnClass, MainCommand::QrySale, MainCommand::ChangePassword,
                          MainCommand::QTSale, MainCommand::OverClass, MainCommand::CKList}) {
      // Each handler only appends its command. Commands left out here, such as SysSet, have no
      // screen, and their buttons are expected to be disabled.
      menu.Register(c, [this, c](AppContext&) { opened.push_back(c); });
    }
    // Built after the registrations, which the enabled state of its buttons follows.
    window = std::make_unique<TfrmMain>(app, menu);
    ShowActive(window.get());
    // Key presses go to the active window (the box test depends on this), so a window that did not
    // become active would make every key test meaningless.
    ASSERT_TRUE(window->isActiveWindow());
  }
  void TearDown() override {
    // The window goes before the base tears down the session and databases that `app` was built
    // from.
    window.reset();
    DataTest::TearDown();
  }

  // Base-class members exist before this one is initialised, so session, dm, ui and clock are
  // ready when `app` takes them.
  AppContext app{session, dm, ui, clock, HomePath()};
  MainMenu menu;
  // Commands in the order their handlers ran; tests clear it between phases.
  std::vector<MainCommand> opened;
  std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowTest, ShowsTheTitleTheBoardAndTheButtonsWithTheirCaptionsAsTooltips) {
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_EQ(window->lblTitle->text(), QStringLiteral("Quilmo服装鞋业POS系统"));
  auto* board = window->findChild<QGroupBox*>(QStringLiteral("gbAffiche"));
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->title(), QStringLiteral("公告栏"));
  EXPECT_NE(window->findChild<QListWidget*>(QStringLiteral("ListView2")), nullptr);
  // Object name paired with the caption expected both as text and as tooltip; each caption carries
  // the key that triggers it.
  const std::pair<const char*, const char*> captions[] = {
      {"spbtOnClass", "前台当班(F2)"},     {"spbtQrySale", "销售明细(F3)"},
      {"spbtChangePSS", "修改密码(F4)"},   {"spbtAddCardAmount", "切换模式(F5)"},
      {"spbtQTSale", "前台销售(F6)"},      {"spbtOverClass", "前台交班(F7)"},
      {"spbtSysSet", "参数设置(F8)"},      {"spBtExit", "退出系统(F9)"},
      {"sptGoods", "浏览商品资料(F10)"},   {"sptCards", "浏览会员卡资料(F11)"},
      {"sptSPGoods", "促销商品清单(F12)"}, {"sptCKList", "库存明细(Ctrl+K)"}};
  for (const auto& [name, caption] : captions) {
    auto* b = window->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->text(), QString::fromUtf8(caption));
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(caption));
  }
  // Left column F2..F5 above each other, right column F6..F9 beside them, small row below.
  auto pos = [&](const char* n) {
    // Called only with names the loop above has already found, so the result is not checked for
    // null.
    return window->findChild<QPushButton*>(QLatin1String(n))->geometry();
  };
  // F2 sits above F5 in the left column, and F6 starts the right column on F2's row.
  EXPECT_LT(pos("spbtOnClass").y(), pos("spbtAddCardAmount").y());
  EXPECT_EQ(pos("spbtOnClass").y(), pos("spbtQTSale").y());
  EXPECT_LT(pos("spbtOnClass").x(), pos("spbtQTSale").x());
  // The small row lies wholly below F9. Within it, F12 is left of F11, and F10 is left of Ctrl+K.
  EXPECT_LT(pos("spBtExit").bottom(), pos("sptGoods").y());
  EXPECT_LT(pos("sptSPGoods").x(), pos("sptCards").x());
  EXPECT_LT(pos("sptGoods").x(), pos("sptCKList").x());
  // A key whose screen nobody has registered yet is shown disabled, not as a dead button.
  EXPECT_FALSE(window->button(MainCommand::SysSet)->isEnabled());
  EXPECT_TRUE(window->button(MainCommand::QrySale)->isEnabled());
  // SwitchMode has no registration, yet its button is enabled: the window handles F5 itself, as
  // the F5 test shows.
  EXPECT_TRUE(window->button(MainCommand::SwitchMode)->isEnabled());
}

TEST_F(MainWindowTest, KeysAndClicksReachTheRegisteredScreensPastTheWindowsOwnGuards) {
  session.IsOnline = false;
  // Offline with no shift open. Shift is ignored on F2, and OnClass has no guard, so it opens.
  Press(Qt::Key_F2, Qt::ShiftModifier);
  // F4 and Ctrl+K need online mode; each brings the online-only box and opens nothing.
  Press(Qt::Key_F4);
  Press(Qt::Key_K, Qt::ControlModifier);
  // F6 needs an open shift, and OverFlag 1 refuses it with its own box.
  Press(Qt::Key_F6);
  Press(Qt::Key_F8);  // nobody registered: nothing happens
  EXPECT_EQ(opened, std::vector<MainCommand>{MainCommand::OnClass});
  EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("该功能只在连网模式下有效！"),
                                     QStringLiteral("该功能只在连网模式下有效！"),
                                     QStringLiteral("当前还没有当班，不能销售！")}));

  ui.clear();
  opened.clear();
  // Online with a shift open lifts both guards for the rest of the test.
  session.IsOnline = true;
  session.OverFlag = 0;
  Press(Qt::Key_F4, Qt::ControlModifier);
  Press(Qt::Key_K, Qt::ControlModifier);
  // Ctrl+Alt+K is not the exact combination, so CKList appears only once in `opened`.
  Press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  Press(Qt::Key_F6);
  // Clicks go the same way as keys, through the window's guards to the registered handler.
  window->button(MainCommand::OverClass)->click();
  window->button(MainCommand::QrySale)->click();
  EXPECT_EQ(opened, (std::vector<MainCommand>{MainCommand::ChangePassword, MainCommand::CKList,
                                              MainCommand::QTSale, MainCommand::OverClass,
                                              MainCommand::QrySale}));
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MainWindowTest, F5AsksAndSwitchesModeWithoutReloading) {
  session.IsOnline = true;
  session.CashierName = QStringLiteral("张三");
  // Answered No, the mode stays as it was. The recorded question begins with "|" because the box
  // has an empty caption.
  ui.AnswerNo();
  Press(Qt::Key_F5);
  EXPECT_TRUE(session.IsOnline);
  EXPECT_EQ(ui.last(), QStringLiteral("|当前为连网模式，是否要切换到断网模式？"));
  ui.AnswerYes();
  // Yes switches to offline without reloading, so the cashier set before is still in the session.
  Press(Qt::Key_F5);
  EXPECT_FALSE(session.IsOnline);
  EXPECT_EQ(session.CashierName, QStringLiteral("张三"));
  ui.AnswerNo();
  Press(Qt::Key_F5);
  // The question now offers the way back to online mode.
  EXPECT_EQ(ui.last(), QStringLiteral("|当前为断网模式，是否要切换到连网模式？"));
}

TEST_F(MainWindowTest, TheStatusStripFollowsTheModeAndTheBackgroundDownload) {
  session.IsOnline = true;
  session.ShopCode = QStringLiteral("D");
  session.ShopName = QStringLiteral("东门店");
  session.CashierCode = QStringLiteral("001");
  session.CashierName = QStringLiteral("李四");
  ui.AnswerNo();
  Press(Qt::Key_F5);  // asked and left as it was: the strip shows the till as it is
  EXPECT_EQ(window->lblMode->text(), QStringLiteral("连网销售"));
  EXPECT_EQ(window->lblShop->text(), QStringLiteral("零售店：D 东门店"));
  EXPECT_EQ(window->lblCashier->text(), QStringLiteral("收银员：001 李四"));
  EXPECT_EQ(window->lblDate->text(), QStringLiteral("日期：2026-12-10"));
  // No download is running yet, so its label stays hidden.
  EXPECT_FALSE(window->lblDownload->isVisible());
  // Along the bottom edge, below every button.
  EXPECT_EQ(window->pnlStatus->geometry().bottom(), window->rect().bottom());
  // The button may sit inside a panel, so its top is mapped into window coordinates before it is
  // compared with the strip's top.
  EXPECT_LT(window->button(MainCommand::CKList)->mapTo(window.get(), QPoint(0, 0)).y(),
            window->pnlStatus->y());

  ui.AnswerYes();
  Press(Qt::Key_F5);
  EXPECT_FALSE(session.IsOnline);
  EXPECT_EQ(window->lblMode->text(), QStringLiteral("断网销售"));

  // The background download starts and ends without anyone touching the window.
  session.DownloadRunning = true;
  // Only the session flag changes here; qWaitFor keeps the event loop running so the window can
  // notice it within the three seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->lblDownload->isVisible(); }, 3000));
  EXPECT_EQ(window->lblDownload->text(), QStringLiteral("正在后台下载资料……"));
  session.DownloadRunning = false;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->lblDownload->isVisible(); }, 3000));

  // A sale kept offline waits for the upload: the strip says how many do.
  EXPECT_FALSE(window->lblWaiting->isVisible());
  // A sale row in the client's QTSaleOrder counts as waiting for upload; with one row the label
  // shows a count of 1.
  dm.conClient.Exec(
      QStringLiteral("INSERT INTO QTSaleOrder (OrderNo, Amount, RealAmount, CashAmount) "
                     "VALUES ('XS012026120900001', 99, 99, 99)"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->lblWaiting->isVisible(); }, 3000));
  EXPECT_EQ(window->lblWaiting->text(), QStringLiteral("待上传销售：1 笔"));
}

TEST_F(MainWindowTest, TheWindowTakesTheKeyboardBackWhenABoxCloses) {
  // Nothing outside the program gives the focus back: without a window manager nobody would.
  for (MsgButtons buttons : {MsgButtons::Ok, MsgButtons::YesNo}) {
    TfrmMessageBox box(QStringLiteral("提示！"), QStringLiteral("..."), MsgIcon::Information,
                       buttons);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box, 1000));
    // Escape closes either box without an answer being chosen.
    Press(Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    // The window must become active again on its own before the next key can reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 1000));
    // The session starts offline, and No keeps it there, so both rounds see the same question,
    // proving F5 reached the window.
    ui.AnswerNo();
    Press(Qt::Key_F5);
    EXPECT_EQ(ui.last(), QStringLiteral("|当前为断网模式，是否要切换到连网模式？"));
  }
}

TEST_F(MainWindowTest, ExitRulesApplyInTheirOrder) {
  QSignalSpy ends(window.get(), &TfrmMain::programEnds);
  struct Case {
    const char* name;
    bool downloading;
    int over_flag;
    // nullopt means the case asks no question, so no answer is queued.
    std::optional<bool> answer;
    QString text;
    bool closes;
  };
  const QString shift_open = QStringLiteral(
      "您还没有【交班】，退出系统可能给您的财务结算带来问题 \r\n你真的要退出系统吗？");
  const QString plain = QStringLiteral("你真的要退出系统吗？");
  for (const Case& c : {
           Case{"download running", true, 0, std::nullopt,
                QStringLiteral("有线程正在下载，请稍侯再退出系统！"), false},
           Case{"shift open, No", false, 0, false, shift_open, false},
           Case{"no shift, No", false, 1, false, plain, false},
       }) {
    // Escape and F9 must follow the same rules.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F9}) {
      session.DownloadRunning = c.downloading;
      session.OverFlag = c.over_flag;
      ui.clear();
      // An answer is queued only for the cases that ask, so the download case shows only its
      // refusal.
      if (c.answer) *c.answer ? ui.AnswerYes() : ui.AnswerNo();
      Press(key);
      // Exactly one box per press: a running download refuses before any question is asked.
      EXPECT_EQ(ui.texts(), QStringList{c.text}) << c.name;
      EXPECT_TRUE(window->isVisible()) << c.name;
    }
  }
  EXPECT_EQ(ends.count(), 0);
  session.DownloadRunning = false;
  session.OverFlag = 0;
  ui.AnswerYes();
  // Yes with a shift still open: closing brings the shift warning, and the window then closes and
  // emits programEnds exactly once.
  window->close();  // the window manager's close takes the same road
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(ends.count(), 1);
  EXPECT_EQ(ui.texts().last(), shift_open);
}

TEST_F(MainWindowTest, CtrlAltShiftCAnsweredNoChangesNothingAndYesClearsAndEnds) {
  QSignalSpy ends(window.get(), &TfrmMain::programEnds);
  // One goods row and a raised download counter give the clearing something visible to undo.
  dm.conClient.Exec(QStringLiteral("INSERT INTO JBGoods (GoodsNo) VALUES ('G1')"));
  dm.conClient.Exec(QStringLiteral("UPDATE DownLog SET DownLogNo = 5"));
  const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
  ui.AnswerNo();
  Press(Qt::Key_C, all);
  EXPECT_EQ(ui.last(), QStringLiteral("|您确实要清空数据吗 ？"));
  // No leaves the goods row in place.
  EXPECT_EQ(dm.conClient.Scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 1);
  EXPECT_TRUE(window->isVisible());

  Press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);  // not the combination: nothing
  EXPECT_EQ(ui.messages().size(), 1u);

  ui.AnswerYes();
  Press(Qt::Key_C, all);
  EXPECT_EQ(dm.conClient.Scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 0);
  // MAX gives NULL on an empty table, and toInt turns that into 0 as well, so this holds whether
  // DownLog is reset or emptied.
  EXPECT_EQ(dm.conClient.Scalar(QStringLiteral("SELECT MAX(DownLogNo) FROM DownLog")).toInt(), 0);
  EXPECT_EQ(ends.count(), 1);
  EXPECT_FALSE(window->isVisible());
  // Only the two confirmation questions were shown: ending after a clear skips the exit rules.
  EXPECT_EQ(ui.messages().size(), 2u);  // no exit question after clearing
}

TEST_F(MainWindowTest, AFailedClearEndsTheProgramAsWell) {
  QSignalSpy ends(window.get(), &TfrmMain::programEnds);
  // The trigger aborts any delete from QTShop, so clearing fails partway with the message "no".
  dm.conClient.RunScript(QStringLiteral(
      "INSERT INTO QTShop (ShopNo) VALUES ('01');"
      "CREATE TRIGGER keep BEFORE DELETE ON QTShop BEGIN SELECT RAISE(ABORT, 'no'); END"));
  ui.AnswerYes();
  Press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  // The failure box carries the database's own message after the fixed text, and the program still
  // ends.
  EXPECT_EQ(ui.last(), QStringLiteral("|清空数据错误，错误原因：no"));
  EXPECT_EQ(ends.count(), 1);
}

// The background download reads a table that takes a while, as a large one on a slow line does.
void SlowServerTable(const Connection& server) {
  // Each read of JBGoodsType now waits 1.5 s through pg_sleep in a cross join. The goods row with
  // DownlogNo 1 gives the download something to copy.
  server.RunScript(QStringLiteral(
      "ALTER TABLE JBGoodsType RENAME TO JBGoodsTypeData;"
      "CREATE VIEW JBGoodsType AS SELECT d.* FROM JBGoodsTypeData d, (SELECT pg_sleep(1.5)) s;"
      "INSERT INTO JBGoods (GoodsNo, DownlogNo) VALUES ('G1', 1)"));
}

TEST_F(MainWindowTest, ClearingOrLeavingWhileTheBackgroundDownloadRunsIsRefused) {
  QSignalSpy ends(window.get(), &TfrmMain::programEnds);
  SlowServerTable(dm.conServer);
  dm.conClient.Exec(QStringLiteral("INSERT INTO QTShop (ShopNo) VALUES ('01')"));
  // Start sets DownloadRunning before it returns, so the refusals below meet a running download.
  app.download.Start(app);
  ASSERT_TRUE(session.DownloadRunning);

  const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
  Press(Qt::Key_C, all);
  EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("有线程正在下载，请稍侯再清空数据！")});
  Press(Qt::Key_F9);
  EXPECT_EQ(ui.texts().last(), QStringLiteral("有线程正在下载，请稍侯再退出系统！"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ends.count(), 0);
  // The refused clear deleted nothing.
  EXPECT_EQ(dm.conClient.Scalar(QStringLiteral("SELECT COUNT(*) FROM QTShop")).toInt(), 1);

  // Its end comes through the window's event loop; then clearing goes ahead.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.DownloadRunning; }, 30000));
  EXPECT_FALSE(app.download.running());
  // The download copied the server's one goods row before ending.
  EXPECT_EQ(dm.conClient.Scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 1);
  ui.clear();
  ui.AnswerYes();
  Press(Qt::Key_C, all);
  // With no download running, the clear asks its question, clears and ends the program.
  EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("您确实要清空数据吗 ？")});
  EXPECT_EQ(dm.conClient.Scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 0);
  EXPECT_EQ(ends.count(), 1);
}

TEST_F(MainWindowTest, TheBackgroundDownloadNeverOutlivesTheTillAndReportsOnTheWindowThread) {
  SlowServerTable(dm.conServer);
  {
    // The program ends while the thread is still inside a server statement: the context that
    // owns the thread goes first and waits for it, so nothing it uses is gone under it.
    AppContext ending{session, dm, ui, clock, HomePath()};
    ending.download.Start(ending);
    // 200 ms is well inside the view's 1.5 s sleep, so the thread is still busy when the context
    // is destroyed.
    QThread::msleep(200);
    EXPECT_TRUE(ending.download.running());
  }
  // The ended thread put up no box, even for work it finished after the context began to go.
  EXPECT_TRUE(ui.messages().empty());  // nobody is left to report to
  EXPECT_EQ(dm.conClient.Scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 1);

  // A changed goods row the till's file refuses: its box is shown once the thread has ended.
  dm.conClient.Exec(
      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON JBGoods "
                     "BEGIN SELECT RAISE(ABORT, 'goods refused'); END"));
  // Raising DownlogNo to 2 marks the row as changed, so the next download copies it again into the
  // refusing client table.
  dm.conServer.Exec(QStringLiteral("UPDATE JBGoods SET DownlogNo = 2"));
  app.download.Start(app);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.DownloadRunning; }, 30000));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, QString());
  EXPECT_EQ(ui.messages()[0].icon, MsgIcon::Error);
  // The box names the table and carries the trigger's message, with an empty caption and an error
  // icon.
  EXPECT_EQ(ui.messages()[0].text, QStringLiteral("下载表JBGoods出错！！原因：goods refused"));

  // An error that ends the thread's download has its own box.
  ui.clear();
  // Without the view, reading JBGoodsType fails on the server and ends the thread's download. The
  // server reports the unquoted name in lower case, hence the check for "jbgoodstype".
  dm.conServer.Exec(QStringLiteral("DROP VIEW JBGoodsType"));
  app.download.Start(app);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.DownloadRunning; }, 30000));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("线程下载表'出错！！原因：")));
  EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("jbgoodstype")))
      << ui.messages()[0].text.toStdString();
}

}  // namespace
}  // namespace quilmo
