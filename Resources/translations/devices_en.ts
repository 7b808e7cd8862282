<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>电池已充满</source><translation>Battery Fully Charged</translation></message>
    <message><source>可以拔掉电源了。长期保持 100% 会加快电池老化。</source><translation>You can unplug the power adapter. Staying at 100% for long periods ages the battery faster.</translation></message>
    <message><source>电池电量低</source><translation>Low Battery</translation></message>
    <message><source>剩余 {0}%，请连接电源。</source><translation>{0}% remaining. Please connect power.</translation></message>
</context>
</TS>
