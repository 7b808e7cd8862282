<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>Quelda 工具箱</source><translation>Quelda Toolkit</translation></message>
    <message><source>跟随系统</source><translation>Follow System</translation></message>
    <message><source>{0}：{1}</source><translation>{0}: {1}</translation></message>
    <message><source>已取消</source><translation>Cancelled</translation></message>
    <message><source>操作失败</source><translation>Operation failed</translation></message>
    <message><source>需要允许本应用控制“访达”：系统设置 → 隐私与安全性 → 自动化 → Quelda 工具箱 → 打开“访达”</source><translation>Allow this app to control Finder: System Settings → Privacy &amp; Security → Automation → Quelda Toolkit → turn on Finder</translation></message>
    <message><source>已取消输入管理员密码，应用未卸载</source><translation>Administrator password cancelled; the app was not uninstalled</translation></message>
    <message><source>访达未能完成删除</source><translation>Finder could not finish deleting</translation></message>
    <message><source>属于管理员（root），需在访达中删除并输入管理员密码</source><translation>Owned by the administrator (root); delete it in Finder with an administrator password</translation></message>
    <message><source>没有权限（其他应用的数据容器，需要开启“完全磁盘访问权限”并重新打开本应用）</source><translation>No permission (another app's data container; turn on Full Disk Access and reopen this app)</translation></message>
    <message><source>没有权限（需要开启“完全磁盘访问权限”并重新打开本应用）</source><translation>No permission (turn on Full Disk Access and reopen this app)</translation></message>
    <message><source>文件不存在</source><translation>The file does not exist</translation></message>
    <message><source>权限不足</source><translation>Permission denied</translation></message>
    <message><source>不允许的操作</source><translation>Operation not permitted</translation></message>
    <message><source>文件已存在</source><translation>The file already exists</translation></message>
    <message><source>磁盘空间不足</source><translation>Not enough disk space</translation></message>
    <message><source>只读文件系统</source><translation>Read-only file system</translation></message>
    <message><source>文件正在使用</source><translation>The file is in use</translation></message>
    <message><source>可用 {0} / 共 {1}</source><translation>{0} available of {1}</translation></message>
</context>
</TS>
