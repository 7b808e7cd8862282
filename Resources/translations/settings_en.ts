<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>设置</source><translation>Settings</translation></message>
    <message><source>仅在你点击网速测试、查询公网 IP、测试延迟、发送反馈，以及检查更新时联网</source><translation>Only when you run a speed test, look up your public IP, test latency, send feedback or check for updates</translation></message>
    <message><source>全部移到废纸篓，可恢复</source><translation>Everything goes to the Trash and can be restored</translation></message>
    <message><source>关于</source><translation>About</translation></message>
    <message><source>删除方式</source><translation>Deletion</translation></message>
    <message><source>在菜单栏显示图标</source><translation>Show icon in the menu bar</translation></message>
    <message><source>导出诊断信息</source><translation>Export Diagnostics</translation></message>
    <message><source>开发版本，未配置更新地址</source><translation>Development build, no update address configured</translation></message>
    <message><source>显示方式</source><translation>Presence</translation></message>
    <message><source>显示桌面悬浮窗（CPU、内存、温度、网速）</source><translation>Show the floating desktop panel (CPU, memory, temperature, network speed)</translation></message>
    <message><source>更新</source><translation>Updates</translation></message>
    <message><source>权限</source><translation>Permissions</translation></message>
    <message><source>检查更新…</source><translation>Check for Updates…</translation></message>
    <message><source>版本</source><translation>Version</translation></message>
    <message><source>界面语言</source><translation>Interface Language</translation></message>
    <message><source>登录时自动打开</source><translation>Open at login</translation></message>
    <message><source>立即重新打开</source><translation>Reopen Now</translation></message>
    <message><source>联网</source><translation>Network</translation></message>
    <message><source>自动检查更新</source><translation>Check for updates automatically</translation></message>
    <message><source>菜单栏和悬浮窗都关掉时，关闭主窗口就会退出应用；任一开着时，应用会在后台继续运行。</source><translation>With both the menu bar icon and the floating panel off, closing the main window quits the app; with either on, the app keeps running in the background.</translation></message>
    <message><source>设置失败：{0}</source><translation>Could not change the setting: {0}</translation></message>
    <message><source>语言 / Language</source><translation>语言 / Language</translation></message>
    <message><source>遇到问题</source><translation>Having Problems</translation></message>
    <message><source>重新打开应用后生效</source><translation>Takes effect after reopening the app</translation></message>
    <message><source>需要在“系统设置 → 通用 → 登录项”中允许“Quelda 工具箱”。</source><translation>Allow “Quelda Toolkit” in System Settings → General → Login Items.</translation></message>
    <message><source>这个桌面没有系统托盘，菜单栏图标不会显示。悬浮窗关掉时，关闭主窗口就会退出应用；悬浮窗开着时，应用会在后台继续运行。</source><translation>This desktop has no system tray, so the menu bar icon cannot show. With the floating panel off, closing the main window quits the app; with it on, the app keeps running in the background.</translation></message>
    <message><source>这个桌面没有系统托盘</source><translation>This desktop has no system tray</translation></message>
</context>
</TS>
