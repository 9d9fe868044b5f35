/*
 * Uploads the sales and closed shift records the till stored in its local file to the server, then
 * removes each from the file. Shift cash that a stopped program left pending is settled first;
 * each sale is then stored through StoreOrder as an upload that keeps what the server already
 * holds, and goes up under a renumbered order number when the server holds another sale of its
 * number. After that, each closed shift is copied over. A failure is shown per item, and a server
 * that stops answering ends the run; a closing notice counts what went up and what stays.
 */
#include "sale/upload_sales.h"

#include <QSqlRecord>

#include "sale/returns.h"
#include "sale/shift_record.h"

namespace quilmo {
namespace {

// Calls the watcher only when one was given; an empty hook is skipped.
void Step(const SaveStepHook& hook, std::string_view step) {
  if (hook) hook(step);
}

// Removes an uploaded sale from the file with its doubt record; a sale stored under a new
// number takes the file's returns against it along.
void DeleteLocalSale(TDMFM& dm, const QString& order_no, const QString& stored_as,
                     const SaveStepHook& hook) {
  const QVariantMap key{{QStringLiteral(":OrderNo"), order_no}};
  // The deletes and the memo rewrite commit together, so a program that stops at
  // "upload-local-half-deleted" leaves the sale whole in the file, to be found on the server and
  // deleted by the next upload.
  Transaction tx(dm.conClient, /*immediate=*/true);
  dm.conClient.ExecKept(QStringLiteral("DELETE FROM QTSaleOrderDetail WHERE OrderNo = :OrderNo"),
                        key);
  Step(hook, "upload-local-half-deleted");
  dm.conClient.ExecKept(QStringLiteral("DELETE FROM QTSaleOrder WHERE OrderNo = :OrderNo"), key);
  dm.conClient.ExecKept(QStringLiteral("DELETE FROM QTSaveInDoubt WHERE OrderNo = :OrderNo"), key);
  // Returns in the file whose Memo names the old number are pointed at ReturnMemo(stored_as), the
  // number the server holds the sale under.
  if (stored_as != order_no) {
    const QVariantMap memos{{QStringLiteral(":Old"), ReturnMemo(order_no)},
                            {QStringLiteral(":New"), ReturnMemo(stored_as)}};
    for (const char* table : {"QTSaleOrderDetail", "QTHalSaleOrderDetail"}) {
      dm.conClient.Exec(QStringLiteral("UPDATE %1 SET Memo = :New WHERE Memo = :Old")
                            .arg(QLatin1StringView(table)),
                        memos);
    }
  }
  tx.Commit();
}

// The number a sale is stored under when the server holds another sale of its own: the
// number with "-1", "-2"… added, within the column's 30 characters.
QString RenumberedOrderNo(const QString& order_no, int attempt) {
  const QString suffix = QLatin1Char('-') + QString::number(attempt);
  // For example, "A123" with attempt 2 gives "A123-2". A 28-character number still takes "-1" (30
  // characters), but a 29-character one gets an empty string, which ends the renumbering loop.
  return order_no.size() + suffix.size() <= 30 ? order_no + suffix : QString();
}

// The header is copied and returned renumbered, while the lines are rewritten in place, so the
// caller passes a copy of them.
OrderHeader WithNumber(OrderHeader header, std::vector<OrderLine>& lines, const QString& no) {
  header.OrderNo = no;
  for (OrderLine& line : lines) line.OrderNo = no;
  return header;
}

// One closed shift record to the server (unless it is there already), then out of the file.
void UploadShift(TDMFM& dm, const QString& shift_no) {
  const QVariantMap key{{QStringLiteral(":OrderNo"), shift_no}};
  const QSqlRecord row = dm.conClient.FirstRow(
      QStringLiteral("SELECT * FROM QTOnOverOrder WHERE OrderNo = :OrderNo"), key);
  if (!row.isEmpty()) {
    ShiftRecord shift;
    RowReader<ShiftRecord>(row).Read(row, shift);
    // ON CONFLICT DO NOTHING keeps a shift the server already holds (an upload that stopped before
    // the local delete) from being stored twice.
    static const QString kInsert = InsertStatement<ShiftRecord>(QStringLiteral("QTOnOverOrder")) +
                                   QStringLiteral(" ON CONFLICT (OrderNo) DO NOTHING");
    dm.conServer.ExecKept(kInsert, ToParams(shift));
  }
  // The local row is deleted even when it had vanished before it could be read.
  dm.conClient.ExecKept(QStringLiteral("DELETE FROM QTOnOverOrder WHERE OrderNo = :OrderNo"), key);
}

}  // namespace

int WaitingSales(TDMFM& dm) {
  try {
    // A database error counts as no sales waiting.
    return dm.conClient.Scalar(QStringLiteral("SELECT COUNT(*) FROM QTSaleOrder")).toInt();
  } catch (const DbError&) {
    return 0;
  }
}

UploadCounts UploadSales(TDMFM& dm, Ui& ui, const SaveStepHook& hook) {
  UploadCounts counts;
  QStringList sales;
  QStringList shifts;
  // Both lists are read before anything is sent; if either read fails, the error is shown and all
  // counts stay zero.
  try {
    for (const QSqlRecord& r :
         dm.conClient.Rows(QStringLiteral("SELECT OrderNo FROM QTSaleOrder ORDER BY OrderNo"))) {
      sales << r.value(0).toString();
    }
    for (const QSqlRecord& r : dm.conClient.Rows(QStringLiteral(
             "SELECT OrderNo FROM QTOnOverOrder WHERE OverFlag = 1 ORDER BY OrderNo"))) {
      shifts << r.value(0).toString();
    }
  } catch (const DbError& e) {
    ReportError(ui, e);
    return counts;
  }
  counts.sales = static_cast<int>(sales.size());
  counts.shifts = static_cast<int>(shifts.size());
  QStringList notes;  // what the count at the end adds, one line each
  {
    std::unique_ptr<Progress> progress =
        ui.ShowProgress(QStringLiteral("正在上传本地数据到服务器,请稍候.............. \r\n 共：(") +
                        QString::number(counts.sales) + QStringLiteral(")条销售记录,(") +
                        QString::number(counts.shifts) + QStringLiteral(")条交接班信息"));
    if (progress) progress->SetSteps(counts.sales + counts.shifts);
    int done = 0;
    auto advance = [&] {
      if (progress) progress->SetStep(++done);
    };

    // Cash of online sales that a stopped program never added to its shift goes in first, so a
    // shift closed since then is uploaded whole.
    SettlePendingShiftAmounts(dm);

    // These flags hold for every sale, while replaces and renumbered_from are reset per sale, so
    // one sale's values never carry into the next.
    SaveRequest request;
    request.on_server = true;
    request.add_to_shift = false;
    request.only_new = true;
    request.uploaded = true;
    for (const QString& order_no : sales) {
      OrderHeader header;
      std::vector<OrderLine> lines;
      QString stored_as = order_no;
      try {
        // A sale that cannot be read is skipped without a count or a progress step, so it is
        // counted among those left.
        if (!ReadStoredOrder(dm.conClient, order_no, header, lines)) continue;
        // An empty record yields an empty fingerprint, meaning no earlier attempt is in doubt.
        request.replaces =
            dm.conClient
                .FirstRow(QStringLiteral("SELECT Fingerprint FROM QTSaveInDoubt WHERE OrderNo = "
                                         ":OrderNo"),
                          {{QStringLiteral(":OrderNo"), order_no}})
                .value(0)
                .toString();
        request.renumbered_from.clear();
        // An order stored without a fingerprint gets one computed from its header and lines.
        if (header.Fingerprint.isEmpty()) header.Fingerprint = OrderFingerprint(header, lines);
        SaveResult result = StoreOrder(dm, header, lines, request, hook);
        // Another sale holds the number on the server: this one goes up under a new number
        // (an upload that stopped after storing it so finds it there and only deletes it).
        for (int attempt = 1; result == SaveOutcome::NumberTaken && attempt <= 9; ++attempt) {
          stored_as = RenumberedOrderNo(order_no, attempt);
          if (stored_as.isEmpty()) break;
          request.renumbered_from = order_no;
          // The doubt record concerned the original number, so a renumbered attempt replaces
          // nothing.
          request.replaces.clear();
          std::vector<OrderLine> renumbered = lines;
          const OrderHeader moved = WithNumber(header, renumbered, stored_as);
          result = StoreOrder(dm, moved, renumbered, request, hook);
        }
        // The number is still taken after nine suffixes, or the suffix would not fit: the sale
        // fails and stays in the file.
        if (result == SaveOutcome::NumberTaken) {
          throw SaveError(QStringLiteral("服务器上已有单号[") + order_no +
                          QStringLiteral("]的另一笔销售！"));
        }
        Step(hook, "upload-server-done");
        if (stored_as != order_no) {
          ++counts.sales_renumbered;
          notes << QStringLiteral("销售单[") + order_no +
                       QStringLiteral("]与服务器上的单号重复，已改为[") + stored_as +
                       QStringLiteral("]上传");
        }
        if (result == SaveOutcome::StoredUnposted) {
          ++counts.sales_unposted;
          notes << QStringLiteral("销售单[") + stored_as + QStringLiteral("]的商品\"") +
                       result.goods + QStringLiteral("\"库存不足，未能过账，已交后台处理");
        }
        // A sale the server already held counts as present, not uploaded; both count as done in
        // the summary.
        result == SaveOutcome::AlreadyStored ? ++counts.sales_present : ++counts.sales_uploaded;
      } catch (const Error& e) {
        ++counts.sales_failed;
        ui.MessageBox(QString(),
                      QStringLiteral("上传销售单[") + order_no + QStringLiteral("]失败！原因：") +
                          e.message(),
                      MsgIcon::Error, MsgButtons::Ok);
        // When the server no longer answers, the remaining sales and every shift are left for
        // later; otherwise the run moves on to the next sale.
        if (!dm.ServerAlive(dm.conServer)) {
          counts.server_lost = true;
          break;
        }
        advance();
        continue;
      }
      // The server already holds the sale here, so a failed local delete is not counted as a
      // failed upload.
      try {
        DeleteLocalSale(dm, order_no, stored_as, hook);
        Step(hook, "upload-local-deleted");
      } catch (const DbError&) {
        // Left for the next upload, which finds the sale on the server and only deletes it.
      }
      advance();
    }

    for (const QString& shift_no : shifts) {
      if (counts.server_lost) break;
      try {
        UploadShift(dm, shift_no);
        ++counts.shifts_uploaded;
      } catch (const DbError& e) {
        ++counts.shifts_failed;
        ui.MessageBox(QString(),
                      QStringLiteral("上传交接班信息单[") + shift_no +
                          QStringLiteral("]失败！原因：") + e.message(),
                      MsgIcon::Error, MsgButtons::Ok);
        if (!dm.ServerAlive(dm.conServer)) {
          counts.server_lost = true;
          break;
        }
      }
      advance();
    }
  }
  QString summary = QStringLiteral("上传了 ") +
                    QString::number(counts.sales_uploaded + counts.sales_present) +
                    QStringLiteral(" 笔销售");
  // For example, 10 sales with 7 uploaded and 1 present leave 2: failed, unread or not reached.
  const int left = counts.sales - counts.sales_uploaded - counts.sales_present;
  if (left > 0) {
    summary +=
        QStringLiteral("，") + QString::number(left) + QStringLiteral(" 笔留在本机待下次上传");
  }
  if (!notes.isEmpty()) summary += QStringLiteral("\r\n") + notes.join(QStringLiteral("\r\n"));
  ui.ShowNoticeBox(summary);
  return counts;
}

void UploadSalesKey(TDMFM& dm, Ui& ui) {
  // Uploading needs the server, so an offline session only gets a notice.
  if (!dm.session().IsOnline) {
    ui.ShowNoticeBox(QStringLiteral("上传只能在连网模式下操作！"));
    return;
  }
  UploadSales(dm, ui);
}

}  // namespace quilmo
