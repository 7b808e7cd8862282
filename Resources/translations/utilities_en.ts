<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message numerus="yes"><source>{0} 等 {1} 项</source><translation><numerusform>{0} and others ({1} item)</numerusform><numerusform>{0} and others ({1} items)</numerusform></translation></message>
    <message><source>Quelda 工具箱</source><translation>Quelda Toolkit</translation></message>
    <message><source>无法在“{0}”里创建文件夹</source><translation>Could not create a folder in "{0}"</translation></message>
    <message><source>{0}（解压出的文件在“{1}”里）</source><translation>{0} (the extracted files are in "{1}")</translation></message>
    <message><source>搜索剪贴板历史</source><translation>Search clipboard history</translation></message>
    <message><source>还没有记录。复制一些内容后会出现在这里。</source><translation>Nothing yet. What you copy will appear here.</translation></message>
    <message><source>剪贴板历史未开启</source><translation>Clipboard history is off</translation></message>
    <message><source>单击或回车粘贴 · 右键置顶 · Esc 关闭</source><translation>Click or Return to paste · Right-click to pin · Esc to close</translation></message>
    <message><source>粘贴</source><translation>Paste</translation></message>
    <message><source>只复制</source><translation>Copy Only</translation></message>
    <message><source>置顶</source><translation>Pin</translation></message>
    <message><source>取消置顶</source><translation>Unpin</translation></message>
    <message><source>从历史中删除</source><translation>Delete from History</translation></message>
    <message><source>记住最近复制的 200 条文字、图片和文件，在任何地方按 ⇧⌘V 调出，选中即粘贴。只保存在本机；密码管理器复制的密码不会被记录。</source><translation>Remembers the last 200 texts, images and files you copied. Press Super+Shift+V anywhere to bring them up and pick one to paste it. Kept on this computer only; passwords copied from password managers are never recorded.</translation></message>
    <message><source>开启剪贴板历史</source><translation>Turn on clipboard history</translation></message>
    <message><source>清空历史（保留置顶）</source><translation>Clear History (Keep Pinned)</translation></message>
    <message><source>选中后自动粘贴需要“辅助功能”权限；没有权限时会复制到剪贴板，按 ⌘V 粘贴即可。</source><translation>Pasting right after picking needs the Accessibility permission; without it the entry is copied to the clipboard and Ctrl+V pastes it.</translation></message>
    <message><source>清空剪贴板历史？</source><translation>Clear clipboard history?</translation></message>
    <message><source>只删除本应用保存的历史记录，置顶的会保留。不影响你的任何文件。</source><translation>Only the history this app keeps is deleted; pinned entries stay. None of your files are touched.</translation></message>
    <message><source>清空</source><translation>Clear</translation></message>
    <message><source>图片</source><translation>Image</translation></message>
    <message><source>压缩失败</source><translation>Compression failed</translation></message>
    <message><source>一次只能压缩同一个文件夹里的文件</source><translation>Only items from one folder can be compressed at a time</translation></message>
    <message><source>归档</source><translation>Archive</translation></message>
    <message><source>压缩失败：{0}</source><translation>Compression failed: {0}</translation></message>
    <message><source>密码不对，请重新输入</source><translation>Wrong password, please try again</translation></message>
    <message><source>这个压缩包有密码</source><translation>This archive is password-protected</translation></message>
    <message><source>这是加密的 7z / RAR 压缩包，暂不支持。可以用 Keka 等软件解压。</source><translation>This is an encrypted 7z / RAR archive, which is not supported yet. Use an app such as Keka to extract it.</translation></message>
    <message><source>无法识别的压缩格式，文件可能已损坏或不完整</source><translation>Unrecognized archive format; the file may be damaged or incomplete</translation></message>
    <message><source>压缩包不完整（可能没下载完，或是分卷压缩缺少其他分卷）</source><translation>The archive is incomplete (the download may not have finished, or other volumes of a split archive are missing)</translation></message>
    <message><source>暂不支持分卷压缩包</source><translation>Split archives are not supported yet</translation></message>
    <message><source>解压失败</source><translation>Extraction failed</translation></message>
    <message><source>解压失败：{0}</source><translation>Extraction failed: {0}</translation></message>
    <message numerus="yes"><source>{0}；{1} 项没有解出，其余已保留</source><translation><numerusform>{0}; {1} entry was not extracted, the rest were kept</numerusform><numerusform>{0}; {1} entries were not extracted, the rest were kept</numerusform></translation></message>
    <message><source>只保留了前 1 MB</source><translation>first 1 MB kept</translation></message>
    <message numerus="yes"><source>只保留了前 {0} 个文件</source><translation><numerusform>first {0} file kept</numerusform><numerusform>first {0} files kept</numerusform></translation></message>
    <message numerus="yes"><source>已跳过 {0} 个设备文件或管道：{1}</source><translation><numerusform>Skipped {0} device file or pipe: {1}</numerusform><numerusform>Skipped {0} device files or pipes: {1}</numerusform></translation></message>
    <message><source>、</source><translation>, </translation></message>
    <message><source> 等</source><translation> and others</translation></message>
    <message><source>；</source><translation>; </translation></message>
    <message><source>解压缩</source><translation>Archives</translation></message>
    <message><source>支持 zip、rar（含 RAR5）、7z、tar.gz 等常见格式。Windows 上压缩的中文文件名会自动识别，不会乱码；解压时自动去掉 __MACOSX 等多余文件。</source><translation>Supports zip, rar (including RAR5), 7z, tar.gz and other common formats. Chinese file names from archives made on Windows are recognized automatically and never garbled; clutter such as __MACOSX is removed while extracting.</translation></message>
    <message><source>解压</source><translation>Extract</translation></message>
    <message><source>把压缩包拖到这里</source><translation>Drop archives here</translation></message>
    <message><source>选择压缩包…</source><translation>Choose Archives…</translation></message>
    <message><source>压缩为 ZIP</source><translation>Compress to ZIP</translation></message>
    <message><source>把文件或文件夹拖到这里</source><translation>Drop files or folders here</translation></message>
    <message><source>选择文件…</source><translation>Choose Files…</translation></message>
    <message><source>压缩时加密码</source><translation>Add a password when compressing</translation></message>
    <message><source>密码</source><translation>Password</translation></message>
    <message><source>传统 ZIP 加密，Windows 和 Mac 都能直接打开</source><translation>Classic ZIP encryption; opens directly on Windows and Mac</translation></message>
    <message><source>任务</source><translation>Jobs</translation></message>
    <message><source>清除已完成</source><translation>Clear Finished</translation></message>
    <message><source>选项</source><translation>Options</translation></message>
    <message><source>完成后在访达中显示</source><translation>Show in File Manager when done</translation></message>
    <message><source>解压成功后把压缩包移到废纸篓</source><translation>Move the archive to the Trash after extracting</translation></message>
    <message><source>去掉 __MACOSX、.DS_Store 等多余文件</source><translation>Remove clutter such as __MACOSX and .DS_Store</translation></message>
    <message><source>解压到压缩包所在的文件夹；里面只有一个文件或文件夹时直接放出来，否则放进同名文件夹。不会覆盖已有文件，重名时自动加编号。</source><translation>Extracts into the archive's folder; a single file or folder comes out as it is, anything else goes into a folder named after the archive. Nothing existing is overwritten; taken names get a number.</translation></message>
    <message><source>双击压缩包</source><translation>Double-Clicking Archives</translation></message>
    <message><source>双击压缩包时由 Quelda 解压</source><translation>Quelda extracts archives you double-click</translation></message>
    <message><source>恢复系统自带的归档实用工具</source><translation>Restore the System's Archive Utility</translation></message>
    <message><source>双击压缩包时用 Quelda 解压</source><translation>Use Quelda for Double-Clicked Archives</translation></message>
    <message><source>系统自带的“归档实用工具”打不开 rar、7z，也常把 Windows 压缩的中文名解成乱码。也可以在压缩包上右键 › 打开方式 › Quelda 工具箱。</source><translation>The system's own Archive Utility cannot open rar or 7z and often garbles Chinese names from Windows archives. You can also right-click an archive › Open With › Quelda Toolkit.</translation></message>
    <message><source>输入密码</source><translation>Enter Password</translation></message>
    <message><source>重试</source><translation>Retry</translation></message>
    <message><source>在访达中显示</source><translation>Show in File Manager</translation></message>
    <message><source>移除</source><translation>Remove</translation></message>
    <message><source>等待中</source><translation>Waiting</translation></message>
    <message><source>完成</source><translation>Done</translation></message>
    <message><source>完成 → {0}</source><translation>Done → {0}</translation></message>
    <message><source>失败</source><translation>Failed</translation></message>
    <message><source>输入解压密码</source><translation>Enter the Archive Password</translation></message>
    <message><source>取消</source><translation>Cancel</translation></message>
    <message><source>防休眠、常用系统开关、显示器亮度和窗口分屏快捷键。</source><translation>Keep awake, common system switches, display brightness and window snapping shortcuts.</translation></message>
    <message><source>防休眠</source><translation>Keep Awake</translation></message>
    <message><source>让电脑保持唤醒：</source><translation>Keep the computer awake:</translation></message>
    <message><source>30 分钟</source><translation>30 minutes</translation></message>
    <message><source>1 小时</source><translation>1 hour</translation></message>
    <message><source>2 小时</source><translation>2 hours</translation></message>
    <message><source>一直</source><translation>Indefinitely</translation></message>
    <message><source>停止</source><translation>Stop</translation></message>
    <message><source>一直保持唤醒</source><translation>Keeping awake indefinitely</translation></message>
    <message><source>保持唤醒到 {0}</source><translation>Keeping awake until {0}</translation></message>
    <message><source>屏幕也保持常亮（关闭后只防止系统睡眠，屏幕照常熄灭，适合下载、编译）</source><translation>Keep the display on too (when off, only system sleep is prevented and the display turns off as usual; good for downloads and builds)</translation></message>
    <message><source>快捷开关</source><translation>Quick Switches</translation></message>
    <message><source>深色模式</source><translation>Dark Mode</translation></message>
    <message><source>隐藏桌面图标</source><translation>Hide Desktop Icons</translation></message>
    <message><source>显示隐藏文件</source><translation>Show Hidden Files</translation></message>
    <message><source>显示文件扩展名</source><translation>Show File Extensions</translation></message>
    <message><source>自动隐藏程序坞</source><translation>Automatically Hide the Dock</translation></message>
    <message><source>截图去掉窗口阴影</source><translation>No Window Shadow in Screenshots</translation></message>
    <message><source>立即关闭显示器</source><translation>Turn Off Displays Now</translation></message>
    <message><source>如果设置了“需要密码”，这相当于锁屏。</source><translation>If a password is required after sleep, this locks the screen.</translation></message>
    <message><source>没能关闭显示器：这个桌面不允许程序关闭显示器（需要带 DPMS 的 X 服务器，Wayland 会话不支持）。可以用显示器的电源键，或让系统在空闲后关闭显示器。</source><translation>Could not turn the displays off: this desktop does not let programs do that (it takes an X server with DPMS; a Wayland session has none). Use the display’s power button, or let the system turn displays off when idle.</translation></message>
    <message><source>“隐藏桌面图标”等开关会让访达或程序坞自动重启一下。</source><translation>These switches change the desktop's own settings and take effect at once.</translation></message>
    <message><source>显示器亮度</source><translation>Display Brightness</translation></message>
    <message><source>没有找到显示器。</source><translation>No display was found.</translation></message>
    <message><source>显示器</source><translation>Display</translation></message>
    <message><source>通过 DDC 控制（Apple 芯片），显示器需要在菜单里开启 DDC/CI；部分显示器或转接线不支持。</source><translation>Controlled over DDC/CI; turn on DDC/CI in the monitor’s menu. Some monitors and adapters do not support it.</translation></message>
    <message><source>窗口分屏快捷键</source><translation>Window Snapping Shortcuts</translation></message>
    <message><source>启用</source><translation>Enable</translation></message>
    <message><source>按 ⌃⌥ + 下面的键，把当前窗口放到对应位置。需要“辅助功能”权限。</source><translation>Press Ctrl+Alt and a key below to move the current window into place (X11 desktops).</translation></message>
    <message><source>左半屏</source><translation>Left Half</translation></message>
    <message><source>右半屏</source><translation>Right Half</translation></message>
    <message><source>上半屏</source><translation>Top Half</translation></message>
    <message><source>下半屏</source><translation>Bottom Half</translation></message>
    <message><source>最大化</source><translation>Maximize</translation></message>
    <message><source>居中</source><translation>Center</translation></message>
    <message><source>左上 1/4</source><translation>Top Left Quarter</translation></message>
    <message><source>右上 1/4</source><translation>Top Right Quarter</translation></message>
    <message><source>左下 1/4</source><translation>Bottom Left Quarter</translation></message>
    <message><source>右下 1/4</source><translation>Bottom Right Quarter</translation></message>
    <message><source>这个桌面没有屏幕保护程序服务（org.freedesktop.ScreenSaver），无法让屏幕保持常亮。</source><translation>This desktop has no screen saver service (org.freedesktop.ScreenSaver), so the display cannot be kept on.</translation></message>
    <message><source>连不上 logind（org.freedesktop.login1），无法阻止系统睡眠。</source><translation>logind (org.freedesktop.login1) cannot be reached, so sleep cannot be prevented.</translation></message>
    <message><source>这块屏幕没有可调节的背光。</source><translation>This screen has no adjustable backlight.</translation></message>
    <message><source>这台显示器没有可用的 DDC/CI 通道（需要 i2c-dev 内核模块，显示器和接线也要支持）。</source><translation>This monitor has no usable DDC/CI channel (it needs the i2c-dev kernel module, and the monitor and cable must support it).</translation></message>
    <message><source>没有权限写入 {0}（把用户加入 i2c 组后重新登录）。</source><translation>No permission to write {0} (add the user to the i2c group and log in again).</translation></message>
    <message><source>剪贴板历史没能保存：{0}</source><translation>The clipboard history could not be saved: {0}</translation></message>
    <message><source>没能更改打开方式：{0}</source><translation>The default app could not be changed: {0}</translation></message>
    <message><source>解压完成，但有警告：{0}</source><translation>Extracted, with a warning: {0}</translation></message>
</context>
</TS>
