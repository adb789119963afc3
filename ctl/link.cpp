#include "link.h"

#include "regmap/regmap.h"
#include "rtu/reply.h"

#include <cerrno>
#include <cmath>
#include <modbus/modbus.h>

namespace {

constexpr int SafetyMs = 100; // a loaded PC or a USB adapter's latency, on top of the line time
constexpr int RequestBytes = 8;

} // namespace

double LineMs(const LineSettings &line, int bytes)
{
    const double bits = 1 + 8 + (line.parity != 'N' ? 1 : 0) + line.stopBits;
    return bytes * bits * 1000.0 / line.baud;
}

Link::~Link()
{
    close();
}

void Link::close()
{
    if (!m_ctx) return;
    modbus_close(m_ctx);
    modbus_free(m_ctx);
    m_ctx = nullptr;
}

bool Link::open(const LineSettings &line)
{
    close();
    m_line = line;
    const QByteArray device = line.device.toLocal8Bit();
    m_ctx = modbus_new_rtu(device.constData(), line.baud, line.parity, 8, line.stopBits);
    if (!m_ctx) {
        m_error = QStringLiteral("无法打开串口 %1: %2")
                      .arg(line.device, QString::fromLocal8Bit(modbus_strerror(errno)));
        return false;
    }
    if (modbus_connect(m_ctx) != 0) {
        m_error = QStringLiteral("无法打开串口 %1: %2")
                      .arg(line.device, QString::fromLocal8Bit(modbus_strerror(errno)));
        close();
        return false;
    }
    modbus_set_slave(m_ctx, line.station);
    // After a garbled or foreign reply libmodbus waits out the line and drops what is left.
    modbus_set_error_recovery(m_ctx, MODBUS_ERROR_RECOVERY_PROTOCOL);
    // The request leaves while we wait, so the first reply byte can take the request's own line time.
    setTimeouts(line.timeoutMs > 0 ? line.timeoutMs
                                   : static_cast<int>(std::ceil(LineMs(line, RequestBytes + 7))) + SafetyMs);
    return true;
}

void Link::setTimeouts(int responseMs)
{
    modbus_set_response_timeout(m_ctx, static_cast<uint32_t>(responseMs / 1000),
                                static_cast<uint32_t>(responseMs % 1000) * 1000);
    // libmodbus knows each reply's length, so the gap between bytes only ends a truncated reply.
    const int byteMs = static_cast<int>(std::ceil(LineMs(m_line, 3))) + SafetyMs;
    modbus_set_byte_timeout(m_ctx, 0, static_cast<uint32_t>(byteMs) * 1000);
}

bool Link::failed()
{
    const int code = errno;
    m_noReply = code == ETIMEDOUT;
    if (m_noReply) {
        m_error = QStringLiteral("模块无应答");
    } else if (code > MODBUS_ENOBASE && code <= EMBXGTAR) {
        m_error = ExceptionLine(code - MODBUS_ENOBASE);
    } else if (code == EMBBADCRC) {
        m_error = QStringLiteral("应答校验错误");
    } else if (code == EMBBADSLAVE) {
        m_error = QStringLiteral("应答站地址不符");
    } else if (code == EMBBADDATA || code == EMBMDATA || code == EMBBADEXC || code == EMBUNKEXC) {
        m_error = QStringLiteral("应答格式错误");
    } else {
        m_error = QStringLiteral("通信错误: ") + QString::fromLocal8Bit(modbus_strerror(code));
    }
    return false;
}

bool Link::read(int function, int address, int count, std::vector<std::uint16_t> &out)
{
    if (!m_ctx) return false;
    out.assign(static_cast<size_t>(count), 0);
    ++m_transactions;
    modbus_flush(m_ctx); // a late answer to an earlier request must not pass for this one
    const int rc = function == 4 ? modbus_read_input_registers(m_ctx, address, count, out.data())
                                 : modbus_read_registers(m_ctx, address, count, out.data());
    if (rc != count) return failed();
    return true;
}

bool Link::write(int address, std::span<const std::uint16_t> values)
{
    if (!m_ctx || values.empty()) return false;
    ++m_transactions;
    modbus_flush(m_ctx);
    const int rc =
        values.size() == 1
            ? modbus_write_register(m_ctx, address, values[0])
            : modbus_write_registers(m_ctx, address, static_cast<int>(values.size()), values.data());
    if (rc != static_cast<int>(values.size())) return failed();
    return true;
}

int Link::probeStation()
{
    if (!m_ctx) return 0;
    ++m_transactions;
    // libmodbus drops a reply from another station than the one asked, after storing its bytes:
    // its first byte is all we take, and the caller confirms with a proper read at that station.
    const std::uint16_t reg = RegMap::Find("station")->address;
    const std::uint8_t request[] = {
        0x00, 0x03, static_cast<std::uint8_t>(reg >> 8), static_cast<std::uint8_t>(reg & 0xFF), 0x00, 0x01};
    std::uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH] = {};
    modbus_set_slave(m_ctx, 0);
    int station = 0;
    if (modbus_send_raw_request(m_ctx, request, sizeof request) > 0 &&
        modbus_receive_confirmation(m_ctx, reply) >= 0)
        station = reply[0];
    else
        failed();
    modbus_set_slave(m_ctx, m_line.station);
    return station >= 1 && station <= 247 ? station : 0;
}
