#include "AdminTrash.h"

#include "AdminScript.h"
#include "AppleScript.h"
#include "Localization.h"
#include "OutsideText.h"
#include "PathBytes.h"
#include "Trash.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace AdminTrash {

namespace {

QString failure(const QString& path, int err)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(err));
}

QString identity(quint64 device, quint64 inode)
{
    return QString::number(device) + u':' + QString::number(inode);
}

// The root side, defined once and called for each item (a subshell, so that its
// folder changes and open folders end with it):
//   quelda_trash N FOLDER ITEM FILES CHANGED TRASH VOLUME BEFORE AFTER TAKEN
// N names the item's carried fields in root's own folder (N.folder, N.name,
// N.files, N.target); FOLDER, ITEM and FILES are the identities noted; the rest are
// the messages of each refusal (a failed move prints BEFORE, the tool's reason and
// AFTER). Step by step:
//  1. enter the folder (whichever way the path now leads) and require that it is
//     the folder noted, and that the entry of that name in it is the item noted;
//     hold it open (4);
//  2. enter files/ and require that it is the folder noted and the user's, hold it
//     open (3), and go back into the item's folder through what is held; files/
//     is never opened by its path, so nothing standing there (a FIFO, a device)
//     is ever opened by root;
//  3. require that both lie on the same mount, so that the rename cannot turn into
//     a copy;
//  4. rename the entry into the open files/ under the name taken, never over
//     anything that stands there (mv -T -n), and require that the item noted is
//     what arrived.
// Paths in the folder entered and in the folder held open (/dev/fd/3) cannot be
// swapped for links by anyone, whatever happens to the paths that led there.
// Inputs the user's programs control: every folder on the way to the item, the
// item itself, and the whole Trash tree (files/ and the name taken); each counts
// only as the identity noted for it before the prompt.
const QString rootSide = QStringLiteral(
    "quelda_failed= && "
    "quelda_refuse() { printf '%s\\n' \"$1\" >&2; exit 1; } && "
    "quelda_field() { quelda_value=$(cat -- \"$QUELDA_OWN/$1\" && echo .) && quelda_value=${quelda_value%.}; } && "
    "quelda_trash() ( "
    "quelda_field \"$1.folder\" && quelda_folder=$quelda_value && quelda_field \"$1.name\" && quelda_name=$quelda_value"
    " && quelda_field \"$1.files\" && quelda_files=$quelda_value && quelda_field \"$1.target\""
    " && quelda_target=$quelda_value || quelda_refuse \"$5\"; "
    "{ cd -P -- \"$quelda_folder\" && test \"$(stat -c %d:%i .)\" = \"$2\""
    " && test \"$(stat -c %d:%i -- \"$quelda_name\")\" = \"$3\"; } 2>/dev/null || quelda_refuse \"$5\"; "
    "exec 4<.; "
    "{ cd -P -- \"$quelda_files\" && test \"$(stat -c %d:%i:%u .)\" = \"$4\"; } 2>/dev/null || quelda_refuse \"$6\"; "
    "exec 3<.; "
    "{ cd -P /dev/fd/4 && test \"$(stat -c %d:%i .)\" = \"$2\"; } 2>/dev/null || quelda_refuse \"$5\"; "
    "test \"$(grep '^mnt_id:' /proc/self/fdinfo/3)\" = \"$(grep '^mnt_id:' /proc/self/fdinfo/4)\""
    " || quelda_refuse \"$7\"; "
    "quelda_error=$(mv -T -n -- \"$quelda_name\" \"/dev/fd/3/$quelda_target\" 2>&1)"
    " || quelda_refuse \"$8${quelda_error##*: }$9\"; "
    "test \"$(stat -c %d:%i -- \"/dev/fd/3/$quelda_target\" 2>/dev/null)\" = \"$3\" || quelda_refuse \"${10}\"; "
    ")");

} // namespace

void install()
{
    AppleScript::setAdminTrash(&move);
}

QString script(const QList<Request>& requests)
{
    // The definitions come first: they hold no line break, so the carried data's
    // documents still follow the line that names them.
    AdminScript s;
    s.step(rootSide);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        const QString n = QString::number(i);
        s.carry(n + QStringLiteral(".folder"), PathBytes::encode(r.folder))
            .carry(n + QStringLiteral(".name"), PathBytes::encode(r.name))
            .carry(n + QStringLiteral(".files"), PathBytes::encode(r.files))
            .carry(n + QStringLiteral(".target"), PathBytes::encode(r.target));
    }
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        const QString shown =
            OutsideText::oneLine(r.folder == QLatin1String("/") ? u'/' + r.name : r.folder + u'/' + r.name);
        // The tool's reason goes where the marker stands.
        const QString marker = QStringLiteral("\u0001");
        const QString failed = L("“{0}”没有移到废纸篓：{1}", shown, marker);
        QStringList words{QStringLiteral("quelda_trash"), QString::number(i), r.folderIdentity, r.itemIdentity,
                          r.filesIdentity};
        for (const QString& text :
             {L("“{0}”在选中后被移动或替换，没有移到废纸篓", shown),
              L("废纸篓在选中后被移动或替换，“{0}”没有移到废纸篓", shown),
              L("“{0}”与废纸篓不在同一个宗卷上，没有移到废纸篓", shown), failed.section(marker, 0, 0),
              failed.section(marker, 1), L("“{0}”没有移到废纸篓：废纸篓里它的位置已被占用", shown)})
            words.append(Admin::shellQuote(text));
        s.step(QStringLiteral("{ ") + words.join(u' ') + QStringLiteral(" || quelda_failed=1; }"));
    }
    s.step(QStringLiteral("test -z \"$quelda_failed\""));
    return s.text();
}

Admin::Result move(const QStringList& paths)
{
    QStringList problems;
    std::vector<Trash::Slot> reserved;
    QList<Request> requests;
    for (QString path : paths) {
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString name = path.mid(slash + 1);
        // The folder without links as it stands now, and what it and the item are:
        // root moves nothing that is not the same by the time it runs.
        const QString folder =
            slash < 0 ? QString() : QFileInfo(slash == 0 ? QStringLiteral("/") : path.left(slash)).canonicalFilePath();
        struct stat folderStat {};
        int err = folder.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ? ENOENT : 0;
        if (!err && stat(PathBytes::encode(folder).constData(), &folderStat) != 0)
            err = errno;
        Trash::Slot slot;
        if (!err)
            err = Trash::reserve(path, &slot);
        const Trash::Slot::Identity item = slot.item(), files = slot.files();
        // A rename cannot cross volumes, and root never copies.
        if (!err && (files.inode == 0 || item.device != files.device)) {
            slot.release();
            err = EXDEV;
        }
        if (err) {
            problems.append(failure(path, err));
            continue;
        }
        requests.append({folder, name, slot.filesPath(), slot.name(), identity(folderStat.st_dev, folderStat.st_ino),
                         identity(item.device, item.inode),
                         identity(files.device, files.inode) + u':' + QString::number(geteuid())});
        reserved.push_back(std::move(slot));
    }

    Admin::Result result;
    result.ok = true;
    if (!requests.isEmpty()) {
        result = Admin::runner().run(script(requests));
        for (Trash::Slot& slot : reserved) {
            if (!slot.arrived())
                slot.release();
        }
    }
    if (!result.cancelled && !problems.isEmpty()) {
        result.ok = false;
        result.message = problems.first();
    }
    if (!result.ok && !result.cancelled)
        result.message = result.message.section(u'\n', 0, 0);
    return result;
}

} // namespace AdminTrash
