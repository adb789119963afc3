<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AppendLog</name>
    <message>
        <source>记录文件 %1 已不在原处，无法重建文件夹 %2: %3</source>
        <translation>The log file %1 is gone; its folder %2 cannot be made again: %3</translation>
    </message>
    <message>
        <source>记录文件 %1 已不在原处，已新建 %2 继续记录</source>
        <translation>The log file %1 is gone; logging goes on in the new file %2</translation>
    </message>
</context>
<context>
    <name>BusStats</name>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>站</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Requests</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Answered</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>CRC错误</source>
        <translation>Bad CRC</translation>
    </message>
    <message>
        <source>过短</source>
        <translation>Short</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Exceptions</translation>
    </message>
    <message>
        <source>不符</source>
        <translation>Mismatched</translation>
    </message>
    <message>
        <source>回显</source>
        <translation>Echoes</translation>
    </message>
    <message>
        <source>无对应请求</source>
        <translation>Unrequested</translation>
    </message>
    <message>
        <source>响应最小</source>
        <translation>Reply min</translation>
    </message>
    <message>
        <source>响应中位</source>
        <translation>Reply median</translation>
    </message>
    <message>
        <source>响应95%</source>
        <translation>Reply 95%</translation>
    </message>
    <message>
        <source>响应最大</source>
        <translation>Reply max</translation>
    </message>
    <message>
        <source>轮询间隔中位</source>
        <translation>Poll interval median</translation>
    </message>
    <message>
        <source>轮询间隔最大</source>
        <translation>Poll interval max</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>无法识别的网络地址 &quot;%1&quot;: %2</source>
        <translation>Cannot read the network address &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>选项 &quot;%1&quot; 缺少参数</source>
        <translation>Option &quot;%1&quot; needs a value</translation>
    </message>
    <message>
        <source>无法识别的语言 &quot;%1&quot;，应为 zh 或 en</source>
        <translation>Unknown language &quot;%1&quot;; use zh or en</translation>
    </message>
</context>
<context>
    <name>Link</name>
    <message>
        <source>已中断</source>
        <translation>Interrupted</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>打开记录…</source>
        <translation>Open Log…</translation>
    </message>
</context>
<context>
    <name>Module1</name>
    <message>
        <source>用 kv7310tool --help 查看用法。</source>
        <translation>See kv7310tool --help for the usage.</translation>
    </message>
</context>
<context>
    <name>NetAddress</name>
    <message>
        <source>网络地址应以 tcp:// 或 rtu+tcp:// 开头</source>
        <translation>A network address begins with tcp:// or rtu+tcp://</translation>
    </message>
    <message>
        <source>IPv6 地址缺少 &quot;]&quot;</source>
        <translation>The IPv6 address lacks its &quot;]&quot;</translation>
    </message>
    <message>
        <source>&quot;]&quot; 之后应为 :端口</source>
        <translation>&quot;]&quot; must be followed by :port</translation>
    </message>
    <message>
        <source>无效的 IPv6 地址 &quot;%1&quot;</source>
        <translation>Invalid IPv6 address &quot;%1&quot;</translation>
    </message>
    <message>
        <source>IPv6 地址须写在方括号内，例如 tcp://[::1]:502</source>
        <translation>An IPv6 address goes in brackets, e.g. tcp://[::1]:502</translation>
    </message>
    <message>
        <source>缺少主机名或 IP 地址</source>
        <translation>The host name or IP address is missing</translation>
    </message>
    <message>
        <source>无效的主机名 &quot;%1&quot;</source>
        <translation>Invalid host name &quot;%1&quot;</translation>
    </message>
    <message>
        <source>端口应为 1 到 65535 的数</source>
        <translation>The port must be a number from 1 to 65535</translation>
    </message>
    <message>
        <source>rtu+tcp:// 须给出端口，例如 rtu+tcp://192.168.1.20:4001</source>
        <translation>rtu+tcp:// needs its port, e.g. rtu+tcp://192.168.1.20:4001</translation>
    </message>
</context>
<context>
    <name>Sniff</name>
    <message>
        <source>杂散字节: %1
</source>
        <translation>Stray bytes: %1
</translation>
    </message>
    <message>
        <source>sniff 不接受参数</source>
        <translation>sniff takes no arguments</translation>
    </message>
    <message>
        <source>sniff 只能监听串口, 不能监听网络地址 %1</source>
        <translation>sniff listens on serial lines only, not on the network address %1</translation>
    </message>
    <message>
        <source>监听 %1 (%2, 8%3%4), 不发送任何数据; Ctrl-C 结束并输出统计</source>
        <translation>Listening on %1 (%2, 8%3%4), sending nothing; Ctrl-C ends and prints the statistics</translation>
    </message>
</context>
<context>
    <name>TcpChannel</name>
    <message>
        <source>连接超时</source>
        <translation>connection timed out</translation>
    </message>
    <message>
        <source>对方关闭了连接</source>
        <translation>closed by the other end</translation>
    </message>
    <message>
        <source>连接被拒绝</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>找不到主机</source>
        <translation>host not found</translation>
    </message>
    <message>
        <source>网络不可达</source>
        <translation>network unreachable</translation>
    </message>
    <message>
        <source>无法连接 %1: %2</source>
        <translation>Cannot connect to %1: %2</translation>
    </message>
    <message>
        <source>与 %1 的连接已断开: %2</source>
        <translation>The connection to %1 was lost: %2</translation>
    </message>
    <message>
        <source>应答格式错误</source>
        <translation>malformed reply</translation>
    </message>
</context>
<context>
    <name>Trace</name>
    <message>
        <source>通讯记录已停止, 通讯继续</source>
        <translation>The traffic log has stopped; communication goes on</translation>
    </message>
</context>
<context>
    <name>Trend::TrendWindow</name>
    <message>
        <source>无法生成图片</source>
        <translation>the picture could not be made</translation>
    </message>
</context>
<context>
    <name>Watch</name>
    <message>
        <source>文件已存在</source>
        <translation>the file exists</translation>
    </message>
    <message>
        <source>文件 %1 的最后一行不完整，已先补上换行再追加</source>
        <translation>The last line of %1 had no line end; it was ended before appending</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>语言将在下次启动时生效。</source>
        <translation>The language changes at the next start.</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>打开记录</source>
        <translation>Open Log</translation>
    </message>
    <message>
        <source>CSV记录 (*.csv);;所有文件 (*)</source>
        <translation>CSV logs (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>曲线记录</source>
        <translation>Trend Log</translation>
    </message>
</context>
</TS>
