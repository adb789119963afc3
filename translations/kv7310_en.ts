<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>App</name>
    <message>
        <source>选项 &quot;%1&quot; 缺少参数</source>
        <translation>Option &quot;%1&quot; needs a value</translation>
    </message>
    <message>
        <source>无法识别的串口对应 &quot;%1&quot;，应为 --port COMn=路径（n 为 1 到 100）</source>
        <translation>Unknown port mapping &quot;%1&quot;; use --port COMn=PATH (n from 1 to 100)</translation>
    </message>
    <message>
        <source>无法识别的波特率 &quot;%1&quot;，应为 %2 之一</source>
        <translation>Unknown baud rate &quot;%1&quot;; use one of %2</translation>
    </message>
    <message>
        <source>多余的参数 &quot;%1&quot;</source>
        <translation>Unexpected argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>未知选项 &quot;%1&quot;</source>
        <translation>Unknown option &quot;%1&quot;</translation>
    </message>
    <message>
        <source>用法: kv7310tool [选项]
KV7310 温度模拟量混合变送模块调试软件（Modbus RTU 主站）。

选项:
  --port COMn=路径   把串口号 COMn 对应到设备路径，可重复，例如
                     --port COM1=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0
                     或对应到网关: --port COM2=tcp://192.168.1.20:502 (Modbus TCP),
                     --port COM3=rtu+tcp://192.168.1.21:4001 (串口服务器透传 RTU)
  --autodetect       在串口面板显示&quot;自动查找&quot;按钮（自动查找模块的串口和波特率）
  --first-baud 速率  还没有记住的波特率时（首次启动）选中的波特率，默认 300
  --open-log 文件... 在单独的曲线窗口中打开记录的CSV文件（可一次打开分割的多个文件）
  --lang zh|en       界面语言，中文或英文（默认为 帮助 &gt; 语言 所选，否则按系统语言）
  -h, --help         显示本帮助后退出
  --version          显示版本后退出

Linux 下串口号的默认对应: COM1-16 为 /dev/ttyUSB0-15，COM17-32 为 /dev/ttyACM0-15，
COM33-64 为 /dev/ttyS0-31。设置文件的 [Ports] 段也可改对应，命令行优先。
打开串口需要设备的访问权限，通常要把用户加入 dialout 组。
</source>
        <translation>Usage: kv7310tool [options]
KV7310 temperature/analog transmitter module configuration tool (Modbus RTU master).

Options:
  --port COMn=PATH   map port number COMn to a device path, repeatable, e.g.
                     --port COM1=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0
                     or to a gateway: --port COM2=tcp://192.168.1.20:502 (Modbus TCP),
                     --port COM3=rtu+tcp://192.168.1.21:4001 (RTU through a serial device server)
  --autodetect       show the button &quot;Auto find&quot; in the port panel (finds the module&apos;s port and baud rate)
  --first-baud RATE  the baud rate chosen while none is remembered (first start), default 300
  --open-log FILE... open recorded CSV files in a trend window of their own (several parts of a split log at once)
  --lang zh|en       language, Chinese or English (default: the one chosen in Help &gt; Language, else the system&apos;s)
  -h, --help         show this help and exit
  --version          show the version and exit

Default port numbers on Linux: COM1-16 are /dev/ttyUSB0-15, COM17-32 /dev/ttyACM0-15,
COM33-64 /dev/ttyS0-31. The settings file&apos;s [Ports] section can change them; the command line wins.
Opening a port needs access to the device, usually membership of the group dialout.
</translation>
    </message>
    <message>
        <source>备份模块配置</source>
        <translation>Back up module settings</translation>
    </message>
    <message>
        <source>恢复模块配置</source>
        <translation>Restore module settings</translation>
    </message>
    <message>
        <source>正在读取模块配置…</source>
        <translation>Reading the module&apos;s settings…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>备份未完成，未保存文件: </source>
        <translation>Backup not finished, no file saved: </translation>
    </message>
    <message>
        <source>模块配置已保存到 %1</source>
        <translation>Module settings saved to %1</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>模块值</source>
        <translation>Module value</translation>
    </message>
    <message>
        <source>文件值</source>
        <translation>File value</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>写入所选</source>
        <translation>Write selected</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件中没有可写入的值</source>
        <translation>The file holds no value that can be written</translation>
    </message>
    <message>
        <source>文件 %1 无法使用，未写入任何值:
</source>
        <translation>File %1 cannot be used; nothing was written:
</translation>
    </message>
    <message>
        <source>文件: %1
正在读取模块的当前值…</source>
        <translation>File: %1
Reading the module&apos;s current values…</translation>
    </message>
    <message>
        <source>未读取</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>请先选择要写入的值</source>
        <translation>Tick the values to write first</translation>
    </message>
    <message>
        <source>正在写入 %1 个值…</source>
        <translation>Writing %1 value(s)…</translation>
    </message>
    <message>
        <source>读取模块失败，未写入任何值: </source>
        <translation>Reading the module failed; nothing was written: </translation>
    </message>
    <message>
        <source>模块与文件一致，无需写入</source>
        <translation>The module matches the file; nothing to write</translation>
    </message>
    <message>
        <source>%1 个值与文件不同。通信参数和站地址默认不写入，需要时勾选；通信参数在重启模块后生效。</source>
        <translation>%1 value(s) differ from the file. Communication settings and the station are not written unless ticked; communication settings take effect after a restart of the module.</translation>
    </message>
    <message>
        <source>未写入</source>
        <translation>not written</translation>
    </message>
    <message>
        <source>已写入并读回一致 %1 个，失败 %2 个</source>
        <translation>%1 written and read back alike, %2 failed</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>本软件不支持43000波特率,PC端不支持1.5停止位，用2停止位代用<byte value="xd"/>
PT100/PT1000/NTC/8种热电偶类型可选择，<byte value="xd"/>
正负温测量，温度精确到一位小数点<byte value="xd"/>
</source>
        <translation>This tool does not support 43000 baud; the PC does not support 1.5 stop bits, use 2 instead<byte value="xd"/>
