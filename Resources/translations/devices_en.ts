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
    <message><source>无法准备充电守护程序的配置文件</source><translation>Could not prepare the charge helper’s configuration file.</translation></message>
</context>
</TS>
