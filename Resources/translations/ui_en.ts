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
    <message><source>这台电脑的桌面没有对应的设置页面。</source><translation>This desktop has no settings page for this.</translation></message>
    <message><source>这台电脑的桌面没有“{0}”的设置页面。</source><translation>This desktop has no settings page for “{0}”.</translation></message>
    <message><source>防火墙</source><translation>Firewall</translation></message>
    <message><source>磁盘加密</source><translation>Disk Encryption</translation></message>
    <message><source>软件来源</source><translation>Software Sources</translation></message>
    <message><source>软件更新</source><translation>Software Updates</translation></message>
    <message><source>用户</source><translation>Users</translation></message>
    <message><source>共享</source><translation>Sharing</translation></message>
    <message><source>登录时启动的应用</source><translation>Apps Started at Login</translation></message>
    <message><source>通知</source><translation>Notifications</translation></message>
    <message><source>摄像头</source><translation>Camera</translation></message>
    <message><source>麦克风</source><translation>Microphone</translation></message>
    <message><source>屏幕录制</source><translation>Screen Recording</translation></message>
    <message><source>辅助功能</source><translation>Accessibility</translation></message>
    <message><source>完全磁盘访问</source><translation>Full Disk Access</translation></message>
    <message><source>输入监控</source><translation>Input Monitoring</translation></message>
    <message><source>自动化</source><translation>Automation</translation></message>
    <message><source>照片</source><translation>Photos</translation></message>
    <message><source>通讯录</source><translation>Contacts</translation></message>
    <message><source>日历</source><translation>Calendars</translation></message>
    <message><source>提醒事项</source><translation>Reminders</translation></message>
    <message><source>蓝牙</source><translation>Bluetooth</translation></message>
    <message><source>文件和文件夹</source><translation>Files and Folders</translation></message>
</context>
</TS>
