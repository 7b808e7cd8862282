<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>解压失败</source><translation>Extraction failed</translation></message>
    <message><source>服务器返回 {0}</source><translation>the server answered {0}</translation></message>
    <message><source>服务器没有回应</source><translation>the server did not answer</translation></message>
    <message><source>找不到可下载的 ADB 工具</source><translation>No ADB download was found</translation></message>
    <message><source>文件校验不符</source><translation>the file does not match its checksum</translation></message>
    <message><source>需要 ADB 工具</source><translation>ADB Needed</translation></message>
    <message><source>管理安卓手机要用 Google 官方的 ADB 工具（Android Platform Tools，约 16 MB）。点下面的按钮从 Google 官网下载，只需一次；如果这台电脑已经装过（Android Studio 带的，或 sudo apt install adb 装的），会自动使用。</source><translation>Managing Android phones needs Google's official ADB tool (Android Platform Tools, about 16 MB). Press the button below to download it from Google once; a copy already on this computer (from Android Studio, or from sudo apt install adb) is used automatically.</translation></message>
    <message><source>正在下载…</source><translation>Downloading…</translation></message>
    <message><source>下载 ADB 工具</source><translation>Download ADB</translation></message>
    <message><source>安卓手机</source><translation>Android Phone</translation></message>
    <message><source>连接手机</source><translation>Connect a Phone</translation></message>
    <message><source>正在等待手机连接…</source><translation>Waiting for a phone…</translation></message>
    <message><source>用数据线连接手机和 Mac，手机上选择“传输文件”。</source><translation>Connect the phone to this computer with a cable and choose “File transfer” on the phone.</translation></message>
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
    <message><source>想在电脑上显示和操作手机屏幕：安装开源投屏工具 scrcpy（Debian 12 的主软件源里没有它，请按 scrcpy 项目主页的说明安装 Linux 版，放在 PATH 里的文件夹中），装好后这里会出现“投屏”按钮。</source><translation>To show and control the phone's screen on this computer, install the open-source mirroring tool scrcpy (Debian 12's main archive does not have it: install the Linux build as the scrcpy project's page explains, in a folder on your PATH); a “Mirror” button then appears here.</translation></message>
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
    <message numerus="yes"><source>从手机上删除 {0} 项？</source><translation><numerusform>Delete {0} item from the phone?</numerusform><numerusform>Delete {0} items from the phone?</numerusform></translation></message>
    <message><source>手机上删除的文件不会进 Mac 的废纸篓，无法恢复。</source><translation>Files deleted on the phone do not go to this computer's Trash and cannot be recovered.</translation></message>
    <message><source>删除</source><translation>Delete</translation></message>
    <message><source>取消</source><translation>Cancel</translation></message>
    <message><source>卸载 {0}？</source><translation>Uninstall {0}?</translation></message>
    <message><source>会连同这个应用在手机上的数据一起删除。</source><translation>The app's data on the phone is deleted with it.</translation></message>
    <message><source>卸载</source><translation>Uninstall</translation></message>
    <message><source>相机照片</source><translation>Camera</translation></message>
    <message><source>截图</source><translation>Screenshots</translation></message>
    <message><source>下载</source><translation>Download</translation></message>
    <message><source>微信文件</source><translation>WeChat Files</translation></message>
    <message><source>QQ 文件</source><translation>QQ Files</translation></message>
    <message><source>录音</source><translation>Recordings</translation></message>
    <message><source>手机上没有这个文件夹</source><translation>This folder is not on the phone</translation></message>
    <message><source>打不开这个文件夹：{0}</source><translation>Cannot open this folder: {0}</translation></message>
    <message numerus="yes"><source>正在下载 {0} 项到“下载”文件夹…</source><translation><numerusform>Downloading {0} item to the Downloads folder…</numerusform><numerusform>Downloading {0} items to the Downloads folder…</numerusform></translation></message>
    <message><source>已下载到“下载”文件夹</source><translation>Downloaded to the Downloads folder</translation></message>
    <message numerus="yes"><source>正在传 {0} 项到手机…</source><translation><numerusform>Copying {0} item to the phone…</numerusform><numerusform>Copying {0} items to the phone…</numerusform></translation></message>
    <message><source>传输失败：{0}</source><translation>Copy failed: {0}</translation></message>
    <message><source>已传到手机：{0}</source><translation>Copied to the phone: {0}</translation></message>
    <message numerus="yes"><source>已从手机删除 {0} 项</source><translation><numerusform>Deleted {0} item from the phone</numerusform><numerusform>Deleted {0} items from the phone</numerusform></translation></message>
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
    <message><source>下载到 Mac</source><translation>Download to Computer</translation></message>
    <message><source>上传…</source><translation>Upload…</translation></message>
    <message><source>内部存储</source><translation>Internal Storage</translation></message>
    <message><source>空文件夹</source><translation>Empty folder</translation></message>
    <message><source>双击打开文件夹 · Ctrl 或 Shift 多选 · 把电脑上的文件拖进列表就传到当前文件夹（拖入 APK 则安装）</source><translation>Double-click to open a folder · Ctrl or Shift to select several · Drag files from this computer onto the list to send them to this folder (APK files are installed)</translation></message>
    <message><source>打开</source><translation>Open</translation></message>
    <message><source>筛选包名</source><translation>Filter package names</translation></message>
    <message><source>这里列出你自己安装的应用（按包名显示，比如 com.tencent.mm 是微信）。系统预装应用不显示，避免误删。</source><translation>These are the apps you installed yourself, shown by package name (com.tencent.mm is WeChat, for example). Preinstalled system apps are not shown, so they cannot be removed by mistake.</translation></message>
    <message><source>搜索手机</source><translation>Find Phones</translation></message>
    <message><source>正在搜索…</source><translation>Searching…</translation></message>
    <message><source>没有搜到。确认手机和 Mac 连的是同一个 Wi‑Fi，手机上已打开“开发者选项 › 无线调试”，然后再搜一次。</source><translation>Nothing found. Make sure the phone and this computer are on the same Wi‑Fi and “Developer options › Wireless debugging” is on, then search again.</translation></message>
    <message><source>手机和 Mac 连同一个 Wi‑Fi，在手机上打开“开发者选项 › 无线调试”，然后点右上角“搜索手机”。</source><translation>Put the phone and this computer on the same Wi‑Fi, turn on “Developer options › Wireless debugging” on the phone, then press “Find Phones” at the top right.</translation></message>
    <message><source>第一次连接：在手机的“无线调试”里点“使用配对码配对设备”，再点“搜索手机”，把 6 位配对码填进去。配对过一次以后，直接点“连接”。</source><translation>First time: in the phone's “Wireless debugging”, tap “Pair device with pairing code”, press “Find Phones” and enter the 6-digit code. Once paired, just press “Connect”.</translation></message>
    <message><source>搜不到？手动填写地址</source><translation>Not found? Enter the address yourself</translation></message>
    <message><source>填手机“无线调试”页面里的地址。不要填 172.x、198.18.x 这类 VPN 地址，可以在手机的 WLAN 详情里看真实 IP。配对端口和连接端口不一样。</source><translation>Enter the address shown on the phone's “Wireless debugging” screen. Do not use VPN addresses such as 172.x or 198.18.x; the phone's Wi‑Fi details show its real IP. The pairing port and the connect port differ.</translation></message>
    <message><source>配对地址，如 192.168.1.5:37000</source><translation>Pairing address, e.g. 192.168.1.5:37000</translation></message>
    <message><source>6 位配对码</source><translation>6-digit code</translation></message>
    <message><source>配对</source><translation>Pair</translation></message>
    <message><source>连接地址（无线调试页面上方的 IP 和端口）</source><translation>Connect address (the IP and port at the top of Wireless debugging)</translation></message>
    <message><source>连接</source><translation>Connect</translation></message>
    <message><source>配对并连接</source><translation>Pair and Connect</translation></message>
    <message><source>已无线连接</source><translation>Connected wirelessly</translation></message>
    <message><source>安卓手机（{0}）</source><translation>Android phone ({0})</translation></message>
    <message><source>正在配对…</source><translation>Pairing…</translation></message>
    <message><source>正在连接…</source><translation>Connecting…</translation></message>
    <message><source>配对失败：{0}</source><translation>Pairing failed: {0}</translation></message>
    <message><source>。配对码过期的话，在手机上重新点“使用配对码配对设备”再搜索。</source><translation>. If the code has expired, tap “Pair device with pairing code” on the phone again and search once more.</translation></message>
    <message><source>配对成功，正在连接…</source><translation>Paired, connecting…</translation></message>
    <message><source>配对成功，再填“连接”的地址和端口</source><translation>Paired. Now enter the address and port under “Connect”.</translation></message>
    <message><source>配对成功。搜到的连接地址 {0} 和配对地址不是同一台设备，请确认是你的手机后再点“连接”。</source><translation>Paired. The connect address found, {0}, is not on the device you paired with; press “Connect” once you are sure it is your phone.</translation></message>
    <message><source>连接失败：{0}</source><translation>Connection failed: {0}</translation></message>
    <message><source>设置失败：{0}</source><translation>Could not change the setting: {0}</translation></message>
    <message><source>已切换深色模式设置</source><translation>Dark mode setting changed</translation></message>
    <message><source>主题色已更换，手机上会刷新一下</source><translation>Accent colour changed; the phone will refresh briefly</translation></message>
    <message><source>字体大小已更改</source><translation>Font size changed</translation></message>
    <message><source>显示大小已更改</source><translation>Display size changed</translation></message>
    <message><source>动画速度已更改</source><translation>Animation speed changed</translation></message>
    <message><source>正在发送壁纸到手机…</source><translation>Sending the wallpaper to the phone…</translation></message>
    <message><source>发送失败：{0}</source><translation>Sending failed: {0}</translation></message>
    <message><source>图片已发到手机“图片/Quelda”文件夹，请在手机相册里打开它设为壁纸</source><translation>The picture is in the phone's “Pictures/Quelda” folder; open it in the phone's gallery to set it as wallpaper</translation></message>
    <message><source>手机上打不开设壁纸界面，图片已在“图片/Quelda”里，请在相册里手动设置</source><translation>The phone could not open its wallpaper screen. The picture is in “Pictures/Quelda”; set it from the gallery</translation></message>
    <message><source>请看手机：在弹出的界面里选择设为主屏幕、锁屏或两者</source><translation>Look at the phone: choose home screen, lock screen or both</translation></message>
    <message><source>手机壁纸</source><translation>Phone Wallpaper</translation></message>
    <message><source>把图片发到手机，并在手机上打开系统的“设为壁纸”界面，在手机上选择设为主屏幕、锁屏或两者。</source><translation>Sends a picture to the phone and opens its own “Set as wallpaper” screen, where you choose home screen, lock screen or both.</translation></message>
    <message><source>选择图片…</source><translation>Choose Picture…</translation></message>
    <message><source>用 Mac 当前的壁纸</source><translation>Use This Computer's Wallpaper</translation></message>
    <message><source>今日必应壁纸</source><translation>Today’s Bing Wallpaper</translation></message>
    <message><source>图片</source><translation>Image</translation></message>
    <message><source>主题</source><translation>Theme</translation></message>
    <message><source>深色模式</source><translation>Dark Mode</translation></message>
    <message><source>浅色</source><translation>Light</translation></message>
    <message><source>深色</source><translation>Dark</translation></message>
    <message><source>自动</source><translation>Auto</translation></message>
    <message><source>主题色</source><translation>Accent</translation></message>
    <message><source>跟随壁纸</source><translation>From wallpaper</translation></message>
    <message><source>蓝色</source><translation>Blue</translation></message>
    <message><source>青色</source><translation>Cyan</translation></message>
    <message><source>绿色</source><translation>Green</translation></message>
    <message><source>黄色</source><translation>Yellow</translation></message>
    <message><source>橙色</source><translation>Orange</translation></message>
    <message><source>红色</source><translation>Red</translation></message>
    <message><source>粉色</source><translation>Pink</translation></message>
    <message><source>紫色</source><translation>Purple</translation></message>
    <message><source>灰蓝</source><translation>Blue grey</translation></message>
    <message><source>主题色在原生安卓 12 及以上有效（Pixel、摩托罗拉等）；小米、华为、OPPO、vivo 请用手机自带的主题商店。</source><translation>Accent colours work on stock Android 12 and later (Pixel, Motorola and others); on Xiaomi, Huawei, OPPO and vivo use the phone's own theme store.</translation></message>
    <message><source>字体大小</source><translation>Font size</translation></message>
    <message><source>显示大小</source><translation>Display size</translation></message>
    <message><source>小</source><translation>Small</translation></message>
    <message><source>默认</source><translation>Default</translation></message>
    <message><source>大</source><translation>Large</translation></message>
    <message><source>更大</source><translation>Larger</translation></message>
    <message><source>动画速度</source><translation>Animations</translation></message>
    <message><source>关闭</source><translation>Off</translation></message>
    <message><source>快</source><translation>Fast</translation></message>
    <message><source>正常</source><translation>Normal</translation></message>
    <message><source>动画调快或关闭后手机用起来更跟手。所有设置随时可以改回来。</source><translation>Faster or no animations make the phone feel more responsive. Every setting can be changed back at any time.</translation></message>
    <message><source>手机的回答超过 {0} MB，已停止读取</source><translation>The phone's answer passed {0} MB; reading stopped</translation></message>
    <message numerus="yes"><source>手机的回答超过 {0} 行，已停止读取</source><translation><numerusform>The phone's answer passed {0} line; reading stopped</numerusform><numerusform>The phone's answer passed {0} lines; reading stopped</numerusform></translation></message>
    <message><source>手机的回答里有一行超过 {0} 字节，已停止读取</source><translation>A line of the phone's answer passed {0} bytes; reading stopped</translation></message>
    <message><source>手机超过 {0} 秒没有完成，已停止</source><translation>The phone did not finish within {0} s; stopped</translation></message>
    <message><source>{0} 项的名字里有控制字符，不能下载到电脑</source><translation>Names with control characters cannot be downloaded to this computer ({0})</translation></message>
    <message><source>（{0} 项的名字里有控制字符，没有下载）</source><translation> (not downloaded, with control characters in their names: {0})</translation></message>
    <message><source>导入失败：{0}</source><translation>Import failed: {0}</translation></message>
    <message><source>（{0}）</source><translation> ({0})</translation></message>
    <message><source>这台电脑还没有权限访问手机的 USB 接口。</source><translation>This computer has no permission yet to open the phone's USB connection.</translation></message>
    <message><source>在终端运行 sudo apt install android-sdk-platform-tools-common（它带有安卓手机的 udev 规则），再运行 sudo usermod -aG plugdev $USER 把自己加入 plugdev 组；注销并重新登录后，拔掉数据线重新插上。</source><translation>In a terminal run sudo apt install android-sdk-platform-tools-common (it brings the udev rules for Android phones), then sudo usermod -aG plugdev $USER to join the plugdev group; log out and back in, then unplug the cable and plug it in again.</translation></message>
    <message><source>这台电脑上的 ADB 工具太旧，不支持无线调试（需要 Platform Tools 30 或更新的版本；Debian 自带的是 29）。下载新版 ADB 工具后就能无线连接。</source><translation>The ADB tool on this computer is too old for wireless debugging (it needs Platform Tools 30 or newer; Debian's is 29). Download the newer ADB tool to connect wirelessly.</translation></message>
    <message><source>下载新版 ADB 工具</source><translation>Download Newer ADB Tool</translation></message>
    <message numerus="yes"><source>另外还搜到 {0} 台，没有列出。</source><translation><numerusform>{0} more phone was found and is not listed.</numerusform><numerusform>{0} more phones were found and are not listed.</numerusform></translation></message>
    <message><source>手机已经换了，没有做任何操作</source><translation>The phone has changed; nothing was done</translation></message>
    <message><source>没有删除任何文件：选中的项目已不在这个文件夹里</source><translation>Nothing was deleted: the selected items are no longer in this folder</translation></message>
</context>
</TS>