PT100/PT1000/NTC and 8 thermocouple types to choose from,<byte value="xd"/>
measures above and below zero, temperatures to one decimal<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>KV7310 混合型模块 调试软件 </source>
        <translation>KV7310 Hybrid Module Configuration Tool </translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>串口已断开，请检查连接后重新打开</source>
        <translation>The serial port was disconnected; check the connection and open it again</translation>
    </message>
    <message>
        <source>站地址超出范围(-2147483647~2147483647)!</source>
        <translation>Station out of range (-2147483647~2147483647)!</translation>
    </message>
    <message>
        <source>站地址必须是数字!</source>
        <translation>The station must be a number!</translation>
    </message>
    <message>
        <source>使用说明</source>
        <translation>Instructions</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>模块配置.json</source>
        <translation>module-settings.json</translation>
    </message>
    <message>
        <source>模块配置 (*.json);;所有文件 (*)</source>
        <translation>Module settings (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>正在自动查找，请稍候!</source>
        <translation>Auto find is running, please wait!</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>The serial port is not open!</translation>
    </message>
    <message>
        <source>实时曲线</source>
        <translation>Live trend</translation>
    </message>
    <message>
        <source>保存监视记录</source>
        <translation>Save monitor log</translation>
    </message>
    <message>
        <source>监视记录.txt</source>
        <translation>monitor-log.txt</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>开始检测: COM-%1, 波特率 = %2</source>
        <translation>Testing: COM-%1, baud rate = %2</translation>
    </message>
    <message>
        <source>完成检测: COM-%1, 波特率 = %2, </source>
        <translation>Tested: COM-%1, baud rate = %2, </translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>communication OK</translation>
    </message>
    <message>
        <source>通讯超时</source>
        <translation>communication timed out</translation>
    </message>
    <message>
        <source>收到: <byte value="xd"/>
    </source>
        <translation>Received: <byte value="xd"/>
    </translation>
    </message>
    <message>
        <source> 已选择 COM-%1, 波特率 = %2, 停止位 = %3, 校验 = %4</source>
        <translation> Chosen COM-%1, baud rate = %2, stop bits = %3, parity = %4</translation>
    </message>
    <message>
        <source>检测完成!</source>
        <translation>Search finished!</translation>
    </message>
    <message>
        <source>KV7310 温度模拟量混合变送模块调试软件 Oxbenton</source>
        <translation>KV7310 Temperature/Analog Transmitter Module Configuration Tool Oxbenton</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>备份模块配置…</source>
        <translation>Back up module settings…</translation>
    </message>
    <message>
        <source>恢复模块配置…</source>
        <translation>Restore module settings…</translation>
    </message>
    <message>
        <source>保存监视记录…</source>
        <translation>Save monitor log…</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>工具(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>实时曲线…</source>
        <translation>Live trend…</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Auto find</translation>
    </message>
    <message>
        <source>通迅口2</source>
        <translation>Port 2</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>1. 在&quot;通迅口&quot;中选择串口、波特率、停止位和校验，点击&quot;打开&quot;。
2. 在&quot;站地址&quot;中输入模块的站地址（广播请用0）。
3. 点击各功能的&quot;读取&quot;或&quot;设置&quot;按钮；收发的数据显示在下方的监视框中。
4. 工具 &gt; 实时曲线：按设定的间隔读取CH1~CH8，画出曲线并可记录为CSV文件。
5. 文件 &gt; 备份模块配置 / 恢复模块配置：把模块的设置和校准值存入文件，或从文件写回模块。
6. 监视框右键菜单 &gt; 显示时间：在每行前显示时间；文件 &gt; 保存监视记录：把监视框的内容存入文件。</source>
        <translation>1. In &quot;Port&quot; choose the serial port, baud rate, stop bits and parity, then click &quot;Open&quot;.
2. In &quot;Station&quot; enter the module&apos;s station (0 for a broadcast).
3. Click the &quot;Read&quot; or &quot;Set&quot; buttons of each function; the frames sent and received show in the monitor below.
4. Tools &gt; Live trend: reads CH1~CH8 at the chosen interval, draws them and can record them to CSV files.
5. File &gt; Back up module settings / Restore module settings: saves the module&apos;s settings and calibration values to a file, or writes them back from a file.
6. Monitor&apos;s context menu &gt; Show time: stamps each line with the time; File &gt; Save monitor log: saves the monitor&apos;s text to a file.</translation>
    </message>
    <message>
        <source>KV7310 混合型模块 调试软件 V%1

本软件以 GNU 通用公共许可证第3版或更新版本（GPL-3.0-or-later）发布。
曲线绘制使用 QCustomPlot（GPL-3）。</source>
        <translation>KV7310 Hybrid Module Configuration Tool V%1

This software is released under the GNU General Public License version 3 or later (GPL-3.0-or-later).
The plots are drawn with QCustomPlot (GPL-3).</translation>
    </message>
    <message>
        <source>显示时间</source>
        <translation>Show time</translation>
    </message>
    <message>
        <source>KV7310 调试软件</source>
        <translation>KV7310 Configuration Tool</translation>
    </message>
    <message>
        <source>等待应答的请求太多，请稍候!</source>
        <translation>Too many requests await a reply, please wait!</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>异常码 </source>
        <translation>exception code </translation>
    </message>
    <message>
        <source>异常应答</source>
        <translation>exception reply</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>广播无应答</source>
        <translation>a broadcast gets no reply</translation>
    </message>
    <message>
        <source>请求过多，请稍候</source>
        <translation>Too many requests, please wait</translation>
    </message>
    <message>
        <source>应答长度不符</source>
        <translation>reply length does not match</translation>
    </message>
    <message>
        <source>恢复需要模块自己的站地址，不能用广播地址0</source>
        <translation>Restoring needs the module&apos;s own station, not the broadcast address 0</translation>
    </message>
    <message>
        <source>写入失败: </source>
        <translation>Write failed: </translation>
    </message>
    <message>
        <source>读取寄存器 %1 失败: %2</source>
        <translation>Reading register %1 failed: %2</translation>
    </message>
    <message>
        <source>读回失败</source>
        <translation>read-back failed</translation>
    </message>
    <message>
        <source>已写入</source>
        <translation>written</translation>
    </message>
    <message>
        <source>读回不符: %1</source>
        <translation>read back differs: %1</translation>
    </message>
    <message>
        <source>通讯统计…</source>
        <translation>Line Statistics…</translation>
    </message>
    <message>
        <source>记录通讯…</source>
        <translation>Traffic Log…</translation>
    </message>
    <message>
        <source>显示解析</source>
        <translation>Show Decoding</translation>
    </message>
    <message>
        <source>COM%1 的驱动不支持 RS-485 收发控制: 适配器须自行切换收发方向</source>
        <translation>The driver of COM%1 has no RS-485 direction control: the adapter must switch by itself</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>RS-485 收发控制</source>
        <translation>RS-485 direction control</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>Serial port disconnected</translation>
    </message>
    <message>
        <source>7. 实时曲线中勾选&quot;光标&quot;后单击曲线放置光标A、B，统计表列出两光标处的数值及其间的最小、最大、平均、标准差；&quot;添加标记…&quot;在曲线上加注释，通过本软件写入模块时自动加标记。
8. 文件 &gt; 打开记录：打开实时曲线或 kv7310ctl 记录的CSV文件（可一次选择分割的多个文件），查看曲线、光标和统计。
9. 工具 &gt; 通讯统计：按串口和站列出请求、应答、无应答、CRC错误、异常和应答时间；&quot;清零&quot;重新计数。
10. 工具 &gt; 记录通讯：把每一帧连同时间、帧前静默和解析存入所选文件夹，每天或文件达到 100 MB 时换新文件；工具 &gt; 显示解析：在监视框中每帧下显示其含义。
11. 工具 &gt; 自动查找：查找模块所在的串口和波特率；工具 &gt; 通迅口2：模块第二个通信口的设置；工具 &gt; RS-485 收发控制：请串口驱动切换收发 (RTS)。
12. 帮助 &gt; 语言：选择中文或 English，下次启动时生效。</source>
        <translation>7. In the live trend, tick &quot;Cursors&quot; and click the plot to place cursors A and B: the table gives the values at both and the min, max, mean and standard deviation between them; &quot;Add mark…&quot; puts a note on the plot, and every write to the module made through this tool is marked by itself.
8. File &gt; Open Log: opens CSV logs of the live trend or of kv7310ctl (the files of a split log at once) with the same plot, cursors and statistics.
9. Tools &gt; Line Statistics: requests, answers, no answers, CRC errors, exceptions and response times per port and station; &quot;Reset&quot; starts counting again.
10. Tools &gt; Traffic Log: writes every frame with its time, the silence before it and its meaning into a folder of your choice, a new file each day and at 100 MB; Tools &gt; Show Decoding: shows each frame&apos;s meaning below it in the monitor.
11. Tools &gt; Auto find: looks for the port and baud rate a module answers on; Tools &gt; Port 2: the settings of the module&apos;s second port; Tools &gt; RS-485 direction control: asks the port&apos;s driver to switch the line direction (RTS).
12. Help &gt; Language: Chinese or English, from the next start.</translation>
    </message>
    <message>
        <source>已连接 %1</source>
        <translation>Connected to %1</translation>
    </message>
    <message>
        <source>网络端口: 波特率、停止位和校验在PC端不起作用, 只用于计算应答时间; 网关的串口须与模块一致</source>
        <translation>Network port: baud rate, stop bits and parity only time the answers; set the gateway&apos;s serial side to match</translation>
    </message>
    <message>
        <source>, 下一个请求时重新连接</source>
        <translation>, connecting again at the next request</translation>
    </message>
    <message>
        <source>已重新连接 %1</source>
        <translation>Connected again to %1</translation>
    </message>
    <message>
        <source>正在连接 %1 …</source>
        <translation>Connecting to %1 …</translation>
    </message>
    <message>
        <source>%1 经网关连接: 模块改用新的通讯参数后, 网关的串口须随之改为相同设置, 否则无法再与模块通讯。<byte value="xd"/>
是否继续?</source>
        <translation>%1 is reached through a gateway: once the module uses the new communication settings, the gateway&apos;s serial side must be set the same, or the module can no longer be reached.<byte value="xd"/>
Go on?</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>开始检测: COM-%1 (%2)</source>
        <translation>Testing: COM-%1 (%2)</translation>
    </message>
    <message>
        <source>完成检测: COM-%1 (%2), </source>
        <translation>Tested: COM-%1 (%2), </translation>
    </message>
    <message>
        <source> 已选择 COM-%1 (%2)</source>
        <translation> Chosen COM-%1 (%2)</translation>
    </message>
</context>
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
    <name>AutoComm</name>
    <message>
        <source>COM-%1 为网络端口 %2: 只探测一次, 不扫描波特率 (跳过 %3~%4)</source>
        <translation>COM-%1 is the network port %2: probed once, no baud rate sweep (%3~%4 skipped)</translation>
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
    <name>BusStatsWindow</name>
    <message>
        <source>通讯统计</source>
        <translation>Line Statistics</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
</context>
<context>
    <name>BusTools</name>
    <message>
        <source>通讯记录已停止, 通讯继续</source>
        <translation>The traffic log has stopped; communication goes on</translation>
    </message>
    <message>
        <source>记录通讯</source>
        <translation>Traffic Log</translation>
    </message>
    <message>
        <source>解析: </source>
        <translation>Decoded: </translation>
    </message>
</context>
<context>
    <name>Code</name>
    <message>
        <source>RES(电阻)</source>
        <translation>RES(ohm)</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>不支持</source>
        <translation>n/a</translation>
    </message>
    <message>
        <source>超限</source>
        <translation>over</translation>
    </message>
    <message>
        <source>短路</source>
        <translation>short</translation>
    </message>
    <message>
        <source>开路</source>
        <translation>open</translation>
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
    <name>Ctl</name>
    <message>
        <source>%1 的参数无效: %2</source>
        <translation>invalid value for %1: %2</translation>
    </message>
    <message>
        <source>不支持的波特率: %1</source>
        <translation>unsupported baud rate: %1</translation>
    </message>
    <message>
        <source>COMn|路径|网络地址</source>
        <translation>COMn|PATH|ADDRESS</translation>
    </message>
    <message>
        <source>串口 (COMn 按调试软件的映射; --port COMn=路径 更改映射), 或网关: tcp://主机[:端口] (Modbus TCP), rtu+tcp://主机:端口 (透传 RTU)</source>
        <translation>serial port (COMn as the window maps it; --port COMn=PATH changes the map), or a gateway: tcp://HOST[:PORT] (Modbus TCP), rtu+tcp://HOST:PORT (RTU passed through)</translation>
    </message>
    <message>
        <source>波特率 (默认 9600)</source>
        <translation>baud rate (default 9600)</translation>
    </message>
    <message>
        <source>校验 (默认 none)</source>
        <translation>parity (default none)</translation>
    </message>
    <message>
        <source>停止位 (默认 1)</source>
        <translation>stop bits (default 1)</translation>
    </message>
    <message>
        <source>站地址 1~247 (默认 1)</source>
        <translation>station 1~247 (default 1)</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>MS</translation>
    </message>
    <message>
        <source>应答超时 (默认 1000)</source>
        <translation>reply timeout (default 1000)</translation>
    </message>
    <message>
        <source>[=前,后毫秒]</source>
        <translation>[=BEFORE,AFTER MS]</translation>
    </message>
    <message>
        <source>请驱动做 RS-485 收发控制 (RTS), 可给发送前、后的延时 (默认取设置 [Ports] COMn_RS485, 否则不请求)</source>
        <translation>ask the driver for RS-485 direction control (RTS), with optional delays before and after sending (default: the setting [Ports] COMn_RS485, else not asked)</translation>
    </message>
    <message>
        <source>输出 JSON</source>
        <translation>output JSON</translation>
    </message>
    <message>
        <source>结束时 (也在 Ctrl-C 时) 把通讯统计输出到标准错误; watch 另加统计列</source>
        <translation>at the end (and on Ctrl-C) print the line&apos;s statistics to standard error; watch adds statistics columns</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>把每一帧记录到文件 (追加): 时间、方向、帧前静默、字节与解析</source>
        <translation>log every frame to a file (appended): time, direction, silence before it, bytes and their reading</translation>
    </message>
    <message>
        <source>也输出帧的字节 (十六进制)</source>
        <translation>also print the frames&apos; bytes (hex)</translation>
    </message>
    <message>
        <source>输出 CSV (表头一行, 数值一行)</source>
        <translation>output CSV (a header line, a line of values)</translation>
    </message>
    <message>
        <source>记录到 CSV 文件 (已存在时需 --append 或 --force)</source>
        <translation>record to a CSV file (an existing one needs --append or --force)</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>S</translation>
    </message>
    <message>
        <source>采样间隔 0.01~86400 秒 (默认 1)</source>
        <translation>sample interval 0.01~86400 s (default 1)</translation>
    </message>
    <message>
        <source>采样 N 次后结束 (默认直到 Ctrl-C)</source>
        <translation>stop after N samples (default: until Ctrl-C)</translation>
    </message>
    <message>
        <source>追加到已有的 CSV 文件 (表头只写一次)</source>
        <translation>append to an existing CSV file (the header only once)</translation>
    </message>
    <message>
        <source>覆盖已有的 CSV 文件</source>
        <translation>overwrite an existing CSV file</translation>
    </message>
    <message>
        <source>只列出将写入的值, 不写入</source>
        <translation>only list the values that would be written, write nothing</translation>
    </message>
    <message>
        <source>也写入两个通信口的波特率、停止位、校验 (不含站地址)</source>
        <translation>also write both ports&apos; baud rate, stop bits and parity (not the station)</translation>
    </message>
    <message>
        <source>也写入文件中的站地址 (克隆时通常不要)</source>
        <translation>also write the file&apos;s station (usually not when cloning)</translation>
    </message>
    <message>
        <source>列表</source>
        <translation>LIST</translation>
    </message>
    <message>
        <source>要查找的串口, 例如 COM1-COM4,/dev/ttyS0 (默认所有存在的串口)</source>
        <translation>ports to search, e.g. COM1-COM4,/dev/ttyS0 (default: every port present)</translation>
    </message>
    <message>
        <source>要尝试的波特率, 例如 9600,115200</source>
        <translation>baud rates to try, e.g. 9600,115200</translation>
    </message>
    <message>
        <source>同一线路上的多个站地址, 例如 1-8,12: 逐站执行, 最后列出各站结果 (scan: 逐站询问, 例如 1-247)</source>
        <translation>several stations of one line, e.g. 1-8,12: runs station by station, then lists each station&apos;s result (scan: asks station by station, e.g. 1-247)</translation>
    </message>
    <message>
        <source>退出码: 0 完成, 1 模块、线路或写文件错误, 2 用法或输入文件错误, 130 被中断。
</source>
        <translation>Exit codes: 0 done, 1 module, line or file write error, 2 usage or input file error, 130 interrupted.
</translation>
    </message>
    <message>
        <source>用法: %1

%2

选项:
</source>
        <translation>Usage: %1

%2

Options:
</translation>
    </message>
    <message>
        <source>  --help                  本帮助
</source>
        <translation>  --help                  this help
</translation>
    </message>
    <message>
        <source>kv7310ctl: 在命令行上读取、记录、备份、克隆和查找 KV7310 模块。

子命令:
</source>
        <translation>kv7310ctl: read, record, back up, clone and find KV7310 modules from the command line.

Commands:
</translation>
    </message>
    <message>
        <source>
各子命令的说明和选项: kv7310ctl 子命令 --help
  --version               版本
  --lang zh|en            语言: 中文或英文 (默认按系统语言)

</source>
        <translation>
Each command&apos;s description and options: kv7310ctl COMMAND --help
  --version               version
  --lang zh|en            language: Chinese or English (default: the system&apos;s)

</translation>
    </message>
    <message>
        <source>未知的子命令 %1</source>
        <translation>unknown command %1</translation>
    </message>
    <message>
        <source>未知的选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 不接受选项 %2</source>
        <translation>%1 does not take option %2</translation>
    </message>
    <message>
        <source>%1 缺少参数</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>%1 不带参数</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>--station 与 --stations 只能选一个</source>
        <translation>--station and --stations exclude each other</translation>
    </message>
    <message>
        <source>用法见 kv7310ctl %1--help</source>
        <translation>see kv7310ctl %1--help for the usage</translation>
    </message>
    <message>
        <source>缺少子命令; 用法见 kv7310ctl --help</source>
        <translation>no command given; see kv7310ctl --help for the usage</translation>
    </message>
    <message>
        <source>无法写入标准输出: %1</source>
        <translation>cannot write to standard output: %1</translation>
    </message>
    <message>
        <source>请用 --port 指定串口 (COMn 或设备路径)</source>
        <translation>name the serial port with --port (COMn or a device path)</translation>
    </message>
    <message>
        <source>%1 没有对应的设备</source>
        <translation>%1 has no device mapped</translation>
    </message>
    <message>
        <source>串口应为 COMn 或设备路径: %1</source>
        <translation>the port should be COMn or a device path: %1</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>站 %1</source>
        <translation>station %1</translation>
    </message>
    <message>
        <source>dump 只接受一个文件名</source>
        <translation>dump takes only one file name</translation>
    </message>
    <message>
        <source>dump --stations 需要一个文件夹名</source>
        <translation>dump --stations needs a folder name</translation>
    </message>
    <message>
        <source>备份未完成</source>
        <translation>backup not finished</translation>
    </message>
    <message>
        <source>已备份到 %1 (%2 次读取)</source>
        <translation>backed up to %1 (%2 reads)</translation>
    </message>
    <message>
        <source>备份未完成, 文件夹 %1 未改动</source>
        <translation>backup not finished, folder %1 left unchanged</translation>
    </message>
    <message>
        <source>已备份 %1 个站到 %2 (%3 次读取)</source>
        <translation>backed up %1 station(s) to %2 (%3 reads)</translation>
    </message>
    <message>
        <source>get 需要名称</source>
        <translation>get needs a name</translation>
    </message>
    <message>
        <source>: 未知的名称</source>
        <translation>: unknown name</translation>
    </message>
    <message>
        <source>restart 不接受参数</source>
        <translation>restart takes no arguments</translation>
    </message>
    <message>
        <source>已发送重启命令</source>
        <translation>restart command sent</translation>
    </message>
    <message>
        <source>列出 COM 编号、对应的设备以及 /dev/serial/by-id 名称。</source>
        <translation>Lists the COM numbers, their devices and /dev/serial/by-id names.</translation>
    </message>
    <message>
        <source>kv7310ctl read [名称...] [--json | --csv]</source>
        <translation>kv7310ctl read [NAME...] [--json | --csv]</translation>
    </message>
    <message>
        <source>读取实时值: CH1~CH8、模块温度、各通道电阻、原始 AD 值及按模拟量类型换算的模拟量。</source>
        <translation>Reads live values: CH1~CH8, module temperature, each channel&apos;s resistance, raw AD values and the analog value they stand for by the analog type.</translation>
    </message>
    <message>
        <source>kv7310ctl watch [名称...] [--interval 秒] [--count N] [--csv 文件 [--append | --force]]</source>
        <translation>kv7310ctl watch [NAME...] [--interval S] [--count N] [--csv FILE [--append | --force]]</translation>
    </message>
    <message>
        <source>按间隔记录实时值 (默认 CH1~CH8) 为 CSV: ISO 时间戳、数值、状态列; 故障或无应答时数值为空，退出码为 1。Ctrl-C 结束 (退出码 130)，文件保持完整。</source>
        <translation>Records live values (default CH1~CH8) at an interval as CSV: ISO time stamp, values, status column; on a fault or no reply the values are empty and the exit code is 1. Ctrl-C ends it (exit code 130), the file stays whole.</translation>
    </message>
    <message>
        <source>kv7310ctl dump [文件 | -]</source>
        <translation>kv7310ctl dump [FILE | -]</translation>
    </message>
    <message>
        <source>把全部设置与校准值连同模块 ID 写成 JSON 文档 (不给文件或给 - 则输出到标准输出)。写入失败时原有文件保持不变。</source>
        <translation>Writes every setting and calibration value with the module ID as a JSON document (to standard output without a file or with -). A failed write leaves an existing file unchanged.</translation>
    </message>
    <message>
        <source>kv7310ctl load 文件 [--dry-run] [--include-comm] [--include-station]</source>
        <translation>kv7310ctl load FILE [--dry-run] [--include-comm] [--include-station]</translation>
    </message>
    <message>
        <source>先检查整个文件，只写入与模块不同的值并逐一回读核对。通信参数仅在 --include-comm 时最后写入，重启模块后生效; 站地址保持目标模块的，除非加 --include-station。</source>
        <translation>Checks the whole file first, writes only the values that differ from the module and reads each back. Communication settings are written last and only with --include-comm, and take effect after a restart; the station stays the target module&apos;s unless --include-station is given.</translation>
    </message>
    <message>
        <source>kv7310ctl set 名称=值...</source>
        <translation>kv7310ctl set NAME=VALUE...</translation>
    </message>
    <message>
        <source>写入设置或校准值并回读核对，例如 set offset1=0.5 sensor_type=PT1000 sensor_enable2=off。</source>
        <translation>Writes settings or calibration values and reads them back, e.g. set offset1=0.5 sensor_type=PT1000 sensor_enable2=off.</translation>
    </message>
    <message>
        <source>kv7310ctl get 名称...</source>
        <translation>kv7310ctl get NAME...</translation>
    </message>
    <message>
        <source>读取指定寄存器，每行输出 名称=值。</source>
        <translation>Reads the named registers, one NAME=VALUE a line.</translation>
    </message>
    <message>
        <source>重启模块 (保护值取自与调试软件相同的设置 [Module] RestartGuard)。</source>
        <translation>Restarts the module (the guard value from the window&apos;s setting [Module] RestartGuard).</translation>
    </message>
    <message>
        <source>kv7310ctl scan [--ports 列表] [--rates 列表] [--stations 列表]</source>
        <translation>kv7310ctl scan [--ports LIST] [--rates LIST] [--stations LIST]</translation>
    </message>
    <message>
        <source>按串口、波特率查找模块，站地址取自模块的站地址寄存器，例如 --ports COM1-COM4 --rates 9600,115200。先问站 0，无应答时问 --station 给定的站；--stations 1-247 逐站询问，列出总线上的每个模块。</source>
        <translation>Searches ports and baud rates for a module, its station from its station register, e.g. --ports COM1-COM4 --rates 9600,115200. Asks station 0 first, then the station of --station; --stations 1-247 asks station by station and lists every module of a bus.</translation>
    </message>
    <message>
        <source>只听不发: 监听线路上任一主站 (PLC、SCADA、调试软件) 的通信，按寄存器名称逐条输出请求与应答: 时间、站、功能码、寄存器与数值、应答时间及问题 (无应答、CRC错误、异常、应答站号不符、帧前静默不足)。串口以只读方式打开，绝不发送; --timeout 为判定无应答的时长。Ctrl-C 结束，统计输出到标准错误。</source>
        <translation>Listens only: follows any master&apos;s traffic on the line (PLC, SCADA, this tool) and prints each request and reply by register name: time, station, function, registers and values, reply time and problems (no reply, CRC error, exception, reply from another station, short silence before a frame). The port is opened read-only and nothing is ever sent; --timeout is how long counts as no reply. Ctrl-C ends it; the statistics go to standard error.</translation>
    </message>
    <message>
        <source>无法读取文件 %1: %2</source>
        <translation>cannot read file %1: %2</translation>
    </message>
    <message>
        <source>%1 不是普通文件，只读取普通文件</source>
        <translation>%1 is not a regular file; only regular files are read</translation>
    </message>
    <message>
        <source>%1 超过 %2 KB，不是设置文档</source>
        <translation>%1 is over %2 KB, not a settings document</translation>
    </message>
    <message>
        <source>不是文件夹</source>
        <translation>not a folder</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>the serial port is not open!</translation>
    </message>
    <message>
        <source>适配器已换到 %1 (原为 %2)</source>
        <translation>the adapter moved to %1 (was %2)</translation>
    </message>
    <message>
        <source>有多个同型号且没有序列号的适配器, 无法确定 %1 换到了哪一个</source>
        <translation>several adapters of one model without a serial number: cannot tell which one %1 moved to</translation>
    </message>
    <message>
        <source>无法打开串口 %1: 适配器未接入</source>
        <translation>cannot open serial port %1: the adapter is not plugged in</translation>
    </message>
    <message>
        <source>应答校验错误</source>
        <translation>reply CRC error</translation>
    </message>
    <message>
        <source>应答站地址不符</source>
        <translation>reply from another station</translation>
    </message>
    <message>
        <source>应答格式错误</source>
        <translation>malformed reply</translation>
    </message>
    <message>
        <source>模块无应答</source>
        <translation>no reply from the module</translation>
    </message>
    <message>
        <source>%1: 不是实时值的名称</source>
        <translation>%1: not the name of a live value</translation>
    </message>
    <message>
        <source>模拟量 </source>
        <translation>Analog </translation>
    </message>
    <message>
        <source>未知类型 0x%1</source>
        <translation>unknown type 0x%1</translation>
    </message>
    <message>
        <source>写入 %1 失败: %2</source>
        <translation>writing %1 failed: %2</translation>
    </message>
    <message>
        <source>%1 已发送，但回读失败: %2</source>
        <translation>%1 sent, but reading it back failed: %2</translation>
    </message>
    <message>
        <source>回读不符 %1: 写入 %2, 读回 %3</source>
        <translation>read-back differs %1: wrote %2, read %3</translation>
    </message>
    <message>
        <source>线路: %1, %2, 站 %3</source>
        <translation>line: %1, %2, station %3</translation>
    </message>
    <message>
        <source>已写入并核对: </source>
        <translation>written and checked: </translation>
    </message>
    <message>
        <source>已发送、未能核对: </source>
        <translation>sent, not checked: </translation>
    </message>
    <message>
        <source>未写入: </source>
        <translation>not written: </translation>
    </message>
    <message>
        <source>通信参数已写入，重启模块后生效 (kv7310ctl restart)</source>
        <translation>communication settings written; they take effect after a restart (kv7310ctl restart)</translation>
    </message>
    <message>
        <source>load 需要一个文件名</source>
        <translation>load needs a file name</translation>
    </message>
    <message>
        <source>--include-station 不能与 --stations 同用</source>
        <translation>--include-station cannot go with --stations</translation>
    </message>
    <message>
        <source>未写入任何值</source>
        <translation>nothing was written</translation>
    </message>
    <message>
        <source>文件有误，未写入任何值</source>
        <translation>the file is faulty; nothing was written</translation>
    </message>
    <message>
        <source>模块与文件一致，无需写入</source>
        <translation>the module matches the file; nothing to write</translation>
    </message>
    <message>
        <source>通信参数未写入 (%1)，需要时加 --include-comm</source>
        <translation>communication settings not written (%1); add --include-comm if needed</translation>
    </message>
    <message>
        <source>站地址未写入 (模块保持 %1，文件为 %2)，需要时加 --include-station</source>
        <translation>station not written (the module keeps %1, the file has %2); add --include-station if needed</translation>
    </message>
    <message>
        <source>试运行: 未写入任何值</source>
        <translation>dry run: nothing was written</translation>
    </message>
    <message>
        <source>set 需要 名称=值</source>
        <translation>set needs NAME=VALUE</translation>
    </message>
    <message>
        <source>应为 名称=值</source>
        <translation>should be NAME=VALUE</translation>
    </message>
    <message>
        <source>未知的名称</source>
        <translation>unknown name</translation>
    </message>
    <message>
        <source>只读</source>
        <translation>read-only</translation>
    </message>
    <message>
        <source>名称重复</source>
        <translation>name given twice</translation>
    </message>
    <message>
        <source>--stations 时不能写入站地址 (各模块会变成同一地址)</source>
        <translation>the station cannot be written with --stations (every module would get the same one)</translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>no serial port found!</translation>
    </message>
    <message>
        <source>--ports 的参数无效: %1</source>
        <translation>invalid value for --ports: %1</translation>
    </message>
    <message>
        <source>--rates 的参数无效: %1</source>
        <translation>invalid value for --rates: %1</translation>
    </message>
    <message>
        <source>正在查找 %1 %2 ...</source>
        <translation>searching %1 %2 ...</translation>
    </message>
    <message>
        <source>正在查找 %1 %2 站 %3 ...</source>
        <translation>searching %1 %2 station %3 ...</translation>
    </message>
    <message>
        <source>查找用时 %1 秒 (%2 个站地址)</source>
        <translation>search took %1 s (%2 stations)</translation>
    </message>
    <message>
        <source>未找到模块</source>
        <translation>no module found</translation>
    </message>
    <message>
        <source>%1 的驱动不支持 RS-485 收发控制: 适配器须自行切换收发方向</source>
        <translation>the driver of %1 has no RS-485 direction control: the adapter must switch direction itself</translation>
    </message>
    <message>
        <source>%1 (%2, %3 %4%5%6, 站 %7)</source>
        <translation>%1 (%2, %3 %4%5%6, station %7)</translation>
    </message>
    <message>
        <source>无法打开串口 %1: %2</source>
        <translation>cannot open serial port %1: %2</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>CRC错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>应答来自站 %1</source>
        <translation>reply from station %1</translation>
    </message>
    <message>
        <source>应答与请求不符</source>
        <translation>reply does not match the request</translation>
    </message>
    <message>
        <source>无对应请求的应答</source>
        <translation>reply without a request</translation>
    </message>
    <message>
        <source>杂散字节</source>
        <translation>stray bytes</translation>
    </message>
    <message>
        <source>帧前静默不足 3.5 字符</source>
        <translation>less than 3.5 characters of silence before the frame</translation>
    </message>
    <message>
        <source>通信错误: </source>
        <translation>communication error: </translation>
    </message>
    <message>
        <source>无法写入标准输出: </source>
        <translation>cannot write to standard output: </translation>
    </message>
    <message>
        <source>站 %1: </source>
        <translation>station %1: </translation>
    </message>
    <message>
        <source>站 %1: 完成</source>
        <translation>station %1: done</translation>
    </message>
    <message>
        <source>站 %1: 失败 (%2)</source>
        <translation>station %1: failed (%2)</translation>
    </message>
    <message>
        <source>%1 个站完成, %2 个站失败</source>
        <translation>%1 station(s) done, %2 failed</translation>
    </message>
    <message>
        <source>无法等待中断信号: </source>
        <translation>cannot wait for the interrupt signal: </translation>
    </message>
    <message>
        <source>--append 与 --force 只能选一个</source>
        <translation>--append and --force exclude each other</translation>
    </message>
    <message>
        <source>文件 %1 已存在; 追加用 --append, 覆盖用 --force</source>
        <translation>file %1 exists; --append appends, --force overwrites</translation>
    </message>
    <message>
        <source>站 %1 </source>
        <translation>station %1 </translation>
    </message>
    <message>
        <source>错误</source>
        <translation>error</translation>
    </message>
    <message>
        <source>已记录 %1 行到 %2，之后停止</source>
        <translation>recorded %1 line(s) to %2, then stopped</translation>
    </message>
    <message>
        <source>已记录 %1 行到 %2</source>
        <translation>recorded %1 line(s) to %2</translation>
    </message>
    <message>
        <source>%1 次读取失败, 最后: %2</source>
        <translation>%1 read(s) failed, the last: %2</translation>
    </message>
    <message>
        <source>已恢复</source>
        <translation>recovered</translation>
    </message>
    <message>
        <source>%1 (%2, 站 %3)</source>
        <translation>%1 (%2, station %3)</translation>
    </message>
    <message>
        <source>读数已恢复 (%1)</source>
        <translation>Readings resumed (%1)</translation>
    </message>
    <message>
        <source>读数已恢复 (%1, 站 %2)</source>
        <translation>Readings resumed (%1, station %2)</translation>
    </message>
    <message>
        <source>COMn|路径</source>
        <translation>COMn|PATH</translation>
    </message>
    <message>
        <source>串口 (COMn 按调试软件的映射; --port COMn=路径 更改映射); 不能是网络地址</source>
        <translation>serial port (COMn as the window maps it; --port COMn=PATH changes the map); not a network address</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>文件超过 %1 KB，不是设置文档</source>
        <translation>the file is over %1 KB, not a settings document</translation>
    </message>
    <message>
        <source>不是有效的 JSON 文档 (第 %1 个字符: %2)</source>
        <translation>not a valid JSON document (character %1: %2)</translation>
    </message>
    <message>
        <source>文档应为 JSON 对象</source>
        <translation>the document should be a JSON object</translation>
    </message>
    <message>
        <source>: 名称重复</source>
        <translation>: name given twice</translation>
    </message>
    <message>
        <source>module: 应为 &quot;%1&quot;</source>
        <translation>module: should be &quot;%1&quot;</translation>
    </message>
    <message>
        <source>format: 应为格式版本号</source>
        <translation>format: should be a format version number</translation>
    </message>
    <message>
        <source>format: 格式 %1 比本程序新 (支持到 %2)</source>
        <translation>format: format %1 is newer than this program (supports up to %2)</translation>
    </message>
    <message>
        <source>: 未知的名称</source>
        <translation>: unknown name</translation>
    </message>
    <message>
        <source>: 应为 JSON 对象</source>
        <translation>: should be a JSON object</translation>
    </message>
    <message>
        <source>应为以下之一: </source>
        <translation>should be one of: </translation>
    </message>
    <message>
        <source> (或代码数字 0~65535)</source>
        <translation> (or a code number 0~65535)</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>应为数字</source>
        <translation>should be a number</translation>
    </message>
    <message>
        <source>最多一位小数</source>
        <translation>one decimal at most</translation>
    </message>
    <message>
        <source>应为整数</source>
        <translation>should be a whole number</translation>
    </message>
    <message>
        <source>超出范围 (%1 ~ %2)</source>
        <translation>out of range (%1 ~ %2)</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>管道没有读取方</source>
        <translation>the pipe has no reader</translation>
    </message>
    <message>
        <source>是目录</source>
        <translation>is a directory</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件 %1 的表头与本次记录的列不同，不能追加</source>
        <translation>the header of file %1 differs from the columns recorded now; cannot append</translation>
    </message>
    <message>
        <source>无法写入文件 %1: %2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>不是普通文件，不会替换它</source>
        <translation>not a regular file; it is not replaced</translation>
    </message>
</context>
<context>
    <name>Form</name>
    <message>
        <source>KV7310 调试软件</source>
        <translation>KV7310 Configuration Tool</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>通迅口2</source>
        <translation>Port 2</translation>
    </message>
    <message>
        <source>PC不支持43000</source>
        <translation>The PC does not support 43000</translation>
    </message>
    <message>
        <source>PC端停止位不支持1.5位</source>
        <translation>The PC does not support 1.5 stop bits</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Auto find</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the serial port first</translation>
    </message>
    <message>
        <source>需要配置的设备的站地址，广播请用0</source>
        <translation>Station of the module to configure; 0 for a broadcast</translation>
    </message>
    <message>
        <source>版权信息</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>设置范围为(-12.8~12.7)</source>
        <translation>Range -12.8~12.7</translation>
    </message>
    <message>
        <source>设置范围为(-128~127)</source>
        <translation>Range -128~127</translation>
    </message>
    <message>
        <source>偏移值设置</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation>Set all</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>模拟量满量程修正</source>
        <translation>Analog full-scale correction</translation>
    </message>
    <message>
        <source>B值设置</source>
        <translation>B value</translation>
    </message>
    <message>
        <source>偏移值1</source>
        <translation>Offset 1</translation>
    </message>
    <message>
        <source>偏移值2</source>
        <translation>Offset 2</translation>
    </message>
    <message>
        <source>偏移值3</source>
        <translation>Offset 3</translation>
    </message>
    <message>
        <source>偏移值4</source>
        <translation>Offset 4</translation>
    </message>
    <message>
        <source>偏移值1|偏移值2|偏移值3|偏移值4</source>
        <translation>Offset 1|Offset 2|Offset 3|Offset 4</translation>
    </message>
    <message>
        <source>满量程修正值1</source>
        <translation>Full-scale correction 1</translation>
    </message>
    <message>
        <source>满量程修正值2</source>
        <translation>Full-scale correction 2</translation>
    </message>
    <message>
        <source>满量程修正值3</source>
        <translation>Full-scale correction 3</translation>
    </message>
    <message>
        <source>满量程修正值4</source>
        <translation>Full-scale correction 4</translation>
    </message>
    <message>
        <source>满量程修正值1|满量程修正值2|满量程修正值3|满量程修正值4</source>
        <translation>Full-scale correction 1|Full-scale correction 2|Full-scale correction 3|Full-scale correction 4</translation>
    </message>
    <message>
        <source>B值</source>
        <translation>B value</translation>
    </message>
    <message>
        <source>重启模块</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>复位通信参数</source>
        <translation>Reset comm.</translation>
    </message>
    <message>
        <source>在模块上电2秒内发送指令可进行波特率，校验，停止位，站地址复位成9600，8 N 1 1</source>
        <translation>Sent within 2 s of power-up, resets baud rate, parity, stop bits and station to 9600, 8 N 1, 1</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>随机ID，会重复</source>
        <translation>Random ID, may repeat</translation>
    </message>
    <message>
        <source>新站地址</source>
        <translation>New station</translation>
    </message>
    <message>
        <source>传感器输入类型</source>
        <translation>Sensor input type</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>模拟量输入类型设置</source>
        <translation>Analog input type</translation>
    </message>
    <message>
        <source>模拟量输入使能</source>
        <translation>Analog input enable</translation>
    </message>
    <message>
        <source>传感器输入使能</source>
        <translation>Sensor input enable</translation>
    </message>
    <message>
        <source>物理量上下限设置</source>
        <translation>Physical quantity limits</translation>
    </message>
    <message>
        <source>上限设置</source>
        <translation>Set upper</translation>
    </message>
    <message>
        <source>模拟量转换计算用的上限</source>
        <translation>Upper limit for the analog conversion</translation>
    </message>
    <message>
        <source>上限读取</source>
        <translation>Read upper</translation>
    </message>
    <message>
        <source>下限设置</source>
        <translation>Set lower</translation>
    </message>
    <message>
        <source>模拟量转换计算用的下限</source>
        <translation>Lower limit for the analog conversion</translation>
    </message>
    <message>
        <source>下限读取</source>
        <translation>Read lower</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>下限</source>
        <translation>Lower limit</translation>
    </message>
    <message>
        <source>实时温度</source>
        <translation>Live temp.</translation>
    </message>
    <message>
        <source>通道选择</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>实时AD值（16Bit)协议1</source>
        <translation>Raw AD (16 bit), protocol 1</translation>
    </message>
    <message>
        <source>实时AD值（16Bit)协议2</source>
        <translation>Raw AD (16 bit), protocol 2</translation>
    </message>
    <message>
        <source>实时AD值（16Bit)QORVEN协议</source>
        <translation>Raw AD (16 bit), QORVEN</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temp.</translation>
    </message>
    <message>
        <source>实时电阻值</source>
        <translation>Live resistance</translation>
    </message>
    <message>
        <source>读取CH1</source>
        <translation>Read CH1</translation>
    </message>
    <message>
        <source>读取CH2</source>
        <translation>Read CH2</translation>
    </message>
    <message>
        <source>读取CH3</source>
        <translation>Read CH3</translation>
    </message>
    <message>
        <source>读取CH4</source>
        <translation>Read CH4</translation>
    </message>
    <message>
        <source>读取CH5</source>
        <translation>Read CH5</translation>
    </message>
    <message>
        <source>读取CH6</source>
        <translation>Read CH6</translation>
    </message>
    <message>
        <source>读取CH7</source>
        <translation>Read CH7</translation>
    </message>
    <message>
        <source>读取CH8</source>
        <translation>Read CH8</translation>
    </message>
    <message>
        <source>/物理量</source>
        <translation>/value</translation>
    </message>
    <message>
        <source>热电偶冷端温度</source>
        <translation>Thermocouple cold-junction temperature</translation>
    </message>
    <message>
        <source>传感器与模拟量共用通道选择</source>
        <translation>Channel shared by sensor and analog settings</translation>
    </message>
    <message>
        <source>状态字</source>
        <translation>Status word</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>实时温度/物理量</source>
        <translation>Live value</translation>
    </message>
    <message>
        <source>物理量上限</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>物理量下限</source>
        <translation>Lower limit</translation>
    </message>
    <message>
        <source>模拟量输入类型</source>
        <translation>Analog input type</translation>
    </message>
    <message>
        <source>通迅口2波特率</source>
        <translation>Port 2 baud rate</translation>
    </message>
    <message>
        <source>通迅口2停止位</source>
        <translation>Port 2 stop bits</translation>
    </message>
    <message>
        <source>通迅口2校验</source>
        <translation>Port 2 parity</translation>
    </message>
    <message>
        <source>保留</source>
        <translation>Spare</translation>
    </message>
    <message>
        <source>偏移值</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>PC端不支持1.5，可使用2.0停止位测试</source>
        <translation>The PC does not support 1.5; test with 2.0 stop bits</translation>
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
    <name>Module</name>
    <message>
        <source>复位成功</source>
        <translation>Reset done</translation>
    </message>
    <message>
        <source>请先选择通道</source>
        <translation>Choose a channel first</translation>
    </message>
    <message>
        <source>请先选择<byte value="xd"/>
