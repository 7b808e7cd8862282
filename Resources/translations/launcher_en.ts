<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>效率</source><translation>Productivity</translation></message>
    <message><source>商务</source><translation>Business</translation></message>
    <message><source>开发工具</source><translation>Developer Tools</translation></message>
    <message><source>实用工具</source><translation>Utilities</translation></message>
    <message><source>图形与设计</source><translation>Graphics &amp; Design</translation></message>
    <message><source>摄影</source><translation>Photography</translation></message>
    <message><source>视频</source><translation>Video</translation></message>
    <message><source>音乐</source><translation>Music</translation></message>
    <message><source>娱乐</source><translation>Entertainment</translation></message>
    <message><source>社交</source><translation>Social Networking</translation></message>
    <message><source>教育</source><translation>Education</translation></message>
    <message><source>财务</source><translation>Finance</translation></message>
    <message><source>生活</source><translation>Lifestyle</translation></message>
    <message><source>新闻</source><translation>News</translation></message>
    <message><source>参考资料</source><translation>Reference</translation></message>
    <message><source>健康</source><translation>Health</translation></message>
    <message><source>旅行</source><translation>Travel</translation></message>
    <message><source>天气</source><translation>Weather</translation></message>
    <message><source>体育</source><translation>Sports</translation></message>
    <message><source>游戏</source><translation>Games</translation></message>
    <message><source>其他</source><translation>Other</translation></message>
    <message><source>打开</source><translation>Open</translation></message>
    <message><source>在访达中显示</source><translation>Show in File Manager</translation></message>
    <message><source>移到最前面</source><translation>Move to Front</translation></message>
    <message><source>在启动台中隐藏</source><translation>Hide in Launcher</translation></message>
    <message><source>卸载…</source><translation>Uninstall…</translation></message>
    <message><source>搜索（支持拼音首字母）</source><translation>Search (pinyin initials work too)</translation></message>
    <message><source>没有应用</source><translation>No applications</translation></message>
    <message><source>没有找到“{0}”</source><translation>Nothing found for &quot;{0}&quot;</translation></message>
    <message><source>全部</source><translation>All</translation></message>
    <message><source>启动台</source><translation>Launcher</translation></message>
    <message><source>新版 macOS 去掉了启动台，这里补回来：全屏显示所有应用，可以搜索（支持拼音首字母）、按分类查看、拖动排序，点一下就打开。</source><translation>Every application on one full screen: search (pinyin initials work too), browse by category, drag to reorder, click to open.</translation></message>
    <message><source>打开方式</source><translation>How to Open</translation></message>
    <message><source>打开启动台</source><translation>Open Launcher</translation></message>
    <message><source>快捷键</source><translation>Hot Key</translation></message>
    <message><source>不使用</source><translation>None</translation></message>
    <message><source>这个快捷键已被其他应用占用，请换一个</source><translation>Another application already uses this hot key; please choose another</translation></message>
    <message><source>打开后：直接打字搜索 · 方向键选择、回车打开 · 触控板左右轻扫或滚轮翻页 · Esc 或点空白处关闭。菜单栏面板底部也有启动台按钮。</source><translation>Once open: type to search · arrow keys to select, Return to open · swipe or scroll to turn pages · Esc or click empty space to close.</translation></message>
    <message><source>放到程序坞</source><translation>Put in the Dock</translation></message>
    <message><source>像以前一样从程序坞一键打开：会在“个人 › 应用程序”里生成一个“启动台”小程序，它只负责呼出 Quelda 的启动台。</source><translation>Open it from the Dock in one click: a “Launcher” entry is added to your application list, and clicking it opens the Quelda launcher.</translation></message>
    <message><source>已在程序坞中</source><translation>In the Dock</translation></message>
    <message><source>添加到程序坞</source><translation>Add to Dock</translation></message>
    <message><source>添加时程序坞会刷新一下。不想要了，把图标拖出程序坞，再删掉这个小程序即可。</source><translation>To remove it, unpin it from the Dock.</translation></message>
    <message><source>显示</source><translation>Display</translation></message>
    <message><source>自定义（可拖动排序）</source><translation>Custom (drag to reorder)</translation></message>
    <message><source>按名称</source><translation>By Name</translation></message>
    <message><source>最近使用在前</source><translation>Recently Used First</translation></message>
    <message><source>排列顺序</source><translation>Order</translation></message>
    <message><source>图标大小</source><translation>Icon Size</translation></message>
    <message><source>显示分类标签（按应用自带的分类）</source><translation>Show category chips (from each application's own category)</translation></message>
    <message><source>恢复默认顺序</source><translation>Restore Default Order</translation></message>
    <message><source>已隐藏的应用</source><translation>Hidden Applications</translation></message>
    <message><source>在启动台里右键应用可以隐藏它，隐藏的应用会列在这里。</source><translation>Right-click an application in the launcher to hide it; hidden applications are listed here.</translation></message>
    <message><source>恢复显示</source><translation>Show Again</translation></message>
    <message><source>没有找到 GNOME Shell 的收藏设置（org.gnome.shell），程序坞放不进启动台。</source><translation>GNOME Shell's favourites setting (org.gnome.shell) was not found, so the Launcher cannot go into the Dock.</translation></message>
    <message><source>没有识别出正在运行的桌面，不知道把启动台放进哪个程序坞。</source><translation>No running desktop was recognised, so there is no Dock to put the Launcher in.</translation></message>
    <message><source>{0} 的面板不能由本应用添加图标；“启动台”已在应用列表里，可以从那里把它固定到面板上。</source><translation>This app cannot add icons to {0}'s panel; the Launcher is in the application list, so pin it to the panel from there.</translation></message>
    <message><source>程序坞没有接受启动台</source><translation>The Dock did not take the Launcher</translation></message>
    <message><source>无法写入启动台的桌面入口“{0}”</source><translation>Could not write the launcher's desktop entry “{0}”</translation></message>
    <message><source>无法打开“{0}”：它没有可以运行的程序。</source><translation>Could not open “{0}”: it has no program to run.</translation></message>
    <message><source>无法打开“{0}”：它的启动文件已不存在或无法读取。</source><translation>Could not open “{0}”: its desktop entry is gone or cannot be read.</translation></message>
    <message><source>无法打开“{0}”：它的启动文件没有写明要运行的命令。</source><translation>Could not open “{0}”: its desktop entry names no command to run.</translation></message>
    <message><source>无法打开“{0}”：它要在终端里运行，但没有找到终端程序。</source><translation>Could not open “{0}”: it runs in a terminal, and no terminal program was found.</translation></message>
    <message><source>无法打开“{0}”：找不到它的程序“{1}”。</source><translation>Could not open “{0}”: its program “{1}” was not found.</translation></message>
    <message><source>无法打开“{0}”：程序“{1}”无法启动。</source><translation>Could not open “{0}”: the program “{1}” could not be started.</translation></message>
    <message><source>无法打开“{0}”。</source><translation>Could not open “{0}”.</translation></message>
</context>
</TS>
