<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>电池已充满</source><translation>Battery Fully Charged</translation></message>
    <message><source>可以拔掉电源了。长期保持 100% 会加快电池老化。</source><translation>You can unplug the power adapter. Staying at 100% for long periods ages the battery faster.</translation></message>
    <message><source>电池电量低</source><translation>Low Battery</translation></message>
    <message><source>剩余 {0}%，请连接电源。</source><translation>{0}% remaining. Please connect power.</translation></message>
    <message><source>{0} · 罗技硬件设置</source><translation>{0} · Logitech Hardware Settings</translation></message>
    <message><source>鼠标处于休眠状态，晃动一下鼠标后点右上角刷新。</source><translation>The mouse is asleep. Move it a little, then click refresh at the top right.</translation></message>
    <message><source>电量</source><translation>Battery</translation></message>
    <message><source>DPI</source><translation>DPI</translation></message>
    <message><source>{0}%（充电中）</source><translation>{0}% (charging)</translation></message>
    <message><source>回报率</source><translation>Report Rate</translation></message>
    <message><source>修改后鼠标会切换为“由电脑控制”模式；鼠标重新连接时本应用会自动恢复你的设置。</source><translation>A change switches the mouse to “controlled by the computer” mode; the app restores your settings whenever the mouse reconnects.</translation></message>
    <message><source>未命名设备</source><translation>Unnamed Device</translation></message>
    <message><source>保持原样</source><translation>Leave Unchanged</translation></message>
    <message><source>后退</source><translation>Back</translation></message>
    <message><source>前进</source><translation>Forward</translation></message>
    <message><source>调度中心</source><translation>Mission Control</translation></message>
    <message><source>应用程序窗口</source><translation>Application Windows</translation></message>
    <message><source>显示桌面</source><translation>Show Desktop</translation></message>
    <message><source>切换到左边的桌面</source><translation>Switch to the Desktop on the Left</translation></message>
    <message><source>切换到右边的桌面</source><translation>Switch to the Desktop on the Right</translation></message>
    <message><source>改为 Esc</source><translation>Change to Esc</translation></message>
    <message><source>改为 Control</source><translation>Change to Control</translation></message>
    <message><source>禁用</source><translation>Disable</translation></message>
    <message><source>自定义</source><translation>Customize</translation></message>
    <message><source>Apple 鼠标</source><translation>Apple Mouse</translation></message>
    <message><source>外接鼠标 · {0}</source><translation>External Mouse · {0}</translation></message>
    <message><source>鼠标加速</source><translation>Mouse Acceleration</translation></message>
    <message><source>开启（快速移动时指针走得更远）</source><translation>On (the pointer travels farther when you move quickly)</translation></message>
    <message><source>指针速度</source><translation>Pointer Speed</translation></message>
    <message><source>系统设置里的滑块最高是 3，这里可以调到 6，只影响这只鼠标。</source><translation>The slider in System Settings stops at 3; here it goes up to 6 and affects only this mouse.</translation></message>
    <message><source>关闭加速后指针按鼠标移动的距离等比例移动，速度由鼠标自身的 DPI 决定（用鼠标上的 DPI 键调整）。</source><translation>With acceleration off, the pointer moves in proportion to the mouse's movement, at a speed set by the mouse's own DPI (change it with the DPI button on the mouse).</translation></message>
    <message><source>妙控鼠标是触控式滚动，滚动和按键设置不适用。</source><translation>Magic Mouse scrolls by touch, so the scroll and button settings do not apply.</translation></message>
    <message><source>滚动方向</source><translation>Scroll Direction</translation></message>
    <message><source>反转（滚轮用传统方向，触控板仍是自然滚动）</source><translation>Reverse (the wheel scrolls the traditional way; the trackpad stays natural)</translation></message>
    <message><source>平滑滚动</source><translation>Smooth Scrolling</translation></message>
    <message><source>开启（滚轮不再一格一格跳）</source><translation>On (the wheel no longer jumps notch by notch)</translation></message>
    <message><source>滚动速度</source><translation>Scroll Speed</translation></message>
    <message><source>侧键（后）</source><translation>Side Button (Rear)</translation></message>
    <message><source>侧键（前）</source><translation>Side Button (Front)</translation></message>
    <message><source>中键</source><translation>Middle Button</translation></message>
    <message><source>键盘</source><translation>Keyboard</translation></message>
    <message><source>互换 Command 和 Option（适合 Windows 键盘：Win 键当 Command 用）</source><translation>Swap Command and Option (for Windows keyboards: the Win key acts as Command)</translation></message>
    <message><source>Caps Lock 键</source><translation>Caps Lock Key</translation></message>
    <message><source>安装包里缺少充电守护程序，请重新下载应用</source><translation>The charge helper is missing from the app. Please download the app again.</translation></message>
    <message><source>充电守护程序校验失败，请重新下载应用</source><translation>The charge helper failed its integrity check. Please download the app again.</translation></message>
    <message><source>这块电池不能限制充电：它的驱动既没有提供充电阈值，也不能暂停充电。</source><translation>This battery cannot be limited: its driver offers neither a charge threshold nor a way to pause charging.</translation></message>
    <message><source>电池固件现在保持的上限是 {0}%，新的设置会在一分钟内交给它。</source><translation>The battery’s firmware now holds {0}%; the new setting reaches it within a minute.</translation></message>
    <message><source>“{0}”是符号链接，没有使用</source><translation>“{0}” is a symbolic link and was not used.</translation></message>
    <message><source>无法准备充电上限的设置文件夹“{0}”</source><translation>Could not prepare the charge-limit folder “{0}”.</translation></message>
    <message><source>{0} 电量低</source><translation>{0} Battery Low</translation></message>
    <message><source>剩余 {0}%，请及时充电。</source><translation>{0}% remaining. Please charge it soon.</translation></message>
    <message><source>蓝牙设备</source><translation>Bluetooth Device</translation></message>
    <message><source>（左）</source><translation> (Left)</translation></message>
    <message><source>（右）</source><translation> (Right)</translation></message>
    <message><source>（充电盒）</source><translation> (Case)</translation></message>
    <message><source>外设电量</source><translation>Peripheral Batteries</translation></message>
    <message><source>没有读到外设电量。妙控鼠标/键盘、AirPods、罗技鼠标连接后会显示在这里。</source><translation>No peripheral battery levels found. Magic Mouse/Keyboard, AirPods and Logitech mice show up here once connected.</translation></message>
    <message><source>充电上限（实验功能）</source><translation>Charge Limit (Experimental)</translation></message>
    <message><source>长期插着电源时，把电量保持在 80% 左右能明显延缓电池老化。达到上限后停止充电（电脑仍由电源供电），低于上限 5% 时恢复充电。</source><translation>When the computer stays plugged in, keeping the charge around 80% noticeably slows battery ageing. Charging stops at the limit (the computer still runs on the adapter) and resumes 5% below it.</translation></message>
    <message><source>充到</source><translation>Charge to</translation></message>
    <message><source>启用</source><translation>Enable</translation></message>
    <message><source>卸载充电守护程序</source><translation>Uninstall Charge Helper</translation></message>
    <message><source>安装并启用（需要管理员密码）</source><translation>Install and Turn On (Administrator Password Required)</translation></message>
    <message><source>会安装一个以管理员身份运行的小程序来控制充电，可以随时卸载；卸载后恢复正常充电。</source><translation>Installs a small program that runs as administrator to control charging. You can uninstall it at any time; charging then returns to normal.</translation></message>
    <message><source>电池</source><translation>Battery</translation></message>
    <message><source>内置电池的健康度、循环次数、实时功率与电量历史，以及外设电量。</source><translation>Health, cycle count, live power and charge history of the internal battery, and the battery levels of peripherals.</translation></message>
    <message><source>健康度</source><translation>Health</translation></message>
    <message><source>循环次数</source><translation>Cycle Count</translation></message>
    <message><source>温度</source><translation>Temperature</translation></message>
    <message><source>充电中</source><translation>Charging</translation></message>
    <message><source>使用电池</source><translation>On Battery</translation></message>
    <message><source>约可用 {0} 小时 {1} 分</source><translation>About {0} h {1} min left</translation></message>
    <message><source>充电中，约 {0} 小时 {1} 分充满</source><translation>Charging, full in about {0} h {1} min</translation></message>
    <message><source>已接电源，未充电</source><translation>Plugged In, Not Charging</translation></message>
    <message><source>满电 {0} / 设计 {1} mAh</source><translation>Full {0} / Design {1} mAh</translation></message>
    <message><source>累计完整充放电次数</source><translation>Full charge cycles so far</translation></message>
    <message><source>电源适配器：{0} W{1}</source><translation>Power Adapter: {0} W{1}</translation></message>
    <message><source>电池健康度低于 80%，续航会明显变短，可以考虑更换电池。</source><translation>Battery health is below 80%. Battery life will be noticeably shorter; consider replacing the battery.</translation></message>
    <message><source>电量历史（最近 7 天）</source><translation>Charge History (Last 7 Days)</translation></message>
    <message><source>每 5 分钟记录一次，过一阵子再来看。</source><translation>A sample is recorded every 5 minutes. Check back in a while.</translation></message>
    <message><source>时间</source><translation>Time</translation></message>
    <message><source>耗电最多的应用</source><translation>Apps Using Significant Energy</translation></message>
    <message><source>刷新</source><translation>Refresh</translation></message>
    <message><source>数值是各程序最近 1 秒占用的处理器时间（100 为占满一个核心），越大越耗电。</source><translation>Figures are each program’s processor time over the last second (100 is one core kept busy): the larger, the more power it draws.</translation></message>
    <message><source>提醒</source><translation>Notifications</translation></message>
    <message><source>充满电时提醒拔掉电源</source><translation>Remind me to unplug when fully charged</translation></message>
    <message><source>电量低于 20% 时提醒</source><translation>Notify me below 20%</translation></message>
    <message><source>内置电池</source><translation>Internal Battery</translation></message>
    <message><source>这台 Mac 没有内置电池。在 MacBook 上会显示电池健康度、循环次数和电量历史。</source><translation>This computer has no internal battery. On a laptop, battery health, cycle count and charge history appear here.</translation></message>
    <message><source>鼠标与键盘</source><translation>Mouse &amp; Keyboard</translation></message>
    <message><source>按设备单独设置：鼠标连上后自动套用它自己的配置，触控板和其他鼠标不受影响。退出本应用后恢复系统默认。</source><translation>Settings per device: a mouse gets its own settings as soon as it connects; trackpads and other mice are not affected. System defaults return when the app quits.</translation></message>
    <message><source>滚轮方向、平滑滚动和侧键映射需要“辅助功能”权限。</source><translation>Scroll direction, smooth scrolling and side-button mapping need the “Accessibility” permission.</translation></message>
    <message><source>同时连接多只鼠标时，需要“输入监控”权限来区分正在用的是哪一只。</source><translation>With several mice connected, the “Input Monitoring” permission is needed to tell which one is in use.</translation></message>
    <message><source>去开启</source><translation>Turn On</translation></message>
    <message><source>重新打开</source><translation>Reopen</translation></message>
    <message><source>鼠标</source><translation>Mouse</translation></message>
    <message><source>没有检测到鼠标</source><translation>No mouse detected</translation></message>
    <message><source>GNOME 把这些设置用在所有键盘上。</source><translation>GNOME applies these settings to every keyboard.</translation></message>
    <message><source>几只键盘的设置不同，现在所有键盘用的是“{0}”的设置。</source><translation>The keyboards' settings differ; every keyboard now uses those of “{0}”.</translation></message>
    <message><source>GNOME 的指针速度和加速对所有鼠标生效。</source><translation>In GNOME, pointer speed and acceleration apply to every mouse.</translation></message>
    <message><source>这个桌面上本应用改不了指针速度和加速：只有 GNOME 或 X11 桌面能设置。</source><translation>This app cannot change pointer speed and acceleration on this desktop: only GNOME or an X11 desktop lets it.</translation></message>
    <message><source>这个桌面上没有办法改键：本应用通过 GNOME 的输入源设置或 X11 的 setxkbmap 改键。</source><translation>Keys cannot be remapped on this desktop: this app remaps them through GNOME's input sources or X11's setxkbmap.</translation></message>
    <message><source>这个桌面打不开调度中心：需要 GNOME 的概览键或 KDE Plasma 的 KWin。</source><translation>This desktop cannot open Mission Control: it needs GNOME's overview key or KDE Plasma's KWin.</translation></message>
    <message><source>这个桌面没有“应用程序窗口”视图：只有 KDE Plasma 的 KWin 有。</source><translation>This desktop has no application windows view: only KDE Plasma's KWin has one.</translation></message>
    <message><source>没能保存充电上限：{0}</source><translation>The charge limit could not be saved: {0}</translation></message>
</context>
</TS>
