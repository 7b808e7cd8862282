<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <message><source>排序</source><translation>Sort</translation></message>
    <message><source>按大小</source><translation>By Size</translation></message>
    <message><source>按名称</source><translation>By Name</translation></message>
    <message><source>久未使用优先</source><translation>Least Recently Used</translation></message>
    <message><source>应用管理</source><translation>Applications</translation></message>
    <message><source>列出本机装的应用：Flatpak 应用、AppImage、装在主文件夹里的程序和带菜单项的 Debian 软件包（系统自带的不列出）。属于你的应用连同设置、缓存等残留文件一起移到废纸篓，Flatpak 和软件包由它们的软件包管理器卸载，可点“查看残留”逐项核对。</source><translation>Lists the apps installed on this computer: Flatpak apps, AppImages, programs installed in your home folder and Debian packages with a menu entry (those that come with the system are not listed). Your own apps go to the Trash together with their settings, caches and other leftovers; Flatpak apps and packages are uninstalled by their package manager. Click "Show Leftovers" to check them one by one.</translation></message>
    <message><source>卸载所选应用</source><translation>Uninstall Selected Apps</translation></message>
    <message><source>上次使用</source><translation>Last Used</translation></message>
    <message><source>取消本组</source><translation>Deselect Group</translation></message>
    <message><source>全选本组</source><translation>Select Group</translation></message>
    <message><source>未开启“完全磁盘访问权限”</source><translation>Full Disk Access is off</translation></message>
    <message><source>没有这个权限，~/Library/Containers 等受保护位置里的数据无法清理。在设置里打开开关后，点“重新打开”才会生效。</source><translation>Without this permission, data in protected places such as ~/Library/Containers cannot be cleaned. After turning it on in Settings, click "Reopen" for it to take effect.</translation></message>
    <message><source>去开启</source><translation>Turn On</translation></message>
    <message><source>重新打开</source><translation>Reopen</translation></message>
    <message><source>在访达中显示</source><translation>Show in File Manager</translation></message>
    <message><source>打开</source><translation>Open</translation></message>
    <message><source>智能选择</source><translation>Smart Select</translation></message>
    <message><source>全选</source><translation>Select All</translation></message>
    <message><source>全不选</source><translation>Select None</translation></message>
    <message><source>重新扫描</source><translation>Scan Again</translation></message>
    <message><source>开始扫描</source><translation>Start Scan</translation></message>
    <message><source>点击“开始扫描”</source><translation>Click "Start Scan"</translation></message>
    <message><source>没有发现需要清理的项目</source><translation>Nothing to clean was found</translation></message>
    <message numerus="yes"><source>共 {0} 项 · {1}</source><translation><numerusform>{0} item · {1}</numerusform><numerusform>{0} items · {1}</numerusform></translation></message>
    <message><source>已选 {0} 项 · {1}</source><translation>{0} selected · {1}</translation></message>
    <message><source>{0}？</source><translation>{0}?</translation></message>
    <message><source>取消</source><translation>Cancel</translation></message>
    <message><source>部分项目未能移除</source><translation>Some items could not be removed</translation></message>
    <message><source>去开启权限</source><translation>Grant Permission</translation></message>
    <message><source>好</source><translation>OK</translation></message>
    <message><source>运行 brew cleanup：删除旧版本软件包和下载缓存，已安装的最新版本不受影响。</source><translation>Runs brew cleanup: deletes old package versions and the download cache. The latest installed versions are not affected.</translation></message>
    <message><source>运行 docker system prune：删除已停止的容器、未使用的网络和悬空镜像。正在运行的容器不受影响。</source><translation>Runs docker system prune: deletes stopped containers, unused networks and dangling images. Running containers are not affected.</translation></message>
    <message><source>清理旧版本</source><translation>Clean Old Versions</translation></message>
    <message><source>查看占用</source><translation>Show Usage</translation></message>
    <message><source>清理未使用的数据</source><translation>Clean Unused Data</translation></message>
    <message><source>开发者清理</source><translation>Developer Cleanup</translation></message>
    <message><source>项目里可以重新生成的依赖和编译产物（超过 90 天没动的项目默认勾选），以及 Xcode、Android、各种包管理器的大目录。</source><translation>Dependencies and build output in projects that can be regenerated (projects untouched for over 90 days are selected by default), and the large folders of Xcode, Android and package managers.</translation></message>
    <message><source>移到废纸篓</source><translation>Move to Trash</translation></message>
    <message><source>确认执行？</source><translation>Run this command?</translation></message>
    <message><source>执行</source><translation>Run</translation></message>
    <message><source>最小文件</source><translation>Minimum Size</translation></message>
    <message><source>全部</source><translation>All</translation></message>
    <message><source>&gt; 100 KB</source><translation>&gt; 100 KB</translation></message>
    <message><source>&gt; 1 MB</source><translation>&gt; 1 MB</translation></message>
    <message><source>&gt; 10 MB</source><translation>&gt; 10 MB</translation></message>
    <message><source>重复文件</source><translation>Duplicate Files</translation></message>
    <message><source>按内容（SHA-256）比对，文件名不同也能找出，代码项目目录会跳过。每组默认保留创建时间最早的一份，其余勾选；如果整组都被勾选会在删除前提醒。</source><translation>Compares contents (SHA-256), so copies with different names are found too; code project folders are skipped. Each group keeps the earliest created copy and selects the rest; you are warned before deleting if a whole group is selected.</translation></message>
    <message><source>扫描位置</source><translation>Scan Locations</translation></message>
    <message><source>添加文件夹</source><translation>Add Folder</translation></message>
    <message><source>添加</source><translation>Add</translation></message>
    <message><source>无效文件夹</source><translation>Leftover Folders</translation></message>
    <message><source>① ~/.config、~/.cache、~/.local、~/.var/app 和主文件夹的隐藏文件夹里已卸载程序的残留数据（可能误判命令行工具或插件的数据，默认不勾选）；② 下列位置中的空文件夹（只含 .DS_Store 的也算空，代码项目目录会跳过）。两类都默认不勾选。</source><translation>① Leftover data of removed programs in ~/.config, ~/.cache, ~/.local, ~/.var/app and the hidden folders of your home folder (data of command-line tools or plug-ins may be misjudged; not selected by default); ② empty folders in the locations below (folders holding only .DS_Store count as empty; code project folders are skipped). Neither kind is selected by default.</translation></message>
    <message><source>需要管理员密码（{0}）：卸载时访达会弹出密码框</source><translation>Administrator password needed ({0}): the system will ask for it when uninstalling</translation></message>
    <message><source>收起残留</source><translation>Hide Leftovers</translation></message>
    <message><source>查看残留（{0}）</source><translation>Show Leftovers ({0})</translation></message>
    <message><source>系统级</source><translation>System</translation></message>
    <message><source>用户文件夹 · 可能含草稿或作品</source><translation>User folder · may hold drafts or work</translation></message>
    <message><source>垃圾与缓存</source><translation>Junk &amp; Caches</translation></message>
    <message><source>每项下方都注明了删除后的影响：绿色＝可放心删（默认勾选），橙色＝会丢登录/设置或要大量重下（默认不勾），灰色＝系统缓存（默认不勾）。浏览器的密码、书签、Cookie 不在缓存里，不会被清。</source><translation>Each item notes what deleting it changes: green = safe to delete (selected by default), orange = loses sign-ins or settings or needs a large download again (not selected), grey = system cache (not selected). Browser passwords, bookmarks and cookies are not in caches and are never cleaned.</translation></message>
    <message numerus="yes"><source>将把 {0} 项（{1}）移到废纸篓，需要时可以从废纸篓中恢复。</source><translation><numerusform>{0} item ({1}) will be moved to the Trash; you can restore it from the Trash if needed.</numerusform><numerusform>{0} items ({1}) will be moved to the Trash; you can restore them from the Trash if needed.</numerusform></translation></message>
    <message numerus="yes"><source>

