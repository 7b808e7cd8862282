<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>没有配置反馈地址</source><translation>No feedback address is configured</translation></message>
    <message><source>发送失败，请检查网络后重试</source><translation>Sending failed. Check your network and try again</translation></message>
    <message><source>已收到，谢谢你的反馈！</source><translation>Received. Thank you for your feedback!</translation></message>
</context>
</TS>
