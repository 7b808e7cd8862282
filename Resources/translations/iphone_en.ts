<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>iPhone 照片</source><translation>iPhone Photos</translation></message>
    <message><source>导入和删除 iPhone 里的照片视频，管理 Mac 上的 iPhone 备份。同步、整机备份、系统更新请用“访达”：插上 iPhone 后在访达侧边栏点它。</source><translation>Import and delete the photos and videos on an iPhone, and manage the iPhone backups on this computer. Syncing, full backups and system updates are not done here.</translation></message>
    <message><source>连接 iPhone</source><translation>Connect an iPhone</translation></message>
    <message><source>正在等待 iPhone 连接…</source><translation>Waiting for an iPhone…</translation></message>
    <message><source>用数据线连接 iPhone，解锁后在 iPhone 上点“信任”并输入锁屏密码。iPad 也可以。</source><translation>Connect the iPhone with a cable, unlock it, tap “Trust” on the iPhone and enter its passcode. An iPad works too.</translation></message>
    <message><source>设备</source><translation>Device</translation></message>
    <message><source>请解锁 iPhone，并在“要信任此电脑吗？”里点“信任”。</source><translation>Unlock the iPhone and tap “Trust” when it asks “Trust This Computer?”.</translation></message>
    <message><source>照片和视频（{0}）</source><translation>Photos and Videos ({0})</translation></message>
    <message><source>发送壁纸到 iPhone</source><translation>Send a Wallpaper to the iPhone</translation></message>
    <message><source>Mac 上的 iPhone 备份</source><translation>iPhone Backups on This Computer</translation></message>
    <message><source>刷新</source><translation>Refresh</translation></message>
    <message><source>正在读取设备信息…（需要 iPhone 已解锁并信任这台电脑）</source><translation>Reading the device's details… (the iPhone must be unlocked and trust this computer)</translation></message>
    <message><source>想看电量、存储和系统版本：在终端运行 sudo apt install libimobiledevice-utils 安装开源工具后重新打开本页。</source><translation>To see battery, storage and system version, run sudo apt install libimobiledevice-utils in a terminal to install the open-source tools, then open this page again.</translation></message>
    <message><source>系统</source><translation>System</translation></message>
    <message><source>电量</source><translation>Battery</translation></message>
    <message><source> · 充电中</source><translation> · Charging</translation></message>
    <message><source>存储</source><translation>Storage</translation></message>
    <message><source>可用 {0} / 共 {1}</source><translation>{0} free of {1}</translation></message>
    <message numerus="yes"><source>从 iPhone 删除 {0} 项？</source><translation><numerusform>Delete {0} item from the iPhone?</numerusform><numerusform>Delete {0} items from the iPhone?</numerusform></translation></message>
    <message><source>会进入 iPhone 的“最近删除”，30 天内可以找回。建议先导入到 Mac 再删。</source><translation>They go to “Recently Deleted” on the iPhone and can be recovered within 30 days. Import them to this computer first.</translation></message>
    <message><source>删除</source><translation>Delete</translation></message>
    <message><source>取消</source><translation>Cancel</translation></message>
    <message><source>删除这个备份？</source><translation>Delete this backup?</translation></message>
    <message><source>删掉后就不能用它恢复 iPhone 了。确认 iCloud 或更新的备份可用后再删。</source><translation>Once deleted it can no longer restore the iPhone. Make sure an iCloud or newer backup works first.</translation></message>
    <message><source>移到废纸篓</source><translation>Move to Trash</translation></message>
    <message><source>这台电脑不能使用隔空投送。</source><translation>This computer cannot use AirDrop.</translation></message>
    <message><source>只列出这个文件夹里的备份：{0}</source><translation>Only backups in this folder are listed: {0}</translation></message>
    <message><source>打不开 iPhone：{0}</source><translation>Cannot open the iPhone: {0}</translation></message>
    <message><source>选中的都已经导入过了</source><translation>Everything selected was imported before</translation></message>
    <message><source>正在导入 {0}/{1}…</source><translation>Importing {0}/{1}…</translation></message>
    <message><source>已导入 {0} 个到“图片 › iPhone 照片”</source><translation>Imported {0} to “Pictures › iPhone Photos”</translation></message>
    <message><source>，{0} 个失败</source><translation>, {0} failed</translation></message>
    <message><source>正在从 iPhone 删除…</source><translation>Deleting from the iPhone…</translation></message>
    <message><source>删除失败：{0}。开了“iCloud 照片”的 iPhone 不允许电脑删除，请在 iPhone 上删。</source><translation>Could not delete: {0}. An iPhone with “iCloud Photos” on does not let a computer delete; delete on the iPhone.</translation></message>
    <message><source>已从 iPhone 删除，可在 iPhone 的“最近删除”里找回</source><translation>Deleted from the iPhone; recover them from “Recently Deleted” on the iPhone</translation></message>
    <message><source>备份于 {0}</source><translation>Backed up {0}</translation></message>
    <message><source>已把 {0} 的备份移到废纸篓（{1}），清空废纸篓后释放空间</source><translation>Moved the backup of {0} to the Trash ({1}); the space is freed when the Trash is emptied</translation></message>
    <message><source>读取备份需要“完全磁盘访问权限”，请在“设置”页开启后重新打开应用。</source><translation>Reading backups needs “Full Disk Access”. Turn it on in the Settings page, then reopen the app.</translation></message>
    <message><source>这台 Mac 上没有 iPhone 备份。</source><translation>There are no iPhone backups on this computer.</translation></message>
    <message><source>旧手机的备份、很久以前的备份往往占几十 GB。删除前确认已有更新的备份（iCloud 或本机）。</source><translation>Backups of old phones and old backups often take tens of GB. Before deleting, make sure a newer backup exists (iCloud or this computer).</translation></message>
    <message><source>在访达中显示</source><translation>Show in File Manager</translation></message>
    <message><source>删除…</source><translation>Delete…</translation></message>
    <message><source>只看没导入过的</source><translation>Only not yet imported</translation></message>
    <message><source>全选</source><translation>Select All</translation></message>
    <message><source>全不选</source><translation>Select None</translation></message>
    <message><source>导入选中（{0}）</source><translation>Import Selected ({0})</translation></message>
    <message><source>导入全部新照片</source><translation>Import All New Photos</translation></message>
    <message><source>从 iPhone 删除…</source><translation>Delete from iPhone…</translation></message>
    <message><source>正在读取照片列表…</source><translation>Reading the photo list…</translation></message>
    <message><source>iPhone 里没有照片</source><translation>No photos on the iPhone</translation></message>
    <message><source>全部都导入过了</source><translation>Everything has been imported</translation></message>
    <message><source>只显示最新的 600 个；“导入全部新照片”会导入全部 {0} 个。</source><translation>Only the newest 600 are shown; “Import All New Photos” imports all {0}.</translation></message>
    <message><source>导入到“图片 › iPhone 照片 › {0}”，保留原始格式（HEIC 照片 Mac 可以直接打开）。</source><translation>Imports go to “Pictures › iPhone Photos › {0}” in their original format.</translation></message>
    <message><source>用隔空投送把图片发到 iPhone（不用插线）。iPhone 收到后在“照片”里打开它，点分享按钮 › “用作墙纸”，可以设为锁定屏幕或主屏幕。苹果不允许电脑直接修改 iPhone 的壁纸和主题。</source><translation>Send a picture to the iPhone with AirDrop (no cable). On the iPhone open it in Photos, tap the Share button › “Use as Wallpaper” to set it for the Lock Screen or Home Screen. Apple does not let a computer change an iPhone's wallpaper or theme directly.</translation></message>
    <message><source>选择图片…</source><translation>Choose Picture…</translation></message>
    <message><source>用 Mac 当前的壁纸</source><translation>Use This Computer's Wallpaper</translation></message>
    <message><source>今日必应壁纸</source><translation>Today’s Bing Wallpaper</translation></message>
    <message><source>图片</source><translation>Image</translation></message>
    <message><source>没有找到这台电脑的桌面壁纸。</source><translation>This computer's desktop picture could not be found.</translation></message>
    <message><source>没有取到今日必应壁纸，请检查网络后再试。</source><translation>Today's Bing picture could not be fetched. Check the network and try again.</translation></message>
</context>
</TS>
