<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>{0}：{1}</source><translation>{0}: {1}</translation></message>
    <message><source>建议开启</source><translation>Recommended</translation></message>
    <message><source>可选</source><translation>Optional</translation></message>
    <message><source>已开启</source><translation>On</translation></message>
    <message><source>去开启</source><translation>Turn On</translation></message>
    <message><source>用到时询问</source><translation>Asked when needed</translation></message>
    <message><source>“完全磁盘访问权限”“输入监控”在系统设置里打开后，需要重新打开本应用才生效。</source><translation>After turning on Full Disk Access or Input Monitoring in System Settings, reopen this app for it to take effect.</translation></message>
</context>
</TS>
