<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>网络工具</source><translation>Network Tools</translation></message>
    <message><source>本机地址、Wi‑Fi 信号、DNS、代理、延迟测试和 hosts 编辑。查询公网 IP、测延迟、测速时才会联网。</source><translation>Local addresses, Wi‑Fi signal, DNS, proxies, latency tests and hosts editing. Only the public IP lookup, the latency test and the speed test go online.</translation></message>
    <message><source>刷新</source><translation>Refresh</translation></message>
    <message><source>本机网络</source><translation>This Computer's Network</translation></message>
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
    <message><source>正在载入 hosts…</source><translation>Loading hosts…</translation></message>
    <message><source>hosts 载入完成后才能保存</source><translation>hosts can be saved once it has loaded</translation></message>
    <message><source>DNS 缓存已刷新</source><translation>DNS cache flushed</translation></message>
    <message><source>临时文件已被改动，hosts 未保存</source><translation>The temporary file was changed; hosts was not saved</translation></message>
    <message><source>VPN 隧道</source><translation>VPN Tunnel</translation></message>
    <message><source>自动代理（PAC）  {0}</source><translation>Automatic proxy (PAC)  {0}</translation></message>
    <message><source>防火墙</source><translation>Firewall</translation></message>
    <message><source>已开启，阻止未经允许的传入连接。</source><translation>On; incoming connections you haven't allowed are blocked.</translation></message>
    <message><source>未开启。在公共 Wi‑Fi 下建议开启。</source><translation>Off. Turning it on is recommended on public Wi‑Fi.</translation></message>
    <message><source>FileVault 磁盘加密</source><translation>Disk Encryption</translation></message>
    <message><source>已开启，电脑丢失时数据无法被读取。</source><translation>On; your data can't be read if the computer is lost.</translation></message>
    <message><source>未开启。笔记本电脑强烈建议开启。</source><translation>Off. Strongly recommended for laptops.</translation></message>
    <message><source>系统完整性保护（安全启动）</source><translation>System Integrity Protection (Secure Boot)</translation></message>
    <message><source>已开启，正在运行的内核不能被随意改动。</source><translation>On; the running kernel cannot be tampered with.</translation></message>
    <message><source>已关闭。除非你明确知道原因，否则应在电脑的固件（UEFI）设置里开启安全启动。</source><translation>Off. Unless you know exactly why, turn on Secure Boot in the computer's firmware (UEFI) settings.</translation></message>
    <message><source>只安装签名的软件包</source><translation>Only Signed Packages</translation></message>
    <message><source>已开启。</source><translation>On.</translation></message>
    <message><source>已开启，APT 只接受签名校验通过的软件源。</source><translation>On; APT accepts only sources whose signatures check out.</translation></message>
    <message><source>已关闭，APT 会安装没有经过签名校验的软件包。</source><translation>Off; APT installs packages whose signatures were not checked.</translation></message>
    <message><source>自动安装安全更新</source><translation>Install Security Updates Automatically</translation></message>
    <message><source>未开启，可能错过重要的安全修复。</source><translation>Off; you may miss important security fixes.</translation></message>
    <message><source>客人用户</source><translation>Guest User</translation></message>
    <message><source>已关闭。</source><translation>Off.</translation></message>
    <message><source>已开启，任何人都能不用密码登录这台电脑。</source><translation>On; anyone can log in to this computer without a password.</translation></message>
    <message><source>自动登录</source><translation>Automatic Login</translation></message>
    <message><source>已关闭，开机需要输入密码。</source><translation>Off; a password is needed at startup.</translation></message>
    <message><source>已开启（{0}），开机不用密码直接进入桌面。</source><translation>On ({0}); the computer starts straight to the desktop without a password.</translation></message>
    <message><source>屏幕录制</source><translation>Screen Recording</translation></message>
    <message><source>辅助功能（可控制电脑）</source><translation>Accessibility (can control the computer)</translation></message>
    <message><source>完全磁盘访问</source><translation>Full Disk Access</translation></message>
    <message><source>输入监控（可读取键盘输入）</source><translation>Input Monitoring (can read keyboard input)</translation></message>
    <message><source>自动化（控制其他应用）</source><translation>Automation (controls other apps)</translation></message>
    <message><source>照片</source><translation>Photos</translation></message>
    <message><source>通讯录</source><translation>Contacts</translation></message>
    <message><source>日历</source><translation>Calendars</translation></message>
    <message><source>提醒事项</source><translation>Reminders</translation></message>
    <message><source>蓝牙</source><translation>Bluetooth</translation></message>
    <message><source>桌面文件夹</source><translation>Desktop Folder</translation></message>
    <message><source>文稿文件夹</source><translation>Documents Folder</translation></message>
    <message><source>下载文件夹</source><translation>Downloads Folder</translation></message>
    <message><source>{0}（未安装，权限记录残留）</source><translation>{0} (not installed; leftover permission record)</translation></message>
    <message><source>沙盒以外的应用</source><translation>Applications outside a sandbox</translation></message>
    <message><source>{0}（程序已不存在，权限记录残留）</source><translation>{0} (program no longer exists; leftover permission record)</translation></message>
    <message><source>需要“完全磁盘访问权限”才能读取系统的权限记录。</source><translation>Reading the system's permission records needs “Full Disk Access”.</translation></message>
    <message><source>Chrome 远程桌面</source><translation>Chrome Remote Desktop</translation></message>
    <message><source>向日葵</source><translation>Sunlogin</translation></message>
    <message><source>网易 UU 远程</source><translation>NetEase UU Remote</translation></message>
    <message><source>可以让别人远程查看或控制这台电脑。如果不是你自己安装的，请卸载。</source><translation>Lets someone else view or control this computer remotely. If you didn't install it yourself, uninstall it.</translation></message>
    <message><source>屏幕共享（系统）</source><translation>Screen Sharing (system)</translation></message>
    <message><source>已开启：局域网内知道账户密码的人可以查看和控制这台电脑。</source><translation>On: anyone on the local network who knows an account password can view and control this computer.</translation></message>
    <message><source>远程登录 SSH（系统）</source><translation>Remote Login over SSH (system)</translation></message>
    <message><source>已开启：可以通过 SSH 命令行登录这台电脑。</source><translation>On: anyone with an account can log in to this computer from an SSH command line.</translation></message>
    <message><source>远程管理（系统）</source><translation>Remote Management (system)</translation></message>
    <message><source>已开启：Apple Remote Desktop 可以管理这台电脑。</source><translation>On: Apple Remote Desktop can manage this computer.</translation></message>
    <message><source>已清除 {0} 个，还有 {1} 个没清掉{2}</source><translation>Cleared {0}; {1} could not be cleared{2}</translation></message>
    <message numerus="yes"><source>已清除 {0} 个已卸载应用的权限记录</source><translation><numerusform>Cleared the permission records of {0} uninstalled app</numerusform><numerusform>Cleared the permission records of {0} uninstalled apps</numerusform></translation></message>
    <message><source>看看哪些应用拿到了敏感权限、电脑上有没有远程控制软件，以及系统安全设置是否到位。</source><translation>See which apps hold sensitive permissions, whether remote-control software is on this computer, and whether the system's security settings are in place.</translation></message>
    <message><source>重新检查</source><translation>Check Again</translation></message>
    <message><source>安全体检</source><translation>Security Checkup</translation></message>
    <message><source>{0}/{1} 项通过</source><translation>{0}/{1} passed</translation></message>
    <message><source>去设置</source><translation>Open Settings</translation></message>
    <message><source>远程控制软件</source><translation>Remote-Control Software</translation></message>
    <message><source>共享设置</source><translation>Sharing Settings</translation></message>
    <message><source>没有发现远程控制软件，系统的屏幕共享和远程登录也都是关闭的。</source><translation>No remote-control software found, and the system's Screen Sharing and Remote Login are both off.</translation></message>
    <message><source>运行中</source><translation>Running</translation></message>
    <message><source>应用权限</source><translation>App Permissions</translation></message>
    <message numerus="yes"><source>清理残留记录（{0} 个应用）</source><translation><numerusform>Clean Up Leftover Records ({0} app)</numerusform><numerusform>Clean Up Leftover Records ({0} apps)</numerusform></translation></message>
    <message numerus="yes"><source>{0} 个应用</source><translation><numerusform>{0} app</numerusform><numerusform>{0} apps</numerusform></translation></message>
    <message><source>管理</source><translation>Manage</translation></message>
    <message><source>权限只能在系统设置里撤销；本应用只负责列出来，方便你检查。</source><translation>Permissions are revoked in the desktop's settings (for example GNOME Settings › Apps); this app only lists them so you can check.</translation></message>
    <message><source>标着“程序已不存在”的是按文件路径记录的命令行程序，系统不支持自动清除，请点对应分类的“管理”，在列表里把它关掉。鼠标悬停可以看到完整路径。</source><translation>Items marked “program no longer exists” are command-line programs recorded by file path. The system can't clear them automatically: click “Manage” for their category and switch them off in the list. Hover over one to see its full path.</translation></message>
    <message><source>清理残留的权限记录？</source><translation>Clean Up Leftover Permission Records?</translation></message>
    <message numerus="yes"><source>这 {0} 个应用已经卸载，它们的权限记录没有用了。清理后如果再装回来，系统会重新询问权限。其中屏幕录制、辅助功能等系统级记录需要输入管理员密码。</source><translation><numerusform>{0} app has been uninstalled, so its permission records are of no use. If you install it again afterwards, the system will ask for its permissions again. System-level records such as Screen Recording and Accessibility need an administrator password.</numerusform><numerusform>These {0} apps have been uninstalled, so their permission records are of no use. If you install one again afterwards, the system will ask for its permissions again. System-level records such as Screen Recording and Accessibility need an administrator password.</numerusform></translation></message>
    <message><source>清理</source><translation>Clean Up</translation></message>
    <message><source>启动项与后台</source><translation>Startup &amp; Background</translation></message>
    <message><source>开机或登录时自动运行的程序。“停用”只是不再自动运行，文件保留、随时可恢复；“删除”会把配置文件移到废纸篓。标黄的项目请重点检查。</source><translation>Programs that run automatically at startup or login. “Disable” only stops them from starting automatically; the file stays and can be restored at any time. “Delete” moves the configuration file to the Trash. Check the items marked in yellow closely.</translation></message>
    <message><source>登录时打开的应用</source><translation>Apps Opened at Login</translation></message>
    <message><source>读取</source><translation>Read</translation></message>
    <message><source>在系统设置中管理</source><translation>Manage in System Settings</translation></message>
    <message><source>点“读取”列出登录时打开的应用（系统会询问是否允许控制“系统事件”）。新式的后台项目只能在系统设置里管理。</source><translation>Click “Read” to list the apps opened at login.</translation></message>
    <message><source>移除</source><translation>Remove</translation></message>
    <message><source>你的启动项</source><translation>Your startup items</translation></message>
    <message><source>~/Library/LaunchAgents 和 systemd 用户服务，只在你登录时运行</source><translation>systemd user services you enabled yourself, run only when you log in</translation></message>
    <message><source>全局启动项</source><translation>Startup items for all users</translation></message>
    <message><source>/Library/LaunchAgents，所有用户登录时都会运行；删除需要管理员密码</source><translation>systemd user services the administrator enabled for every user, run when any user logs in; switching one off affects only you, deleting needs an administrator password</translation></message>
    <message><source>系统后台服务</source><translation>System services</translation></message>
    <message><source>/Library/LaunchDaemons 和 systemd 系统服务，开机即以管理员身份运行；停用、删除需要管理员密码</source><translation>systemd system services, run as administrator from startup; disabling or deleting needs an administrator password</translation></message>
    <message numerus="yes"><source>{0} 项</source><translation><numerusform>{0} item</numerusform><numerusform>{0} items</numerusform></translation></message>
    <message><source>已停用</source><translation>Disabled</translation></message>
    <message><source>属于 {0}</source><translation>Belongs to {0}</translation></message>
    <message><source>签名：{0}</source><translation>Signed by: {0}</translation></message>
    <message><source>启用</source><translation>Enable</translation></message>
    <message><source>停用</source><translation>Disable</translation></message>
    <message><source>在访达中显示</source><translation>Show in File Manager</translation></message>
    <message><source>删除…</source><translation>Delete…</translation></message>
    <message><source>删除这个启动项？</source><translation>Delete this startup item?</translation></message>
    <message><source>“{0}”的配置文件会被移到废纸篓，它不再自动运行。如果它属于你还在用的应用，那个应用的部分功能（如自动更新、后台同步）可能失效。</source><translation>The configuration file of “{0}” will be moved to the Trash and it will no longer run automatically. If it belongs to an app you still use, some of that app's features (such as automatic updates or background sync) may stop working.</translation></message>
    <message><source>移到废纸篓</source><translation>Move to Trash</translation></message>
    <message><source>取消</source><translation>Cancel</translation></message>
    <message><source>系统扩展</source><translation>System Extensions</translation></message>
    <message><source>不随内核发行的第三方内核模块（树外或未签名，例如显卡、虚拟机的驱动）和 DKMS 管理的模块。它们在系统设置里管理不了，要用软件包管理器卸载提供它的软件包。</source><translation>Third-party kernel modules that do not ship with the kernel (out-of-tree or unsigned, such as graphics or virtual-machine drivers) and modules managed by DKMS. System Settings cannot manage them: remove the package that provides one with the package manager.</translation></message>
    <message><source>内核模块没有设置页面，要用软件包管理器卸载提供它的软件包。</source><translation>Kernel modules have no settings page: remove the package that provides one with the package manager.</translation></message>
    <message><source>已加载</source><translation>Loaded</translation></message>
    <message><source>树外模块</source><translation>Out of tree</translation></message>
    <message><source>未签名</source><translation>Unsigned</translation></message>
    <message><source>DKMS：{0}</source><translation>DKMS: {0}</translation></message>
    <message><source>版本 {0}</source><translation>Version {0}</translation></message>
    <message><source>没有已启用的系统扩展</source><translation>No enabled system extensions</translation></message>
    <message><source>所属应用已经卸载，但这个扩展还在运行。到“系统设置 → 通用 → 登录项与扩展”里关闭它；如果那里不能删除，重新安装该应用后用访达把应用拖进废纸篓，系统会连同扩展一起移除。</source><translation>The app it belongs to has been uninstalled, but this extension is still running. Turn it off with the software that installed it; if that is no longer possible, reinstall the app and uninstall it again, and the extension goes with it.</translation></message>
    <message><source>没有指定要运行的程序</source><translation>No program is specified</translation></message>
    <message><source>程序文件不存在（多半是应用卸载后的残留）</source><translation>The program file does not exist (most likely left over from an uninstalled app)</translation></message>
    <message><source>程序放在临时或隐藏目录里</source><translation>The program is in a temporary or hidden folder</translation></message>
    <message><source>用了 Apple 的名字，但不在系统目录里</source><translation>Uses an Apple name but is not in a system folder</translation></message>
    <message><source>没有有效的代码签名</source><translation>No valid code signature</translation></message>
    <message><source>只有临时签名，无法确认开发者</source><translation>Only an ad hoc signature; the developer cannot be confirmed</translation></message>
    <message><source>需要允许本应用控制“系统事件”：系统设置 → 隐私与安全性 → 自动化</source><translation>No permission to read the login items</translation></message>
    <message><source>“{0}”是符号链接，没有移动</source><translation>“{0}” is a symbolic link and was not moved</translation></message>
    <message><source>“{0}”不是普通文件，没有移动</source><translation>“{0}” is not a regular file and was not moved</translation></message>
    <message><source>“{0}”的单元文件属于软件包或由系统生成，不能删除；可以停用它。</source><translation>The unit file of “{0}” belongs to a package or was made by the system, so it can’t be deleted; you can disable it.</translation></message>
    <message><source>“{0}”在列表读出后变了，没有移除；请看刷新后的列表</source><translation>“{0}” changed after the list was read and was not removed; see the refreshed list</translation></message>
    <message><source>只在本机地址（127.0.0.1）上监听：只有这台电脑上的程序能连接，局域网里的其他设备连不上。</source><translation>Listening on this computer's own address (127.0.0.1) only: programs on this computer can connect, other devices on the local network cannot.</translation></message>
    <message><source>“{0}”没有被停用：systemctl 执行完后它的状态仍是“{1}”。</source><translation>“{0}” was not disabled: after systemctl it is still “{1}”.</translation></message>
    <message><source>“{0}”没有被启用：systemctl 执行完后它的状态仍是“{1}”。</source><translation>“{0}” was not enabled: after systemctl it is still “{1}”.</translation></message>
</context>
</TS>
