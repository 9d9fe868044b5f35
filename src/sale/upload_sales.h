#pragma once

#include "base/ui.h"
#include "data/tdmfm.h"
#include "sale/order_saving.h"

namespace quilmo {

// What an upload did.
struct UploadCounts {
  int sales = 0;             // local sales found
  int shifts = 0;            // closed shift records found
  int sales_uploaded = 0;    // stored on the server by this upload
  int sales_present = 0;     // already there (an earlier upload stopped after its commit)
  int sales_failed = 0;      // stay local
  int sales_renumbered = 0;  // stored under a new number (the server held another sale of it)
  int sales_unposted = 0;    // stored, their stock posting left to the back office
  int shifts_uploaded = 0;   // copied or already there, and removed locally
  int shifts_failed = 0;
  bool server_lost = false;  // the upload stopped because the server went away
};

// How many sales wait in the local file for the upload (0 when the file cannot be read).
int WaitingSales(TDMFM& dm);

// Copies the sales saved offline and the closed shift records to the server and removes them
// from the local file, each sale with SaveOrder's own statement (one round trip, its own
// server transaction, nothing added to the shift) and then deleted locally in one local
// transaction. A sale is deleted only when the server holds that very sale (same fingerprint),
// so a sale is stored exactly once however often an upload is interrupted; a sale whose number
// the server holds for another sale (a till whose file was made anew numbered the day again)
// is stored under its number with "-1", "-2"… added, recorded in QTOrderRenumber, and the local
// returns against it follow. A sale saved after an attempt of it on the server lost its answer
// replaces that attempt if it landed. A failing sale or shift record is reported and stays for
// the next upload (a return beyond what is left of its sale is also recorded on the server for
// the back office); when the server itself is gone the upload stops there. Shows the progress
// window and ends with the count "上传了 N 笔销售". Online only: the caller checks the mode.
UploadCounts UploadSales(TDMFM& dm, Ui& ui, const SaveStepHook& hook = {});

// The sale screen's Ctrl+S: the upload online, and offline the refusal
// "上传只能在连网模式下操作！".
void UploadSalesKey(TDMFM& dm, Ui& ui);

}  // namespace quilmo
