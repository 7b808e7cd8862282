<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>仅在你点击网速测试、查询公网 IP、测试延迟、发送反馈，以及检查更新时联网</source><translation>Only when you run a speed test, look up your public IP, test latency, send feedback or check for updates</translation></message>
    <message><source>全部移到废纸篓，可恢复</source><translation>Everything goes to the Trash and can be restored</translation></message>
    <message><source>关于</source><translation>About</translation></message>
    <message><source>其他方式</source><translation>Other Ways</translation></message>
    <message><source>写反馈</source><translation>Write Feedback</translation></message>
    <message><source>删除方式</source><translation>Deletion</translation></message>
    <message><source>功能想法</source><translation>Feature Idea</translation></message>
    <message><source>反馈与建议</source><translation>Feedback &amp; Suggestions</translation></message>
    <message><source>发送</source><translation>Send</translation></message>
    <message><source>发送中…</source><translation>Sending…</translation></message>
    <message><source>只检测设备“是否正在被使用”，本应用不会打开摄像头或麦克风。macOS 自身也会在菜单栏显示绿色/橙色圆点。</source><translation>Only detects whether a device is in use; this app never turns on the camera or microphone. macOS itself also shows a green/orange dot in the menu bar.</translation></message>
    <message><source>哪里用着不顺手、文字看不懂、界面可以怎么改进……</source><translation>What feels awkward, which text is unclear, how the interface could be better…</translation></message>
    <message><source>在网页上反馈</source><translation>Give Feedback on the Web</translation></message>
    <message><source>在菜单栏显示图标</source><translation>Show icon in the menu bar</translation></message>
    <message><source>导出诊断信息</source><translation>Export Diagnostics</translation></message>
    <message><source>希望加什么功能？在什么场景下用？现在是用什么软件解决的？</source><translation>Which feature would you like? When would you use it? What do you use for it today?</translation></message>
    <message><source>开发版本，未配置更新地址</source><translation>Development build, no update address configured</translation></message>
    <message><source>意见建议</source><translation>Suggestion</translation></message>
    <message><source>拖入截图</source><translation>Drop screenshots</translation></message>
    <message><source>摄像头被打开时通知我</source><translation>Notify me when the camera turns on</translation></message>
    <message><source>收起</source><translation>Hide</translation></message>
    <message><source>显示方式</source><translation>Presence</translation></message>
    <message><source>显示桌面悬浮窗（CPU、内存、温度、网速）</source><translation>Show the floating desktop panel (CPU, memory, temperature, network speed)</translation></message>
    <message><source>智能提醒</source><translation>Smart Alerts</translation></message>
    <message><source>更新</source><translation>Updates</translation></message>
    <message><source>最多 3 张。按 ⌃⇧⌘4 截取屏幕区域到剪贴板，再点“粘贴截图”。</source><translation>Up to 3. Press ⌃⇧⌘4 to capture an area of the screen to the clipboard, then click “Paste Screenshot”.</translation></message>
    <message><source>权限</source><translation>Permissions</translation></message>
    <message><source>查看会发送什么</source><translation>See what is sent</translation></message>
    <message><source>检查更新…</source><translation>Check for Updates…</translation></message>
    <message><source>添加</source><translation>Add</translation></message>
    <message><source>添加图片…</source><translation>Add Images…</translation></message>
    <message><source>版本</source><translation>Version</translation></message>
    <message><source>现在是测试版，你的每条反馈我们都会看。遇到 bug、哪里不好用、想要什么新功能，都可以告诉我们。</source><translation>This is a beta and we read every piece of feedback. Tell us about bugs, anything awkward, or features you would like.</translation></message>
    <message><source>界面语言</source><translation>Interface Language</translation></message>
    <message><source>登录时自动打开</source><translation>Open at login</translation></message>
    <message><source>磁盘可用空间低于 10 GB、内存压力持续偏高、CPU 超过 95°C、某个程序连续 5 分钟占满 CPU 时提醒，同类提醒 30 分钟内不重复。</source><translation>Alerts when free disk space drops below 10 GB, memory pressure stays high, the CPU exceeds 95°C, or a program keeps the CPU busy for 5 minutes. The same alert is not repeated within 30 minutes.</translation></message>
    <message><source>立即重新打开</source><translation>Reopen Now</translation></message>
    <message><source>粘贴截图</source><translation>Paste Screenshot</translation></message>
    <message><source>联系方式（可选：邮箱或微信，方便我们回复你）</source><translation>Contact (optional: email or WeChat, so we can reply)</translation></message>
    <message><source>联网</source><translation>Network</translation></message>
    <message><source>自动检查更新</source><translation>Check for updates automatically</translation></message>
    <message><source>菜单栏和悬浮窗都关掉时，关闭主窗口就会退出应用；任一开着时，应用会在后台继续运行。</source><translation>With both the menu bar icon and the floating panel off, closing the main window quits the app; with either on, the app keeps running in the background.</translation></message>
    <message><source>设置失败：{0}</source><translation>Could not change the setting: {0}</translation></message>
    <message><source>诊断信息只包括版本、系统版本、机型、语言和权限状态，不含你的文件、用户名和任何个人数据。</source><translation>Diagnostics contain only the version, system version, model, language and permission states; never your files, user name or any personal data.</translation></message>
    <message><source>诊断信息没有导出：未能在桌面上写出压缩包</source><translation>Diagnostics were not exported: the archive could not be written to the Desktop</translation></message>
    <message><source>语言 / Language</source><translation>语言 / Language</translation></message>
    <message><source>遇到了什么问题？在哪个页面、做了什么操作、期望是什么结果、实际发生了什么。</source><translation>What went wrong? On which page, what did you do, what did you expect, and what actually happened?</translation></message>
    <message><source>遇到崩溃或复杂的问题，可以导出诊断信息（桌面上的压缩包），在网页反馈里说明情况，我们会联系你取。</source><translation>For crashes or complex problems, export diagnostics (an archive on the Desktop) and describe the situation in the web feedback; we will contact you to collect it.</translation></message>
    <message><source>遇到问题</source><translation>Having Problems</translation></message>
    <message><source>重新打开应用后生效</source><translation>Takes effect after reopening the app</translation></message>
    <message><source>问题反馈</source><translation>Bug Report</translation></message>
    <message><source>附带诊断信息，帮助我们定位问题</source><translation>Include diagnostics to help us find the problem</translation></message>
    <message><source>隐私监控</source><translation>Privacy Watch</translation></message>
    <message><source>需要在“系统设置 → 通用 → 登录项”中允许“Quelda 工具箱”。</source><translation>Allow “Quelda Toolkit” in System Settings → General → Login Items.</translation></message>
    <message><source>麦克风被打开时通知我（并显示是哪个应用）</source><translation>Notify me when the microphone turns on (and show which app)</translation></message>
    <message><source>没有配置反馈地址</source><translation>No feedback address is configured</translation></message>
    <message><source>发送失败，请检查网络后重试</source><translation>Sending failed. Check your network and try again</translation></message>
    <message><source>已收到，谢谢你的反馈！</source><translation>Received. Thank you for your feedback!</translation></message>
</context>
</TS>
