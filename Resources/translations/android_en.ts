<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>解压失败</source><translation>could not unpack it</translation></message>
    <message><source>服务器返回 {0}</source><translation>the server answered {0}</translation></message>
    <message><source>服务器没有回应</source><translation>the server did not answer</translation></message>
    <message><source>找不到可下载的 ADB 工具</source><translation>No ADB download was found</translation></message>
    <message><source>文件校验不符</source><translation>the file does not match its checksum</translation></message>
    <message><source>需要 ADB 工具</source><translation>ADB Needed</translation></message>
    <message><source>管理安卓手机要用 Google 官方的 ADB 工具（Android Platform Tools，约 16 MB）。点下面的按钮从 Google 官网下载，只需一次；如果你已经用 Homebrew 或 Android Studio 装过，会自动使用。</source><translation>Managing Android phones needs Google's official ADB tool (Android Platform Tools, about 16 MB). Press the button below to download it from Google once; a copy installed with Homebrew or Android Studio is used automatically.</translation></message>
    <message><source>正在下载…</source><translation>Downloading…</translation></message>
    <message><source>下载 ADB 工具</source><translation>Download ADB</translation></message>
    <message><source>安卓手机</source><translation>Android Phone</translation></message>
    <message><source>连接手机</source><translation>Connect a Phone</translation></message>
    <message><source>正在等待手机连接…</source><translation>Waiting for a phone…</translation></message>
    <message><source>用数据线连接手机和 Mac，手机上选择“传输文件”。</source><translation>Connect the phone to the Mac with a cable and choose “File transfer” on the phone.</translation></message>
    <message><source>打开开发者选项：设置 › 关于手机，连续点“版本号”7 次（小米点“OS 版本”；三星在“软件信息”里）。</source><translation>Turn on Developer options: in Settings › About phone, tap “Build number” 7 times (Xiaomi: “OS version”; Samsung: under “Software information”).</translation></message>
    <message><source>在开发者选项里打开“USB 调试”。开发者选项的位置：Pixel 在“设置 › 系统”，小米在“更多设置”，三星在设置最底部。小米还要打开“USB 安装”才能装 APK。</source><translation>Turn on “USB debugging” in Developer options. Where to find them: Pixel under “Settings › System”, Xiaomi under “Additional settings”, Samsung at the bottom of Settings. Xiaomi also needs “Install via USB” to install APKs.</translation></message>
    <message><source>手机弹出“允许 USB 调试吗？”时，勾选“始终允许这台电脑”，再点“允许”。</source><translation>When the phone asks “Allow USB debugging?”, tick “Always allow from this computer”, then tap “Allow”.</translation></message>
    <message><source>华为鸿蒙 NEXT（纯血鸿蒙）不支持 ADB；鸿蒙 4 及更早版本可以。</source><translation>Huawei HarmonyOS NEXT does not support ADB; HarmonyOS 4 and earlier do.</translation></message>
    <message><source>检测到 {0} 已连接，但还没打开“USB 调试”。按下面第 2～4 步操作，打开后这里会自动识别。</source><translation>{0} is connected, but “USB debugging” is not on yet. Follow steps 2–4 below; the phone is recognised here as soon as it is on.</translation></message>
    <message><source>、</source><translation>, </translation></message>
    <message><source>没看到弹窗？拔掉数据线重新插，或在开发者选项里点“撤销 USB 调试授权”后再插。</source><translation>No prompt? Unplug and replug the cable, or tap “Revoke USB debugging authorisations” in Developer options and plug it in again.</translation></message>
    <message><source>请看手机：在“允许 USB 调试吗？”弹窗里勾选“始终允许”，然后点“允许”。</source><translation>Look at the phone: in the “Allow USB debugging?” prompt, tick “Always allow”, then tap “Allow”.</translation></message>
    <message><source>手机连接状态异常（{0}），请重新插拔数据线。</source><translation>The phone's connection is not ready ({0}). Unplug the cable and plug it in again.</translation></message>
    <message><source>存储</source><translation>Storage</translation></message>
    <message><source>可用 {0} / 共 {1}</source><translation>{0} free of {1}</translation></message>
    <message><source>截图到桌面</source><translation>Screenshot to Desktop</translation></message>
    <message><source>导入相机照片</source><translation>Import Camera Photos</translation></message>
    <message><source>安装 APK…</source><translation>Install APK…</translation></message>
    <message><source>投屏</source><translation>Mirror</translation></message>
    <message><source>刷新</source><translation>Refresh</translation></message>
    <message><source>想在 Mac 上显示和操作手机屏幕：在终端运行 brew install scrcpy 安装开源投屏工具，这里会出现“投屏”按钮。</source><translation>To show and control the phone's screen on the Mac, run brew install scrcpy in Terminal to install the open-source mirroring tool; a “Mirror” button then appears here.</translation></message>
    <message><source> · 充电中</source><translation> · Charging</translation></message>
    <message><source>系统</source><translation>System</translation></message>
    <message><source>电量</source><translation>Battery</translation></message>
    <message><source>分辨率</source><translation>Resolution</translation></message>
    <message><source>下载失败：{0}</source><translation>Download failed: {0}</translation></message>
    <message><source>ADB 工具已就绪</source><translation>ADB is ready</translation></message>
    <message><source>用数据线或 Wi‑Fi 连接安卓手机：传文件、导入照片、截图、安装 APK、卸载应用。基于 Google 官方的 ADB 工具，手机上需要打开一次“USB 调试”。</source><translation>Connect an Android phone by cable or Wi‑Fi: transfer files, import photos, take screenshots, install APKs and uninstall apps. Built on Google's official ADB tool; the phone needs “USB debugging” turned on once.</translation></message>
    <message><source>设备</source><translation>Device</translation></message>
    <message><source>文件</source><translation>Files</translation></message>
    <message><source>主题与壁纸</source><translation>Theme &amp; Wallpaper</translation></message>
    <message><source>无线连接（Android 11 及以上）</source><translation>Wireless Connection (Android 11 and later)</translation></message>
    <message><source>应用（{0}）</source><translation>Apps ({0})</translation></message>
    <message><source>（无线）</source><translation> (wireless)</translation></message>
    <message><source>从手机上删除 {0} 项？</source><translation>Delete {0} items from the phone?</translation></message>
    <message><source>手机上删除的文件不会进 Mac 的废纸篓，无法恢复。</source><translation>Files deleted on the phone do not go to the Mac's Trash and cannot be recovered.</translation></message>
    <message><source>删除</source><translation>Delete</translation></message>
    <message><source>取消</source><translation>Cancel</translation></message>
    <message><source>卸载 {0}？</source><translation>Uninstall {0}?</translation></message>
    <message><source>会连同这个应用在手机上的数据一起删除。</source><translation>The app's data on the phone is deleted with it.</translation></message>
    <message><source>卸载</source><translation>Uninstall</translation></message>
    <message><source>相机照片</source><translation>Camera</translation></message>
    <message><source>截图</source><translation>Screenshots</translation></message>
    <message><source>下载</source><translation>Downloads</translation></message>
    <message><source>微信文件</source><translation>WeChat Files</translation></message>
    <message><source>QQ 文件</source><translation>QQ Files</translation></message>
    <message><source>录音</source><translation>Recordings</translation></message>
    <message><source>手机上没有这个文件夹</source><translation>This folder is not on the phone</translation></message>
    <message><source>打不开这个文件夹：{0}</source><translation>Cannot open this folder: {0}</translation></message>
    <message><source>正在下载 {0} 项到“下载”文件夹…</source><translation>Downloading {0} items to the Downloads folder…</translation></message>
    <message><source>已下载到“下载”文件夹</source><translation>Downloaded to the Downloads folder</translation></message>
    <message><source>正在传 {0} 项到手机…</source><translation>Copying {0} items to the phone…</translation></message>
    <message><source>传输失败：{0}</source><translation>Copy failed: {0}</translation></message>
    <message><source>已传到手机：{0}</source><translation>Copied to the phone: {0}</translation></message>
    <message><source>已从手机删除 {0} 项</source><translation>Deleted {0} items from the phone</translation></message>
    <message><source>删除失败：{0}</source><translation>Delete failed: {0}</translation></message>
    <message><source>安卓截图 {0}.png</source><translation>Android Screenshot {0}.png</translation></message>
    <message><source>安卓照片</source><translation>Android Photos</translation></message>
    <message><source>正在截图…</source><translation>Taking a screenshot…</translation></message>
    <message><source>截图失败：{0}</source><translation>Screenshot failed: {0}</translation></message>
    <message><source>截图已保存到桌面</source><translation>Screenshot saved to the Desktop</translation></message>
    <message><source>正在查找照片…</source><translation>Looking for photos…</translation></message>
    <message><source>正在导入照片 {0}/{1}…</source><translation>Importing photo {0}/{1}…</translation></message>
    <message><source>相机文件夹（DCIM/Camera）里没有照片</source><translation>The camera folder (DCIM/Camera) holds no photos</translation></message>
    <message><source>导入 {0} 张，跳过已导入的 {1} 张</source><translation>Imported {0}, skipped {1} imported before</translation></message>
    <message><source>，{0} 张失败</source><translation>, {0} failed</translation></message>
    <message><source>正在安装 {0}…（手机上可能要点“继续安装”）</source><translation>Installing {0}… (the phone may ask you to tap “Continue installation”)</translation></message>
    <message><source>已安装 {0}</source><translation>Installed {0}</translation></message>
    <message><source>手机拒绝了安装：小米等手机需要在“开发者选项”里打开“USB 安装”，安装时在手机上点“继续安装”。</source><translation>The phone refused the installation: Xiaomi and similar phones need “Install via USB” turned on in Developer options, and “Continue installation” tapped on the phone.</translation></message>
    <message><source>安装失败：{0}</source><translation>Installation failed: {0}</translation></message>
    <message><source>正在卸载 {0}…</source><translation>Uninstalling {0}…</translation></message>
    <message><source>已卸载 {0}</source><translation>Uninstalled {0}</translation></message>
    <message><source>卸载失败：{0}</source><translation>Uninstall failed: {0}</translation></message>
    <message><source>下载到 Mac</source><translation>Download to Mac</translation></message>
    <message><source>上传…</source><translation>Upload…</translation></message>
    <message><source>内部存储</source><translation>Internal Storage</translation></message>
    <message><source>空文件夹</source><translation>Empty folder</translation></message>
    <message><source>双击打开文件夹 · ⌘ 或 ⇧ 多选 · 把 Mac 上的文件拖进列表就传到当前文件夹（拖入 APK 则安装）</source><translation>Double-click to open a folder · Ctrl or ⇧ to select several · Drag files from the computer onto the list to copy them into this folder (APK files are installed)</translation></message>
    <message><source>打开</source><translation>Open</translation></message>
    <message><source>筛选包名</source><translation>Filter package names</translation></message>
    <message><source>这里列出你自己安装的应用（按包名显示，比如 com.tencent.mm 是微信）。系统预装应用不显示，避免误删。</source><translation>These are the apps you installed yourself, shown by package name (com.tencent.mm is WeChat, for example). Preinstalled system apps are not shown, so they cannot be removed by mistake.</translation></message>
</context>
</TS>
