<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>QueldaToolkit</name>
    <!-- Engine core: model, move to the Trash, impact rules, junk scanner, Dock repair. -->
    <message><source>正在扫描…</source><translation>Scanning…</translation></message>
    <message numerus="yes"><source>已将 {0} 项（{1}）移到废纸篓，清空废纸篓后才会释放空间</source><translation><numerusform>Moved {0} item ({1}) to the Trash; the space is freed when the Trash is emptied</numerusform><numerusform>Moved {0} items ({1}) to the Trash; the space is freed when the Trash is emptied</numerusform></translation></message>
    <message><source>{0}：{1}</source><translation>{0}: {1}</translation></message>
    <message><source>访达未能移除</source><translation>Could not remove it</translation></message>
    <message><source>{0}：系统级残留未能移除{1}</source><translation>{0}: system-level leftover could not be removed{1}</translation></message>
    <message><source>（{0}）</source><translation> ({0})</translation></message>
    <message><source>删除后网页首次打开会慢一些。不影响已保存的密码、书签、历史记录、Cookie 和登录状态（它们在 Application Support 里，本工具不会动）。建议先退出浏览器再清理。</source><translation> Pages load a little slower the first time afterwards. Saved passwords, bookmarks, history, cookies and logins are not affected (they live in Application Support, which this tool never touches). Quit the browser before cleaning.</translation></message>
    <message><source>安装包。对应应用已装好的话删除不影响使用，以后重装需要重新下载。</source><translation>Installer. If the app is already installed, deleting it changes nothing; reinstalling later needs a new download.</translation></message>
    <message><source>对应应用已卸载。删除后如果以后再装回这个应用，原来的设置、登录状态和本地数据都没有了。</source><translation>The app has been uninstalled. If you install it again later, its old settings, logins and local data will be gone.</translation></message>
    <message><source>空文件夹，删除不会丢任何文件；个别程序可能需要这个目录存在。</source><translation>Empty folder; deleting it loses no files, though a few programs may expect it to exist.</translation></message>
    <message><source>应用本体和它的设置、登录状态、本地数据会一起移到废纸篓；放在云端的数据不受影响。</source><translation>The app and its settings, logins and local data move to the Trash together; data in the cloud is not affected.</translation></message>
    <message><source>Chrome 等 Google 软件的网页缓存（图片、脚本、代码缓存）。</source><translation>Web cache of Chrome and other Google software (images, scripts, code cache).</translation></message>
    <message><source>Google 自动更新程序的临时文件，删除无影响。</source><translation>Temporary files of Google's updater; safe to delete.</translation></message>
    <message><source>Firefox 网页缓存。</source><translation>Firefox web cache.</translation></message>
    <message><source>Edge 网页缓存。</source><translation>Edge web cache.</translation></message>
    <message><source>Brave 网页缓存。</source><translation>Brave web cache.</translation></message>
    <message><source>Arc 浏览器网页缓存。</source><translation>Arc browser web cache.</translation></message>
    <message><source>Safari 网页缓存。密码在钥匙串、书签在 ~/Library/Safari，均不受影响。</source><translation>Safari web cache. Passwords are in the keychain and bookmarks in ~/Library/Safari; neither is affected.</translation></message>
    <message><source>AdsPower 指纹浏览器缓存。各浏览器环境的 Cookie / 登录状态可能缓存在本地，删除后部分环境可能需要重新登录。建议在 AdsPower 里清理，或先确认环境已同步到云端。</source><translation>AdsPower browser cache. Cookies and logins of its profiles may be cached here; some profiles may need to sign in again. Clean it inside AdsPower, or make sure the profiles are synced to the cloud first.</translation></message>
    <message><source>微信临时缓存（缩略图等）。聊天记录不在这里，不受影响。</source><translation>WeChat temporary cache (thumbnails etc.). Chat history is not stored here and is not affected.</translation></message>
    <message><source>Telegram 媒体缓存，删除后已看过的图片视频需重新加载；聊天记录在云端。</source><translation>Telegram media cache; viewed photos and videos reload afterwards. Chats are in the cloud.</translation></message>
    <message><source>聊天软件的媒体缓存，删除后重新加载；消息记录在云端，不需要重新登录。</source><translation>Media cache of chat apps; reloads afterwards. Messages are in the cloud and no new sign-in is needed.</translation></message>
    <message><source>JetBrains IDE 的索引缓存，删除后重新打开项目会重新建索引（可能要几分钟）。</source><translation>Index cache of JetBrains IDEs; projects are re-indexed when reopened (may take minutes).</translation></message>
    <message><source>Claude 的临时缓存，删除后自动重建；不影响对话记录和登录。</source><translation>Claude temporary cache, rebuilt automatically; conversations and login are not affected.</translation></message>
    <message><source>Surge 的临时缓存；配置和订阅不在这里，不受影响。</source><translation>Surge temporary cache; configuration and subscriptions are not stored here and are not affected.</translation></message>
    <message><source>开发工具的下载/编译缓存，删除后下次安装依赖会重新下载，稍慢一些；不影响已安装的软件和项目。</source><translation>Download/build cache of developer tools; the next dependency install downloads again and is a little slower. Installed software and projects are not affected.</translation></message>
    <message><source>iCloud 同步缓存。删除后会重新从 iCloud 同步，期间占用网络；不会删掉 iCloud 里的数据。系统会自行管理，一般没必要清。</source><translation>iCloud sync cache. It syncs again from iCloud afterwards, using the network meanwhile; data in iCloud is not deleted. The system manages it; cleaning is rarely needed.</translation></message>
    <message><source>“地图”的地图瓦片缓存，删除后按需重新下载。</source><translation>Map tile cache of Maps; tiles download again when needed.</translation></message>
    <message><source>macOS 系统组件的缓存，系统会自动重建，一般没必要手动清。</source><translation>Cache of system components, rebuilt automatically; cleaning by hand is rarely needed.</translation></message>
    <message><source>Google 软件的使用统计临时文件，删除无影响。</source><translation>Temporary usage statistics of Google software; safe to delete.</translation></message>
    <message><source>应用自动更新的临时文件，删除无影响。</source><translation>Temporary files of app auto-updates; safe to delete.</translation></message>
    <message><source>包管理器的下载缓存，删除后下次安装会重新下载；不影响已安装的环境和项目。</source><translation>Download cache of package managers; the next install downloads again. Installed environments and projects are not affected.</translation></message>
    <message><source>Prisma 引擎文件，下次运行 prisma 时自动重新下载。</source><translation>Prisma engine files, downloaded again the next time prisma runs.</translation></message>
    <message><source>AI 模型文件，删除后需重新下载，体积可能很大（几 GB 起）。确认不再用这些模型再删。</source><translation>AI model files; they must be downloaded again and can be large (several GB). Delete only if you no longer use these models.</translation></message>
    <message><source>自动化测试用的浏览器，删除后需重新安装（如 npx playwright install）。</source><translation>Browsers for automated testing; they must be reinstalled afterwards (e.g. npx playwright install).</translation></message>
    <message><source>系统日志/崩溃报告，只用于排查问题，删除不影响使用。</source><translation>System logs/crash reports, only used for troubleshooting; deleting them changes nothing.</translation></message>
    <message><source>运行日志，只用于排查问题，删除不影响使用。</source><translation>Run logs, only used for troubleshooting; deleting them changes nothing.</translation></message>
    <message><source>扫描{0}：{1}</source><translation>Scanning {0}: {1}</translation></message>
    <message><source>扫描开发者缓存：{0}</source><translation>Scanning developer cache: {0}</translation></message>
    <message><source>扫描 {0}</source><translation>Scanning {0}</translation></message>
    <message><source>应用缓存</source><translation>App Caches</translation></message>
    <message><source>日志文件</source><translation>Log Files</translation></message>
    <message><source>开发者缓存</source><translation>Developer Caches</translation></message>
    <message><source>命令行工具缓存（~/.cache）</source><translation>Program Caches (~/.cache)</translation></message>
    <message><source>iOS 设备备份</source><translation>iOS Device Backups</translation></message>
    <message><source>邮件</source><translation>Mail</translation></message>
    <message><source>下载的安装包</source><translation>Downloaded Installers</translation></message>
    <message><source>未知设备</source><translation>Unknown Device</translation></message>
    <message><source>{0} 的备份</source><translation>Backup of {0}</translation></message>
    <message><source>iPhone / iPad 的本地完整备份。删除后无法再用这份备份恢复设备；已改用 iCloud 备份或备份已过时的可以删。</source><translation>Full local backup of an iPhone / iPad. Once deleted it cannot restore the device; delete it if you use iCloud backup or the backup is outdated.</translation></message>
    <message><source>邮件附件下载缓存</source><translation>Mail attachment downloads</translation></message>
    <message><source>在“邮件”里打开过的附件副本，删除后原邮件里的附件不受影响，再次打开会重新下载。</source><translation>Copies of attachments opened in Mail; the attachments in the messages are not affected and download again when opened.</translation></message>
    <message><source>Xcode 编译缓存（DerivedData）</source><translation>Xcode build cache (DerivedData)</translation></message>
    <message><source>Xcode 的编译产物和索引，删除后各项目下次编译会变慢（要完整重新编译）。</source><translation>Xcode build products and indexes; the next build of each project is slower (a full rebuild).</translation></message>
    <message><source>iOS 设备调试支持文件</source><translation>iOS device support files</translation></message>
    <message><source>连接 iPhone 真机调试时生成的符号文件。删除后下次连同一台设备调试会重新拷贝（可能要十几分钟）；不用 Xcode 调真机的话可以放心删。</source><translation>Symbol files made when debugging on an iPhone. The next debug session on the same device copies them again (may take over ten minutes); safe to delete if you don't debug on devices with Xcode.</translation></message>
    <message><source>iOS 模拟器缓存</source><translation>iOS Simulator cache</translation></message>
    <message><source>模拟器的临时缓存，删除后自动重建。</source><translation>Temporary cache of the simulator, rebuilt automatically.</translation></message>
    <message><source>npm 缓存</source><translation>npm cache</translation></message>
    <message><source>npm 的下载缓存，删除后下次 npm install 会重新下载；不影响已有项目。</source><translation>npm download cache; the next npm install downloads again. Existing projects are not affected.</translation></message>
    <message><source>Gradle 缓存</source><translation>Gradle cache</translation></message>
    <message><source>Gradle 依赖缓存，删除后下次构建会重新下载依赖。</source><translation>Gradle dependency cache; the next build downloads dependencies again.</translation></message>
    <message><source>macOS 系统组件的缓存，系统会自动重建；部分正在使用的可能删不掉。一般没必要手动清。</source><translation>Cache of system components, rebuilt automatically; some in use may not be removable. Cleaning by hand is rarely needed.</translation></message>
    <message><source>该应用的临时缓存。按 macOS 规范这里只放可重新生成的数据，删除后应用会自动重建，通常不影响登录和数据。少数应用不守规范，不认识的应用建议先退出它再清理。</source><translation>Temporary cache of this app. By convention only data that can be regenerated lives here; the app rebuilds it, usually without affecting logins or data. A few apps break the rule, so quit an unfamiliar app before cleaning.</translation></message>
    <message><source>命令行工具的缓存，通常可重建，但有的工具会在这里保存状态。不确定是什么的话先别删。</source><translation>Cache of a program (every program here keeps its cache in this folder), usually rebuildable, but some programs keep state here. Leave it if you are not sure what it is.</translation></message>
    <message numerus="yes"><source>程序坞里有 {0} 个失效图标</source><translation><numerusform>{0} broken icon in the Dock</numerusform><numerusform>{0} broken icons in the Dock</numerusform></translation></message>
    <message><source>它们指向的应用已经不在了（显示成问号）：{0}</source><translation>The apps they point to are gone (shown as question marks): {0}</translation></message>
    <message><source>、</source><translation>, </translation></message>
    <message><source>外接磁盘上的 {0} 只是磁盘没连接，不会移除。</source><translation>{0} on external disks are only disconnected and will not be removed.</translation></message>
    <message><source>从程序坞移除</source><translation>Remove from Dock</translation></message>
    <message numerus="yes"><source>已从程序坞移除 {0} 个失效图标</source><translation><numerusform>Removed {0} broken icon from the Dock</numerusform><numerusform>Removed {0} broken icons from the Dock</numerusform></translation></message>
    <!-- Engine core end. -->
    <!-- Installed applications, leftovers and the folder scanners. -->
    <message><source> · 残留 {0}</source><translation> · leftovers {0}</translation></message>
    <message><source>正在分析 {0}（{1}/{2}）</source><translation>Analysing {0} ({1}/{2})</translation></message>
    <message><source>应用属于管理员</source><translation>The app belongs to the administrator</translation></message>
    <message><source>含系统扩展，经访达卸载系统才会一并移除</source><translation>Contains a system extension; the system removes it too only when the app is uninstalled with administrator rights</translation></message>
    <message numerus="yes"><source>有 {0} 项系统级残留（后台程序等）</source><translation><numerusform>{0} system-level leftover (a background program or the like)</numerusform><numerusform>{0} system-level leftovers (background programs and the like)</numerusform></translation></message>
    <message><source>正在运行，请先退出后再卸载</source><translation>Running; quit it before uninstalling</translation></message>
    <message><source>；</source><translation>; </translation></message>
    <message><source>正在收集已安装应用…</source><translation>Collecting installed apps…</translation></message>
    <message><source>检查 {0}/{1}</source><translation>Checking {0}/{1}</translation></message>
    <message><source>检查 {0}</source><translation>Checking {0}</translation></message>
    <message><source>{0} · 未找到对应的应用</source><translation>{0} · no matching app found</translation></message>
    <message><source>{0} · 对应的应用已卸载</source><translation>{0} · the app was uninstalled</translation></message>
    <message><source>已卸载应用的残留数据（请逐项确认）</source><translation>Data left by uninstalled apps (check each item)</translation></message>
    <message><source>已卸载应用留在用户文件夹里的数据</source><translation>Data uninstalled apps left in your folders</translation></message>
    <message><source>应用程序文件夹里的空壳</source><translation>Empty shells in /Applications</translation></message>
    <message><source>空文件夹</source><translation>Empty folder</translation></message>
    <message><source>属于管理员</source><translation>Belongs to the administrator</translation></message>
    <message><source>这个应用把缓存、特效素材和剪辑草稿放在这里，卸载应用时系统不会删。应用已经不在了，这些基本用不上；如果还想留着以前的草稿或导出的作品，先打开看看再删。</source><translation>This app keeps caches, effect material and editing drafts here, and uninstalling the app does not remove them. The app is gone, so they are of little use; if you want to keep old drafts or exported work, look inside before deleting.</translation></message>
    <message><source>里面已经没有应用，只剩名称翻译之类的小文件，是只删了 .app 后留下的。</source><translation>No app is left inside, only small files such as name translations, left behind when just the .app was deleted.</translation></message>
    <message><source>扫描空文件夹：{0}</source><translation>Scanning for empty folders: {0}</translation></message>
    <message numerus="yes"><source>已扫描 {0} 个文件…</source><translation><numerusform>Scanned {0} file…</numerusform><numerusform>Scanned {0} files…</numerusform></translation></message>
    <message><source>正在比对内容 {0}/{1}：{2}</source><translation>Comparing contents {0}/{1}: {2}</translation></message>
    <message><source>正在计算完整哈希：{0}</source><translation>Computing full hash: {0}</translation></message>
    <message numerus="yes"><source>#{0}  {1} · {2} 份 · 可释放 {3}</source><translation><numerusform>#{0}  {1} · {2} copy · {3} reclaimable</numerusform><numerusform>#{0}  {1} · {2} copies · {3} reclaimable</numerusform></translation></message>
    <message><source>【保留·最早】</source><translation>[Keep · earliest] </translation></message>
    <message><source>正在通过 Spotlight 查找截图…</source><translation>Finding screenshots…</translation></message>
    <message><source>yyyy 年 M 月</source><translation>MMMM yyyy</translation></message>
    <message><source>node_modules（npm/yarn/pnpm 依赖）</source><translation>node_modules (npm/yarn/pnpm dependencies)</translation></message>
    <message><source>在项目里运行 npm install（或 yarn / pnpm install）即可恢复。</source><translation>Run npm install (or yarn / pnpm install) in the project to restore it.</translation></message>
    <message><source>Python 虚拟环境</source><translation>Python virtual environments</translation></message>
    <message><source>需要重新创建虚拟环境并安装依赖（如 pip install -r requirements.txt）。</source><translation>You will need to recreate the virtual environment and install its dependencies (for example pip install -r requirements.txt).</translation></message>
    <message><source>Rust 编译产物（target）</source><translation>Rust build output (target)</translation></message>
    <message><source>下次 cargo build 会重新编译，第一次会比较慢。</source><translation>The next cargo build recompiles everything, so the first build is slower.</translation></message>
    <message><source>{0} · 项目最后修改于 {1}</source><translation>{0} · project last modified {1}</translation></message>
    <message><source>这个项目超过 90 天没动过。</source><translation>This project has not been touched for over 90 days. </translation></message>
    <message><source>开发工具</source><translation>Developer Tools</translation></message>
    <message><source>Xcode 归档（Archives）</source><translation>Xcode archives</translation></message>
    <message><source>打包上架时生成的归档，里面有分析崩溃报告需要的符号文件。已上架版本的归档建议保留。</source><translation>Archives made when publishing builds; they hold the symbols needed to analyse crash reports. Keep the archives of released versions.</translation></message>
    <message><source>连接 iPhone 真机调试时生成的符号文件。删除后下次连同一台设备调试会重新拷贝（可能要十几分钟）。</source><translation>Symbol files made when debugging on a connected iPhone. After deleting them, debugging on the same device copies them again (this may take over ten minutes).</translation></message>
    <message><source>Android 系统镜像</source><translation>Android system images</translation></message>
    <message><source>模拟器用的系统镜像，删除后需要在 Android Studio 里重新下载。</source><translation>System images for the emulator; after deleting them, download them again in Android Studio.</translation></message>
    <message><source>Android 模拟器</source><translation>Android emulators</translation></message>
    <message><source>模拟器及其中的数据（装的应用、登录状态等）都会删除。</source><translation>The emulators and their data (installed apps, logins and so on) are deleted.</translation></message>
    <message><source>Yarn 缓存</source><translation>Yarn cache</translation></message>
    <message><source>Yarn 的下载缓存，删除后重新下载。</source><translation>Yarn's download cache; it is downloaded again.</translation></message>
    <message><source>pnpm 依赖仓库</source><translation>pnpm store</translation></message>
    <message><source>pnpm 全局依赖仓库，删除后各项目需重新 pnpm install。</source><translation>pnpm's global dependency store; each project needs pnpm install again.</translation></message>
    <message><source>Go 模块缓存</source><translation>Go module cache</translation></message>
    <message><source>Go 依赖缓存，删除后构建时重新下载。</source><translation>Go's dependency cache; builds download it again.</translation></message>
    <message><source>Cargo 依赖缓存</source><translation>Cargo registry cache</translation></message>
    <message><source>Rust 依赖源码缓存，删除后构建时重新下载。</source><translation>Rust dependency source cache; builds download it again.</translation></message>
    <message><source>CocoaPods 缓存</source><translation>CocoaPods cache</translation></message>
    <message><source>pod install 的下载缓存，删除后重新下载。</source><translation>pod install's download cache; it is downloaded again.</translation></message>
    <message><source>可释放：{0}</source><translation>Can free: {0}</translation></message>
    <message><source>没有可清理的旧版本</source><translation>No old versions to clean</translation></message>
    <message><source>Docker 没有运行</source><translation>Docker is not running</translation></message>
    <message><source>无法启动 {0}</source><translation>Could not start {0}</translation></message>
    <message><source>命令失败（退出状态 {0}）</source><translation>The command failed (exit status {0})</translation></message>
    <message><source>正在分析图片 {0}/{1}</source><translation>Analysing image {0}/{1}</translation></message>
    <message numerus="yes"><source>#{0} · {1} 张 · 可释放 {2}</source><translation><numerusform>#{0} · {1} picture · {2} reclaimable</numerusform><numerusform>#{0} · {1} pictures · {2} reclaimable</numerusform></translation></message>
    <message><source>【保留·分辨率最高】</source><translation>[Keep · highest resolution] </translation></message>
    <message><source>需要允许访问照片：系统设置 → 隐私与安全性 → 照片</source><translation>Photos access is needed: System Settings → Privacy &amp; Security → Photos</translation></message>
    <message><source>正在分析照片 {0}/{1}</source><translation>Analysing photo {0}/{1}</translation></message>
    <message><source>已移到“最近删除”，30 天内可在照片 App 里恢复</source><translation>Moved to Recently Deleted; they can be recovered in the Photos app for 30 days</translation></message>
    <!-- Installed applications, leftovers and the folder scanners end. -->
    <message><source>没有找到照片图库：{0} 不存在或读不出来。</source><translation>No photo library found: {0} is missing or cannot be read.</translation></message>
    <message><source>照片没有删除：照片图库不存在或读不出来。</source><translation>No photos were deleted: the photo library is missing or cannot be read.</translation></message>
    <!-- Applications a package manager installed. -->
    <message><source>系统范围安装的 Flatpak 应用</source><translation>a system-wide Flatpak app</translation></message>
    <message><source> · 软件包 {0}</source><translation> · package {0}</translation></message>
    <message><source>由软件包管理器卸载</source><translation>uninstalled by the package manager</translation></message>
    <message><source>、</source><translation>, </translation></message>
    <message numerus="yes"><source>{0} 等 {1} 个</source><translation><numerusform>{0} and others, {1} in all</numerusform><numerusform>{0} and others, {1} in all</numerusform></translation></message>
    <message><source>其他软件包依赖它（{0}），请用软件包管理器卸载</source><translation>Other packages depend on it ({0}); uninstall it with the package manager</translation></message>
    <message><source>应用由安装它的软件包管理器卸载，它的设置、登录状态、本地数据会移到废纸篓；放在云端的数据不受影响。</source><translation>The app is uninstalled by the package manager that installed it; its settings, sign-ins and local data are moved to the Trash. Data stored in the cloud is not affected.</translation></message>
    <message><source>无法启动 {0}</source><translation>Could not start {0}</translation></message>
    <message><source>{0} 没有完成（退出码 {1}）</source><translation>{0} did not finish (exit code {1})</translation></message>
    <message><source>找不到 apt-get，无法确认卸载会带走哪些软件包</source><translation>apt-get was not found, so what the removal would take along cannot be checked</translation></message>
    <message><source>Flatpak 应用“{0}”没有安装</source><translation>The Flatpak app “{0}” is not installed</translation></message>
    <message><source>软件包“{0}”没有安装</source><translation>The package “{0}” is not installed</translation></message>
    <message><source>卸载这些软件包还会卸载其他软件包，没有卸载</source><translation>Removing these packages would remove other packages too; nothing was removed</translation></message>
    <message><source>不是 Flatpak 应用的安装位置</source><translation>Not where a Flatpak app is installed</translation></message>
    <message><source>找不到安装它的软件包</source><translation>The package that installed it was not found</translation></message>
    <message><source>卸载它还会卸载其他软件包（{0}），没有卸载</source><translation>Removing it would also remove other packages ({0}); it was not removed</translation></message>
    <message><source>软件包管理器没有卸载它</source><translation>The package manager did not remove it</translation></message>
    <message numerus="yes"><source>照片没有删除：选中的 {0} 张照片已不在照片图库里。</source><translation><numerusform>No photos were deleted: the {0} selected photo is no longer in the photo library.</numerusform><numerusform>No photos were deleted: the {0} selected photos are no longer in the photo library.</numerusform></translation></message>
    <message numerus="yes"><source>；另有 {0} 张照片已不在照片图库里，没有删除</source><translation><numerusform>; {0} more photo is no longer in the photo library and was not deleted</numerusform><numerusform>; {0} more photos are no longer in the photo library and were not deleted</numerusform></translation></message>
</context>
</TS>
