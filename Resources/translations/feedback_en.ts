<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>反馈与建议</source><translation>Feedback</translation></message>
    <message><source>其他方式</source><translation>Other Ways</translation></message>
    <message><source>写反馈</source><translation>Write Feedback</translation></message>
    <message><source>功能想法</source><translation>Feature Idea</translation></message>
    <message><source>发送</source><translation>Send</translation></message>
    <message><source>发送中…</source><translation>Sending…</translation></message>
    <message><source>哪里用着不顺手、文字看不懂、界面可以怎么改进……</source><translation>What feels awkward, which text is unclear, how the interface could be better…</translation></message>
    <message><source>在网页上反馈</source><translation>Give Feedback on the Web</translation></message>
    <message><source>导出诊断信息</source><translation>Export Diagnostics</translation></message>
    <message><source>希望加什么功能？在什么场景下用？现在是用什么软件解决的？</source><translation>Which feature would you like? When would you use it? What do you use for it today?</translation></message>
    <message><source>意见建议</source><translation>Suggestion</translation></message>
    <message><source>拖入截图</source><translation>Drop screenshots</translation></message>
    <message><source>收起</source><translation>Hide</translation></message>
    <message><source>最多 3 张。按 ⌃⇧⌘4 截取屏幕区域到剪贴板，再点“粘贴截图”。</source><translation>Up to 3. Capture an area of the screen to the clipboard with the desktop’s screenshot tool, then click “Paste Screenshot”.</translation></message>
    <message><source>查看会发送什么</source><translation>See what is sent</translation></message>
    <message><source>添加</source><translation>Add</translation></message>
    <message><source>添加图片…</source><translation>Add Images…</translation></message>
    <message><source>现在是测试版，你的每条反馈我们都会看。遇到 bug、哪里不好用、想要什么新功能，都可以告诉我们。</source><translation>This is a beta and we read every piece of feedback. Tell us about bugs, anything awkward, or features you would like.</translation></message>
    <message><source>粘贴截图</source><translation>Paste Screenshot</translation></message>
    <message><source>联系方式（可选：邮箱或微信，方便我们回复你）</source><translation>Contact (optional: email or WeChat, so we can reply)</translation></message>
    <message><source>诊断信息只包括版本、系统版本、机型、语言和权限状态，不含你的文件、用户名和任何个人数据。</source><translation>Diagnostics contain only the version, system version, model, language and permission states; never your files, user name or any personal data.</translation></message>
    <message><source>诊断信息没有导出：未能在桌面上写出压缩包</source><translation>Diagnostics were not exported: the archive could not be written to the Desktop</translation></message>
    <message><source>遇到了什么问题？在哪个页面、做了什么操作、期望是什么结果、实际发生了什么。</source><translation>What went wrong? On which page, what did you do, what did you expect, and what actually happened?</translation></message>
    <message><source>遇到崩溃或复杂的问题，可以导出诊断信息（桌面上的压缩包），在网页反馈里说明情况，我们会联系你取。</source><translation>For crashes or complex problems, export diagnostics (an archive on the Desktop) and describe the situation in the web feedback; we will contact you to collect it.</translation></message>
    <message><source>问题反馈</source><translation>Bug Report</translation></message>
    <message><source>附带诊断信息，帮助我们定位问题</source><translation>Include diagnostics to help us find the problem</translation></message>
    <message><source>没有配置反馈地址</source><translation>No feedback address is configured</translation></message>
    <message><source>发送失败，请检查网络后重试</source><translation>Sending failed. Check your network and try again</translation></message>
    <message><source>已收到，谢谢你的反馈！</source><translation>Received. Thank you for your feedback!</translation></message>
    <message><source>诊断信息已导出到：{0}</source><translation>Diagnostics exported to: {0}</translation></message>
</context>
</TS>