其中 {0} 个应用由安装它的软件包管理器卸载，不经过废纸篓，卸载后无法从废纸篓恢复，只有它留在主文件夹里的数据会移到废纸篓；系统范围安装的，系统会先询问管理员密码。</source><translation><numerusform>

{0} of them is uninstalled by the package manager that installed it: it does not go to the Trash and cannot be restored from there; only its data in your home folder is moved to the Trash. For a system-wide installation the system asks for an administrator password first.</numerusform><numerusform>

{0} of them are uninstalled by the package manager that installed them: they do not go to the Trash and cannot be restored from there; only their data in your home folder is moved to the Trash. For a system-wide installation the system asks for an administrator password first.</numerusform></translation></message>
    <message numerus="yes"><source>

其中 {0} 个应用需要管理员权限（属于管理员、含系统扩展或有系统级后台程序），会交给“访达”删除：访达会弹出密码框，请输入一个管理员账户的用户名和密码（你当前的账户不是管理员）。第一次使用时系统还会询问是否允许本应用控制“访达”，请点“好”。已删除的后台程序在下次重启后才会彻底停止。</source><translation><numerusform>

{0} of them needs administrator rights (owned by the administrator, containing a system extension or a system-wide background program) and is moved to the Trash with administrator rights: the system will ask for the user name and password of an administrator account (your current account is not an administrator). Deleted background programs stop completely after the next restart.</numerusform><numerusform>

{0} of them need administrator rights (owned by the administrator, containing a system extension or a system-wide background program) and are moved to the Trash with administrator rights: the system will ask for the user name and password of an administrator account (your current account is not an administrator). Deleted background programs stop completely after the next restart.</numerusform></translation></message>
    <message numerus="yes"><source>

