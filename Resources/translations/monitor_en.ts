<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>未知应用</source><translation>Unknown App</translation></message>
    <message><source>磁盘空间不足</source><translation>Not enough disk space</translation></message>
    <message><source>内存长时间紧张</source><translation>Sustained Memory Pressure</translation></message>
    <message><source>CPU 温度过高</source><translation>CPU Temperature Too High</translation></message>
    <message><source>有程序长时间占满 CPU</source><translation>A Program Has Kept the CPU Busy</translation></message>
    <message><source>只剩 {0} 可用空间。可以用“垃圾与缓存”“磁盘分析”腾出空间。</source><translation>Only {0} of free space left. Use “Junk &amp; Caches” or “Disk Analysis” to free up space.</translation></message>
    <message><source>内存压力持续偏高，电脑可能变卡。</source><translation>Memory pressure has stayed high; your computer may slow down. </translation></message>
    <message><source>占用最多的是 {0}（{1}）。</source><translation>The largest user is {0} ({1}).</translation></message>
    <message><source>CPU 温度已超过 95°C 半分钟，建议检查是否有程序在高负载运行，并保持通风。</source><translation>The CPU has been above 95°C for half a minute. Check for programs under heavy load and keep the machine ventilated.</translation></message>
    <message><source>“{0}”已经连续 5 分钟占用 {1}% 的 CPU，可以在“进程与端口”里查看或结束它。</source><translation>“{0}” has used {1}% CPU for 5 minutes in a row. You can inspect or quit it in “Processes &amp; Ports”.</translation></message>
    <message><source>测速失败，请检查网络后重试</source><translation>Speed test failed. Check your network and try again</translation></message>
    <message><source>摄像头已开启</source><translation>Camera Turned On</translation></message>
    <message><source>有应用正在使用摄像头。如果不是你主动打开的，请检查正在运行的应用。</source><translation>An app is using the camera. If you did not turn it on, check the running apps.</translation></message>
    <message><source>麦克风已开启</source><translation>Microphone Turned On</translation></message>
    <message><source>正在使用：{0}</source><translation>In use by: {0}</translation></message>
    <message><source>、</source><translation>, </translation></message>
    <message><source>有应用正在使用麦克风。</source><translation>An app is using the microphone.</translation></message>
    <message><source>只检测设备“是否正在被使用”，本应用不会打开摄像头或麦克风。macOS 自身也会在菜单栏显示绿色/橙色圆点。</source><translation>Only detects whether a device is in use; this app never turns on the camera or microphone.</translation></message>
    <message><source>摄像头被打开时通知我</source><translation>Notify me when the camera turns on</translation></message>
    <message><source>智能提醒</source><translation>Smart Alerts</translation></message>
    <message><source>磁盘可用空间低于 10 GB、内存压力持续偏高、CPU 超过 95°C、某个程序连续 5 分钟占满 CPU 时提醒，同类提醒 30 分钟内不重复。</source><translation>Alerts when free disk space drops below 10 GB, memory pressure stays high, the CPU exceeds 95°C, or a program keeps the CPU busy for 5 minutes. The same alert is not repeated within 30 minutes.</translation></message>
    <message><source>隐私监控</source><translation>Privacy Watch</translation></message>
    <message><source>麦克风被打开时通知我（并显示是哪个应用）</source><translation>Notify me when the microphone turns on (and show which app)</translation></message>
    <message><source>退出</source><translation>Quit</translation></message>
    <message><source>正常退出该应用（有未保存的内容时应用会先询问）</source><translation>Quit this app normally (it asks first if there is unsaved work)</translation></message>
    <message><source>可拖动；右键可打开主窗口或关闭悬浮窗</source><translation>Drag to move; right-click to open the main window or close this panel</translation></message>
    <message><source>内存</source><translation>Memory</translation></message>
    <message><source>温度</source><translation>Temperature</translation></message>
    <message><source>打开主窗口</source><translation>Open Main Window</translation></message>
    <message><source>关闭悬浮窗</source><translation>Close Floating Panel</translation></message>
    <message numerus="yes"><source>{0} 核（{1} 个性能核 + {2} 个能效核）</source><translation><numerusform>{0} core ({1} performance + {2} efficiency)</numerusform><numerusform>{0} cores ({1} performance + {2} efficiency)</numerusform></translation></message>
    <message><source>处理器与内存</source><translation>Processor &amp; Memory</translation></message>
    <message><source>芯片</source><translation>Chip</translation></message>
    <message><source>未知</source><translation>Unknown</translation></message>
    <message><source>CPU 核心</source><translation>CPU Cores</translation></message>
    <message><source>显卡与显示器</source><translation>Graphics &amp; Displays</translation></message>
    <message><source>显卡</source><translation>Graphics</translation></message>
    <message><source>（{0} 核 GPU）</source><translation> ({0}-core GPU)</translation></message>
    <message><source>（显示为 {0}）</source><translation> (looks like {0})</translation></message>
    <message><source>已连接</source><translation>Connected</translation></message>
    <message><source>显示器</source><translation>Display</translation></message>
    <message><source>存储</source><translation>Storage</translation></message>
    <message><source>可用 {0} / 共 {1}</source><translation>{0} free of {1}</translation></message>
    <message><source> · 健康状态：{0}</source><translation> · Health: {0}</translation></message>
    <message><source>良好</source><translation>Good</translation></message>
    <message><source>磁盘</source><translation>Disk</translation></message>
    <message><source>系统</source><translation>System</translation></message>
    <message><source>{0}（{1}）</source><translation>{0} ({1})</translation></message>
    <message><source>型号标识</source><translation>Model Identifier</translation></message>
    <message><source>已开机</source><translation>Uptime</translation></message>
    <message><source>{0} 天 {1} 小时</source><translation>{0} d {1} h</translation></message>
    <message><source>{0} 小时 {1} 分钟</source><translation>{0} h {1} min</translation></message>
    <message><source>硬件信息</source><translation>Hardware</translation></message>
    <message><source>正在读取系统报告…</source><translation>Reading the system report…</translation></message>
    <message><source>CPU 温度</source><translation>CPU Temperature</translation></message>
    <message><source>风扇转速</source><translation>Fan Speed</translation></message>
    <message><source>CPU 使用率</source><translation>CPU Usage</translation></message>
    <message><source>各 CPU 核心传感器平均值</source><translation>Average of the CPU core sensors</translation></message>
    <message><source>转/分 · 最高 {0}</source><translation>RPM · max {0}</translation></message>
    <message><source>转/分</source><translation>RPM</translation></message>
    <message><source>实时</source><translation>Live</translation></message>
    <message><source>已用 {0}</source><translation>{0} used</translation></message>
    <message><source>清理释放</source><translation>Clean Up</translation></message>
    <message><source>系统功能</source><translation>System</translation></message>
    <message><source>正在计算…</source><translation>Calculating…</translation></message>
    <message><source>可放心清理的缓存和日志</source><translation>caches and logs safe to clean</translation></message>
    <message><source>去清理</source><translation>Clean</translation></message>
    <message><source>打开“垃圾与缓存”页，确认每一项的影响后再删除</source><translation>Opens “Junk &amp; Caches”, where you check what each item affects before removing it</translation></message>
    <message><source>内存占用</source><translation>Memory Used</translation></message>
    <message><source>全部</source><translation>All</translation></message>
    <message><source>磁盘分析</source><translation>Disk Analysis</translation></message>
    <message><source>网速测试</source><translation>Speed Test</translation></message>
    <message><source>摄像头</source><translation>Camera</translation></message>
    <message><source>麦克风</source><translation>Microphone</translation></message>
    <message><source>桌面悬浮窗</source><translation>Floating Panel</translation></message>
    <message><source>硬件详情</source><translation>Hardware Details</translation></message>
    <message><source>{0}监控</source><translation>{0} Watch</translation></message>
    <message><source>停止</source><translation>Stop</translation></message>
    <message><source>开启</source><translation>Start</translation></message>
    <message><source>30 分钟</source><translation>30 minutes</translation></message>
    <message><source>1 小时</source><translation>1 hour</translation></message>
    <message><source>2 小时</source><translation>2 hours</translation></message>
    <message><source>一直</source><translation>Indefinitely</translation></message>
    <message><source>启动台</source><translation>Launcher</translation></message>
    <message><source>反馈与建议</source><translation>Feedback</translation></message>
    <message><source>设置</source><translation>Settings</translation></message>
    <message><source>退出 Quelda 工具箱</source><translation>Quit Quelda Toolkit</translation></message>
    <message><source>压力{0}</source><translation>pressure {0}</translation></message>
    <message><source>使用中</source><translation>In use</translation></message>
    <message><source>：{0}</source><translation>: {0}</translation></message>
    <message><source>监控中 · 未在使用</source><translation>Watching · not in use</translation></message>
    <message><source>已关闭</source><translation>Off</translation></message>
    <message><source>防休眠</source><translation>Keep Awake</translation></message>
    <message><source>一直保持唤醒</source><translation>Keeping awake indefinitely</translation></message>
    <message><source>保持唤醒到 {0}</source><translation>Keeping awake until {0}</translation></message>
    <message><source>{0} 转</source><translation>{0} RPM</translation></message>
    <message><source>无风扇或读不到</source><translation>No fan, or unreadable</translation></message>
    <message><source>风扇 {0} 转/分</source><translation>Fan {0} RPM</translation></message>
    <message><source>（最高 {0}）</source><translation> (max {0})</translation></message>
    <message><source>偏高</source><translation>elevated</translation></message>
    <message><source>紧张</source><translation>critical</translation></message>
    <message><source>正常</source><translation>Normal</translation></message>
    <message><source>系统监控</source><translation>System Monitor</translation></message>
    <message><source>每 2 秒刷新。所有数据只在本机读取，不会上传；网速测试会连接公共测速网络的服务器。</source><translation>Refreshes every 2 seconds. All data is read on this computer and never uploaded; the speed test connects to servers of a public speed-test network.</translation></message>
    <message><source>CPU 与内存（最近 2 分钟）</source><translation>CPU &amp; Memory (last 2 minutes)</translation></message>
    <message><source>网速</source><translation>Network</translation></message>
    <message><source>内存占用最多的应用</source><translation>Apps Using the Most Memory</translation></message>
    <message><source>常驻内存减去共享部分，含各应用的辅助进程</source><translation>Resident memory less shared, with each app’s helper processes</translation></message>
    <message><source>没有读到正在运行的应用</source><translation>No running apps were found</translation></message>
    <message><source>每分钟可完成的往返次数，越高越流畅；网页和视频通话的体验主要看这个</source><translation>Round trips per minute; higher is smoother. This is what web browsing and video calls feel most</translation></message>
    <message numerus="yes"><source>{0} 核</source><translation><numerusform>{0} core</numerusform><numerusform>{0} cores</numerusform></translation></message>
    <message><source>已用 {0} / {1} · 压力{2}</source><translation>{0} of {1} used · pressure {2}</translation></message>
    <message><source>可用 {0} / {1}</source><translation>{0} free of {1}</translation></message>
    <message><source>测速中（约 20 秒）…</source><translation>Testing speed (about 20 seconds)…</translation></message>
    <message><source>开始测速</source><translation>Start Test</translation></message>
    <message><source>下载 {0}</source><translation>Download {0}</translation></message>
    <message><source>上传 {0}</source><translation>Upload {0}</translation></message>
    <message><source>响应 {0} RPM</source><translation>Responsiveness {0} RPM</translation></message>
    <message><source>下载</source><translation>Download</translation></message>
    <message><source>上传</source><translation>Upload</translation></message>
    <message><source>进程与端口</source><translation>Processes &amp; Ports</translation></message>
    <message><source>正在运行的程序、占用的端口和各应用的实时网速。结束进程会让它立即退出，未保存的内容会丢失。</source><translation>Running programs, the ports they hold and each app's live network speed. Ending a process makes it quit at once; unsaved work is lost.</translation></message>
    <message><source>进程</source><translation>Processes</translation></message>
    <message><source>端口</source><translation>Ports</translation></message>
    <message><source>网络流量</source><translation>Network Traffic</translation></message>
    <message><source>按 CPU</source><translation>By CPU</translation></message>
    <message><source>按内存</source><translation>By Memory</translation></message>
    <message><source>搜索</source><translation>Search</translation></message>
    <message><source>搜索端口或程序</source><translation>Search ports or programs</translation></message>
    <message><source>系统或其他用户的进程</source><translation>A process of the system or another user</translation></message>
    <message><source>结束</source><translation>End</translation></message>
    <message><source>强制结束</source><translation>Force End</translation></message>
    <message><source>PID {0}</source><translation>PID {0}</translation></message>
    <message><source>没有找到监听中的端口</source><translation>No listening ports found</translation></message>
    <message><source>你自己的程序没有监听中的端口</source><translation>None of your own programs is listening on a port</translation></message>
    <message><source>只列出你自己的程序监听的端口：其他用户和系统服务的端口属于哪个程序，只有管理员才能看到。</source><translation>Only the ports your own programs listen on are listed: which program holds a port of another user or of a system service, only an administrator can see.</translation></message>
    <message><source>内存一列是常驻内存（RSS），含与其他进程共用的部分，所以比“系统监控”里同一应用的数字大。</source><translation>Memory is the resident size (RSS), including what is shared with other processes, so it is larger than the same app’s figure in System Monitor.</translation></message>
    <message><source>最近 1 秒没有应用在收发数据</source><translation>No app sent or received data in the last second</translation></message>
    <message><source>结束进程？</source><translation>End Process?</translation></message>
    <message><source>“{0}”（PID {1}）会立即退出，未保存的内容会丢失。</source><translation>“{0}” (PID {1}) will quit at once; unsaved work will be lost.</translation></message>
    <message><source>取消</source><translation>Cancel</translation></message>
    <message><source>无法结束进程 {0}：它属于系统或其他用户。</source><translation>Cannot end process {0}: it belongs to the system or another user.</translation></message>
    <message><source>看看空间都被什么占了。点文件夹逐层深入，右键可在访达中显示或移到废纸篓。</source><translation>See what takes up your disk. Click a folder to go deeper; right-click to show an item in the file manager or move it to the Trash.</translation></message>
    <message><source>按文件夹</source><translation>By Folder</translation></message>
    <message><source>最大的文件</source><translation>Largest Files</translation></message>
    <message><source>分析位置</source><translation>Location</translation></message>
    <message><source>个人文件夹</source><translation>Home Folder</translation></message>
    <message><source>应用程序</source><translation>Applications</translation></message>
    <message><source>选择…</source><translation>Choose…</translation></message>
    <message><source>分析</source><translation>Analyze</translation></message>
    <message><source>计算中…</source><translation>Calculating…</translation></message>
    <message><source>合计 {0}</source><translation>Total {0}</translation></message>
    <message><source>在“{0}”中查找 100 MiB 以上的文件，列出最大的 50 个。</source><translation>Finds files of 100 MiB or more in “{0}” and lists the 50 largest.</translation></message>
    <message><source>开始查找</source><translation>Start Search</translation></message>
    <message><source>重新查找</source><translation>Search Again</translation></message>
    <message numerus="yes"><source>已检查 {0} 个文件…</source><translation><numerusform>Checked {0} file…</numerusform><numerusform>Checked {0} files…</numerusform></translation></message>
    <message><source>在访达中显示</source><translation>Show in File Manager</translation></message>
    <message><source>移到废纸篓…</source><translation>Move to Trash…</translation></message>
    <message><source>移到废纸篓？</source><translation>Move to Trash?</translation></message>
    <message><source>“{0}”会被移到废纸篓，需要时可以恢复。请确认它不是正在使用的应用数据。</source><translation>“{0}” will be moved to the Trash, where you can restore it if needed. Make sure it is not data of an app in use.</translation></message>
    <message><source>移到废纸篓</source><translation>Move to Trash</translation></message>
    <message><source>未能移除</source><translation>Could Not Remove</translation></message>
    <message><source>好</source><translation>OK</translation></message>
    <message><source>“{0}”中没有 100 MiB 以上的文件。</source><translation>No files of 100 MiB or more in “{0}”.</translation></message>
    <message><source>有些文件夹无法读取，没有查找其中的文件。</source><translation>Some folders could not be read; their files were not searched.</translation></message>
    <message><source>没有与“{0}”相符的进程</source><translation>No processes match “{0}”</translation></message>
    <message><source>没有与“{0}”相符的端口</source><translation>No ports match “{0}”</translation></message>
    <message><source>没有与“{0}”相符的应用</source><translation>No apps match “{0}”</translation></message>
    <message><source>只统计你自己的程序的 TCP 连接在两次取样（相隔 1 秒）之间收发的数据。不计入：UDP（内核不为 UDP 记字节数，如视频通话、QUIC）；在两次取样之间打开又关闭的短连接；读不出归属的连接（其他用户和系统服务的）。</source><translation>Counts what the TCP connections of your own programs sent and received between two samples one second apart. Not counted: UDP (the kernel keeps no byte counts for it, e.g. video calls and QUIC); short connections that open and close between two samples; connections whose owner cannot be read (those of other users and system services).</translation></message>
    <message><source>没有找到测速工具 speedtest-cli。可以用“sudo apt install speedtest-cli”安装，或用“pip install --user speedtest-cli”装到 ~/.local/bin，然后再试。</source><translation>The speed test tool speedtest-cli was not found. Install it with “sudo apt install speedtest-cli”, or into ~/.local/bin with “pip install --user speedtest-cli”, then try again.</translation></message>
</context>
</TS>
