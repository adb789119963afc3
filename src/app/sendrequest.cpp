/*
 * Submits a request to the transaction and turns each refusal into a message box. An accepted
 * request carries a callback that leads its result to TellWriteFailure(), which works out a
 * reason, keeps only writes, and finds the row to report on from the request's own bytes.
 */
#include "app/sendrequest.h"

#include "app/msgbox.h"
#include "rtu/codec.h"
#include "rtu/numtext.h"
#include "rtu/pdu.h"
#include "rtu/reply.h"

#include <QCoreApplication>

#include <cstdint>

void SendRequest(QWidget *window, Transaction &txn, const ReplyDispatch &decoders, int code,
                 const QByteArray &request)
{
    // Only a click's write is told in a box: the trend and backup report their own failures.
    const auto told = [&decoders](const Transaction::Result &r) { TellWriteFailure(decoders, r); };
    switch (txn.submit(code, request, told)) {
    case Transaction::Submitted::Sent:
    case Transaction::Submitted::Queued:
        return;
    case Transaction::Submitted::Closed:
        ShowMessage(window, QCoreApplication::translate("App", "串口未打开!"), MsgIcon::Information);
        return;
    case Transaction::Submitted::Paused:
        ShowMessage(window, QCoreApplication::translate("App", "正在自动查找，请稍候!"),
                    MsgIcon::Information);
        return;
    case Transaction::Submitted::Full:
        ShowMessage(window, QCoreApplication::translate("App", "等待应答的请求太多，请稍候!"),
                    MsgIcon::Information);
        return;
    }
}

void TellWriteFailure(const ReplyDispatch &decoders, const Transaction::Result &result)
{
    QString reason;
    // A gateway's silence also arrives as an Exception, so it is tested before the reply is read
    // as the module's own exception.
    if (result.outcome == Transaction::Outcome::NoReply) {
        reason = QCoreApplication::translate("App", "无应答");
    } else if (result.outcome == Transaction::Outcome::Exception && IsGatewaySilence(result.reply)) {
        reason = GatewaySilenceText(result.reply);
    } else if (result.outcome == Transaction::Outcome::Exception && result.reply.size() >= 3) {
        // The code follows station and function: a reply 01 86 03 gives 3. The cast keeps bytes
        // from 0x80 up from turning negative where char is signed.
        const int code = static_cast<std::uint8_t>(result.reply[2]);
        reason = Pdu::ExceptionName(code);
        if (reason.isEmpty()) reason = QCoreApplication::translate("App", "异常码 ") + Hex2(code);
    } else {
        return;
    }
    if (result.request.size() < 2) return;
    const int function = static_cast<std::uint8_t>(result.request[1]);
    // 0x06 writes a single register, 0x10 several.
    if (function != 0x06 && function != 0x10) return; // a read keeps its cleared field
    const std::optional<ReplyDispatch::Binding> b = decoders.rowOf(result.request);
    // A write that belongs to no row has no host to tell, so it ends silently.
    if (!b) return;
    b->host->tell(WriteFailureTitle(*b->group, *b->row) + QStringLiteral(": ") + reason);
}
