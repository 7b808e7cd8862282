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
</context>
</TS>
