<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>网络工具</source><translation>Network Tools</translation></message>
    <message><source>本机地址、Wi‑Fi 信号、DNS、代理、延迟测试和 hosts 编辑。查询公网 IP、测延迟、测速时才会联网。</source><translation>Local addresses, Wi‑Fi signal, DNS, proxies, latency tests and hosts editing. Only the public IP lookup, the latency test and the speed test go online.</translation></message>
    <message><source>刷新</source><translation>Refresh</translation></message>
    <message><source>本机网络</source><translation>This Mac's Network</translation></message>
    <message><source>DNS 服务器</source><translation>DNS Servers</translation></message>
    <message><source>系统代理</source><translation>System Proxies</translation></message>
    <message><source>未开启</source><translation>Off</translation></message>
    <message><source>查询公网 IP</source><translation>Look Up Public IP</translation></message>
    <message><source>查询中…</source><translation>Looking up…</translation></message>
    <message><source>查询失败</source><translation>Lookup failed</translation></message>
    <message><source>Wi‑Fi</source><translation>Wi‑Fi</translation></message>
    <message><source>网络</source><translation>Network</translation></message>
    <message><source>（显示名称需要定位权限）</source><translation>(the name needs location permission)</translation></message>
    <message><source>信号</source><translation>Signal</translation></message>
    <message><source>{0} dBm · {1}</source><translation>{0} dBm · {1}</translation></message>
    <message><source>很好</source><translation>Good</translation></message>
    <message><source>一般</source><translation>Fair</translation></message>
    <message><source>较差</source><translation>Poor</translation></message>
    <message><source>噪声</source><translation>Noise</translation></message>
    <message><source>信道</source><translation>Channel</translation></message>
    <message><source>连接速率</source><translation>Link Rate</translation></message>
    <message><source>没有连接 Wi‑Fi（或正在使用有线网络）。</source><translation>Not connected to Wi‑Fi (or using a wired network).</translation></message>
    <message><source>延迟与测速</source><translation>Latency and Speed</translation></message>
    <message><source>测试中…</source><translation>Testing…</translation></message>
    <message><source>测试延迟</source><translation>Test Latency</translation></message>
    <message><source>测速中（约 20 秒）…</source><translation>Testing speed (about 20 seconds)…</translation></message>
    <message><source>网速测试</source><translation>Speed Test</translation></message>
    <message><source>下载 {0}</source><translation>Download {0}</translation></message>
    <message><source>上传 {0}</source><translation>Upload {0}</translation></message>
    <message><source>超时</source><translation>Timed out</translation></message>
    <message><source>阿里 DNS</source><translation>Alibaba DNS</translation></message>
    <message><source>刷新 DNS 缓存</source><translation>Flush DNS Cache</translation></message>
    <message><source>恢复修改前的版本</source><translation>Restore Original</translation></message>
    <message><source>保存（需要管理员密码）</source><translation>Save (administrator password)</translation></message>
    <message><source>每行一条：IP 地址 + 域名。改错可能导致部分网站打不开，第一次保存时会自动备份原文件。</source><translation>One entry per line: IP address + host name. A mistake can make some websites unreachable; the first save backs up the original file.</translation></message>
    <message><source>hosts 已保存，原文件备份在 {0}</source><translation>hosts saved; the original is backed up at {0}</translation></message>
    <message><source>已恢复为修改前的 hosts</source><translation>hosts restored to the original</translation></message>
    <message><source>DNS 缓存已刷新</source><translation>DNS cache flushed</translation></message>
    <message><source>临时文件已被改动，hosts 未保存</source><translation>The temporary file was changed; hosts was not saved</translation></message>
    <message><source>VPN 隧道</source><translation>VPN Tunnel</translation></message>
    <message><source>自动代理（PAC）  {0}</source><translation>Automatic proxy (PAC)  {0}</translation></message>
</context>
</TS>
