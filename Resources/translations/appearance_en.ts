<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>Quelda 壁纸</source><translation>Quelda Wallpapers</translation></message>
    <message><source>设置失败：{0}</source><translation>Could not change the setting: {0}</translation></message>
    <message><source>壁纸已更换</source><translation>Wallpaper changed</translation></message>
    <message><source>设置屏保失败：{0}</source><translation>Could not set the screen saver: {0}</translation></message>
    <message><source>屏保已更换</source><translation>Screen saver changed</translation></message>
    <message><source>桌面和屏保都已更换</source><translation>Desktop and screen saver changed</translation></message>
    <message><source>获取必应壁纸失败，请检查网络</source><translation>Could not get the Bing wallpapers. Check the network.</translation></message>
    <message><source>下载壁纸失败，请检查网络</source><translation>Could not download the wallpaper. Check the network.</translation></message>
    <message><source>读不到系统的壁纸配置</source><translation>Cannot read the system's wallpaper settings</translation></message>
    <message><source>配置生成失败</source><translation>Could not build the setting</translation></message>
    <message><source>系统配置里没有屏保项，请先在“系统设置 › 屏幕保护程序”里随便选一次</source><translation>The system settings hold no screen saver. Choose any one in “System Settings › Screen Saver” first.</translation></message>
    <message><source>写入失败</source><translation>Could not write</translation></message>
    <message><source>没有找到原来的屏保备份</source><translation>No backup of the original screen saver was found</translation></message>
    <message><source>已恢复原来的屏保</source><translation>Original screen saver restored</translation></message>
    <message><source>读取照片失败（iCloud 照片可能还没下载）</source><translation>Could not read the photo (an iCloud photo may not be downloaded yet)</translation></message>
    <message><source>多彩</source><translation>Multicolour</translation></message>
    <message><source>蓝色</source><translation>Blue</translation></message>
    <message><source>紫色</source><translation>Purple</translation></message>
    <message><source>粉色</source><translation>Pink</translation></message>
    <message><source>红色</source><translation>Red</translation></message>
    <message><source>橙色</source><translation>Orange</translation></message>
    <message><source>黄色</source><translation>Yellow</translation></message>
    <message><source>绿色</source><translation>Green</translation></message>
    <message><source>石墨色</source><translation>Graphite</translation></message>
    <message><source>壁纸与外观</source><translation>Wallpaper &amp; Appearance</translation></message>
    <message><source>换壁纸、每日必应壁纸、文件夹轮换；深色模式、强调色；程序坞大小、位置、自动隐藏。改动立即生效，随时可以改回来。</source><translation>Change the wallpaper, the daily Bing picture, folder rotation; dark mode, accent colour; Dock size, position, auto-hide. Changes apply at once and can be undone any time.</translation></message>
    <message><source>壁纸</source><translation>Wallpaper</translation></message>
    <message><source>设为</source><translation>Set as</translation></message>
    <message><source>桌面</source><translation>Desktop</translation></message>
    <message><source>屏幕保护</source><translation>Screen Saver</translation></message>
    <message><source>桌面和屏保</source><translation>Desktop and Screen Saver</translation></message>
    <message><source>下面选图、必应壁纸、照片图库都按这里设置。</source><translation>Pictures chosen below, Bing pictures and Photos pictures go here.</translation></message>
    <message><source>可把图片或“照片”里的照片拖到这里</source><translation>Drop a picture or a photo from Photos here</translation></message>
    <message><source>选择图片…</source><translation>Choose Picture…</translation></message>
    <message><source>在访达中显示当前壁纸</source><translation>Show Current Wallpaper in File Manager</translation></message>
    <message><source>从文件夹轮换</source><translation>Rotate from Folder</translation></message>
    <message><source>选择文件夹…</source><translation>Choose Folder…</translation></message>
    <message><source>每隔</source><translation>Every</translation></message>
    <message><source>15 分钟</source><translation>15 minutes</translation></message>
    <message><source>1 小时</source><translation>1 hour</translation></message>
    <message><source>6 小时</source><translation>6 hours</translation></message>
    <message><source>1 天</source><translation>1 day</translation></message>
    <message><source>壁纸会应用到所有显示器。macOS 的每个桌面空间壁纸是分开的，其他空间需要切过去再换一次。</source><translation>The wallpaper is applied to every display and every workspace.</translation></message>
    <message><source>锁屏和开机输入密码的界面显示的就是桌面壁纸（macOS 14 起系统不能单独设置），换了桌面壁纸，锁屏背景也会跟着变。“屏幕保护”是电脑闲置时显示的画面。</source><translation>The “screen saver” here is the picture the lock screen shows: some desktops (such as KDE) take a picture of their own, others (such as GNOME) show the desktop wallpaper blurred.</translation></message>
    <message><source>恢复原来的屏保</source><translation>Restore Original Screen Saver</translation></message>
    <message><source>必应每日壁纸</source><translation>Bing Daily Wallpaper</translation></message>
    <message><source>每天自动换成今天的</source><translation>Change to the day’s picture every day</translation></message>
    <message><source>正在获取…</source><translation>Fetching…</translation></message>
    <message><source>重新获取</source><translation>Fetch Again</translation></message>
    <message><source>点图片设为壁纸（4K 原图，保存在“图片 › Quelda 壁纸”）。图片版权归原作者，仅供个人桌面使用。</source><translation>Click a picture to set it (4K original, saved in “Pictures › Quelda Wallpapers”). Pictures belong to their authors and are for personal desktop use only.</translation></message>
    <message><source>外观</source><translation>Appearance</translation></message>
    <message><source>模式</source><translation>Mode</translation></message>
    <message><source>自动模式</source><translation>Automatic Mode</translation></message>
    <message><source>浅色</source><translation>Light</translation></message>
    <message><source>深色</source><translation>Dark</translation></message>
    <message><source>自动</source><translation>Auto</translation></message>
    <message><source>强调色</source><translation>Accent</translation></message>
    <message><source>侧边栏图标</source><translation>Sidebar Icons</translation></message>
    <message><source>小</source><translation>Small</translation></message>
    <message><source>中</source><translation>Medium</translation></message>
    <message><source>大</source><translation>Large</translation></message>
    <message><source>滚动条</source><translation>Scroll Bars</translation></message>
    <message><source>滚动时</source><translation>When Scrolling</translation></message>
    <message><source>始终</source><translation>Always</translation></message>
    <message><source>切换浅色/深色第一次会请求控制“系统事件”的权限，请点“好”。侧边栏图标大小对新打开的窗口生效。</source><translation>The sidebar icon size applies to newly opened windows.</translation></message>
    <message><source>程序坞</source><translation>Dock</translation></message>
    <message><source>恢复默认</source><translation>Restore Defaults</translation></message>
    <message><source>大小</source><translation>Size</translation></message>
    <message><source>放大</source><translation>Magnify</translation></message>
    <message><source>位置</source><translation>Position</translation></message>
    <message><source>左边</source><translation>Left</translation></message>
    <message><source>底部</source><translation>Bottom</translation></message>
    <message><source>右边</source><translation>Right</translation></message>
    <message><source>最小化效果</source><translation>Minimise Effect</translation></message>
    <message><source>神奇效果</source><translation>Magic lamp</translation></message>
    <message><source>缩放效果</source><translation>Scale</translation></message>
    <message><source>自动隐藏程序坞</source><translation>Automatically Hide the Dock</translation></message>
    <message><source>鼠标移过去立即弹出（去掉隐藏后的延迟和动画）</source><translation>Show at once on hover (no delay or animation after hiding)</translation></message>
    <message><source>显示最近使用的应用</source><translation>Show recent applications</translation></message>
    <message><source>每次修改程序坞会刷新一下。</source><translation>The desktop applies Dock changes as they are made.</translation></message>
    <message><source>图片</source><translation>Image</translation></message>
    <message><source>设为桌面图片</source><translation>Set as Desktop Picture</translation></message>
    <message><source>设为屏保图片</source><translation>Set as Screen Saver Picture</translation></message>
    <message><source>设为桌面和屏保图片</source><translation>Set as Desktop and Screen Saver Picture</translation></message>
    <message><source>从“照片”图库选择</source><translation>Choose from Photos</translation></message>
    <message><source>允许访问照片图库</source><translation>Allow Access to Photos</translation></message>
    <message><source>没有照片访问权限。请在“系统设置 › 隐私与安全性 › 照片”里允许 Quelda 工具箱。</source><translation>No access to Photos. Allow Quelda Toolkit in “System Settings › Privacy &amp; Security › Photos”.</translation></message>
    <message><source>打开系统设置</source><translation>Open System Settings</translation></message>
    <message><source>来源</source><translation>Source</translation></message>
    <message><source>最近</source><translation>Recent</translation></message>
    <message><source>个人收藏</source><translation>Favourites</translation></message>
    <message><source>这里没有照片</source><translation>No photos here</translation></message>
    <message><source>点照片就按上面的“设为”应用。也可以在“照片”应用里选中照片，点“共享 › 设为桌面图片”，或直接把照片拖到上面的壁纸预览上。</source><translation>Click a photo to apply it as chosen under “Set as” above. You can also drag a photo onto the wallpaper preview above.</translation></message>
    <message><source>这个桌面（{0}）没有本应用能设置的壁纸</source><translation>This desktop ({0}) has no wallpaper setting this app can change</translation></message>
    <message><source>没有识别出正在运行的桌面，本应用不知道把图片设到哪里</source><translation>No running desktop was recognised, so there is nowhere to set the picture</translation></message>
    <message><source>桌面没有接受这张图片</source><translation>The desktop did not take this picture</translation></message>
    <message><source>{0} 的锁屏显示的是模糊后的桌面壁纸，不能单独设置图片</source><translation>{0}'s lock screen shows the blurred desktop picture; it has no picture of its own to set</translation></message>
    <message><source>没有识别出正在运行的桌面，无法设置屏保图片</source><translation>No running desktop was recognised, so no screen saver picture can be set</translation></message>
    <message><source>这个桌面（{0}）没有单独的屏保图片设置</source><translation>This desktop ({0}) has no screen saver picture of its own</translation></message>
    <message><source>保存的选择是“{0}”，但这个桌面用不了：{1}。现在只设为桌面。</source><translation>The saved choice is “{0}”, which this desktop cannot take: {1}. Pictures go to the desktop only.</translation></message>
    <message><source>设为壁纸</source><translation>Set as Wallpaper</translation></message>
    <message><source>文件管理器</source><translation>File manager</translation></message>
    <message><source>在 Nautilus、Dolphin、Thunar 里选中图片后，可以从右键菜单把它设为壁纸。关掉后这些菜单项会被移除；双击图片仍然用看图程序打开。</source><translation>With a picture selected in Nautilus, Dolphin or Thunar, its context menu can set it as the wallpaper. Switched off, these menu items are removed; double-clicking a picture still opens it in the image viewer.</translation></message>
    <message><source>在文件管理器的右键菜单里加入“设为壁纸”</source><translation>Add “Set as Wallpaper” to the file manager's context menu</translation></message>
</context>
</TS>
