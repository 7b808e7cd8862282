/*
 * Composes the messages for the review list's dialogs from the values passed in, without keeping
 * state. The confirmation starts with the count and size and adds a paragraph for each special
 * case that occurs; the failure text lists the first failures and ends with advice that depends on
 * disk access.
 */
#include "ReviewTexts.h"

#include "ByteCount.h"
#include "Localization.h"

namespace ReviewTexts {

QString confirmMessage(const QList<CleanItem>& items, const QSet<QString>& selected, qint64 selectedSize,
                       int fullySelectedGroups)
{
    QString text = L("将把 {0} 项（{1}）移到废纸篓，需要时可以从废纸篓中恢复。", Count(selected.size()),
                     ByteCount::file(selectedSize));

    int admin = 0;
    int managed = 0;
    QList<const CleanItem*> impacts;
    for (const CleanItem& item : items) {
        if (!selected.contains(item.url))
            continue;
        // The remover is tested first, so an item with both another remover and an admin reason
        // counts only as managed and is never counted in both paragraphs.
        if (item.remover != Remover::trash)
            ++managed;
        else if (item.adminReason)
            ++admin;
        // Independent of the counts above. The pointers refer into `items`, which outlives them.
        if (item.risk != Risk::safe && item.impact)
            impacts.append(&item);
    }
    if (admin > 0) {
        text +=
            L("\n\n其中 {0} 个应用需要管理员权限（属于管理员、含系统扩展或有系统级后台程序），会交给“访达”删除："
              "访达会弹出密码框，请输入一个管理员账户的用户名和密码（你当前的账户不是管理员）。"
              "第一次使用时系统还会询问是否允许本应用控制“访达”，请点“好”。已删除的后台程序在下次重启后才会彻底停止。",
              Count(admin));
    }
    // What a package manager removes is gone for good: only its leftovers reach the Trash.
    if (managed > 0)
        text += L("\n\n其中 {0} 个应用由安装它的软件包管理器卸载，不经过废纸篓，卸载后无法从废纸篓恢复，"
                  "只有它留在主文件夹里的数据会移到废纸篓；系统范围安装的，系统会先询问管理员密码。",
                  Count(managed));
    if (!impacts.isEmpty()) {
        text += L("\n\n以下 {0} 项删除后会有影响：", Count(impacts.size()));
        for (qsizetype i = 0; i < impacts.size() && i < maxImpacts; ++i)
            text += L("\n• {0}：{1}", impacts[i]->title, *impacts[i]->impact);
        // The number is the total, not the rest: 7 impacts give five lines and then 7 here.
        if (impacts.size() > maxImpacts)
            text += L("\n…等共 {0} 项，详见列表中每项下方的说明", Count(impacts.size()));
    }
    if (fullySelectedGroups > 0)
        text +=
            L("\n\n⚠️ 有 {0} 组重复文件的所有副本都被选中，这些文件将一份都不保留！",
              Count(fullySelectedGroups));
    return text;
}

QString failureText(const QStringList& failures, bool hasFullDiskAccess)
{
    // mid() returns the whole list when it is shorter. With 10 failures, 8 lines follow and then
    // one that names 10.
    QStringList lines = failures.mid(0, maxFailures);
    if (failures.size() > maxFailures)
        lines.append(L("…等共 {0} 项", Count(failures.size())));
    lines.append(hasFullDiskAccess
                     ? L("\n这些项目仍留在原处，没有被删除。App Store 安装的应用可能需要在访达中手动删除。")
                     : L("\n这些项目仍留在原处，没有被删除。标着“属于管理员”的，请在访达中删除；"
                         "其余的点“去开启权限”，打开“Quelda 工具箱”的开关后，点橙色提示条上的“重新打开”再试。"));
    return lines.join(u'\n');
}

} // namespace ReviewTexts
