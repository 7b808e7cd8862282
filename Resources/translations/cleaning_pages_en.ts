<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>开始扫描</source><translation>Start Scan</translation></message>
</context>
</TS>
