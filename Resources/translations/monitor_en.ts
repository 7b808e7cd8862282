<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>未知应用</source><translation>Unknown App</translation></message>
    <message><source>磁盘空间不足</source><translation>Low Disk Space</translation></message>
    <message><source>内存长时间紧张</source><translation>Sustained Memory Pressure</translation></message>
    <message><source>CPU 温度过高</source><translation>CPU Temperature Too High</translation></message>
    <message><source>有程序长时间占满 CPU</source><translation>A Program Has Kept the CPU Busy</translation></message>
    <message><source>只剩 {0} 可用空间。可以用“垃圾与缓存”“磁盘分析”腾出空间。</source><translation>Only {0} of free space left. Use “Junk &amp; Caches” or “Disk Analysis” to free up space.</translation></message>
    <message><source>内存压力持续偏高，电脑可能变卡。</source><translation>Memory pressure has stayed high; your computer may slow down. </translation></message>
    <message><source>占用最多的是 {0}（{1}）。</source><translation>The largest user is {0} ({1}).</translation></message>
    <message><source>CPU 温度已超过 95°C 半分钟，建议检查是否有程序在高负载运行，并保持通风。</source><translation>The CPU has been above 95°C for half a minute. Check for programs under heavy load and keep the machine ventilated.</translation></message>
    <message><source>“{0}”已经连续 5 分钟占用 {1}% 的 CPU，可以在“进程与端口”里查看或结束它。</source><translation>“{0}” has used {1}% CPU for 5 minutes in a row. You can inspect or quit it in “Processes &amp; Ports”.</translation></message>
    <message><source>测速失败，请检查网络后重试</source><translation>Speed test failed. Check your network and try again</translation></message>
    <message><source>摄像头已开启</source><translation>Camera Turned On</translation></message>
    <message><source>有应用正在使用摄像头。如果不是你主动打开的，请检查正在运行的应用。</source><translation>An app is using the camera. If you did not turn it on, check the running apps.</translation></message>
    <message><source>麦克风已开启</source><translation>Microphone Turned On</translation></message>
    <message><source>正在使用：{0}</source><translation>In use by: {0}</translation></message>
    <message><source>、</source><translation>, </translation></message>
    <message><source>有应用正在使用麦克风。</source><translation>An app is using the microphone.</translation></message>
    <message><source>只检测设备“是否正在被使用”，本应用不会打开摄像头或麦克风。macOS 自身也会在菜单栏显示绿色/橙色圆点。</source><translation>Only detects whether a device is in use; this app never turns on the camera or microphone. macOS itself also shows a green/orange dot in the menu bar.</translation></message>
    <message><source>摄像头被打开时通知我</source><translation>Notify me when the camera turns on</translation></message>
    <message><source>智能提醒</source><translation>Smart Alerts</translation></message>
    <message><source>磁盘可用空间低于 10 GB、内存压力持续偏高、CPU 超过 95°C、某个程序连续 5 分钟占满 CPU 时提醒，同类提醒 30 分钟内不重复。</source><translation>Alerts when free disk space drops below 10 GB, memory pressure stays high, the CPU exceeds 95°C, or a program keeps the CPU busy for 5 minutes. The same alert is not repeated within 30 minutes.</translation></message>
    <message><source>隐私监控</source><translation>Privacy Watch</translation></message>
    <message><source>麦克风被打开时通知我（并显示是哪个应用）</source><translation>Notify me when the microphone turns on (and show which app)</translation></message>
</context>
</TS>
