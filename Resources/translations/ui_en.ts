<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>{0}：{1}</source><translation>{0}: {1}</translation></message>
    <message><source>、</source><translation>, </translation></message>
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
    <message><source>鼠标的滚轮、侧键和平滑滚动要读取鼠标的输入，并通过 /dev/uinput 发出输入事件。在 Linux 上，这由一条 udev 规则交给坐在这台电脑前的用户：它会安装到 {0}，需要管理员密码。</source><translation>The wheel, side-button and smooth-scrolling features read the mouse's input and send input events through /dev/uinput. On Linux a udev rule gives both to the user sitting at this computer: it is installed as {0} and needs an administrator password.</translation></message>
    <message><source>请注意：安装以后，你这个用户运行的任何程序都能读取鼠标的输入，也能模拟键盘和鼠标的输入。配对在罗技接收器上的键盘，按键也经过规则开放的接收器接口：在这种键盘上输入的内容（包括密码）同样能被这些程序读到。</source><translation>Note: once it is installed, any program you run can read mouse input and simulate keyboard and mouse input. The keys of a keyboard paired to a Logitech receiver pass through the receiver interface the rule opens: what you type on such a keyboard, passwords included, can be read by those programs too.</translation></message>
    <message><source>移除规则</source><translation>Remove Rule</translation></message>
    <message><source>安装规则</source><translation>Install Rule</translation></message>
    <message><source>完成</source><translation>Done</translation></message>
    <message><source>规则已移除。</source><translation>The rule was removed.</translation></message>
    <message><source>规则已安装，权限已开启。</source><translation>The rule is installed and the permission is on.</translation></message>
    <message><source>规则已安装。如果状态还没有变化，请重新插拔鼠标，或注销后重新登录。</source><translation>The rule is installed. If nothing has changed yet, plug the mouse in again, or log out and back in.</translation></message>
    <message><source>关闭这条提示</source><translation>Dismiss</translation></message>
    <message><source>xdg-open 意外退出</source><translation>xdg-open quit unexpectedly</translation></message>
    <message><source>这个位置已不存在</source><translation>This location no longer exists</translation></message>
    <message><source>这台电脑没有能打开它的程序（xdg-open 找不到文件管理器）</source><translation>No program on this computer can open it (xdg-open found no file manager)</translation></message>
    <message><source>xdg-open 未能打开它（退出状态 {0}）</source><translation>xdg-open could not open it (exit status {0})</translation></message>
    <message><source>这台电脑没有 xdg-open，无法打开文件管理器</source><translation>This computer has no xdg-open to open a file manager with</translation></message>
    <message><source>无法打开文件夹</source><translation>Couldn’t open the folder</translation></message>
    <message><source>无法在文件管理器中显示</source><translation>Couldn’t show it in the file manager</translation></message>
    <message><source>无法打开</source><translation>Couldn’t open it</translation></message>
</context>
</TS>
