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
</context>
</TS>