以下 {0} 项删除后会有影响：</source><translation><numerusform>

Deleting this {0} item has effects:</numerusform><numerusform>

Deleting these {0} items has effects:</numerusform></translation></message>
    <message><source>
• {0}：{1}</source><translation>
• {0}: {1}</translation></message>
    <message numerus="yes"><source>
…等共 {0} 项，详见列表中每项下方的说明</source><translation><numerusform>
…{0} item in all; see the note under each item in the list</numerusform><numerusform>
…{0} items in all; see the note under each item in the list</numerusform></translation></message>
    <message numerus="yes"><source>

⚠️ 有 {0} 组重复文件的所有副本都被选中，这些文件将一份都不保留！</source><translation><numerusform>

⚠️ Every copy is selected in {0} group of duplicates; not a single copy of those files will be kept!</numerusform><numerusform>

⚠️ Every copy is selected in {0} groups of duplicates; not a single copy of those files will be kept!</numerusform></translation></message>
    <message numerus="yes"><source>…等共 {0} 项</source><translation><numerusform>…{0} item in all</numerusform><numerusform>…{0} items in all</numerusform></translation></message>
    <message><source>
这些项目仍留在原处，没有被删除。App Store 安装的应用可能需要在访达中手动删除。</source><translation>
These items are still in place and were not deleted. Apps installed from the App Store may need to be deleted by hand in the file manager.</translation></message>
    <message><source>
这些项目仍留在原处，没有被删除。标着“属于管理员”的，请在访达中删除；其余的点“去开启权限”，打开“Quelda 工具箱”的开关后，点橙色提示条上的“重新打开”再试。</source><translation>
These items are still in place and were not deleted. Delete those marked "owned by the administrator" in the file manager; for the rest, click "Grant Permission", turn on the switch for "Quelda Toolkit", then click "Reopen" on the orange banner and try again.</translation></message>
    <message><source>只显示</source><translation>Show</translation></message>
    <message><source>7 天前</source><translation>Older than 7 days</translation></message>
    <message><source>30 天前</source><translation>Older than 30 days</translation></message>
    <message><source>90 天前</source><translation>Older than 90 days</translation></message>
    <message><source>截图清理</source><translation>Screenshots</translation></message>
    <message><source>通过 Spotlight 和文件名找出屏幕截图与录屏（桌面、下载、文稿、图片及系统截图保存位置），按月份分组。右键可预览或在访达中显示。</source><translation>Finds screenshots and screen recordings by file name (Desktop, Downloads, Documents, Pictures and the system screenshot location), grouped by month. Right-click to preview or show in the file manager.</translation></message>
    <message><source>相似照片</source><translation>Similar Photos</translation></message>
    <message><source>找出连拍、重复保存、轻微裁剪或调色过的同一张照片。每组默认保留分辨率最高的一张。</source><translation>Finds bursts, pictures saved twice, and lightly cropped or recoloured copies of the same photo. In each group the picture with the highest resolution is kept.</translation></message>
    <message><source>文件夹中的图片</source><translation>Images in folders</translation></message>
    <message><source>照片图库</source><translation>Photos library</translation></message>
    <message><source>相似程度</source><translation>Similarity</translation></message>
    <message><source>几乎一样</source><translation>Nearly identical</translation></message>
    <message><source>非常相似</source><translation>Very similar</translation></message>
    <message><source>比较相似</source><translation>Fairly similar</translation></message>
    <message><source>扫描“照片”App 的图库。删除的照片会进入“最近删除”，30 天内可以恢复；只使用本机已有的缩略图，不会从 iCloud 下载。</source><translation>Scans the library of the Photos app. Deleted photos go to Recently Deleted and can be recovered for 30 days; only thumbnails already on this computer are used, nothing is downloaded from iCloud.</translation></message>
    <message><source>已选 {0} 张</source><translation>{0} selected</translation></message>
    <message><source>删除所选（移到“最近删除”）</source><translation>Delete Selected (to Recently Deleted)</translation></message>
    <message><source>删除所选照片？</source><translation>Delete the selected photos?</translation></message>
    <message numerus="yes"><source>{0} 张照片会移到“最近删除”，30 天内可以在照片 App 里恢复。开启了 iCloud 照片时，其他设备上也会一起删除。</source><translation><numerusform>{0} photo will move to Recently Deleted and can be recovered in the Photos app for 30 days. With iCloud Photos on, it is deleted on your other devices too.</numerusform><numerusform>{0} photos will move to Recently Deleted and can be recovered in the Photos app for 30 days. With iCloud Photos on, they are deleted on your other devices too.</numerusform></translation></message>
    <message><source>删除</source><translation>Delete</translation></message>
    <message><source>{0} 张相似</source><translation>{0} similar</translation></message>
    <message><source>保留</source><translation>Keep</translation></message>
    <message><source>没有找到相似的照片</source><translation>No similar photos found</translation></message>
</context>
</TS>
