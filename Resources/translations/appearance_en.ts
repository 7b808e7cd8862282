<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>Quelda 壁纸</source><translation>Quelda Wallpapers</translation></message>
    <message><source>设置失败：{0}</source><translation>Could not set the picture: {0}</translation></message>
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
</context>
</TS>
