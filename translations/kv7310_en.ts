<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
    <name>Module1</name>
    <message>
        <source>用 kv7310tool --help 查看用法。</source>
        <translation>See kv7310tool --help for the usage.</translation>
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
</context>
</TS>
