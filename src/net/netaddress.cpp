/*
 * Parses and writes the network addresses a user types for a module. Parse strips the scheme,
 * which decides the form, then splits host from port, checks each and stops at the first error
 * with a message for the user. text() and hostPort() go the other way and put back the brackets
 * that Parse removed from an IPv6 host.
 */
#include "net/netaddress.h"

#include <QCoreApplication>
#include <QList>

namespace {

const QString TcpScheme = QStringLiteral("tcp://");
const QString RtuScheme = QStringLiteral("rtu+tcp://");

// A dotted IPv4 address also passes here, as four labels made of digits.
bool hostNameOk(const QString &host)
{
    if (host.size() > 253) return false;
    // Empty parts are kept by the split, so "a..b" and a name with a trailing dot are refused.
    for (const QStringView label : QStringView(host).split(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        // The limit of 128 keeps to ASCII, as isLetterOrNumber alone would accept letters of other
        // scripts.
        for (const QChar c : label)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-') return false;
    }
    return true;
}

bool v6Ok(const QString &host)
{
    // A zone ("%eth0") may follow; the address itself is hex groups, colons and a dotted tail.
    const QStringView address =
        QStringView(host).left(host.indexOf(u'%') < 0 ? host.size() : host.indexOf(u'%'));
    // 45 characters is the longest written form: six groups with their colons take 30, a dotted
    // IPv4 tail 15.
    if (!address.contains(u':') || address.size() > 45) return false;
    for (const QChar c : address)
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':' || c == u'.'))
            return false;
    return true;
}

// Returns nullopt in every case, so Parse can set the message and leave in one statement; `why`
// may be null.
std::optional<NetAddress> fail(QString *why, const QString &text)
{
    if (why) *why = text;
    return std::nullopt;
}

} // namespace

QString NetAddress::hostPort() const
{
    // A colon occurs only in IPv6 hosts; without brackets its last group would run into the port.
    const QString h = host.contains(u':') ? u'[' + host + u']' : host;
    return h + u':' + QString::number(port);
}

QString NetAddress::text() const
{
    return (form == Form::ModbusTcp ? TcpScheme : RtuScheme) + hostPort();
}

bool NetAddress::IsNetwork(const QString &text)
{
    return text.startsWith(TcpScheme, Qt::CaseInsensitive) || text.startsWith(RtuScheme, Qt::CaseInsensitive);
}

std::optional<NetAddress> NetAddress::Parse(const QString &text, QString *why)
{
    NetAddress a;
    QString rest;
    if (text.startsWith(TcpScheme, Qt::CaseInsensitive)) {
        rest = text.mid(TcpScheme.size());
    } else if (text.startsWith(RtuScheme, Qt::CaseInsensitive)) {
        a.form = Form::RtuOverTcp;
        rest = text.mid(RtuScheme.size());
    } else {
        return fail(why, QCoreApplication::translate("NetAddress", "网络地址应以 tcp:// 或 rtu+tcp:// 开头"));
    }
    // One closing slash is tolerated; a second one stays and fails the checks below.
    if (rest.endsWith(u'/')) rest.chop(1);
    QString portText;
    bool hasPort = false;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0) return fail(why, QCoreApplication::translate("NetAddress", "IPv6 地址缺少 \"]\""));
        // For "[::1]:502" the bracket closes at 4, so the host is the 3 characters "::1" and the
        // tail ":502".
        a.host = rest.mid(1, close - 1);
        const QString tail = rest.mid(close + 1);
        if (!tail.isEmpty()) {
            if (!tail.startsWith(u':'))
                return fail(why, QCoreApplication::translate("NetAddress", "\"]\" 之后应为 :端口"));
            portText = tail.mid(1);
            // Kept apart from the text, so that a colon with nothing after it is a port error and
            // not the default port.
            hasPort = true;
        }
        if (!v6Ok(a.host))
            return fail(why,
                        QCoreApplication::translate("NetAddress", "无效的 IPv6 地址 \"%1\"").arg(a.host));
    } else {
        const qsizetype colon = rest.lastIndexOf(u':');
        // First and last colon differ, so there are several: in a bare "::1" the end of the
        // address could not be told from a port.
        if (colon >= 0 && rest.indexOf(u':') != colon)
            return fail(why, QCoreApplication::translate("NetAddress",
                                                         "IPv6 地址须写在方括号内，例如 tcp://[::1]:502"));
        a.host = colon < 0 ? rest : rest.left(colon);
        if (colon >= 0) {
            portText = rest.mid(colon + 1);
            hasPort = true;
        }
        if (a.host.isEmpty())
            return fail(why, QCoreApplication::translate("NetAddress", "缺少主机名或 IP 地址"));
        if (!hostNameOk(a.host))
            return fail(why, QCoreApplication::translate("NetAddress", "无效的主机名 \"%1\"").arg(a.host));
    }
    if (hasPort) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // toUInt also accepts a leading plus sign or space, which the digit test refuses. A
        // successful conversion means the text is not empty, so at(0) is valid.
        if (!ok || port < 1 || port > 65535 || !portText.at(0).isDigit())
            return fail(why, QCoreApplication::translate("NetAddress", "端口应为 1 到 65535 的数"));
        a.port = static_cast<std::uint16_t>(port);
    } else if (a.form == Form::RtuOverTcp) {
        // A serial server has no port of its own kind, so there is nothing to default to.
        return fail(why, QCoreApplication::translate(
                             "NetAddress", "rtu+tcp:// 须给出端口，例如 rtu+tcp://192.168.1.20:4001"));
    }
    return a;
}
