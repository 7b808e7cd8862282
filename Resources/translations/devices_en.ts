<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>电池已充满</source><translation>Battery Fully Charged</translation></message>
    <message><source>可以拔掉电源了。长期保持 100% 会加快电池老化。</source><translation>You can unplug the power adapter. Staying at 100% for long periods ages the battery faster.</translation></message>
    <message><source>电池电量低</source><translation>Low Battery</translation></message>
    <message><source>剩余 {0}%，请连接电源。</source><translation>{0}% remaining. Please connect power.</translation></message>
    <message><source>{0} · 罗技硬件设置</source><translation>{0} · Logitech Hardware Settings</translation></message>
    <message><source>鼠标处于休眠状态，晃动一下鼠标后点右上角刷新。</source><translation>The mouse is asleep. Move it a little, then click refresh at the top right.</translation></message>
    <message><source>电量</source><translation>Battery</translation></message>
    <message><source>DPI</source><translation>DPI</translation></message>
    <message><source>{0}%（充电中）</source><translation>{0}% (charging)</translation></message>
    <message><source>回报率</source><translation>Report Rate</translation></message>
    <message><source>修改后鼠标会切换为“由电脑控制”模式；鼠标重新连接时本应用会自动恢复你的设置。</source><translation>A change switches the mouse to “controlled by the computer” mode; the app restores your settings whenever the mouse reconnects.</translation></message>
</context>
</TS>
