<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>跟随系统</source><translation>Follow System</translation></message>
    <message><source>{0}：{1}</source><translation>{0}: {1}</translation></message>
    <message><source>已取消</source><translation>Cancelled</translation></message>
    <message><source>操作失败</source><translation>Operation failed</translation></message>
    <message><source>无法进行管理员操作：找不到 pkexec，请安装 pkexec 软件包。</source><translation>The administrator step could not run: pkexec was not found. Please install the pkexec package.</translation></message>
    <message><source>无法进行管理员操作：系统的权限服务（polkit）没有响应。请确认 polkitd 正在运行，然后再试。</source><translation>The administrator step could not run: the system’s permission service (polkit) does not answer. Make sure polkitd is running, then try again.</translation></message>
    <message><source>无法进行管理员操作：这个桌面会话里没有可以询问管理员密码的程序（polkit 身份验证代理）。请在图形桌面里运行本应用，或启动一个身份验证代理后再试。</source><translation>The administrator step could not run: nothing in this desktop session can ask for the administrator password (a polkit authentication agent). Run the app in a graphical desktop, or start an authentication agent, then try again.</translation></message>
    <message><source>没有执行管理员操作：无法把脚本安全地交给 root，或者它在交给 root 之前被其他程序改动了。</source><translation>The administrator step did not run: its script could not be handed to root safely, or another program changed it on the way.</translation></message>
    <message><source>无法进行管理员操作：系统不允许这个账户以管理员身份运行命令。</source><translation>The administrator step could not run: the system does not allow this account to run commands as an administrator.</translation></message>
    <message><source>没有执行管理员操作：“{0}”不是只有 root 能改动的位置，其他程序可以把自己的命令放在那里，借管理员权限运行。用 scripts/run 启动或安装本程序后，这些命令放在只有 root 能改动的文件夹里。</source><translation>The administrator step did not run: “{0}” can be changed by someone other than root, so another program could put its own commands there and have them run as root. Started with scripts/run or installed, the program keeps those commands in a folder only root can change.</translation></message>
    <message><source>管理员步骤收到的数据不完整，没有执行</source><translation>The administrator step received incomplete data and did nothing.</translation></message>
    <message><source>“{0}”不是普通文件，没有使用</source><translation>“{0}” is not a regular file and was not used.</translation></message>
    <message><source>“{0}”没有移到废纸篓：{1}</source><translation>“{0}” was not moved to the Trash: {1}</translation></message>
    <message><source>“{0}”在选中后被移动或替换，没有移到废纸篓</source><translation>“{0}” was moved or replaced after it was chosen, so it was not moved to the Trash</translation></message>
    <message><source>废纸篓在选中后被移动或替换，“{0}”没有移到废纸篓</source><translation>The Trash was moved or replaced after “{0}” was chosen, so it was not moved to the Trash</translation></message>
    <message><source>“{0}”与废纸篓不在同一个宗卷上，没有移到废纸篓</source><translation>“{0}” is not on the same volume as the Trash, so it was not moved to the Trash</translation></message>
    <message><source>“{0}”没有移到废纸篓：废纸篓里它的位置已被占用</source><translation>“{0}” was not moved to the Trash: its place in the Trash was taken</translation></message>
    <message><source>需要允许本应用控制“访达”：系统设置 → 隐私与安全性 → 自动化 → Quelda 工具箱 → 打开“访达”</source><translation>Allow this app to control the file manager: System Settings → Privacy &amp; Security → Automation → Quelda Toolkit → turn on the file manager</translation></message>
    <message><source>已取消输入管理员密码，应用未卸载</source><translation>Administrator password cancelled; the app was not uninstalled</translation></message>
    <message><source>访达未能完成删除</source><translation>Could not finish deleting</translation></message>
    <message><source>属于管理员（root），需在访达中删除并输入管理员密码</source><translation>Owned by the administrator (root); delete it in the file manager with an administrator password</translation></message>
    <message><source>没有权限（其他应用的数据容器，需要开启“完全磁盘访问权限”并重新打开本应用）</source><translation>No permission (another app's data container; turn on Full Disk Access and reopen this app)</translation></message>
    <message><source>没有权限（需要开启“完全磁盘访问权限”并重新打开本应用）</source><translation>No permission (turn on Full Disk Access and reopen this app)</translation></message>
    <message><source>文件不存在</source><translation>The file does not exist</translation></message>
    <message><source>权限不足</source><translation>Permission denied</translation></message>
    <message><source>不允许的操作</source><translation>Operation not permitted</translation></message>
    <message><source>文件已存在</source><translation>The file already exists</translation></message>
    <message><source>磁盘空间不足</source><translation>Not enough disk space</translation></message>
    <message><source>只读文件系统</source><translation>Read-only file system</translation></message>
    <message><source>文件正在使用</source><translation>The file is in use</translation></message>
    <message><source>所在的卷没有可用的废纸篓</source><translation>The item's volume has no Trash that can be used</translation></message>
    <message><source>首页</source><translation>Home</translation></message>
    <message><source>应用管理</source><translation>Applications</translation></message>
    <message><source>垃圾与缓存</source><translation>Junk &amp; Caches</translation></message>
    <message><source>无效文件夹</source><translation>Leftover Folders</translation></message>
    <message><source>截图清理</source><translation>Screenshots</translation></message>
    <message><source>重复文件</source><translation>Duplicate Files</translation></message>
    <message><source>开发者清理</source><translation>Developer Cleanup</translation></message>
    <message><source>相似照片</source><translation>Similar Photos</translation></message>
    <message><source>系统监控</source><translation>System Monitor</translation></message>
    <message><source>进程与端口</source><translation>Processes &amp; Ports</translation></message>
    <message><source>鼠标与键盘</source><translation>Mouse &amp; Keyboard</translation></message>
    <message><source>电池</source><translation>Battery</translation></message>
    <message><source>启动项与后台</source><translation>Startup &amp; Background</translation></message>
    <message><source>隐私与安全</source><translation>Privacy &amp; Security</translation></message>
    <message><source>网络工具</source><translation>Network Tools</translation></message>
    <message><source>常用开关</source><translation>Quick Toggles</translation></message>
    <message><source>剪贴板历史</source><translation>Clipboard History</translation></message>
    <message><source>启动台</source><translation>Launcher</translation></message>
    <message><source>解压缩</source><translation>Archives</translation></message>
    <message><source>安卓手机</source><translation>Android Phone</translation></message>
    <message><source>iPhone</source><translation>iPhone</translation></message>
    <message><source>壁纸与外观</source><translation>Wallpaper &amp; Appearance</translation></message>
    <message><source>反馈与建议</source><translation>Feedback</translation></message>
    <message><source>硬件信息</source><translation>Hardware</translation></message>
    <message><source>磁盘分析</source><translation>Disk Analysis</translation></message>
    <message><source>设置</source><translation>Settings</translation></message>
    <message><source>常用功能和电脑状态一览</source><translation>Common tools and your computer at a glance</translation></message>
    <message><source>卸载应用，连同残留文件一起清掉</source><translation>Uninstall apps together with their leftover files</translation></message>
    <message><source>清理缓存、日志等可安全删除的文件</source><translation>Clean caches, logs and other files that are safe to delete</translation></message>
    <message><source>已卸载应用的残留数据和空文件夹</source><translation>Data left by removed apps, and empty folders</translation></message>
    <message><source>按月份整理并清理截图和录屏</source><translation>Sort screenshots and recordings by month and clean them up</translation></message>
    <message><source>找出内容完全相同的文件</source><translation>Find files with identical contents</translation></message>
    <message><source>项目依赖、编译产物、Xcode 缓存</source><translation>Project dependencies, build products, developer tool caches</translation></message>
    <message><source>找出连拍、重复保存的相似照片</source><translation>Find burst shots and similar photos saved twice</translation></message>
    <message><source>CPU、内存、网速、温度实时查看</source><translation>Live CPU, memory, network speed and temperature</translation></message>
    <message><source>运行中的程序、占用的端口</source><translation>Running programs and the ports they use</translation></message>
    <message><source>鼠标速度、滚动方向、按键设置</source><translation>Mouse speed, scroll direction, button settings</translation></message>
    <message><source>电池健康度、循环次数、外设电量</source><translation>Battery health, cycle count, peripheral battery levels</translation></message>
    <message><source>开机自动运行的程序和后台项</source><translation>Programs that start at login and background items</translation></message>
    <message><source>敏感权限、远程控制软件、安全设置</source><translation>Sensitive permissions, remote-control software, security settings</translation></message>
    <message><source>IP、Wi‑Fi、DNS、测速、hosts</source><translation>IP, Wi‑Fi, DNS, speed test, hosts</translation></message>
    <message><source>防休眠、系统开关、亮度、窗口分屏</source><translation>Keep awake, system toggles, brightness, window snapping</translation></message>
    <message><source>按 ⇧⌘V 找回最近复制的内容</source><translation>Press Super+Shift+V to find what you copied recently</translation></message>
    <message><source>全屏显示所有应用，补回启动台</source><translation>All apps on one full screen</translation></message>
    <message><source>解压 zip、rar、7z，压缩文件</source><translation>Extract zip, rar, 7z; compress files</translation></message>
    <message><source>传文件、导照片、装应用、换壁纸和主题</source><translation>Transfer files, import photos, install apps, change wallpaper and themes</translation></message>
    <message><source>导入照片视频、管理备份、发送壁纸</source><translation>Import photos and videos, manage backups, send wallpapers</translation></message>
    <message><source>桌面壁纸、屏保、深色模式、程序坞</source><translation>Desktop wallpaper, screen saver, dark mode, Dock</translation></message>
    <message><source>遇到问题或想要新功能，告诉我们</source><translation>Found a problem or want a feature? Tell us</translation></message>
    <message><source>型号、芯片、内存、序列号等配置</source><translation>Model, chip, memory, serial number and more</translation></message>
    <message><source>看看空间都被哪些文件夹占了</source><translation>See which folders take up your space</translation></message>
    <message><source>菜单栏、悬浮窗、语言等设置</source><translation>Menu bar, floating window, language and more</translation></message>
    <message><source>清理空间</source><translation>Free Up Space</translation></message>
    <message><source>手机与外设</source><translation>Phones &amp; Devices</translation></message>
    <message><source>桌面与效率</source><translation>Desktop &amp; Productivity</translation></message>
    <message><source>系统状态</source><translation>System Status</translation></message>
    <message><source>完全磁盘访问权限</source><translation>Full Disk Access</translation></message>
    <message><source>通知</source><translation>Notifications</translation></message>
    <message><source>辅助功能</source><translation>Accessibility</translation></message>
    <message><source>输入监控</source><translation>Input Monitoring</translation></message>
    <message><source>控制“访达”</source><translation>Control the File Manager</translation></message>
    <message><source>清理缓存、卸载应用时需要读取和移动其他应用的数据。没有它，部分受保护位置无法清理。</source><translation>Cleaning caches and uninstalling apps needs to read and move other apps' data. Without it, some protected locations cannot be cleaned.</translation></message>
    <message><source>摄像头/麦克风被打开、外设电量低、磁盘快满时提醒你。</source><translation>Alerts you when the camera or microphone turns on, a peripheral's battery is low, or the disk is nearly full.</translation></message>
    <message><source>没有找到通知服务：这个桌面没有运行显示通知的程序（例如 dunst 或 xfce4-notifyd），提醒无法显示。装好并启动一个后再点“去开启”。</source><translation>No notification service found: this desktop runs no program that shows notifications (such as dunst or xfce4-notifyd), so alerts cannot appear. Install and start one, then click “Turn On” again.</translation></message>
    <message><source>鼠标和键盘增强功能需要：按设备调整滚动、侧键映射、窗口管理。</source><translation>Needed by the mouse and keyboard features: per-device scrolling, side-button mapping, window management.</translation></message>
    <message><source>鼠标增强功能需要：识别外接鼠标的滚轮和侧键。</source><translation>Needed by the mouse features: recognising an external mouse's wheel and side buttons.</translation></message>
    <message><source>卸载属于管理员的应用时，请“访达”代为删除。用到时系统会询问，点“好”即可。</source><translation>Apps owned by the administrator are deleted with administrator rights; the system asks for the password when needed.</translation></message>
    <message><source>去开启</source><translation>Turn On</translation></message>
    <message><source>显示方式</source><translation>Presence</translation></message>
    <message><source>没有识别出正在运行的桌面，这项设置在这里不起作用。</source><translation>No running desktop was recognised; this setting does nothing here.</translation></message>
    <message><source>{0} 没有这项设置，在这里不起作用。</source><translation>{0} has no such setting; it does nothing here.</translation></message>
    <message><source>需要 {0}，这台电脑上没有找到它的设置。</source><translation>Needs {0}; its settings were not found on this computer.</translation></message>
    <message><source>Linux 的文件管理器总是显示文件扩展名。</source><translation>File managers on Linux always show file name extensions.</translation></message>
</context>
</TS>
