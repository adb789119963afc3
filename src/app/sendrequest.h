#pragma once
#include "module/dispatch.h"
#include "transaction/transaction.h"

#include <QByteArray>
#include <QString>

class QWidget;

// The SendCmd of a window: the request (station and PDU) framed and handed to the transaction
// under `code`; when it goes nowhere the user hears why in a box over `window`, and nothing is sent.
void SendRequest(QWidget *window, Transaction &txn, const ReplyDispatch &decoders, int code,
                 const QByteArray &request);

// A click's write that the module refused or never answered, told in a box over the window whose row
// sent it: "B值设置失败: 非法数据值", "B值设置失败: 无应答". Any other outcome shows nothing.
void TellWriteFailure(const ReplyDispatch &decoders, const Transaction::Result &result);
