<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>Quelda 工具箱</source><translation>Quelda Toolkit</translation></message>
    <message><source>可用 {0} / 共 {1}</source><translation>{0} free of {1}</translation></message>
    <message><source>首页</source><translation>Home</translation></message>
    <message><source>电池</source><translation>Battery</translation></message>
    <message><source>搜索功能</source><translation>Search features</translation></message>
    <message><source>没有找到相关功能</source><translation>No matching features</translation></message>
    <message><source>磁盘空间</source><translation>Disk Space</translation></message>
    <message><source>打开废纸篓</source><translation>Open Trash</translation></message>
    <message><source>电脑状态一览，点任意卡片直接进入对应功能。</source><translation>Your computer at a glance. Click any card to open its feature.</translation></message>
    <message><source>最近使用</source><translation>Recently Used</translation></message>
    <message><source>磁盘可用</source><translation>Disk Free</translation></message>
    <message><source>共 {0}</source><translation>of {0}</translation></message>
    <message><source>可安全清理</source><translation>Safe to Clean</translation></message>
    <message><source>缓存、日志等</source><translation>Caches, logs and more</translation></message>
    <message><source>内存</source><translation>Memory</translation></message>
    <message><source>{0} / {1}</source><translation>{0} / {1}</translation></message>
    <message><source>健康度 {0}%</source><translation>Health {0}%</translation></message>
    <message><source>实时占用</source><translation>Live usage</translation></message>
    <message><source>欢迎使用 Quelda 工具箱</source><translation>Welcome to Quelda Toolkit</translation></message>
    <message><source>清理、卸载、系统监控、外设管理，一个应用就够了。</source><translation>Cleaning, uninstalling, system monitoring and device management, all in one app.</translation></message>
    <message><source>所有删除都先移到废纸篓，随时可以恢复。</source><translation>Everything deleted goes to the Trash first, so you can always restore it.</translation></message>
    <message><source>不收集任何数据，只有你点击网速测试、查询公网 IP 等按钮时才会联网。</source><translation>No data is collected. The app goes online only when you click buttons such as the speed test or the public IP lookup.</translation></message>
    <message><source>每个要删除的项目都会说明删除后的影响。</source><translation>Every item to be deleted explains what deleting it will affect.</translation></message>
    <message><source>下面这些系统权限会让功能更完整，可以现在开启，也可以以后在“设置 → 权限”里开启。</source><translation>These system permissions make the features more complete. Turn them on now, or later in Settings → Permissions.</translation></message>
    <message><source>开始使用</source><translation>Get Started</translation></message>
    <message><source>Quelda 工具箱已在运行（进程 {0}），已交给它处理。</source><translation>Quelda Toolkit is already running (process {0}) and has taken over.</translation></message>
    <message><source>退出</source><translation>Quit</translation></message>
    <message><source>关于 Quelda 工具箱</source><translation>About Quelda Toolkit</translation></message>
    <message><source>版本 {0}（{1}）</source><translation>Version {0} ({1})</translation></message>
    <message><source>检查更新…</source><translation>Check for Updates…</translation></message>
    <message><source>这个桌面没有系统托盘，菜单栏面板不会显示。</source><translation>This desktop has no system tray, so the menu bar panel is not shown.</translation></message>
    <message><source>无法打开废纸篓</source><translation>Couldn’t open the Trash</translation></message>
    <message><source>管理员程序文件夹：{0}</source><translation>Administrator programs folder: {0}</translation></message>
    <message><source>充电守护程序：缺少“{0}”</source><translation>Charge helper: “{0}” is missing</translation></message>
    <message><source>充电守护程序：“{0}”不是本程序构建时生成的那一个</source><translation>Charge helper: “{0}” is not the one this program was built with</translation></message>
    <message><source>充电守护程序：{0}</source><translation>Charge helper: {0}</translation></message>
    <message><source>管理员命令：缺少“{0}”</source><translation>Administrator commands: “{0}” is missing</translation></message>
    <message><source>管理员命令：“{0}”不是只有 root 能改动的位置，管理员操作不会执行</source><translation>Administrator commands: “{0}” can be changed by someone other than root, so administrator steps will not run</translation></message>
    <message><source>管理员命令：{0}（只有 root 能改动）</source><translation>Administrator commands: {0} (only root can change them)</translation></message>
    <message><source>设置没能保存</source><translation>The setting could not be saved</translation></message>
</context>
</TS>