</source>
        <translation>Choose an entry first<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>: setting failed</translation>
    </message>
    <message>
        <source>失败</source>
        <translation> failed</translation>
    </message>
    <message>
        <source>必须是数字</source>
        <translation> must be a number</translation>
    </message>
    <message>
        <source>超出范围(</source>
        <translation> out of range (</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请先读取输入类型</source>
        <translation>Read the input type first</translation>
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
    <name>PortLock</name>
    <message>
        <source>串口 %1 正被其他程序使用</source>
        <translation>The port %1 is in use by another program</translation>
    </message>
    <message>
        <source>串口 %1 正被进程 %2 (%3) 使用</source>
        <translation>The port %1 is in use by process %2 (%3)</translation>
    </message>
    <message>
        <source>无法锁定串口 %1: 锁文件 %2 无法建立</source>
        <translation>Cannot lock the port %1: the lock file %2 cannot be made</translation>
    </message>
</context>
<context>
    <name>Rtu</name>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>slave device failure</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>acknowledge</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>slave device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>不可用网关路径</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备响应失败</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>从站返回异常</source>
        <translation>Slave returned an exception</translation>
    </message>
    <message>
        <source>从站返回异常: </source>
        <translation>Slave returned an exception: </translation>
    </message>
    <message>
        <source>模块无应答 (网关: %1 %2)</source>
        <translation>No answer from the module (gateway: %1 %2)</translation>
    </message>
</context>
<context>
    <name>Serial</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>没有权限打开 %1。
请把用户 %2 加入 %3 组：
    sudo usermod -aG %3 %2
然后注销并重新登录。</source>
        <translation>No permission to open %1.
Add user %2 to the group %3:
    sudo usermod -aG %3 %2
then log out and in again.</translation>
    </message>
    <message>
        <source>无法打开串口 %1: %2</source>
        <translation>cannot open serial port %1: %2</translation>
    </message>
    <message>
        <source>通信错误: </source>
        <translation>communication error: </translation>
    </message>
    <message>
        <source>串口已断开，请检查连接后重新打开</source>
        <translation>The serial port was disconnected; check the connection and open it again</translation>
    </message>
</context>
<context>
    <name>Services</name>
    <message>
        <source>功能 </source>
        <translation>function </translation>
    </message>
    <message>
        <source>写</source>
        <translation>write</translation>
    </message>
    <message>
        <source>读</source>
        <translation>read</translation>
    </message>
    <message>
        <source>写 </source>
        <translation>write </translation>
    </message>
    <message>
        <source>读 </source>
        <translation>read </translation>
    </message>
    <message>
        <source>无法读取文件 %1</source>
        <translation>Cannot read file %1</translation>
    </message>
    <message>
        <source>%1 第 %2 行</source>
        <translation>%1 line %2</translation>
    </message>
    <message>
        <source>%1 不是曲线记录文件</source>
        <translation>%1 is not a trend log</translation>
    </message>
    <message>
        <source>自动查找进行中，曲线暂停</source>
        <translation>Auto find is running, the trend pauses</translation>
    </message>
    <message>
        <source>串口未打开，曲线暂停</source>
        <translation>The serial port is not open, the trend pauses</translation>
    </message>
    <message>
        <source>站地址必须是数字!</source>
        <translation>The station must be a number!</translation>
    </message>
    <message>
        <source>模块无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>自动查找中</source>
        <translation>auto find</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>port closed</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>无采样</source>
        <translation>no data</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>测量值</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>CRC错误</source>
        <translation>CRC err</translation>
    </message>
    <message>
        <source>应答过短</source>
        <translation>reply too short</translation>
    </message>
    <message>
        <source>应答与请求不符</source>
        <translation>reply does not match the request</translation>
    </message>
    <message>
        <source>无对应请求</source>
        <translation>No request</translation>
    </message>
    <message>
        <source>无法写入文件夹 %1</source>
        <translation>Cannot write to folder %1</translation>
    </message>
    <message>
        <source>无法写入文件 %1</source>
        <translation>Cannot write file %1</translation>
    </message>
    <message>
        <source>%1 设为 %2</source>
        <translation>%1 set to %2</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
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
    <name>Transaction</name>
    <message>
        <source>发送: <byte value="xd"/>
</source>
        <translation>Sent: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>无应答: </source>
        <translation>No reply: </translation>
    </message>
    <message>
        <source>接收: <byte value="xd"/>
</source>
        <translation>Received: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>未能发送: <byte value="xd"/>
</source>
        <translation>Not sent: <byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>Trend</name>
    <message>
        <source>通道名称与单位</source>
        <translation>Channel names and units</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>CH1~CH4 的单位由模块的传感器类型决定</source>
        <translation>The units of CH1~CH4 follow the module&apos;s sensor type</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temp.</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>最新</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>最小、最大、平均、标准差：显示的时间段内或光标之间</source>
        <translation>Min, max, mean, standard deviation: over the span shown or between the cursors</translation>
    </message>
    <message>
        <source>%1天%2时%3分</source>
        <translation>%1 d %2 h %3 min</translation>
    </message>
    <message>
        <source>%1时%2分%3秒</source>
        <translation>%1 h %2 min %3 s</translation>
    </message>
    <message>
        <source>%1分%2秒</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>坐标范围</source>
        <translation>Axis range</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>最大值必须大于最小值</source>
        <translation>The maximum must be greater than the minimum</translation>
    </message>
    <message>
        <source>添加标记</source>
        <translation>Add mark</translation>
    </message>
    <message>
        <source>标记内容</source>
        <translation>Mark text</translation>
    </message>
    <message>
        <source>光标之间  Δt = %1</source>
        <translation>Between the cursors  Δt = %1</translation>
    </message>
    <message>
        <source>显示的时间段</source>
        <translation>The span shown</translation>
    </message>
    <message>
        <source>实时曲线</source>
        <translation>Live trend</translation>
    </message>
    <message>
        <source>曲线记录 - %1</source>
        <translation>Trend log - %1</translation>
    </message>
    <message>
        <source>%1 行无法读取，已跳过（第一处：%2）</source>
        <translation>%1 line(s) could not be read and were skipped (the first: %2)</translation>
    </message>
    <message>
        <source>记录超过 %1 个采样，只显示最后的 %1 个</source>
        <translation>The log holds over %1 samples; only the last %1 are shown</translation>
    </message>
    <message>
        <source>采样间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>一次读取所需的时间</source>
        <translation>The time one read takes</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>记录CSV…</source>
        <translation>Record CSV…</translation>
    </message>
    <message>
        <source>文件分割</source>
        <translation>Split files</translation>
    </message>
    <message>
        <source>每天</source>
        <translation>daily</translation>
    </message>
    <message>
        <source>每天一个新文件；设定大小后，文件达到该大小也换新文件</source>
        <translation>A new file each day; with a size set, also a new file once a file reaches it</translation>
    </message>
    <message>
        <source>时间段</source>
        <translation>Span</translation>
    </message>
    <message>
        <source>1 分钟</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>1 小时</source>
        <translation>1 h</translation>
    </message>
    <message>
        <source>8 小时</source>
        <translation>8 h</translation>
    </message>
    <message>
        <source>24 小时</source>
        <translation>24 h</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>跟随最新</source>
        <translation>Follow latest</translation>
    </message>
    <message>
        <source>全部显示</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>显示全部采样并跟随最新，取消固定的坐标范围</source>
        <translation>Show every sample, follow the latest and drop fixed axis ranges</translation>
    </message>
    <message>
        <source>光标</source>
        <translation>Cursors</translation>
    </message>
    <message>
        <source>单击曲线放置光标A、B；拖动光标移动；右键单击光标删除</source>
        <translation>Click the plot to place cursors A and B; drag a cursor to move it; right-click a cursor to remove it</translation>
    </message>
    <message>
        <source>添加标记…</source>
        <translation>Add mark…</translation>
    </message>
    <message>
        <source>名称与单位…</source>
        <translation>Names and units…</translation>
    </message>
    <message>
        <source>CH5~CH8 的名称与单位</source>
        <translation>Names and units of CH5~CH8</translation>
    </message>
    <message>
        <source>导出CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>光标之间的采样，没有光标时为显示的时间段</source>
        <translation>The samples between the cursors, or the span shown without cursors</translation>
    </message>
    <message>
        <source>导出PNG…</source>
        <translation>Export PNG…</translation>
    </message>
    <message>
        <source>导出SVG…</source>
        <translation>Export SVG…</translation>
    </message>
    <message>
        <source>复制图片</source>
        <translation>Copy picture</translation>
    </message>
    <message>
        <source>统计表</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>右侧</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>下方</source>
        <translation>Below</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hidden</translation>
    </message>
    <message>
        <source>显示末尾</source>
        <translation>Show the end</translation>
    </message>
    <message>
        <source>选择记录文件夹</source>
        <translation>Choose the recording folder</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>曲线.csv</source>
        <translation>trend.csv</translation>
    </message>
    <message>
        <source>导出PNG</source>
        <translation>Export PNG</translation>
    </message>
    <message>
        <source>实时曲线.png</source>
        <translation>live-trend.png</translation>
    </message>
    <message>
        <source>导出SVG</source>
        <translation>Export SVG</translation>
    </message>
    <message>
        <source>实时曲线.svg</source>
        <translation>live-trend.svg</translation>
    </message>
    <message>
        <source>最短 %1 秒</source>
        <translation>at least %1 s</translation>
    </message>
    <message>
        <source>
记录已停止</source>
        <translation>
Recording stopped</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>无法写入文件 %1</source>
        <translation>Cannot write file %1</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>%1 个采样</source>
        <translation>%1 samples</translation>
    </message>
    <message>
        <source>%1 至 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>传感器类型未读到，CH1~CH4 单位未知</source>
        <translation>Sensor type not read; units of CH1~CH4 unknown</translation>
    </message>
    <message>
        <source>记录到 %1</source>
        <translation>recording to %1</translation>
    </message>
    <message>
        <source>无应答 %1 次</source>
        <translation>%1 polls unanswered</translation>
    </message>
    <message>
        <source>漏采 %1 次 (上一次读取未完成)</source>
        <translation>%1 polls missed (previous read unfinished)</translation>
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
    <message>
        <source>记录通讯</source>
        <translation>Traffic Log</translation>
    </message>
</context>
</TS>
